#include "app/MainWindow.h"
#include "app/NarrationExportActions.h"
#include "app/ProofreadingMenu.h"

#include "views/editor/EditorMenus.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/settings/SettingsContainerView.h"
#include "services/variant/SoftwareUpdater.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace mirefell {

MainWindow::MainWindow(QWidget* parent, DocumentManager* library) : QMainWindow(parent)
{
    setWindowTitle(tr("Mirefell"));
    setObjectName(QStringLiteral("MainWindow"));
    resize(1200, 800);

    auto* fileMenu = menuBar()->addMenu(tr("&File"));
    addNarrationExportActions(this, fileMenu);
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
    installSettingsMenus();
}

void MainWindow::installSettingsMenus()
{
    QMenu* edit = nullptr;
    for (QAction* a : menuBar()->actions()) {
        if (a->menu() && a->text().remove(u'&') == tr("Edit"))
            edit = a->menu();
    }
    if (!edit)
        edit = menuBar()->addMenu(tr("&Edit"));
    edit->addSeparator();
    QAction* preferences = edit->addAction(tr("Preferences…"));
    preferences->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    preferences->setMenuRole(QAction::PreferencesRole);
    connect(preferences, &QAction::triggered, this, [this] { SettingsContainerView::showWindow(this); });

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    QAction* check = help->addAction(tr("Check for Updates…"));
    SoftwareUpdater& updater = SoftwareUpdater::shared();
    check->setEnabled(updater.canCheckForUpdates());
    connect(&updater, &SoftwareUpdater::canCheckForUpdatesChanged, check, &QAction::setEnabled);
    connect(check, &QAction::triggered, this, [this, &updater] {
        SettingsContainerView* page = qobject_cast<SettingsContainerView*>(SettingsContainerView::showWindow(this));
        if (page)
            page->setSelectedTab(SettingsTab::updates);
        updater.checkForUpdates();
    });
}

} // namespace mirefell
