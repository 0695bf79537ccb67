/*
 * Builds the worldbuilding dashboard for one scope and gives it shortcuts that open other tool
 * windows through ToolWindowHost with the same scope key.
 */
#include "app/WorldbuildingWindowView.h"

#include "app/ToolWindowHost.h"
#include "services/windows/WindowScenes.h"
#include "viewmodels/story/ScopeContext.h"
#include "views/worldbuilding/WorldbuildingDashboard.h"

namespace mirefell {

QWidget* WorldbuildingWindowView::make(store::ModelContext& context, const QString& scopeKey)
{
    // The empty key is normalised first, so the document id, the series id and the shortcuts all
    // derive from one value.
    const QString scope = scopeKey.isEmpty() ? QStringLiteral("__all_documents__") : scopeKey;
    // Returns an empty function when the scene has no factory. That is decided once, while the
    // dashboard is being built, so a scene registered later gets no shortcut in a dashboard that
    // already exists.
    const auto opener = [scope](const QString& scene) -> std::function<void()> {
        // A tool this program does not build yet gets no shortcut.
        if (!ToolWindowHost::shared().hasScene(scene))
            return {};
        // Scene and scope are captured by value because the shortcut runs after make has returned.
        return [scene, scope] { ToolWindowHost::shared().open(scene, scope); };
    };
    WorldbuildingDashboard::Actions actions;
    actions.onDismiss = [] {};
    actions.onShowProfiles = opener(WindowScenes::profiles);
    actions.onShowTimeline = opener(WindowScenes::timeline);
    actions.onShowRelationships = opener(WindowScenes::relationships);
    return new WorldbuildingDashboard(context, ScopeContext::documentIdOfScopeKey(scope),
                                      ScopeContext::seriesIdOfScopeKey(scope), std::move(actions));
}

} // namespace mirefell
