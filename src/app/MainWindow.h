#pragma once

#include <QMainWindow>

class QAction;

namespace mirefell {

class DocumentManager;
class LibraryDocumentEditor;
class MenuCommands;

// The application's main window. It starts empty; the library, editor and story-bible
// screens take their places in it as they are built.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // With a library, the window shows the continuous editor on its open document.
    explicit MainWindow(QWidget* parent = nullptr, DocumentManager* library = nullptr);

    QAction* quitAction() const { return m_quitAction; }
    LibraryDocumentEditor* documentEditor() const { return m_documentEditor; }
    MenuCommands* menus() const { return m_menus; }

private:
    MenuCommands* m_menus = nullptr;
    QAction* m_quitAction = nullptr;
    LibraryDocumentEditor* m_documentEditor = nullptr;
};

} // namespace mirefell
