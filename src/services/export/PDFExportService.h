#pragma once

// Writes an attributed text as a paginated PDF, laid out by the paginated editor's page layout
// engine. Pages are always upright; the text fills the page inside its margins, the header and
// footer bands printed over the margins. Every page is written, however many there are. The page number, running header and footer are printed in the system font at 10 points in
// dark grey, the number counted from 1 over the exported pages.
//
// Runs on the calling thread and uses only objects it creates, so it may be called from a worker
// thread. The file is written atomically: a failed export leaves an existing file untouched.

#include "models/writing/PageConfiguration.h"
#include "platform/Expected.h"
#include "platform/text/AttributedString.h"

#include <QString>

namespace mirefell {

class PDFExportService {
public:
    struct ExportOptions {
        QString title = QStringLiteral("Untitled");
        // Written as the document's Author only when not empty.
        QString author;
        // Page numbers also need the configuration's showPageNumbers.
        bool includePageNumbers = true;
        bool includeHeaders = true;
        bool includeFooters = true;
        // Carried for callers; the drawing does not read it.
        double compressionQuality = 0.8;

        static ExportOptions defaults() { return {}; }
    };

    enum class ExportError { noContent, failedToCreatePDF, failedToSaveFile, layoutFailed };
    // The text shown to the author ("No content to export", ...).
    static QString description(ExportError error);

    // Success carries the destination path.
    using ExportResult = Expected<QString, ExportError>;

    static ExportResult exportToPDF(const AttributedString& attributedText, const PageConfiguration& configuration,
                                    const ExportOptions& options, const QString& destinationURL);
    static ExportResult exportToPDF(const AttributedString& attributedText, const PageConfiguration& configuration,
                                    const QString& destinationURL)
    {
        return exportToPDF(attributedText, configuration, ExportOptions::defaults(), destinationURL);
    }
};

} // namespace mirefell
