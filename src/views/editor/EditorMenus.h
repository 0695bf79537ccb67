#pragma once
// The menu entries of the continuous editor until the editor screen takes them over: new and
// open library documents, save, version history, find, undo and the formatting commands (posted
// to the active editor through CommandCenter).

class QMenuBar;
class QWidget;

namespace mirefell {

class DocumentManager;
class LibraryDocumentEditor;

namespace EditorMenus {
void install(QMenuBar& menuBar, LibraryDocumentEditor& editor, DocumentManager& library, QWidget& window);
}

} // namespace mirefell
