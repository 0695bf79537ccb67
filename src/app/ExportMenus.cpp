#include "app/ExportMenus.h"

#include "services/export/DocumentExportFormat.h"
#include "services/export/ExportStatusCenter.h"
#include "services/library/DocumentManager.h"
#include "services/story/DocumentRecordsDeletion.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/DocumentActionsManager.h"
#include "views/export/DocumentActionsHandler.h"
#include "views/export/DocumentExportSheet.h"
#include "views/export/QuickExportMenu.h"
#include "views/main/ExportStatusRow.h"

#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

namespace mirefell {

namespace {

store::ModelContext*& exportContext()
{
    static store::ModelContext* context = nullptr;
    return context;
}

} // namespace

void setExportModelContext(store::ModelContext* context)
{
    exportContext() = context;
}

void openExportSheet(QMainWindow& window, const WritingDocument& document, int format)
{
    auto* sheet = new DocumentExportSheet(document, DocumentExportFormat(format), &window, nullptr, exportContext());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void installExportMenus(QMainWindow& window, QMenu& fileMenu, DocumentManager& library)
{
    QPointer<QMainWindow> host(&window);
    QPointer<DocumentManager> lib(&library);
    const auto withDocument = [host, lib](auto action) {
        return [host, lib, action] {
            if (!host || !lib)
                return;
            // The copy the export works on holds what the author typed a moment ago.
            lib->flushOpenEditor();
            const auto& current = lib->currentDocument();
            if (!current) {
                QMessageBox::information(host, QObject::tr("Export"), QObject::tr("Open a document first."));
                return;
            }
            action(*host, *current);
        };
    };

    QAction* exportAction = fileMenu.addAction(SymbolIcon::icon(QStringLiteral("square.and.arrow.up")), QObject::tr("Export…"));
    exportAction->setObjectName(QStringLiteral("exportDocumentAction"));
    exportAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    QObject::connect(exportAction, &QAction::triggered, &window, withDocument([](QMainWindow& w, const WritingDocument& d) {
                         openExportSheet(w, d, int(DocumentExportFormat::epub));
                     }));

    QMenu* quick = fileMenu.addMenu(SymbolIcon::icon(QStringLiteral("square.and.arrow.up")), QObject::tr("Quick Export"));
    quick->setObjectName(QStringLiteral("QuickExportMenu"));
    QuickExportMenu::addItems(*quick, [withDocument](DocumentExportFormat format) {
        withDocument([format](QMainWindow& w, const WritingDocument& d) { openExportSheet(w, d, int(format)); })();
    });

    auto* manager = new DocumentActionsManager(&library, exportContext(), nullptr, &window);
    manager->setAssetRoot(defaultWorkspaceAssetRoot());
    new DocumentActionsHandler(window, *manager, exportContext());
    QMenu* documentMenu = fileMenu.addMenu(QObject::tr("Document"));
    documentMenu->setObjectName(QStringLiteral("DocumentActionsMenu"));
    QObject::connect(documentMenu, &QMenu::aboutToShow, documentMenu, [documentMenu, manager, lib] {
        documentMenu->clear();
        if (lib)
            lib->flushOpenEditor();
        if (!lib || !lib->currentDocument()) {
            documentMenu->addAction(QObject::tr("No Document Open"))->setEnabled(false);
            return;
        }
        addDocumentContextMenu(*documentMenu, *manager, *lib->currentDocument());
    });

    // One export at a time, as in the header's export menu, which also shows its progress.
    const auto followStatus = [exportAction, quick] {
        const bool idle = !isExportInProgress(ExportStatusCenter::shared().status());
        exportAction->setEnabled(idle);
        quick->setEnabled(idle);
    };
    QObject::connect(&ExportStatusCenter::shared(), &ExportStatusCenter::statusChanged, exportAction, followStatus);
    followStatus();
}

} // namespace mirefell
