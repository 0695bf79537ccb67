// When the main window offers the AI setup wizard: on demand while setup is due, never over the
// onboarding pages, not for a book or series the on-device model can serve, and always when
// forced (which clears an earlier dismissal). "showAISetupWizard" forces it; "showAISettings"
// asks for the settings window on its AI tab.

#include "models/ModelSchema.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "platform/preferences/OnboardingPreferences.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "support/LibraryTestSupport.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnDeviceModelAvailability.h"
#include "viewmodels/OnboardingManager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace mirefell {
namespace ai_setup_prompt_tests {

using Step = MainWindowState::InitialLaunchFlowStep;

// Each test gets an in-memory store, a library, an onboarding manager and a window state wired to
// them. The manager and the state share the same settings, so a flag written through one can be
// read by the other.
class AISetupPromptTest : public test::LibraryTest {
protected:
    void SetUp() override
    {
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        // A fatal failure here makes the framework skip the test body, so the container is
        // dereferenced only once it has opened.
        ASSERT_TRUE(opened);
        container = std::move(*opened);
        library = make();
        library->setAutoSaveEnabled(false);
        onboarding = std::make_unique<OnboardingManager>(*settings);
        state = std::make_unique<MainWindowState>(MainWindowState::Services{
            *library, &container->mainContext(), *settings, commands, assetStore, onboarding.get()});
    }
    // The availability hooks are static and outlive the fixture, so an installed model would
    // otherwise still be present in the next test.
    void TearDown() override { OnDeviceModelAvailability::reset(); }

    // Installs two callbacks, one reporting the model as available and one giving its status text,
    // or goes back to the default state, which the cases treat as unavailable.
    void setOnDevice(bool available)
    {
        if (available)
            OnDeviceModelAvailability::install([] { return true; }, [] { return QStringLiteral("ready"); });
        else
            OnDeviceModelAvailability::reset();
    }

    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<DocumentManager> library;
    CommandCenter commands;
    std::unique_ptr<OnboardingManager> onboarding;
    // Declared last and so destroyed first, while the manager, commands, library and container it
    // was given still exist.
    std::unique_ptr<MainWindowState> state;
};

TEST_F(AISetupPromptTest, OpensExactlyWhileSetupIsDue)
{
    // Setup counts as due when onboarded is true and both dismissed and completedSetup are false;
    // bookOpen and onDevice then decide whether the wizard is still wanted.
    struct Case {
        const char* name;
        bool onboarded;
        bool dismissed;
        bool completedSetup;
        bool bookOpen;
        bool onDevice;
        bool opens;
    };
    // An available model does not hold the wizard back by itself: with onDevice true, the home row
    // expects it to open and the open-book row expects it not to.
    const Case cases[] = {
        {"before onboarding", false, false, false, false, false, false},
        {"due, home", true, false, false, false, false, true},
        {"due, home, on-device available", true, false, false, false, true, true},
        {"due, book open, on-device unavailable", true, false, false, true, false, true},
        {"due, book open, on-device available", true, false, false, true, true, false},
        {"dismissed", true, true, false, false, false, false},
        {"completed", true, false, true, false, false, false},
    };
    const WritingDocument book = savedDocument(*library, QStringLiteral("Once."));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings last across the loop, so the flags are cleared before each case; otherwise the
        // dismissal from the "dismissed" row could decide the "completed" row. The new manager and
        // state also drop the previous case's open book and launch step.
        onboarding->resetOnboarding();
        settings->remove(OnboardingPreferences::completedAISetup.key());
        settings->remove(OnboardingPreferences::dismissedAISetupWizard.key());
        onboarding = std::make_unique<OnboardingManager>(*settings);
        state = std::make_unique<MainWindowState>(MainWindowState::Services{
            *library, &container->mainContext(), *settings, commands, assetStore, onboarding.get()});
        if (c.onboarded)
            onboarding->completeOnboarding();
        if (c.dismissed)
            onboarding->dismissAISetupWizard();
        if (c.completedSetup)
            onboarding->completeAISetup();
        if (c.bookOpen) {
            ASSERT_TRUE(state->openManuscriptWorkspaceUnchecked(book));
        }
        setOnDevice(c.onDevice);
        // Attached after the case is set up, so it counts only requests made by the call below.
        QSignalSpy requested(&state->launchFlow(), &MainWindowLaunchFlow::aiSetupWizardRequested);
        EXPECT_EQ(state->launchFlow().presentAISetupIfNeeded(), c.opens);
        EXPECT_EQ(requested.count(), c.opens ? 1 : 0);
        EXPECT_EQ(state->launchFlow().showingAISetupWizard(), c.opens);
        EXPECT_EQ(state->launchFlow().initialLaunchFlowStep() == Step::aiSetup, c.opens);
        // Closing an opened wizard must move the launch flow on to ready rather than leave it at
        // the setup step.
        if (c.opens) {
            state->launchFlow().setShowingAISetupWizard(false);
            EXPECT_EQ(state->launchFlow().initialLaunchFlowStep(), Step::ready);
        }
    }
}

TEST_F(AISetupPromptTest, TheForcedPathClearsADismissalButNeverOpensOverOnboarding)
{
    state->launchFlow().continueInitialLaunchFlow();
    ASSERT_TRUE(state->launchFlow().showingOnboarding());
    // This spy covers both forced attempts, so the later total of one also shows that the request
    // refused during onboarding is not replayed once onboarding completes.
    QSignalSpy requested(&state->launchFlow(), &MainWindowLaunchFlow::aiSetupWizardRequested);
    commands.post(QString(CommandNames::showAISetupWizard));
    EXPECT_EQ(requested.count(), 0);
    EXPECT_EQ(state->launchFlow().initialLaunchFlowStep(), Step::onboarding);

    onboarding->completeOnboarding();
    onboarding->completeAISetup();
    // Completed setup stops the ordinary path, which leaves the command below as the only cause of
    // the wizard opening.
    EXPECT_FALSE(state->launchFlow().presentAISetupIfNeeded());
    commands.post(QString(CommandNames::showAISetupWizard));
    EXPECT_EQ(requested.count(), 1);
    // The fallback is true, so the check passes only if false was actually stored; a missing key
    // would fail it.
    EXPECT_FALSE(settings->value<bool>(OnboardingPreferences::dismissedAISetupWizard.key(), true));
    EXPECT_EQ(state->launchFlow().initialLaunchFlowStep(), Step::aiSetup);

    // The settings request is signalled by the window state itself, not by its launch flow, and is
    // answered even while the flow is at the setup step.
    QSignalSpy settingsAsked(state.get(), &MainWindowState::aiSettingsRequested);
    commands.post(QString(CommandNames::showAISettings));
    EXPECT_EQ(settingsAsked.count(), 1);
}

} // namespace ai_setup_prompt_tests

using namespace ai_setup_prompt_tests;
} // namespace mirefell
