#include "app/ExportMenus.h"
#include "services/assets/WorkspaceAssetStore.h"

#include "services/audio/AudioNarrationExportService.h"
#include "services/export/DocumentExportFormat.h"
#include "services/export/ExportStatusCenter.h"
#include "models/writing/WritingDocument.h"
#include "services/library/DocumentManager.h"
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

void openExportSheet(QMainWindow& window, const WritingDocument& document, int format, DocumentManager& library)
{
    auto* sheet = new DocumentExportSheet(document, DocumentExportFormat(format), WorkspaceAssetStore::shared(), &window,
                                          nullptr, exportContext(), &library);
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
    QObject::connect(exportAction, &QAction::triggered, &window, withDocument([lib](QMainWindow& w, const WritingDocument& d) {
                         openExportSheet(w, d, int(DocumentExportFormat::epub), *lib);
                     }));

    // The pull-down of every format ("Export"); its items do not depend on the document, so the
    // one open when a format is chosen is the one exported.
    auto* quick = new QuickExportMenu(WritingDocument(), [withDocument, lib](DocumentExportFormat format) {
        withDocument([format, lib](QMainWindow& w, const WritingDocument& d) { openExportSheet(w, d, int(format), *lib); })();
    }, &fileMenu);
    fileMenu.addMenu(quick);

    auto* manager = new DocumentActionsManager(&library, WorkspaceAssetStore::shared(), exportContext(), nullptr, &window);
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

    // Exports need an open document, and run one at a time (as in the header's export menu,
    // which also shows their progress); without a document they are disabled rather than
    // answered with an error.
    QList<QAction*> exports{exportAction, quick->menuAction()};
    for (const char* name : {"exportAudioNarrationAction", "exportAudiobookAction"})
        if (auto* audio = fileMenu.findChild<QAction*>(QString::fromLatin1(name)))
            exports << audio;
    const auto followStatus = [exports, lib] {
        const bool ready = lib && lib->currentDocument() && !isExportInProgress(ExportStatusCenter::shared().status())
                        && !AudioNarrationExportService::shared().isExporting();
        for (QAction* a : exports)
            a->setEnabled(ready);
    };
    QObject::connect(&ExportStatusCenter::shared(), &ExportStatusCenter::statusChanged, exportAction, followStatus);
    QObject::connect(&AudioNarrationExportService::shared(), &AudioNarrationExportService::isExportingChanged, exportAction,
                     followStatus);
    QObject::connect(&library, &DocumentManager::currentDocumentChanged, exportAction, followStatus);
    followStatus();
}

} // namespace mirefell
