/*
 * Registers five scene factories with the shared ToolWindowHost, which stores them and calls one
 * when a window for that scene and value has to be built. It also gives the story structure
 * planner's coordinator a way to open its window through the same host. It has to run before a
 * scene is opened, since ToolWindowHost::open returns null for a scene without a factory.
 */
#include "app/StoryBibleWindows.h"

#include "app/ToolWindowHost.h"
#include "app/WorldbuildingWindowView.h"
#include "services/windows/WindowScenes.h"
#include "views/story/ProfilesView.h"
#include "viewmodels/story/StoryStructurePlannerLaunchCoordinator.h"
#include "views/story/RelationshipsView.h"
#include "views/story/StoryStructurePlannerView.h"
#include "views/story/TimelineView.h"

namespace mirefell {

bool installStoryBibleWindows(store::ModelContext& context)
{
    ToolWindowHost& host = ToolWindowHost::shared();
    // Each factory copies this pointer and uses it when a window is opened, long after this
    // function returns. The host lives until exit, so the context must stay valid for as long as a
    // scene can still be opened.
    store::ModelContext* store = &context;
    host.registerScene(WindowScenes::profiles,
                       [store](const QString& scope) -> QWidget* { return ProfilesView::forScopeKey(*store, scope); });
    host.registerScene(WindowScenes::relationships, [store](const QString& scope) -> QWidget* {
        return RelationshipsView::forScopeKey(*store, scope);
    });
    host.registerScene(WindowScenes::timeline,
                       [store](const QString& scope) -> QWidget* { return TimelineView::forScopeKey(*store, scope); });
    host.registerScene(WindowScenes::worldbuilding, [store](const QString& scope) -> QWidget* {
        return WorldbuildingWindowView::make(*store, scope);
    });
    // One planner per document; a window without a document shows nothing.
    host.registerScene(WindowScenes::storyStructure, [store](const QString& documentId) -> QWidget* {
        // A null result makes ToolWindowHost::open return null before it records or shows a
        // window.
        return documentId.isEmpty() ? nullptr : new StoryStructurePlannerView(*store, documentId);
    });
    StoryStructurePlannerLaunchCoordinator::shared().setWindowOpener(
        [](const QString& documentId) { ToolWindowHost::shared().open(WindowScenes::storyStructure, documentId); });
    return true;
}

} // namespace mirefell
