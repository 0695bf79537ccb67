#pragma once
// The tabs of a book's workspace. Each case's raw value is also its label in the tab bar.

#include "platform/RawEnum.h"

#include <vector>

namespace mirefell {

enum class ManuscriptWorkspaceTab { write, history, overview, notesAndAssets, storyBible };

template <>
struct EnumTable<ManuscriptWorkspaceTab> {
    static constexpr EnumCase<ManuscriptWorkspaceTab> cases[] = {
        {ManuscriptWorkspaceTab::write, "Write", "Write"},
        {ManuscriptWorkspaceTab::history, "History", "History"},
        {ManuscriptWorkspaceTab::overview, "Overview", "Overview"},
        {ManuscriptWorkspaceTab::notesAndAssets, "Notes & Assets", "Notes & Assets"},
        {ManuscriptWorkspaceTab::storyBible, "Story Bible", "Story Bible"},
    };
};

namespace ManuscriptWorkspaceTabs {
// History is offered from major version 2 on (the running version, read each time).
bool isHistoryAvailable();
// Every tab in order, History only when it is available.
std::vector<ManuscriptWorkspaceTab> availableTabs();
} // namespace ManuscriptWorkspaceTabs

} // namespace mirefell
