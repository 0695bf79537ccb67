// The first-run state reads its keys once and writes each change at once; the welcome pages
// complete it by any way out, and "Don't show this again" decides whether they open at start-up.

#include "platform/Settings.h"
#include "theme/StyledButton.h"
#include "viewmodels/OnboardingManager.h"
#include "views/onboarding/WelcomeOnboardingView.h"
#include "platform/preferences/OnboardingPreferences.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(OnboardingManager, ReadsOnceAndWritesEachChange)
{
    auto settings = Settings::inMemory();
    settings->setValue(OnboardingPreferences::showOnStartup.key(), QStringLiteral("no")); // not a boolean: true
    settings->setValue(OnboardingPreferences::seenFeatures.key(), QVariantList{QStringLiteral("a"), 3}); // not all text
    OnboardingManager state(*settings);
    EXPECT_FALSE(state.hasCompletedOnboarding());
    EXPECT_TRUE(state.showOnStartup());
    EXPECT_TRUE(state.seenFeatures().isEmpty());
    EXPECT_FALSE(state.shouldPromptForAISetup());
    EXPECT_TRUE(state.shouldShowOnboardingAtStartup());

    state.markFeatureSeen(QStringLiteral("tip"));
    state.markFeatureSeen(QStringLiteral("tip"));
    EXPECT_EQ(settings->object(OnboardingPreferences::seenFeatures.key()).toList().size(), 1);
    EXPECT_FALSE(state.hasSeenFeature(QStringLiteral("TIP")));

    state.completeOnboarding();
    EXPECT_TRUE(state.shouldPromptForAISetup());
    state.dismissAISetupWizard();
    EXPECT_FALSE(state.shouldPromptForAISetup());
    state.reopenAISetupWizard();
    EXPECT_TRUE(state.shouldPromptForAISetup());
    state.completeAISetup();
    state.reopenAISetupWizard();
    EXPECT_FALSE(state.shouldPromptForAISetup());

    state.setShowOnStartup(false);
    state.resetOnboarding();
    EXPECT_FALSE(state.showOnStartup());
    EXPECT_FALSE(settings->value<bool>(OnboardingPreferences::showOnStartup.key(), true));
    EXPECT_FALSE(state.hasCompletedOnboarding());
    EXPECT_TRUE(state.seenFeatures().isEmpty());
    // Turned off with "Don't show this again": the pages stay away at start-up.
    EXPECT_FALSE(OnboardingManager(*settings).shouldShowOnboardingAtStartup());
}

TEST(WelcomeOnboardingView, EveryWayOutCompletesAndTheBoxTurnsThePagesOff)
{
    {
        auto settings = Settings::inMemory();
        OnboardingManager state(*settings);
        WelcomeOnboardingView view(state);
        view.show();
        EXPECT_TRUE(view.skipButton()->isVisible());
        EXPECT_TRUE(view.nextButton()->isVisible());
        EXPECT_FALSE(view.dontShowAgainBox()->isVisible());
        QTest::mouseClick(view.skipButton(), Qt::LeftButton);
        EXPECT_TRUE(settings->value<bool>(OnboardingPreferences::completed.key(), false));
        EXPECT_FALSE(settings->contains(OnboardingPreferences::showOnStartup.key()));
        EXPECT_FALSE(view.isVisible());
        EXPECT_FALSE(OnboardingManager(*settings).shouldShowOnboardingAtStartup());
    }
    {
        // Escape is the Skip button of the pages that offer one.
        auto settings = Settings::inMemory();
        OnboardingManager state(*settings);
        WelcomeOnboardingView view(state);
        view.show();
        QTest::keyClick(&view, Qt::Key_Escape);
        EXPECT_FALSE(view.isVisible());
        EXPECT_TRUE(state.hasCompletedOnboarding());
    }
    auto settings = Settings::inMemory();
    OnboardingManager state(*settings);
    WelcomeOnboardingView view(state);
    view.show();
    QTest::mouseClick(view.nextButton(), Qt::LeftButton);
    QTest::mouseClick(view.nextButton(), Qt::LeftButton);
    EXPECT_EQ(view.currentPage(), 2);
    QTest::keyClick(&view, Qt::Key_Escape); // the last page closes only through its buttons
    EXPECT_TRUE(view.isVisible());
    EXPECT_FALSE(state.hasCompletedOnboarding());
    EXPECT_TRUE(view.startWritingButton()->isVisible());
    EXPECT_FALSE(view.setUpAIButton()->isVisible()); // no AI setup to open yet
    EXPECT_FALSE(view.skipButton()->isVisible());
    view.dontShowAgainBox()->click();
    view.setCurrentPage(0); // the box keeps its state while the sheet is open
    QTest::mouseClick(view.skipButton(), Qt::LeftButton);
    EXPECT_TRUE(state.hasCompletedOnboarding());
    EXPECT_FALSE(settings->value<bool>(OnboardingPreferences::showOnStartup.key(), true));
}
