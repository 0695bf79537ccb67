#pragma once
// Turns one document into one file of a chosen format, always inside a fresh folder of its own
// in the temporary directory, and answers the file's path; the caller installs it where the
// author chose (ExportFileInstaller). The writing runs on a worker thread from a copy of the
// document taken when the export starts, so later edits never reach the file and the GUI
// thread never waits. PDF and the submission manuscript are made elsewhere and refused here;
// the two audio formats go to the narration service.
//
// One export at a time: a second call while one runs is refused.

#include "platform/Expected.h"
#include "services/audio/AudiobookCoverArtValidator.h"
#include "services/export/DocumentExportError.h"
#include "services/export/DocumentExportFormat.h"
#include "services/export/EPUBMetadata.h"
#include "services/export/ExportControl.h"
#include "models/writing/PageConfiguration.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>
#include <optional>

namespace mirefell {

class AttributedString;
class WritingDocument;

class DocumentExportService : public QObject {
    Q_OBJECT
public:
    using Result = Expected<QString, DocumentExportError>;

    static DocumentExportService& shared();
    explicit DocumentExportService(QObject* parent = nullptr);

    bool isExporting() const { return m_isExporting; }
    double exportProgress() const { return m_exportProgress; }

    QCoro::Task<Result> exportDocument(WritingDocument document, DocumentExportFormat format,
                                       std::optional<EPUBMetadata> metadata = std::nullopt,
                                       std::optional<AudiobookExportOptions> audiobookOptions = std::nullopt);
    // Stops the running export at its next step; it then fails with a cancellation.
    void cancel();

    // File base name for a title: the ten characters file systems refuse become "_", blanks at
    // the ends go.
    static QString sanitizeFilename(const QString& title);
    // The base name an export file gets: the sanitized title, "Untitled" when that is empty or
    // would make a hidden file.
    static QString exportBaseName(const QString& title);

    // The writers, synchronous and safe on any thread; each writes `path` atomically. A DOCX
    // carries `page` (the document's page setup) when one is given.
    static Expected<void, DocumentExportError> writeFormat(const WritingDocument& document, DocumentExportFormat format,
                                                           const QString& path,
                                                           const std::optional<EPUBMetadata>& metadata = std::nullopt,
                                                           const ExportControl& control = {},
                                                           const std::optional<PageConfiguration>& page = std::nullopt);
    // The one Markdown writer of a document, also used by the whole-library Markdown export:
    // quoted front matter and the title heading when asked, then the text.
    static QString markdownText(const WritingDocument& document, bool includeFrontMatter = true,
                                bool includeTitle = true);
    // The content as exported: colours that only follow the window's appearance are dropped,
    // so a dark theme never gives white text in a file.
    static AttributedString exportSnapshot(const AttributedString& content);

signals:
    void isExportingChanged(bool exporting);
    void exportProgressChanged(double progress);

private:
    void setExporting(bool value);
    void setProgress(double value);

    bool m_isExporting = false;
    double m_exportProgress = 0;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    quint64 m_generation = 0;
};

} // namespace mirefell
