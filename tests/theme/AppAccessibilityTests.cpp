/*
 * Checks the texts AppAccessibility gives its controls, where its announcements go and how it
 * changes a property with or without motion. Announcements pass through a queue: a call returns
 * before anything is logged, and the log fills once the event loop runs, so the tests call, pump
 * events and then read. The log and AccessibilitySettings::shared() outlive a single test, so each
 * test that uses them sets the state it relies on first.
 */
#include "theme/AccessibilitySettings.h"
#include "theme/AppAccessibility.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(AppAccessibility, ControlTexts)
{
    EXPECT_EQ(AppAccessibility::focusModeLabel(true), QStringLiteral("Exit Focus Mode"));
    EXPECT_EQ(AppAccessibility::focusModeLabel(false), QStringLiteral("Enter Focus Mode"));
    EXPECT_EQ(AppAccessibility::focusModeValue(true), QStringLiteral("On"));
    EXPECT_EQ(AppAccessibility::compactAIAssistantLabel(false), QStringLiteral("Show AI Assistant"));
    EXPECT_EQ(AppAccessibility::compactAIAssistantValue(true), QStringLiteral("Visible"));
    EXPECT_EQ(AppAccessibility::compactAddDocumentHint(), QStringLiteral("Opens options to create or open a document"));
    EXPECT_EQ(AppAccessibility::compactNavigationLabel(), QStringLiteral("Navigation"));
    EXPECT_EQ(AppAccessibility::compactNavigationHint(), QStringLiteral("Opens navigation and document commands"));
    EXPECT_EQ(AppAccessibility::compactAddDocumentLabel(), QStringLiteral("Add Document"));
    EXPECT_EQ(AppAccessibility::compactSettingsLabel(), QStringLiteral("Settings"));
    EXPECT_EQ(AppAccessibility::compactSettingsHint(), QStringLiteral("Opens app settings"));
}

TEST(AppAccessibility, AnnouncementTargetPrefersKeyThenMainWindow)
{
    QWidget key, main;
    // The order is key window, main window, application: each later argument counts only when
    // those before it are null.
    EXPECT_EQ(AppAccessibility::announcementTarget(&key, &main, qApp), &key);
    EXPECT_EQ(AppAccessibility::announcementTarget(nullptr, &main, qApp), &main);
    EXPECT_EQ(AppAccessibility::announcementTarget(nullptr, nullptr, qApp), qApp);
}

// Announcements are trimmed, skipped when empty, posted later on the GUI thread in call order
// (also from other threads), on the main window when no window is active.
TEST(AppAccessibility, AnnouncementsArePostedTrimmedAndInOrder)
{
    // The log is shared by the process; without clearing it, entries posted earlier would count
    // towards the two expected below.
    AppAccessibility::clearAnnouncementLog();
    QMainWindow window;
    window.show();

    AppAccessibility::announce(QStringLiteral("  \n\t "));
    AppAccessibility::announce(QStringLiteral("  Saved chapter 3\n"));
    QThread* worker = QThread::create([] { AppAccessibility::announce(QStringLiteral("Check finished")); });
    worker->start();
    // Waiting here ensures the worker has made its call before events are processed, and after the
    // chapter message was queued. That fixes the expected order.
    worker->wait();
    delete worker;
    EXPECT_TRUE(AppAccessibility::announcementLog().isEmpty()) << "posting waits for the event loop";

    QCoreApplication::processEvents();
    const auto log = AppAccessibility::announcementLog();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].message, QStringLiteral("Saved chapter 3"));
    EXPECT_EQ(log[1].message, QStringLiteral("Check finished"));
    EXPECT_EQ(log[0].priority, AppAccessibility::highPriority);
    // Whether the shown window becomes active depends on the platform, so the expected target is
    // worked out the same way at run time.
    QObject* expected = QApplication::activeWindow() ? static_cast<QObject*>(QApplication::activeWindow())
                                                     : static_cast<QObject*>(&window);
    EXPECT_EQ(log[0].target, expected);
    // The hidden announcer label carries the last text for screen readers.
    auto* label = window.findChild<QLabel*>(QStringLiteral("mirefell-accessibility-announcer"));
    if (log[0].target == &window) {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Check finished"));
        EXPECT_FALSE(label->isVisible());
    }
}

// With reduce motion on a value changes at once; with it off it animates, and an absent
// animation also changes it at once.
TEST(AppAccessibility, MotionAwareAnimationHonoursReduceMotion)
{
    QWidget target;
    // A double start value gives the dynamic property a type the animation can interpolate.
    target.setProperty("level", 0.0);
    AccessibilitySettings& settings = AccessibilitySettings::shared();

    settings.setReduceMotion(true);
    EXPECT_EQ(AppAccessibility::motionAwareAnimation(&target, "level", 1.0, AppTheme::Animation::gentle), nullptr);
    EXPECT_DOUBLE_EQ(target.property("level").toDouble(), 1.0);

    settings.setReduceMotion(false);
    EXPECT_EQ(AppAccessibility::motionAwareAnimation(&target, "level", 2.0, std::nullopt), nullptr);
    EXPECT_DOUBLE_EQ(target.property("level").toDouble(), 2.0);

    QPropertyAnimation* running =
        AppAccessibility::motionAwareAnimation(&target, "level", 3.0, AppTheme::Animation::quick);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->duration(), 150);
    EXPECT_LT(target.property("level").toDouble(), 3.0);
    // The exact comparison works because a finished animation sets its end value, here 2.0 + (3.0
    // - 2.0) * 1. The 2000 ms limit leaves ample room for the 150 ms run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.property("level").toDouble() == 3.0; }, 2000));
}
