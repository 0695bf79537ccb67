/*
 * Sends the provider clients' HTTP requests and turns their outcomes into responses, open streams
 * or thrown failures. start() creates the reply and gives it two timers; fetch() then waits for
 * the whole body, while openStream() returns at the head and leaves the rest to its reader, or to
 * readErrorBody() for a failed answer. The reason for an abort is written on the reply as a
 * property before the abort, and transportFailure() reads it back. The session tracks its running
 * replies so that invalidate() can abort them, after which start() refuses new requests. Both
 * coroutines hold the session by shared pointer while they wait.
 */
#include "services/ai/providers/AISession.h"

#include <qcoro/qcorosignal.h>

#include "platform/AsyncPulse.h"

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

namespace mirefell::ai {

namespace {
constexpr const char* timedOutProperty = "mirefell.timedOut";
constexpr const char* cancelledProperty = "mirefell.cancelled";
// The idle timer alone gets a name, by which dataWaits() tells it from the whole-transfer timer
// that is also a child of the reply.
constexpr const char* idleTimerName = "mirefell.idleWait";

// The requests carry the author's keys in their headers, and a followed redirect keeps them: only
// a redirect to the same scheme, host and port is followed. Any other ends the transfer with its
// 3xx answer, which the caller gets as an HTTP error that says so.
QNetworkRequest::RedirectPolicy redirectPolicy(const AISession::Configuration& configuration)
{
    return configuration.refuseRedirects ? QNetworkRequest::ManualRedirectPolicy
                                         : QNetworkRequest::SameOriginRedirectPolicy;
}

int toMilliseconds(double seconds)
{
    const double ms = seconds * 1000.0;
    // Converting a double beyond int's range is undefined, so long waits are capped: 1.5 s gives
    // 1500, and 3,000,000 s gives 2147483647, about 24.8 days.
    return ms >= 2147483647.0 ? 2147483647 : int(ms);
}
} // namespace

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    // Header names ignore case, so "content-type" overwrites the value of an existing
    // "Content-Type", which keeps its spelling and place, and no second header is sent.
    for (auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    headers.append({name, value});
}

AISession::AISession(Configuration configuration, QObject* parent)
    : QObject(parent), m_configuration(configuration)
{
    m_network.setRedirectPolicy(redirectPolicy(configuration));
}

AISession::~AISession()
{
    // Aborting emits finished, whose handler touches m_running, so it is done here while the
    // members still exist.
    invalidate();
}

std::shared_ptr<AISession> AISession::create(Configuration configuration)
{
    return std::make_shared<AISession>(configuration);
}

QNetworkReply* AISession::start(const HttpRequest& request)
{
    if (m_invalidated)
        throw PlatformError(PlatformError::Kind::cancelled,
                            QCoreApplication::translate("AIServiceError", "The request was cancelled."));
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, redirectPolicy(m_configuration));
    // The session's network access has no cache, so every request goes to the server as it is;
    // asking for "always network" would only add no-cache headers the providers never asked for.
    networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkReply* reply = nullptr;
    if (request.method == "GET" && request.body.isEmpty())
        reply = m_network.get(networkRequest);
    else
        reply = m_network.sendCustomRequest(networkRequest, request.method, request.body);

    m_running.insert(reply);
    // The pointer serves as a key alone, because by the time destroyed is emitted the reply is no
    // longer a QNetworkReply. Whichever of the two signals comes second removes nothing.
    connect(reply, &QObject::destroyed, this, [this, reply] { m_running.remove(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { m_running.remove(reply); });

    // The wait for data restarts whenever something arrives; the whole transfer has its own bound.
    const double idleSeconds = request.timeoutSeconds > 0 ? request.timeoutSeconds
                                                          : m_configuration.requestTimeoutSeconds;
    auto* idle = new QTimer(reply);
    idle->setObjectName(QLatin1String(idleTimerName));
    idle->setSingleShot(true);
    idle->setInterval(toMilliseconds(idleSeconds));
    auto* whole = new QTimer(reply);
    whole->setSingleShot(true);
    whole->setInterval(toMilliseconds(m_configuration.resourceTimeoutSeconds));
    auto expire = [reply] {
        if (reply->isRunning()) {
            // Has to come before abort(), which emits finished: code woken by that signal would
            // otherwise read the time-out as a cancellation.
            reply->setProperty(timedOutProperty, true);
            reply->abort();
        }
    };
    connect(idle, &QTimer::timeout, reply, expire);
    connect(whole, &QTimer::timeout, reply, expire);
    // With an idle wait of 60 s, data every 50 s keeps this timer from firing, and the
    // whole-transfer timer alone limits the request. Upload progress counts too, so a slow upload
    // is not cut off while it moves.
    auto restart = [idle] { idle->start(); };
    connect(reply, &QNetworkReply::readyRead, idle, restart);
    connect(reply, &QNetworkReply::metaDataChanged, idle, restart);
    connect(reply, &QNetworkReply::uploadProgress, idle, restart);
    connect(reply, &QNetworkReply::finished, idle, &QTimer::stop);
    connect(reply, &QNetworkReply::finished, whole, &QTimer::stop);
    idle->start();
    whole->start();
    return reply;
}

QList<double> AISession::dataWaits() const
{
    QList<double> waits;
    // Reports the wait each running reply was given, in seconds, not the time it has left.
    for (const QNetworkReply* reply : m_running)
        if (auto* idle = reply->findChild<QTimer*>(QLatin1String(idleTimerName), Qt::FindDirectChildrenOnly))
            waits.append(idle->interval() / 1000.0);
    return waits;
}

void AISession::invalidate()
{
    // The flag goes first, so code woken by an abort below cannot start another request. The loop
    // runs over a copy because each abort emits finished, whose handler changes m_running.
    m_invalidated = true;
    const auto running = m_running;
    m_running.clear();
    for (QNetworkReply* reply : running) {
        if (reply->isRunning()) {
            reply->setProperty(cancelledProperty, true);
            reply->abort();
        }
    }
}

bool AISession::timedOut(const QNetworkReply* reply)
{
    return reply->property(timedOutProperty).toBool();
}

bool AISession::cancelledByCaller(const QNetworkReply* reply)
{
    // An abort() made directly on the reply leaves no property, just Qt's cancellation error. A
    // timer's abort leaves the same error, so time-outs are ruled out.
    return reply->property(cancelledProperty).toBool()
        || (reply->error() == QNetworkReply::OperationCanceledError && !timedOut(reply));
}

PlatformError transportFailure(const QNetworkReply* reply)
{
    if (AISession::timedOut(reply))
        return PlatformError(PlatformError::Kind::timedOut,
                             QCoreApplication::translate("AIServiceError", "The request timed out."));
    if (AISession::cancelledByCaller(reply))
        return PlatformError(PlatformError::Kind::cancelled,
                             QCoreApplication::translate("AIServiceError", "The request was cancelled."));
    return PlatformError(PlatformError::Kind::transport, reply->errorString());
}

static bool hasStatus(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

static int statusOf(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A redirect answer that the session may still follow: its head is not the answer yet.
static bool mayBeFollowed(const AISession& session, const QNetworkReply* reply)
{
    // A 302 with a Location keeps openStream() waiting; a 304 without one is an answer in itself,
    // and so is any 3xx when redirects are refused.
    const int status = statusOf(reply);
    return !session.configuration().refuseRedirects && status >= 300 && status < 400
        && reply->hasRawHeader("Location");
}

// A redirect to another origin was not followed: the failure names it, with the 3xx status, as a
// session that refuses every redirect reports one.
static void throwIfRefusedRedirect(const QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::InsecureRedirectError)
        return;
    throw AIServiceError::httpError(
        hasStatus(reply) ? statusOf(reply) : 0,
        QCoreApplication::translate("AIServiceError",
                                    "The server redirected the request to another address. It was not followed, "
                                    "so nothing was sent there."));
}

QCoro::Task<HttpResponse> fetch(std::shared_ptr<AISession> session, HttpRequest request)
{
    QPointer<QNetworkReply> reply = session->start(request);
    // Releases the reply on each way out, exceptions included. Deletion is deferred because the
    // coroutine may be resumed from inside the reply's own finished signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(),
                                                                    [](QNetworkReply* r) { r->deleteLater(); });
    // Waiting for a signal that has already been emitted would not end.
    if (!reply->isFinished())
        co_await qCoro(reply.data(), &QNetworkReply::finished);
    throwIfRefusedRedirect(reply);
    HttpResponse response;
    // The status is looked at before the error, since Qt also sets an error for answers such as
    // 404, and those should reach the caller with their body.
    if (!hasStatus(reply)) {
        if (reply->error() != QNetworkReply::NoError)
            throw transportFailure(reply);
        co_return response; // an answer, but not an HTTP one
    }
    response.isHTTP = true;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    co_return response;
}

QCoro::Task<OpenedStream> openStream(std::shared_ptr<AISession> session, HttpRequest request)
{
    OpenedStream opened;
    // The transfer goes on after this coroutine ends, and a session aborts its replies when
    // destroyed, so the result keeps the session alive.
    opened.session = session;
    opened.reply = session->start(request);
    // Several signals share one pulse, and the loop tests the reply's state afresh after each
    // wake. Destruction is among them, so a deleted reply ends the wait.
    AsyncPulse pulse;
    QObject::connect(opened.reply, &QNetworkReply::metaDataChanged, &pulse, &AsyncPulse::fire);
    QObject::connect(opened.reply, &QNetworkReply::finished, &pulse, &AsyncPulse::fire);
    QObject::connect(opened.reply, &QNetworkReply::readyRead, &pulse, &AsyncPulse::fire);
    QObject::connect(opened.reply, &QObject::destroyed, &pulse, &AsyncPulse::fire);
    // A redirect that will be followed is not the answer: its head is passed over.
    while (opened.reply && !opened.reply->isFinished()
           && (!hasStatus(opened.reply) || mayBeFollowed(*session, opened.reply)))
        co_await pulse.wait();
    QObject::disconnect(opened.reply, nullptr, &pulse, nullptr);
    if (!opened.reply)
        throw PlatformError(PlatformError::Kind::cancelled,
                            QCoreApplication::translate("AIServiceError", "The request was cancelled."));
    if (opened.reply->isFinished() && opened.reply->error() == QNetworkReply::InsecureRedirectError) {
        QNetworkReply* reply = opened.reply;
        // Deletion is only scheduled here, so the reply can still be read for the failure thrown
        // next.
        reply->deleteLater();
        throwIfRefusedRedirect(reply);
    }
    if (!hasStatus(opened.reply)) {
        QNetworkReply* reply = opened.reply;
        reply->deleteLater();
        // No status and no error means an answer that is not HTTP. It is returned with its reply
        // already due for deletion, so there is no stream to read from it.
        if (reply->error() != QNetworkReply::NoError)
            throw transportFailure(reply);
        co_return opened;
    }
    opened.isHTTP = true;
    // An error status is not thrown: the caller has to check it, and can collect the body with
    // readErrorBody().
    opened.statusCode = statusOf(opened.reply);
    co_return opened;
}

// Uses up the stream: the reply is aborted if still running and then deleted. The caller must keep
// `opened` alive until the task ends, as it is held by reference.
QCoro::Task<QByteArray> readErrorBody(OpenedStream& opened, qsizetype limit)
{
    QByteArray body;
    QPointer<QNetworkReply> reply = opened.reply;
    if (!reply)
        co_return body;
    AsyncPulse pulse;
    QObject::connect(reply, &QNetworkReply::finished, &pulse, &AsyncPulse::fire);
    QObject::connect(reply, &QNetworkReply::readyRead, &pulse, &AsyncPulse::fire);
    QObject::connect(reply, &QObject::destroyed, &pulse, &AsyncPulse::fire);
    for (;;) {
        // Reads up to one byte past the limit, so a caller can tell a cut body from one that fits
        // exactly. With a limit of 4, the first read asks for 5; if 3 arrive, the next asks for 2,
        // and a fifth byte ends the loop.
        body += reply->read(limit + 1 - body.size());
        if (body.size() > limit || reply->isFinished())
            break;
        co_await pulse.wait();
        if (!reply)
            break;
    }
    // Done before the abort, whose finished signal would otherwise fire the pulse again.
    if (reply)
        QObject::disconnect(reply, nullptr, &pulse, nullptr);
    if (reply) {
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
    co_return body;
}

QUrl appendingPath(const QUrl& base, const QString& path, const QList<std::pair<QString, QString>>& query)
{
    QUrl url = base;
    QString basePath = url.path();
    // "/v1" and "/v1/" both turn "models" into "/v1/models". The added path should not begin with
    // a slash, or the result has two.
    if (!basePath.endsWith(QLatin1Char('/')))
        basePath += QLatin1Char('/');
    url.setPath(basePath + path);
    if (!query.isEmpty()) {
        // QUrlQuery expects encoded items and leaves a plus sign as it is, which many servers read
        // as a space; encoding first sends "a+b" as "a%2Bb".
        QUrlQuery q;
        for (const auto& [name, value] : query)
            q.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(name)),
                           QString::fromUtf8(QUrl::toPercentEncoding(value)));
        // Replaces a query the base already had; with no items given, the base's own query stays.
        url.setQuery(q);
    }
    return url;
}

} // namespace mirefell::ai
