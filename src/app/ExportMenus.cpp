/*
 * Opens the export sheet on a document and passes it a store pointer registered beforehand. The
 * setter and the opener share one static pointer, so a sheet opened before the setter has run is
 * given a null store.
 */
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

// Returns a reference to the pointer itself, so the setter can assign through the call; it starts
// out null.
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
    // open() returns at once and the sheet outlives this function, so it deletes itself when
    // closed.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

} // namespace mirefell
