#pragma once
// A new draft shown in the main window's workspace, as the window's own openings show one: a
// draft the library makes current by itself leaves the window where it was.

#include "app/MainWindow.h"
#include "services/library/DocumentManager.h"
#include "viewmodels/MainWindowState.h"

#include <QString>

namespace mirefell::test {

// The library's new draft `title`, made current and shown in `window`'s workspace.
inline WritingDocument createShownDraft(MainWindow& window, DocumentManager& library, const QString& title)
{
    const WritingDocument created = library.createDocument(title, true);
    if (MainWindowState* state = window.appState(); state && library.currentDocument())
        state->openManuscriptWorkspaceUnchecked(*library.currentDocument());
    return created;
}

} // namespace mirefell::test
