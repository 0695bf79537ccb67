#pragma once
// The File menu's export and document entries: "Export…" opens the export sheet on the open
// document, "Quick Export" opens it with a format already chosen, the document submenu offers
// the document actions. The header shows the background export; these wait while it runs.

class QMainWindow;
class QMenu;

namespace mirefell {

class DocumentManager;
class WritingDocument;

namespace store {
class ModelContext;
}

// The store whose records a deleted document takes with it, and where the export sheet finds
// cover assets (set once at start-up).
void setExportModelContext(store::ModelContext* context);

void installExportMenus(QMainWindow& window, QMenu& fileMenu, DocumentManager& library);

// Opens the export sheet on `document` with `format` chosen (the raw value of a format); the
// export runs with `library`.
void openExportSheet(QMainWindow& window, const WritingDocument& document, int format, DocumentManager& library);

} // namespace mirefell
