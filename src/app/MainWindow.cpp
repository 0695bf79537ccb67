#include "app/MainWindow.h"

#include "app/ProofreadingMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>

namespace mirefell {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(tr("Mirefell"));
    setObjectName(QStringLiteral("MainWindow"));
    resize(1200, 800);

    auto* fileMenu = menuBar()->addMenu(tr("&File"));
    m_quitAction = fileMenu->addAction(tr("&Quit Mirefell"));
    m_quitAction->setShortcut(QKeySequence::Quit);
    m_quitAction->setMenuRole(QAction::QuitRole);
    connect(m_quitAction, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    installProofreadingMenu(*this);
}

} // namespace mirefell
