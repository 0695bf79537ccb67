/*
 * Reads the update feed of the installed version's major line and reports whether it names a newer
 * version. A check runs from checkForUpdates through one network reply to evaluateFeed and ends in
 * finish, which stores the result and emits the signals; a check that cannot start goes straight
 * to finish. m_reply is both the running request and the busy flag, so it keeps a second check out
 * and holds back the timer. Automatic checks take the same path, marked by m_checkIsAutomatic. The
 * version functions parse and order the dotted numbers all this depends on.
 */
#include "services/variant/SoftwareUpdater.h"

#include "platform/AppIdentity.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/preferences/UpdatePreferences.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextDocumentFragment>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <utility>

MIREFELL_LOG(lcUpdates, "SoftwareUpdater")

namespace mirefell {

namespace SoftwareVersion {

std::optional<std::vector<qint64>> components(QStringView version)
{
    QStringView v = version.trimmed();
    // Repeated letters go too: "vV2.1v" becomes "2.1". White space was trimmed before this, so "v
    // 2.1" keeps its inner space and fails the digit test below.
    while (!v.isEmpty() && (v.front() == u'v' || v.front() == u'V'))
        v = v.mid(1);
    while (!v.isEmpty() && (v.back() == u'v' || v.back() == u'V'))
        v.chop(1);
    if (v.isEmpty())
        return std::nullopt;
    std::vector<qint64> numbers;
    for (QStringView piece : v.split(u'.')) {
        if (piece.startsWith(u'+'))
            piece = piece.mid(1);
        // Eighteen digits always fit in 64 bits, so the conversion below needs no overflow test.
        // One empty piece, as in "1..2" or "2.", rejects the whole text.
        if (piece.isEmpty() || piece.size() > 18)
            return std::nullopt;
        // A minus sign or a suffix, as in "2.0-beta", makes the whole version unparsable; it is
        // not cut down to its numeric part.
        for (QChar c : piece) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        numbers.push_back(piece.toLongLong());
    }
    return numbers;
}

namespace {

// A whole piece as a decimal number: an optional sign, then digits only, within 64 bits.
std::optional<qint64> signedDecimal(QStringView piece)
{
    QStringView digits = piece;
    if (digits.startsWith(u'+') || digits.startsWith(u'-'))
        digits = digits.mid(1);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    // "-3" is converted with its sign and "+3" from its digits alone. A number beyond 64 bits
    // clears ok and gives none.
    const qint64 value = piece.startsWith(u'+') ? digits.toLongLong(&ok) : piece.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QStringView withoutVs(QStringView v)
{
    while (!v.isEmpty() && (v.front() == u'v' || v.front() == u'V'))
        v = v.mid(1);
    while (!v.isEmpty() && (v.back() == u'v' || v.back() == u'V'))
        v.chop(1);
    return v;
}

} // namespace

// The installed line's major number: the text is not trimmed of white space, and empty pieces
// (a leading ".") are skipped; any number counts, 0 and negative ones too.
std::optional<qint64> major(QStringView version)
{
    // The first piece that is not empty decides: ".5" gives 5 and "-1.2" gives -1, while " 2.1"
    // gives none because its piece still holds the space.
    for (QStringView piece : withoutVs(version).split(u'.')) {
        if (!piece.isEmpty())
            return signedDecimal(piece);
    }
    return std::nullopt;
}

// The major number whose feed serves a version: white space is trimmed, an empty first piece
// (a leading ".") has no feed, and only a number above 0 has one.
std::optional<qint64> feedMajor(QStringView version)
{
    // split returns at least one piece even for an empty text, so front() is valid here.
    const QStringView first = withoutVs(version.trimmed()).split(u'.').front();
    const auto number = first.isEmpty() ? std::nullopt : signedDecimal(first);
    return number && *number > 0 ? number : std::nullopt;
}

std::optional<int> compare(QStringView a, QStringView b)
{
    const auto x = components(a);
    const auto y = components(b);
    if (!x || !y)
        return std::nullopt;
    // Pieces are compared as numbers, so "1.10" is above "1.9", and "1.2" equals "1.2.0" because
    // the missing piece reads as 0.
    for (size_t i = 0; i < std::max(x->size(), y->size()); ++i) {
        const qint64 l = i < x->size() ? (*x)[i] : 0;
        const qint64 r = i < y->size() ? (*y)[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

} // namespace SoftwareVersion

SoftwareUpdater& SoftwareUpdater::shared()
{
    // Created on first use and owned by the application object through qApp, so the first call
    // must come after that object exists and no call may follow its end.
    static SoftwareUpdater* instance =
        new SoftwareUpdater(Settings::standard(), QUrl(QStringLiteral("https://mirefell.app")), qApp);
    return *instance;
}

SoftwareUpdater::SoftwareUpdater(Settings& settings, QUrl siteOrigin, QObject* parent)
    : QObject(parent), m_settings(settings), m_origin(std::move(siteOrigin)), m_network(new QNetworkAccessManager(this)),
      m_installedVersion(currentVersion())
{
    // Under this policy a redirect waits for redirectAllowed, which is what lets checkForUpdates
    // test each target first.
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    m_automatic.setSingleShot(true);
    connect(&m_automatic, &QTimer::timeout, this, [this] {
        // The attempt counts as a check for the schedule even when it fails at once, so a
        // version without a feed is not asked about again and again.
        m_lastAutomaticAttempt = QDateTime::currentDateTimeUtc();
        // The test for a running reply keeps the automatic mark from landing on a check the author
        // started.
        if (automaticallyChecksForUpdates() && !m_reply) {
            m_checkIsAutomatic = true;
            checkForUpdates();
        }
        scheduleAutomaticCheck();
    });
    // Turning the preference on or off takes effect here: the schedule is worked out again, which
    // starts or stops the timer.
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString& key) {
        if (UpdatePreferences::automaticallyChecks.is(key))
            scheduleAutomaticCheck();
    });
    scheduleAutomaticCheck();
}

SoftwareUpdater::~SoftwareUpdater()
{
    // Aborting makes the reply emit finished, and its handler uses this object's members, so it is
    // done while they still exist.
    if (m_reply)
        m_reply->abort();
}

QString SoftwareUpdater::currentVersion()
{
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QString::fromLatin1(AppIdentity::applicationVersion) : v;
}

QString SoftwareUpdater::currentBuild()
{
#ifdef MIREFELL_BUILD_NUMBER
    // The macro has to expand to a string literal, as QStringLiteral accepts nothing else.
    return QStringLiteral(MIREFELL_BUILD_NUMBER);
#else
    return QStringLiteral("Unknown");
#endif
}

QString SoftwareUpdater::currentVersionDisplay()
{
    return QStringLiteral("Version ") + currentVersion() + QStringLiteral(" (") + currentBuild() + QStringLiteral(")");
}

std::optional<qint64> SoftwareUpdater::currentMajorVersion()
{
    return SoftwareVersion::major(currentVersion());
}

std::optional<QUrl> SoftwareUpdater::updateFeedURL(const QString& version) const
{
    const auto major = SoftwareVersion::feedMajor(version);
    if (!major)
        return std::nullopt;
    // setPath replaces any path of the origin. Version "2.4.1" asks for "/appcast-v2.xml", so a
    // new major line with its own feed is not seen from here.
    QUrl url = m_origin;
    url.setPath(QStringLiteral("/appcast-v%1.xml").arg(*major));
    return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
}

bool SoftwareUpdater::automaticallyChecksForUpdates() const
{
    return UpdatePreferences::automaticallyChecks.value(m_settings);
}

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool on)
{
    UpdatePreferences::automaticallyChecks.setValue(m_settings, on);
}

void SoftwareUpdater::scheduleAutomaticCheck()
{
    m_automatic.stop();
    // While a check runs its end schedules the next one, once the date of this one is written.
    if (!automaticallyChecksForUpdates() || m_reply)
        return;
    // The stored date is written only when a request finishes. An attempt that failed before
    // sending one is known only from the in-memory date, so the later of the two counts.
    QDateTime last = UpdatePreferences::lastCheckDate.value(m_settings);
    if (m_lastAutomaticAttempt.isValid() && (!last.isValid() || m_lastAutomaticAttempt > last))
        last = m_lastAutomaticAttempt;
    // With no earlier check the wait stays 0 and the timer fires at the next chance. After a check
    // one hour ago it is 86400000 - 3600000 = 82800000 ms; an overdue check is clamped to 0.
    qint64 wait = 0;
    if (last.isValid())
        wait = std::max<qint64>(0, qint64(automaticCheckInterval * 1000) - last.msecsTo(QDateTime::currentDateTimeUtc()));
    // The timer takes an int, and a last date lying in the future can make the wait longer than
    // that holds.
    m_automatic.start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

bool SoftwareUpdater::isAllowedFeed(const QUrl& url) const
{
    if (url.scheme() == QLatin1String("https"))
        return true;
    return m_allowLoopbackHttp && url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

void SoftwareUpdater::checkForUpdates()
{
    if (m_reply)
        return;
    const auto feed = updateFeedURL(m_installedVersion);
    // Both early failures still go through finish, so checkFinished is emitted before this call
    // returns.
    if (!feed) {
        finish({SoftwareUpdateCheckResult::Kind::failed, {}, {}, {}, tr("This version has no update feed.")});
        return;
    }
    if (!isAllowedFeed(*feed)) {
        finish({SoftwareUpdateCheckResult::Kind::failed, {}, {}, {}, tr("Updates are only read over a secure connection.")});
        return;
    }
    QNetworkRequest request(*feed);
    request.setTransferTimeout(30000);
    // m_reply is set before the signal, so a slot that asks canCheckForUpdates gets the same
    // answer as the signal.
    m_reply = m_network->get(request);
    emit canCheckForUpdatesChanged(false);
    // A redirect is followed only to another address a feed may come from.
    QNetworkReply* reply = m_reply;
    // A refused target aborts the reply, which then finishes with an error and is reported as a
    // failed check.
    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl& to) {
        if (isAllowedFeed(to))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        // Cleared first, so that the signal below tells the truth and the scheduling at the end is
        // not held back by a finished reply. deleteLater is needed because the reply is still
        // emitting its own signal.
        QNetworkReply* reply = std::exchange(m_reply, nullptr);
        reply->deleteLater();
        emit canCheckForUpdatesChanged(true);
        // Written for failed requests too, so an unreachable server is asked again after the
        // interval and not at once.
        UpdatePreferences::lastCheckDate.setValue(m_settings, QDateTime::currentDateTimeUtc());
        if (reply->error() != QNetworkReply::NoError) {
            qCWarning(lcUpdates).noquote() << "event update-check-failed error=" << reply->error();
            finish({SoftwareUpdateCheckResult::Kind::failed, {}, {}, {},
                    tr("Couldn’t reach the update server. Check your connection and try again.")});
        } else {
            // At most 4194304 bytes are read. A document cut off there is incomplete XML, which
            // evaluateFeed reports as failed.
            finish(evaluateFeed(reply->read(4 * 1024 * 1024), m_installedVersion));
        }
        scheduleAutomaticCheck();
    });
}

void SoftwareUpdater::finish(SoftwareUpdateCheckResult result)
{
    // Stored before the signals, so a slot can already read lastResult. The mark is also cleared
    // first, so a check started from a slot counts as one the author asked for.
    m_lastResult = result;
    const bool automatic = std::exchange(m_checkIsAutomatic, false);
    emit checkFinished(result);
    // A check the author asked for shows its answer where it was asked; one made in the
    // background is announced only when it finds something.
    if (automatic && result.kind == SoftwareUpdateCheckResult::Kind::updateAvailable)
        emit updateFound(result);
}

SoftwareUpdateCheckResult SoftwareUpdater::evaluateFeed(const QByteArray& feed, const QString& installed)
{
    struct Item {
        QString version, shortVersion, notes;
        QUrl link;
    };
    std::vector<Item> items;
    QXmlStreamReader xml(feed);
    // Set only between an item's start and end tags, so the channel's own title, link and
    // description are passed over.
    std::optional<Item> item;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("item")) {
                item = Item{};
            } else if (item && name == QLatin1String("enclosure")) {
                const auto attrs = xml.attributes();
                // Attributes fill only fields that are still empty, while child elements overwrite
                // them, so a child element wins in either order. name() leaves out the namespace
                // prefix, so prefixed names match as well.
                for (const auto& a : attrs) {
                    if (a.name() == QLatin1String("version") && item->version.isEmpty())
                        item->version = a.value().toString();
                    else if (a.name() == QLatin1String("shortVersionString") && item->shortVersion.isEmpty())
                        item->shortVersion = a.value().toString();
                    else if (a.name() == QLatin1String("url") && item->link.isEmpty())
                        item->link = QUrl(a.value().toString());
                }
            } else if (item && (name == QLatin1String("version") || name == QLatin1String("shortVersionString"))) {
                const QString text = xml.readElementText().trimmed();
                (name == QLatin1String("version") ? item->version : item->shortVersion) = text;
            } else if (item && name == QLatin1String("description")) {
                // readElementText raises an error on child elements, so notes must carry their
                // HTML escaped or as CDATA; bare tags make the whole feed fail.
                item->notes = QTextDocumentFragment::fromHtml(xml.readElementText()).toPlainText().trimmed();
            } else if (item && name == QLatin1String("link")) {
                item->link = QUrl(xml.readElementText().trimmed());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("item") && item) {
            items.push_back(*item);
            item.reset();
        }
    }
    // One XML error rejects the feed even when complete items were read before it.
    if (xml.hasError())
        return {SoftwareUpdateCheckResult::Kind::failed, {}, {}, {}, QObject::tr("The update feed could not be read.")};
    const Item* newest = nullptr;
    QString newestVersion;
    for (const Item& i : items) {
        // The short version is preferred, and an item whose chosen text does not parse is skipped
        // without trying the other one.
        const QString v = i.shortVersion.isEmpty() ? i.version : i.shortVersion;
        if (!SoftwareVersion::components(v))
            continue;
        // Only a strictly newer version replaces the current one, so of "1.2" and "1.2.0" the item
        // listed first stays. The feed's order does not matter otherwise.
        if (!newest || SoftwareVersion::compare(v, newestVersion) > 0) {
            newest = &i;
            newestVersion = v;
        }
    }
    if (!newest)
        return {SoftwareUpdateCheckResult::Kind::failed, {}, {}, {}, QObject::tr("The update feed lists no version.")};
    const auto order = SoftwareVersion::compare(newestVersion, installed);
    SoftwareUpdateCheckResult result;
    // An equal or older feed version counts as up to date, and so does an installed text that does
    // not parse, since compare then gives no order.
    result.kind = order && *order > 0 ? SoftwareUpdateCheckResult::Kind::updateAvailable
                                      : SoftwareUpdateCheckResult::Kind::upToDate;
    result.version = newestVersion;
    result.notes = newest->notes;
    // Only a web page is offered to the author; anything else is not shown as a link.
    if (newest->link.scheme() == QLatin1String("https"))
        result.downloadURL = newest->link;
    return result;
}

} // namespace mirefell
