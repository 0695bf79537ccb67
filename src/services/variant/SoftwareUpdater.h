#pragma once
// Software updates of the directly distributed build: one update feed per major version
// ("/appcast-v<N>.xml" on the maker's site), read over HTTPS only. A check reports whether the
// feed names a newer version, with its notes and download page; nothing is ever downloaded or
// run. Automatic checks stay off until the author turns them on ("automaticallyChecksForUpdates").

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace mirefell {

class Settings;

namespace SoftwareVersion {
// The dotted numbers of a version text after trimming white space and any "v"/"V" at either
// end; none when a piece is empty or not a non-negative decimal number.
std::optional<std::vector<qint64>> components(QStringView version);
// The installed version's major number and the major number of a version's update feed. The
// two read a version text apart: see their definitions.
std::optional<qint64> major(QStringView version);
std::optional<qint64> feedMajor(QStringView version);
// Orders two versions by their numbers (missing trailing numbers count as 0); none when either
// does not parse.
std::optional<int> compare(QStringView a, QStringView b);
} // namespace SoftwareVersion

struct SoftwareUpdateCheckResult {
    enum class Kind { upToDate, updateAvailable, failed };
    Kind kind = Kind::failed;
    QString version;      // the newest version the feed names
    QString notes;        // its release notes, plain text
    QUrl downloadURL;     // the page to get it from, shown to the author, never fetched
    QString errorMessage; // for failed
};

class SoftwareUpdater : public QObject {
    Q_OBJECT
public:
    static constexpr double automaticCheckInterval = 86400; // a day

    static SoftwareUpdater& shared();
    SoftwareUpdater(Settings& settings, QUrl siteOrigin, QObject* parent = nullptr);
    ~SoftwareUpdater() override;

    static QString currentVersion();
    static QString currentBuild();
    static QString currentVersionDisplay();
    static std::optional<qint64> currentMajorVersion();
    // The feed of the version's major line; none for a major that is missing or not above 0.
    std::optional<QUrl> updateFeedURL(const QString& version) const;

    bool canCheckForUpdates() const { return !m_reply; }
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);

    // Starts a check (nothing when one is running). checkFinished reports the outcome.
    void checkForUpdates();
    const std::optional<SoftwareUpdateCheckResult>& lastResult() const { return m_lastResult; }
    // The version the running build is compared with (the application's own by default).
    void setInstalledVersion(const QString& version) { m_installedVersion = version; }

    // Tests only: plain HTTP is accepted for a feed on the loopback address, nothing else.
    void setAllowsLoopbackHttpForTesting(bool allowed) { m_allowLoopbackHttp = allowed; }

    // The newest entry of an appcast feed compared with `installed`.
    static SoftwareUpdateCheckResult evaluateFeed(const QByteArray& feed, const QString& installed);

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void checkFinished(const mirefell::SoftwareUpdateCheckResult& result);
    // An automatic check found a newer version: the application tells the author.
    void updateFound(const mirefell::SoftwareUpdateCheckResult& result);

private:
    bool isAllowedFeed(const QUrl& url) const;
    void finish(SoftwareUpdateCheckResult result);
    void scheduleAutomaticCheck();

    Settings& m_settings;
    QUrl m_origin;
    QNetworkAccessManager* m_network;
    QNetworkReply* m_reply = nullptr;
    QTimer m_automatic;
    QDateTime m_lastAutomaticAttempt;
    bool m_checkIsAutomatic = false;
    QString m_installedVersion;
    bool m_allowLoopbackHttp = false;
    std::optional<SoftwareUpdateCheckResult> m_lastResult;
};

} // namespace mirefell
