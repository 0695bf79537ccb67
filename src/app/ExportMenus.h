#pragma once
// The export sheet as the main window opens it (the header's export menu), with the store it
// works with.

class QMainWindow;

namespace mirefell {

class DocumentManager;
class WritingDocument;

namespace store {
class ModelContext;
}

// The store whose records a deleted document takes with it, and where the export sheet finds
// cover assets (set once at start-up).
void setExportModelContext(store::ModelContext* context);

// Opens the export sheet on `document` with `format` chosen (the raw value of a format); the
// export runs with `library`.
void openExportSheet(QMainWindow& window, const WritingDocument& document, int format, DocumentManager& library);

} // namespace mirefell
