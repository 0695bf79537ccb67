#include "app/MainWindow.h"
#include "app/ExportMenus.h"
#include "app/NarrationExportActions.h"
#include "app/ProofreadingMenu.h"

#include "views/editor/EditorMenus.h"
#include "views/editor/LibraryDocumentEditor.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>

namespace mirefell {

MainWindow::MainWindow(QWidget* parent, DocumentManager* library) : QMainWindow(parent)
{
    setWindowTitle(tr("Mirefell"));
    setObjectName(QStringLiteral("MainWindow"));
    resize(1200, 800);

    auto* fileMenu = menuBar()->addMenu(tr("&File"));
    addNarrationExportActions(this, fileMenu);
    if (library)
        installExportMenus(*this, *fileMenu, *library);
    fileMenu->addSeparator();
    m_quitAction = fileMenu->addAction(tr("&Quit Mirefell"));
    m_quitAction->setShortcut(QKeySequence::Quit);
    m_quitAction->setMenuRole(QAction::QuitRole);
    connect(m_quitAction, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    if (library) {
        m_documentEditor = new LibraryDocumentEditor(*library, this);
        setCentralWidget(m_documentEditor);
        EditorMenus::install(*menuBar(), *m_documentEditor, *library, *this);
    }
    installProofreadingMenu(*this);
}

} // namespace mirefell
