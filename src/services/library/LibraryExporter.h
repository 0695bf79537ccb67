#pragma once
// Exports of a document: each writes one new file (coordinated and atomic) into the system
// temporary folder and answers its path; the library's lists and the document stay as they
// are. Encoding runs on the thread pool on copies taken when the export starts. Also completes
// a submission's options from the author's settings and writes share files.

#include "models/writing/ManuscriptSubmissionOptions.h"
#include "models/writing/PageConfiguration.h"
#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "platform/TaskScope.h"
#include "services/library/LibraryRecords.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mirefell {

class FileCoordinator;
class Settings;

class LibraryExporter {
public:
    using ExportResult = Expected<QString, LibraryError>;
    using Encoder = std::function<Expected<QByteArray, FormatError>(const WritingDocument&, const AttributedString&)>;
    struct PdfExportRequest {
        QString title;
        QString author;
        bool includePageNumbers = true;
        bool includeHeaders = true;
        bool includeFooters = true;
        double compressionQuality = 0.8;
        PageConfiguration configuration;
    };
    // Lays `text` out and writes the PDF to `destination`; answers the written path or the
    // failure's text. No PDF exporter is part of the build yet: without one the export fails
    // with pdfExportUnavailableMessage.
    using PdfExporter = std::function<Expected<QString, QString>(const AttributedString& text,
                                                                  const PdfExportRequest& request,
                                                                  const QString& destination)>;
    static inline const QString pdfExportUnavailableMessage =
        QStringLiteral("PDF export is not available in this version of Mirefell.");

    LibraryExporter(Settings& settings, FileCoordinator& coordinator);

    void setPdfExporter(PdfExporter exporter) { m_pdfExporter = std::move(exporter); }

    // `document` must carry its text.
    QCoro::Task<ExportResult> exportDocX(WritingDocument document);
    QCoro::Task<ExportResult> exportRTF(WritingDocument document);
    QCoro::Task<ExportResult> exportSubmissionDocX(WritingDocument document,
                                                   std::optional<ManuscriptSubmissionOptions> options);
    ExportResult exportPDF(const WritingDocument& document) const;
    // The same, laid out and written on a worker thread (`document` must carry its text).
    QCoro::Task<ExportResult> exportPDFInBackground(WritingDocument document);
    PdfExportRequest pdfExportRequest(const WritingDocument& document) const;

    // Each field: the caller's value unless empty or a placeholder, else the setting, else the
    // placeholder; the title falls back to the document's.
    ManuscriptSubmissionOptions resolvedSubmissionOptions(const std::optional<ManuscriptSubmissionOptions>& preferred,
                                                          const QString& documentTitle) const;
    // The caller's value unless blank or the placeholder, else the stored value unless blank, else
    // the placeholder.
    static QString resolvedSubmissionField(const std::optional<QString>& preferred, const QString& stored,
                                           const QString& placeholder);
    QString resolvedExportAuthorName() const;

    // Writes `data` alone in a new folder "Mirefell_DocumentShare_<UUID>" of the temporary folder.
    static Expected<QString, LibraryError> createTemporaryDocumentShareFile(const QByteArray& data, const QString& title,
                                                                           const QString& pathExtension,
                                                                           FileCoordinator& coordinator);
    // A new name in a new private "Mirefell_DocumentExport_<UUID>" folder of the temporary
    // folder: the file name, a dash, a UUID and the extension.
    static QString temporaryExportURL(const QString& filename, const QString& fileExtension);

private:
    QCoro::Task<ExportResult> writeExport(WritingDocument document, QString path, Encoder encode);

    Settings& m_settings;
    FileCoordinator& m_coordinator;
    PdfExporter m_pdfExporter;
    TaskScope m_scope;
};

} // namespace mirefell
