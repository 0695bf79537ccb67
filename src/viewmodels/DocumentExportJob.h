#pragma once
// Runs one export chosen in the export sheet after the sheet has closed: has the temporary file
// made (the export service, or the library's submission DOCX and PDF for the sheet's own
// document), installs it at the destination on a worker thread, and reports start, end and
// failure to the export status center and the library's error alert. Audio exports can be
// cancelled from the status.

#include "models/writing/ManuscriptSubmissionOptions.h"
#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "services/audio/AudiobookCoverArtValidator.h"
#include "services/export/DocumentExportFormat.h"
#include "services/export/EPUBMetadata.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mirefell {

class DocumentExportService;
class DocumentManager;
class ExportStatusCenter;

struct DocumentExportRequest {
    WritingDocument document;
    DocumentExportFormat format = DocumentExportFormat::epub;
    QString destination;
    EPUBMetadata metadata;
    ManuscriptSubmissionOptions submissionOptions;
    std::optional<AudiobookExportOptions> audiobookOptions; // audiobook only
    std::optional<QString> coverWarning;                    // why the chosen cover was left out
};

class DocumentExportJob {
public:
    // Makes the PDF of a document into a temporary file and answers its path or the failure's text.
    using PdfProducer = std::function<QCoro::Task<Expected<QString, QString>>(WritingDocument)>;
    // The producer the sheet uses for PDF; by default the job's library's PDF exporter on the
    // given document.
    static void setPdfProducer(PdfProducer producer);
    static PdfProducer pdfProducer(DocumentManager* library);

    struct Services {
        DocumentExportService* exportService = nullptr;
        ExportStatusCenter* statusCenter = nullptr;
        DocumentManager* library = nullptr;
    };
    // The application's export service and status center, with the library the sheet was
    // handed (its alert shows failures; it writes the submission manuscript and the PDF).
    static Services sharedServices(DocumentManager* library);

    // Starts the job and returns at once; `finished(success)` runs on the GUI thread at its end.
    static void start(DocumentExportRequest request, Services services, std::function<void(bool)> finished = {});
    // The same job, awaitable (tests).
    static QCoro::Task<bool> run(DocumentExportRequest request, Services services);
};

} // namespace mirefell
