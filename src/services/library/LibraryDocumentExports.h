#pragma once
// The library's exports of a document: the open one, or one given (its text read first when it
// is only listed, so an export never comes out empty). Each export writes one new file into
// the system temporary folder through the LibraryExporter and answers its path; the library's
// lists and the open document stay as they are. GUI thread only; the exports under way end
// with the library.

#include "models/writing/ManuscriptSubmissionOptions.h"
#include "models/writing/WritingDocument.h"
#include "platform/TaskScope.h"
#include "services/library/LibraryExporter.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mirefell {

class LibraryCatalogStore;

class LibraryDocumentExports {
public:
    using ExportResult = LibraryExporter::ExportResult;

    // `open`: the document open in the window now (none: nothing is open), asked each time.
    using OpenDocumentSource = std::function<const std::optional<WritingDocument>&()>;
    LibraryDocumentExports(LibraryExporter& exporter, LibraryCatalogStore& catalog, OpenDocumentSource open);

    // ---- the open document (fails when none is open) -------------------------------------------
    QCoro::Task<ExportResult> exportAsDocX();
    QCoro::Task<ExportResult> exportAsRTF();
    QCoro::Task<ExportResult> exportAsSubmissionDocX(std::optional<ManuscriptSubmissionOptions> options = std::nullopt);
    // Placeholders and an empty last name count as not given: every contact field comes from
    // the settings, the title from the document.
    QCoro::Task<ExportResult> exportAsSubmissionDocX(std::optional<QString> authorLastName, bool includeTitlePage,
                                                     bool appendTheEnd);
    QCoro::Task<ExportResult> exportAsPDF();

    // ---- a document given -------------------------------------------------------------------------
    QCoro::Task<ExportResult> exportAsSubmissionDocX(WritingDocument document,
                                                     std::optional<ManuscriptSubmissionOptions> options);
    // Laid out and written on a worker thread.
    QCoro::Task<ExportResult> exportAsPDF(WritingDocument document);

private:
    // `document` with its text; none when its file cannot be read.
    std::optional<WritingDocument> withContent(WritingDocument document);

    LibraryExporter& m_exporter;
    LibraryCatalogStore& m_catalog;
    OpenDocumentSource m_open;
    TaskScope m_scope;
};

} // namespace mirefell
