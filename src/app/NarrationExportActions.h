#pragma once
// The File menu's audio exports of the open document: "Export Audio Narration (.m4a)…" and
// "Export Audiobook (.m4b)…". Each asks for a destination, runs the export in the background
// with a progress window that can cancel it, and moves the finished file into place.

class QMainWindow;
class QMenu;

namespace mirefell {

void addNarrationExportActions(QMainWindow* window, QMenu* fileMenu);

} // namespace mirefell
