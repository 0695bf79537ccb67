#pragma once
// The File menu's audio exports of the open document: "Export Audio Narration (.m4a)…" and
// "Export Audiobook (.m4b)…". Each asks for a destination, runs the export in the background,
// reports it to the shared export status (progress, Cancel, then the finished file, shown in
// the window's header) and moves the finished file into place.

class QMainWindow;
class QMenu;

namespace mirefell {

class DocumentManager;

// Exports the current document of `library`.
void addNarrationExportActions(QMainWindow* window, QMenu* fileMenu, DocumentManager& library);

} // namespace mirefell
