#pragma once
// The main window's launch flow: each time its content appears the start-up tasks run (the
// window's chat is set up, older relationships become records, every known draft gets its book
// record once the catalog is in, asset files kept by older versions move to where they belong),
// each safe to run again; then onboarding is shown until it is completed, and the AI setup
// wizard when setup is due. The flow asks the window's sheets to show and follows them as they
// close; it shows nothing itself.

#include <QObject>

#include <functional>
#include <memory>

namespace mirefell {

class DocumentManager;
class MainWindowBookRecords;
class OnboardingManager;
class Settings;
class WorkspaceAssetStore;
namespace store {
class ModelContext;
}

class MainWindowLaunchFlow : public QObject {
    Q_OBJECT
public:
    enum class Step { onboarding, aiSetup, ready };

    // `hasStoryScope` tells whether the window shows a book or a series (which the on-device
    // model can serve without any setup).
    MainWindowLaunchFlow(DocumentManager& library, store::ModelContext* context, Settings& settings,
                         OnboardingManager* onboarding, MainWindowBookRecords& records, WorkspaceAssetStore& assets,
                         std::function<bool()> hasStoryScope, QObject* parent = nullptr);
    ~MainWindowLaunchFlow() override;

    Step initialLaunchFlowStep() const { return m_step; }
    bool showingOnboarding() const { return m_showingOnboarding; }
    void setShowingOnboarding(bool shown);
    // The onboarding sheet went with its window: shown again when the window comes back.
    void onboardingClosedWithWindow() { m_showingOnboarding = false; }
    bool showingAISetupWizard() const { return m_showingAISetupWizard; }
    // The wizard sheet closed (through its own buttons): the launch flow goes on.
    void setShowingAISetupWizard(bool shown);

    // Runs each time the window's content is shown: start-up tasks, then the launch flow.
    void handleObservedContentAppear();
    // Onboarding until it is completed; once it is, a testimonial may be considered.
    void continueInitialLaunchFlow();
    // Moves the asset files older versions kept in the local folder; one run at a time, and
    // appearance does not wait for it.
    void migrateLegacyWorkspaceAssetsIfNeeded();
    bool isMigratingWorkspaceAssets() const { return m_isMigratingWorkspaceAssets; }
    // Opens the AI setup wizard when setup is due; true when it did (the caller then shows
    // nothing else). A book or series the on-device model can serve needs no setup.
    bool presentAISetupIfNeeded();
    // Whether a request for the assistant over a document or series should bring the AI setup
    // first: setup is neither completed nor dismissed and the on-device model cannot serve it.
    // Every window that offers the assistant asks this, so they all agree.
    static bool aiSetupComesFirst(const OnboardingManager* onboarding, bool hasStoryScope);
    // `force` opens it even after setup was completed or dismissed; never over onboarding.
    void presentAISetupWizard(bool force);

signals:
    // The content appeared: the window's chat is configured and registered first.
    void contentAppeared();
    void onboardingRequested();
    // The flow is ready: the window considers its testimonial prompt.
    void testimonialEvaluationRequested();
    void aiSetupWizardRequested();
    // The wizard went; `completed` when the author finished it (rather than skipping it).
    void aiSetupWizardClosed(bool completed);

private:
    DocumentManager& m_library;
    store::ModelContext* m_context;
    Settings& m_settings;
    OnboardingManager* m_onboarding;
    MainWindowBookRecords& m_records;
    WorkspaceAssetStore& m_assets;
    std::function<bool()> m_hasStoryScope;
    Step m_step = Step::ready;
    bool m_showingOnboarding = false;
    bool m_showingAISetupWizard = false;
    bool m_backfillAwaitsCatalog = false;
    bool m_isMigratingWorkspaceAssets = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mirefell
