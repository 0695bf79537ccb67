#pragma once
// Registers the story-bible tool windows this program builds (Characters, Relationships, Timeline) with
// the tool-window host, which declares their content before the menus are built.

namespace mirefell {
namespace store {
class ModelContext;
}

// Always true (an initializer of the application window).
bool installStoryBibleWindows(store::ModelContext& context);

} // namespace mirefell
