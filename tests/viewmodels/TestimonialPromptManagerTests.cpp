/*
 * Drives the testimonial prompt against in-memory settings and a clock passed in as a callable, so
 * that months can go by without waiting. The tests seed or read the first-launch date and session
 * count through the preference keys, build a manager, call evaluatePrompt() and then read
 * shouldShowPrompt(). Building a manager already counts a session, so a seeded count has to allow
 * for that one. The address of the testimonial page is checked separately and needs no manager.
 */
#include "platform/Settings.h"
#include "viewmodels/TestimonialPromptManager.h"
#include "platform/preferences/OnboardingPreferences.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {
const QDateTime start(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

// Epoch seconds as a double, the form the first-launch date is stored in; dividing by 1000.0 keeps
// the milliseconds as a fraction.
double seconds(const QDateTime& t)
{
    return double(t.toMSecsSinceEpoch()) / 1000.0;
}
} // namespace

TEST(TestimonialPromptManager, FirstRunRecordsLaunchAndCountsASession)
{
    auto settings = Settings::inMemory();
    QDateTime now = start;
    TestimonialPromptManager manager(*settings, [&now] { return now; });
    EXPECT_DOUBLE_EQ(settings->value<double>(OnboardingPreferences::testimonialFirstLaunchDate.key(), 0), seconds(start));
    EXPECT_EQ(settings->value<qint64>(OnboardingPreferences::testimonialSessionCount.key(), 0), 1);
    manager.evaluatePrompt();
    EXPECT_FALSE(manager.shouldShowPrompt());
    // A second manager on the same settings acts as a relaunch: the count goes from 1 to 2, but
    // the recorded first launch must not move.
    TestimonialPromptManager second(*settings, [&now] { return now; });
    EXPECT_DOUBLE_EQ(settings->value<double>(OnboardingPreferences::testimonialFirstLaunchDate.key(), 0), seconds(start));
    EXPECT_EQ(settings->value<qint64>(OnboardingPreferences::testimonialSessionCount.key(), 0), 2);
}

TEST(TestimonialPromptManager, UsageThresholdsCooldownAndSubmission)
{
    struct Case {
        int days;
        qint64 sessions;
        bool shows;
    };
    // Both thresholds must be met: 14 days with 5 sessions just passes, 13 days fails despite 9
    // sessions, and 30 days fails with 4.
    for (const Case& c : {Case{14, 5, true}, Case{13, 9, false}, Case{30, 4, false}}) {
        auto settings = Settings::inMemory();
        settings->setValue(OnboardingPreferences::testimonialFirstLaunchDate.key(), seconds(start));
        // One less than the case names, because the constructor adds the current session: 4 stored
        // becomes 5.
        settings->setValue(OnboardingPreferences::testimonialSessionCount.key(), c.sessions - 1);
        const QDateTime now = start.addDays(c.days);
        TestimonialPromptManager manager(*settings, [now] { return now; });
        manager.evaluatePrompt();
        EXPECT_EQ(manager.shouldShowPrompt(), c.shows) << c.days << " days, " << c.sessions << " sessions";
        manager.evaluatePrompt();
        EXPECT_EQ(manager.shouldShowPrompt(), c.shows) << "evaluating again gives the same answer";
    }

    auto settings = Settings::inMemory();
    settings->setValue(OnboardingPreferences::testimonialFirstLaunchDate.key(), seconds(start));
    settings->setValue(OnboardingPreferences::testimonialSessionCount.key(), 10);
    // Captured by reference below, so assigning to it later moves the manager's time as well.
    QDateTime now = start.addDays(20);
    TestimonialPromptManager manager(*settings, [&now] { return now; });
    manager.evaluatePrompt();
    ASSERT_TRUE(manager.shouldShowPrompt());
    manager.markDismissed();
    EXPECT_FALSE(manager.shouldShowPrompt());
    now = now.addDays(89);
    manager.evaluatePrompt();
    EXPECT_FALSE(manager.shouldShowPrompt()) << "within the 90 days";
    now = now.addDays(1);
    manager.evaluatePrompt();
    EXPECT_TRUE(manager.shouldShowPrompt()) << "a refusal 90 days old no longer blocks";
    manager.markSubmitted();
    // Far past the 90 days that end a refusal, so what still blocks here is the submission.
    now = now.addDays(400);
    manager.evaluatePrompt();
    EXPECT_FALSE(manager.shouldShowPrompt());
}

TEST(TestimonialPromptManager, TestimonialAddress)
{
    const QUrl url = TestimonialPromptManager::testimonialURL();
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.path(), QStringLiteral("/testimonials/submit/"));
    const auto items = QUrlQuery(url).queryItems();
    // Asserted rather than expected, since the lines below index both items.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].first, QStringLiteral("source"));
    EXPECT_EQ(items[0].second, QStringLiteral("app"));
    EXPECT_EQ(items[1].first, QStringLiteral("variant"));
}
