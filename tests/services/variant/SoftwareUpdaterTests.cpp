// Update checks read the feed of the installed major line over HTTPS (plain HTTP only to the
// loopback address in tests) and report a newer version without fetching anything else.

#include "platform/Settings.h"
#include "platform/preferences/UpdatePreferences.h"
#include "services/variant/SoftwareUpdater.h"
#include "support/LocalHttpServer.h"
#include "support/Waiting.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(SoftwareVersion, TheFeedAndTheMajorLineReadAVersionEachByItsOwnRule)
{
    struct Case {
        const char* version;
        std::optional<qint64> feed;  // the major number of its update feed
        std::optional<qint64> major; // the installed line's major number
    };
    const std::vector<Case> cases{
        {"2.1.0", 2, 2}, {"v3.0", 3, 3}, {"V3", 3, 3}, {"vv2.0v", 2, 2}, {"1.9.4", 1, 1},
        // Only the feed trims white space, keeps empty pieces and wants a number above 0.
        {" 2.0", 2, std::nullopt}, {".2.0", std::nullopt, 2}, {"0.9", std::nullopt, 0}, {"-1.0", std::nullopt, -1},
        {"+2.0", 2, 2}, {"2..1", 2, 2}, {"2a.1", std::nullopt, std::nullopt}, {"Unknown", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt}, {"99999999999999999999.1", std::nullopt, std::nullopt},
    };
    auto settings = Settings::inMemory();
    SoftwareUpdater updater(*settings, QUrl(QStringLiteral("https://example.org")));
    for (const Case& c : cases) {
        const QString v = QString::fromLatin1(c.version);
        EXPECT_EQ(SoftwareVersion::major(v), c.major) << c.version;
        EXPECT_EQ(SoftwareVersion::feedMajor(v), c.feed) << c.version;
        const auto feed = updater.updateFeedURL(v);
        if (c.feed)
            EXPECT_EQ(feed, QUrl(QStringLiteral("https://example.org/appcast-v%1.xml").arg(*c.feed))) << c.version;
        else
            EXPECT_FALSE(feed) << c.version;
    }
    EXPECT_EQ(SoftwareVersion::compare(u"2.10", u"2.9"), 1);
    EXPECT_EQ(SoftwareVersion::compare(u"2.0", u"v2"), 0);
    EXPECT_EQ(SoftwareVersion::compare(u"2.0.1", u"2.1"), -1);
    EXPECT_FALSE(SoftwareVersion::compare(u"2.x", u"2.1"));
}

TEST(SoftwareUpdater, ReportsANewerVersionFromTheLoopbackFeedAndRefusesPlainHttpElsewhere)
{
    test::LocalHttpServer server;
    server.route(QStringLiteral("/appcast-v2.xml"), test::ScriptedResponse::text(R"(<?xml version="1.0"?>
<rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
<item><title>2.1</title><sparkle:shortVersionString>2.1.0</sparkle:shortVersionString>
  <description><![CDATA[<p>Faster <b>saving</b>.</p>]]></description>
  <enclosure url="https://example.org/Mirefell-2.1.0.tar.gz" sparkle:version="57"/></item>
<item><title>2.0.5</title><sparkle:shortVersionString>2.0.5</sparkle:shortVersionString>
  <enclosure url="https://example.org/old.tar.gz"/></item>
<item><title>broken</title><sparkle:shortVersionString>two</sparkle:shortVersionString></item>
</channel></rss>)"));
    auto settings = Settings::inMemory();
    SoftwareUpdater updater(*settings, server.url());
    updater.setInstalledVersion(QStringLiteral("2.0.5"));

    QSignalSpy finished(&updater, &SoftwareUpdater::checkFinished);
    updater.checkForUpdates();
    ASSERT_EQ(finished.size(), 1); // refused at once, before any request
    EXPECT_EQ(updater.lastResult()->kind, SoftwareUpdateCheckResult::Kind::failed); // plain HTTP refused
    EXPECT_EQ(server.requestCount(QStringLiteral("/appcast-v2.xml")), 0);

    updater.setAllowsLoopbackHttpForTesting(true);
    finished.clear();
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates());
    ASSERT_TRUE(finished.wait(5000));
    const auto& result = *updater.lastResult();
    EXPECT_EQ(result.kind, SoftwareUpdateCheckResult::Kind::updateAvailable);
    EXPECT_EQ(result.version, QStringLiteral("2.1.0"));
    EXPECT_EQ(result.notes, QStringLiteral("Faster saving."));
    EXPECT_EQ(result.downloadURL, QUrl(QStringLiteral("https://example.org/Mirefell-2.1.0.tar.gz")));
    EXPECT_TRUE(updater.canCheckForUpdates());
    EXPECT_EQ(server.requests().size(), 1); // the feed only: nothing is downloaded

    updater.setInstalledVersion(QStringLiteral("2.1.0"));
    updater.checkForUpdates();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(updater.lastResult()->kind, SoftwareUpdateCheckResult::Kind::upToDate);

    server.route(QStringLiteral("/appcast-v2.xml"), test::ScriptedResponse::text("<rss><channel><item>", 200));
    updater.checkForUpdates();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(updater.lastResult()->kind, SoftwareUpdateCheckResult::Kind::failed);
    EXPECT_FALSE(updater.lastResult()->errorMessage.isEmpty());
}

TEST(SoftwareUpdater, AutomaticChecksAreOffUntilTurnedOn)
{
    auto settings = Settings::inMemory();
    SoftwareUpdater updater(*settings, QUrl(QStringLiteral("https://example.invalid")));
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    EXPECT_FALSE(settings->contains(UpdatePreferences::automaticallyChecks.key()));
    updater.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(settings->value<bool>(UpdatePreferences::automaticallyChecks.key(), false));
}

// An automatic check waits for its answer before it schedules the next: the feed is read once,
// and only a newer version found in the background is announced.
TEST(SoftwareUpdater, AutomaticCheckReadsTheFeedOnceAndAnnouncesANewerVersion)
{
    test::LocalHttpServer server;
    const QByteArray feed = R"(<rss><channel><item><version>2.1.0</version></item></channel></rss>)";
    // The answer comes a while later, as from a real server.
    server.route(QStringLiteral("/appcast-v2.xml"), test::ScriptedResponse::events({feed}, 300, "application/xml"));
    auto settings = Settings::inMemory();
    SoftwareUpdater updater(*settings, server.url());
    updater.setAllowsLoopbackHttpForTesting(true);
    updater.setInstalledVersion(QStringLiteral("2.0"));
    QSignalSpy finished(&updater, &SoftwareUpdater::checkFinished);
    QSignalSpy found(&updater, &SoftwareUpdater::updateFound);

    updater.setAutomaticallyChecksForUpdates(true);
    ASSERT_TRUE(finished.wait(5000));
    QTest::qWait(500); // nothing to wait for: the check is that no second request goes out
    EXPECT_EQ(server.requestCount(QStringLiteral("/appcast-v2.xml")), 1);
    EXPECT_EQ(finished.size(), 1);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().first().value<SoftwareUpdateCheckResult>().version, QStringLiteral("2.1.0"));
    EXPECT_TRUE(settings->value<QDateTime>(UpdatePreferences::lastCheckDate.key(), QDateTime()).isValid());

    // A check the author starts shows its answer on its own page; nothing is announced.
    updater.checkForUpdates();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(found.size(), 1);

    // A version with no feed fails at once; its automatic check is not repeated in a loop.
    settings->setValue(UpdatePreferences::lastCheckDate.key(), QDateTime());
    SoftwareUpdater noFeed(*settings, server.url());
    noFeed.setInstalledVersion(QStringLiteral("0.9"));
    QSignalSpy failed(&noFeed, &SoftwareUpdater::checkFinished);
    ASSERT_TRUE(test::pumpUntil([&] { return !failed.isEmpty(); }));
    QTest::qWait(300); // nothing to wait for: the failed check must not be repeated
    EXPECT_EQ(failed.size(), 1);
}
