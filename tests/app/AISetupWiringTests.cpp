// The AI settings and the setup wizard through the window the application builds: "AI
// Settings..." opens the settings window on its AI tab while every other opening starts on
// General; "Open AI Setup Assistant" there brings the main window forward with the wizard; and
// "Set Up AI Now" on the last welcome page opens the wizard once the pages have gone; the welcome
// pages themselves open until they are completed.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/ai/AIProviderType.h"
#include "platform/store/ModelContainer.h"
#include "support/LibraryTestSupport.h"
#include "support/Waiting.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "views/ai/AISetupWizardView.h"
#include "views/onboarding/WelcomeOnboardingView.h"
#include "views/settings/AISettingsView.h"
#include "views/settings/SettingsContainerView.h"

#include <QAction>
#include <QButtonGroup>
#include <QLineEdit>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

namespace ai_setup_wiring_tests {

class AISetupWiringTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        OnboardingManager::shared().completeOnboarding();
        OnboardingManager::shared().reopenAISetupWizard();
        library = std::make_unique<DocumentManager>(libraryOptions());
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        shell = std::make_unique<ApplicationWindow>(*library, *container);
        shell->window().show();
        QApplication::setActiveWindow(&shell->window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell->window()));
    }
    void TearDown() override
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<SettingsContainerView*>(top))
                top->close();
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static SettingsContainerView* settingsWindow()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* page = qobject_cast<SettingsContainerView*>(top); page && page->isVisible())
                return page;
        return nullptr;
    }
    AISetupWizardView* wizard() const { return shell->window().findChild<AISetupWizardView*>(); }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
};

// "AI Settings..." opens the settings window as every other opening does: no tab is chosen for it.
TEST_F(AISetupWiringTest, AISettingsOpensTheSettingsWindowAsEveryOpeningDoes)
{
    QTest::keyClick(&shell->window(), Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return settingsWindow() != nullptr; }, 3000));
    SettingsContainerView* page = settingsWindow();
    EXPECT_EQ(page->selectedTab(), SettingsTab::general);
    page->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QApplication::setActiveWindow(&shell->window());
    QTest::keyClick(&shell->window(), Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return settingsWindow() != nullptr; }, 3000));
    EXPECT_EQ(settingsWindow()->selectedTab(), SettingsTab::general);
}

TEST_F(AISetupWiringTest, TheSetupAssistantButtonBringsTheMainWindowForwardWithTheWizard)
{
    shell->window().findChild<QAction*>(QStringLiteral("aiSettingsAction"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return settingsWindow() != nullptr; }, 3000));
    settingsWindow()->setSelectedTab(SettingsTab::ai);
    auto* page = qobject_cast<AISettingsView*>(settingsWindow()->tabs()->currentWidget());
    ASSERT_TRUE(page);
    OnboardingManager::shared().dismissAISetupWizard(); // forced: shown even after a dismissal
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("setupAssistantButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard() && wizard()->isVisible(); }, 3000));
    EXPECT_EQ(wizard()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(wizard()->parentWidget(), &shell->window());
    EXPECT_FALSE(OnboardingManager::shared().hasDismissedAISetupWizard());
    EXPECT_EQ(shell->window().appState()->launchFlow().initialLaunchFlowStep(), MainWindowState::InitialLaunchFlowStep::aiSetup);

    // Asked again while it is up: the same wizard, not a second one.
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("setupAssistantButton")), Qt::LeftButton);
    EXPECT_EQ(shell->window().findChildren<AISetupWizardView*>().size(), 1);

    QTest::mouseClick(wizard()->skipButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wizard(); }, 3000));
    EXPECT_TRUE(OnboardingManager::shared().hasDismissedAISetupWizard());
    EXPECT_EQ(shell->window().appState()->launchFlow().initialLaunchFlowStep(), MainWindowState::InitialLaunchFlowStep::ready);
}

// Started from Preferences, the wizard comes up over the main window; once it closes, the
// keyboard goes back to Preferences, the window the author came from.
TEST_F(AISetupWiringTest, ClosingTheWizardStartedFromPreferencesGoesBackToPreferences)
{
    shell->window().findChild<QAction*>(QStringLiteral("aiSettingsAction"))->trigger();
    ASSERT_TRUE(test::pumpUntil([] { return settingsWindow() != nullptr; }, 3000));
    SettingsContainerView* preferences = settingsWindow();
    ASSERT_TRUE(test::pumpUntil([&] { return QApplication::activeWindow() == preferences; }, 3000));
    preferences->setSelectedTab(SettingsTab::ai);
    auto* page = qobject_cast<AISettingsView*>(preferences->tabs()->currentWidget());
    ASSERT_TRUE(page);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("setupAssistantButton")), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return wizard() && wizard()->isVisible(); }, 3000));
    ASSERT_TRUE(test::pumpUntil([&] { return QApplication::activeWindow() == wizard(); }, 3000));

    QTest::mouseClick(wizard()->skipButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return !wizard(); }, 3000));
    EXPECT_TRUE(test::pumpUntil([&] { return QApplication::activeWindow() == preferences; }, 3000));
    test::runQueuedWork();
    EXPECT_EQ(QApplication::activeWindow(), preferences);
}

TEST_F(AISetupWiringTest, SetUpAINowOpensTheWizardOnceTheWelcomePagesHaveGone)
{
    OnboardingManager::shared().resetOnboarding();
    OnboardingManager::shared().setShowOnStartup(true);
    shell.reset();
    shell = std::make_unique<ApplicationWindow>(*library, *container);
    shell->window().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->window().findChild<WelcomeOnboardingView*>() != nullptr; }, 3000));
    WelcomeOnboardingView* welcome = shell->window().findChild<WelcomeOnboardingView*>();
    EXPECT_FALSE(wizard()); // never over the welcome pages
    QTest::mouseClick(welcome->nextButton(), Qt::LeftButton);
    QTest::mouseClick(welcome->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(welcome->setUpAIButton()->isVisible());
    QTest::mouseClick(welcome->setUpAIButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard() && wizard()->isVisible(); }, 3000));
    EXPECT_TRUE(OnboardingManager::shared().hasCompletedOnboarding());
    EXPECT_FALSE(shell->window().findChild<WelcomeOnboardingView*>());
}

// Each step of the wizard opened from "Set Up AI Now" gives the keyboard to its first field: the
// provider choice, then the server address (or the key, for a provider that takes only a key),
// so what the author types after Return arrives there.
TEST_F(AISetupWiringTest, EachWizardStepGivesTheKeyboardToItsFirstField)
{
    OnboardingManager::shared().resetOnboarding();
    OnboardingManager::shared().setShowOnStartup(true);
    shell.reset();
    shell = std::make_unique<ApplicationWindow>(*library, *container);
    shell->window().show();
    QApplication::setActiveWindow(&shell->window());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->window().findChild<WelcomeOnboardingView*>() != nullptr; }, 3000));
    WelcomeOnboardingView* welcome = shell->window().findChild<WelcomeOnboardingView*>();
    QTest::mouseClick(welcome->nextButton(), Qt::LeftButton);
    QTest::mouseClick(welcome->nextButton(), Qt::LeftButton);
    QTest::mouseClick(welcome->setUpAIButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard() && wizard()->isVisible(); }, 3000));
    AISetupWizardView* w = wizard();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const auto keys = [] { return QApplication::focusWidget(); };
    const auto settle = [&] { return test::pumpUntil([&] { return !w->isBusy() && w->primaryButton()->isEnabled(); }); };

    ASSERT_TRUE(settle());
    ASSERT_TRUE(w->providerChoices()->checkedButton());
    EXPECT_EQ(keys(), w->providerChoices()->checkedButton());
    QTest::keyClick(keys(), Qt::Key_Return);
    ASSERT_EQ(w->step(), AISetupWizardView::Step::connection);
    ASSERT_TRUE(test::pumpUntil([&] { return keys() == w->endpointField(); }));
    const QString address = w->endpointField()->text();
    // The default address is kept until the author replaces it: nothing is selected.
    QTest::keyClick(keys(), Qt::Key_Space);
    EXPECT_EQ(w->endpointField()->text(), address + u' ');
    QTest::keyClick(keys(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(keys(), QStringLiteral("http://127.0.0.1:11500"));
    EXPECT_EQ(w->endpointField()->text(), "http://127.0.0.1:11500");
    // Return there checks the address, Continue waiting for that check.
    QTest::keyClick(keys(), Qt::Key_Return);
    EXPECT_EQ(w->step(), AISetupWizardView::Step::connection);
    EXPECT_TRUE(test::pumpUntil([&] { return !w->isBusy() && !w->connectionResult()->text().isEmpty(); }, 10000));

    // Back on the first step the choice has the keys again; a provider that takes only a key
    // starts its connection step in the key field.
    QTest::mouseClick(w->backButton(), Qt::LeftButton);
    ASSERT_EQ(w->step(), AISetupWizardView::Step::provider);
    ASSERT_TRUE(test::pumpUntil([&] { return keys() == w->providerChoices()->checkedButton(); }));
    w->providerChoices()->button(int(AIProviderType::anthropic))->setChecked(true);
    ASSERT_TRUE(settle());
    QTest::keyClick(keys(), Qt::Key_Return);
    ASSERT_EQ(w->step(), AISetupWizardView::Step::connection);
    EXPECT_FALSE(w->endpointField()->isVisible());
    EXPECT_TRUE(test::pumpUntil([&] { return keys() == w->keyField(); }));
    QTest::mouseClick(w->skipButton(), Qt::LeftButton);
}

// "Don't show this again" on its own, with the pages never completed (a settings profile that
// holds only that key): the window still opens on the welcome pages.
TEST_F(AISetupWiringTest, TheWelcomePagesOpenUntilCompletedEvenWhenTurnedOff)
{
    OnboardingManager::shared().resetOnboarding();
    OnboardingManager::shared().setShowOnStartup(false);
    shell.reset();
    shell = std::make_unique<ApplicationWindow>(*library, *container);
    shell->window().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->window().findChild<WelcomeOnboardingView*>() != nullptr; }, 3000));
    WelcomeOnboardingView* welcome = shell->window().findChild<WelcomeOnboardingView*>();
    QTest::mouseClick(welcome->skipButton(), Qt::LeftButton);
    EXPECT_TRUE(OnboardingManager::shared().hasCompletedOnboarding());
    EXPECT_FALSE(OnboardingManager::shared().showOnStartup());
    OnboardingManager::shared().setShowOnStartup(true);
}

} // namespace ai_setup_wiring_tests

using namespace ai_setup_wiring_tests;
