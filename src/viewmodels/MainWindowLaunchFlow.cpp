#include "viewmodels/MainWindowLaunchFlow.h"

#include "models/workspace/WorkspaceAsset.h"
#include "platform/store/ModelContext.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/library/DocumentManager.h"
#include "services/story/RelationshipMigrationService.h"
#include "viewmodels/MainWindowBookRecords.h"
#include "viewmodels/OnDeviceModelAvailability.h"
#include "viewmodels/OnboardingManager.h"

#include <qcoro/qcorotask.h>

#include <utility>
#include <vector>

namespace mirefell {

MainWindowLaunchFlow::MainWindowLaunchFlow(DocumentManager& library, store::ModelContext* context, Settings& settings,
                                           OnboardingManager* onboarding, MainWindowBookRecords& records,
                                           WorkspaceAssetStore& assets, std::function<bool()> hasStoryScope,
                                           QObject* parent)
    : QObject(parent), m_library(library), m_context(context), m_settings(settings), m_onboarding(onboarding),
      m_records(records), m_assets(assets), m_hasStoryScope(std::move(hasStoryScope))
{
    if (m_onboarding)
        connect(m_onboarding, &OnboardingManager::changed, this, [this] {
            if (m_onboarding->hasCompletedOnboarding() && m_step == Step::onboarding)
                continueInitialLaunchFlow();
        });
}

MainWindowLaunchFlow::~MainWindowLaunchFlow()
{
    *m_alive = false;
}

void MainWindowLaunchFlow::setShowingOnboarding(bool shown)
{
    if (m_showingOnboarding == shown)
        return;
    m_showingOnboarding = shown;
    if (shown)
        emit onboardingRequested();
    else
        continueInitialLaunchFlow(); // a sheet closed without completion comes back
}

void MainWindowLaunchFlow::handleObservedContentAppear()
{
    // Every task here runs again at each appearance and is safe to: what was done stays done,
    // and what failed last time is tried again.
    emit contentAppeared();
    // Relationships kept inside profiles by older versions become records, once; a failure is
    // logged and the next appearance tries again.
    if (m_context)
        story::RelationshipMigrationService::migrateIfNeeded(*m_context, m_settings);
    continueInitialLaunchFlow();
    if (m_context && !m_library.isCatalogLoaded()) {
        // The catalog still loading would leave its drafts out: the backfill runs once it is in.
        if (!std::exchange(m_backfillAwaitsCatalog, true))
            connect(&m_library, &DocumentManager::catalogLoaded, this, [this] {
                m_backfillAwaitsCatalog = false;
                m_records.backfill();
            }, Qt::SingleShotConnection);
    } else {
        m_records.backfill();
    }
    migrateLegacyWorkspaceAssetsIfNeeded();
}

void MainWindowLaunchFlow::migrateLegacyWorkspaceAssetsIfNeeded()
{
    if (m_isMigratingWorkspaceAssets || !m_context)
        return;
    m_isMigratingWorkspaceAssets = true;
    // The records as they stand now; the move itself works on the paths read from them before
    // its first wait.
    auto fetched = m_context->fetch<WorkspaceAsset>();
    std::vector<WorkspaceAsset*> assets = fetched ? std::move(*fetched) : std::vector<WorkspaceAsset*>();
    [](MainWindowLaunchFlow* flow, std::weak_ptr<bool> alive, WorkspaceAssetStore& store,
       std::vector<WorkspaceAsset*> list) -> QCoro::Task<void> {
        auto migration = store.migrateLegacyAssets(std::move(list));
        // What moved and what failed is the asset store's business; a failed file moves next time.
        (void)co_await migration;
        if (!alive.expired())
            flow->m_isMigratingWorkspaceAssets = false;
    }(this, m_alive, m_assets, std::move(assets));
}

void MainWindowLaunchFlow::continueInitialLaunchFlow()
{
    // Only completing the welcome pages keeps them away: "Don't show this again" is recorded as
    // they close, which completes them anyway, so it never stands in for completion.
    if (!m_onboarding || m_onboarding->hasCompletedOnboarding()) {
        m_step = Step::ready;
        m_showingOnboarding = false;
        emit testimonialEvaluationRequested();
        return;
    }
    m_step = Step::onboarding;
    if (!m_showingOnboarding) {
        m_showingOnboarding = true;
        emit onboardingRequested();
    }
}

bool MainWindowLaunchFlow::aiSetupComesFirst(const OnboardingManager* onboarding, bool hasStoryScope)
{
    // The guided setup stays due until the author completes or dismisses it, whatever Settings >
    // AI already holds.
    if (hasStoryScope && OnDeviceModelAvailability::isAvailable())
        return false;
    return onboarding && onboarding->shouldPromptForAISetup();
}

bool MainWindowLaunchFlow::presentAISetupIfNeeded()
{
    if (!aiSetupComesFirst(m_onboarding, m_hasStoryScope && m_hasStoryScope()))
        return false;
    presentAISetupWizard(false);
    return true;
}

void MainWindowLaunchFlow::presentAISetupWizard(bool force)
{
    if (!m_onboarding)
        return;
    if (force)
        m_onboarding->reopenAISetupWizard();
    else if (!m_onboarding->shouldPromptForAISetup())
        return;
    if (m_showingOnboarding)
        return;
    m_step = Step::aiSetup;
    // Asked again while it is up, the window brings the open wizard forward.
    m_showingAISetupWizard = true;
    emit aiSetupWizardRequested();
}

void MainWindowLaunchFlow::setShowingAISetupWizard(bool shown)
{
    if (m_showingAISetupWizard == shown)
        return;
    m_showingAISetupWizard = shown;
    if (shown) {
        emit aiSetupWizardRequested();
    } else {
        continueInitialLaunchFlow();
        emit aiSetupWizardClosed(m_onboarding && m_onboarding->hasCompletedAISetup());
    }
}

} // namespace mirefell
