#include "app/MainWindow.h"
#include "app/DocumentWindow.h"
#include "app/ExportMenus.h"
#include "app/MenuCommands.h"
#include "app/NarrationExportActions.h"
#include "app/ProofreadingMenu.h"

#include "views/editor/LibraryDocumentEditor.h"
#include "services/export/PDFExportService.h"
#include "services/library/DocumentManager.h"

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

    // The menu bar; the export installers' items join the File menu's export group.
    m_menus = new MenuCommands(*this, library);
    m_quitAction = m_menus->quitAction();
    QMenu* fileMenu = m_menus->menu(QStringLiteral("fileMenu"));
    addNarrationExportActions(this, fileMenu);
    if (library)
        installExportMenus(*this, *fileMenu, *library);
    QAction* exportsEnd = fileMenu->findChild<QAction*>(QStringLiteral("exportsEnd"));
    const QList<QAction*> fileActions = fileMenu->actions();
    for (qsizetype i = fileActions.indexOf(m_quitAction) + 1; i < fileActions.size(); ++i)
        fileMenu->insertAction(exportsEnd, fileActions[i]);
    if (library)
        DocumentWindow::install(*library, *this);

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
    }
    installProofreadingMenu(*this);
}

} // namespace mirefell
