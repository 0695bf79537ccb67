#include "app/MainWindow.h"
#include "app/ExportMenus.h"
#include "app/NarrationExportActions.h"
#include "app/ProofreadingMenu.h"

#include "views/editor/EditorMenus.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/settings/SettingsContainerView.h"
#include "services/export/PDFExportService.h"
#include "services/library/DocumentManager.h"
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
    if (library)
        installExportMenus(*this, *fileMenu, *library);
    fileMenu->addSeparator();
    m_quitAction = fileMenu->addAction(tr("&Quit Mirefell"));
    m_quitAction->setShortcut(QKeySequence::Quit);
    m_quitAction->setMenuRole(QAction::QuitRole);
    connect(m_quitAction, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    if (library) {
        // The document editor screen: paged unless "editorMode" asks for the continuous editor.
        m_documentEditor = new LibraryDocumentEditor(*library, this);
        // The library's PDF export draws the paginated editor's pages.
        library->setPdfExporter([](const AttributedString& text, const DocumentManager::PdfExportRequest& request,
                                   const QString& destination) -> Expected<QString, QString> {
            PDFExportService::ExportOptions options;
            options.title = request.title;
            options.author = request.author;
            options.includePageNumbers = request.includePageNumbers;
            options.includeHeaders = request.includeHeaders;
            options.includeFooters = request.includeFooters;
            options.compressionQuality = request.compressionQuality;
            const auto written = PDFExportService::exportToPDF(text, request.configuration, options, destination);
            if (!written)
                return Unexpected(PDFExportService::description(written.error()));
            return *written;
        });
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
