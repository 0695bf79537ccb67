#pragma once

// Writes the result of one writing analysis as a report: PDF data, Markdown or plain text.
// It only renders; the caller writes the file where the author chose.

#include "models/editor/WritingAnalysisResult.h"
#include "platform/Expected.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace mirefell {

class AnalysisReportExporter {
public:
    enum class ExportFormat { pdf, markdown, plainText };

    struct ExportError {
        enum class Kind { generationFailed, saveFailed };
        Kind kind = Kind::generationFailed;
        QString message;
        // "Failed to generate report: …" / "Failed to save report: …"
        QString description() const;
    };

    static QString suggestedFileName(ExportFormat format);

    static Expected<QByteArray, ExportError> exportAsPDF(const WritingAnalysisResult& analysis,
                                                         const QString& documentTitle = QStringLiteral("Document"));
    static QString exportAsMarkdown(const WritingAnalysisResult& analysis,
                                    const QString& documentTitle = QStringLiteral("Document"));
    static QString exportAsPlainText(const WritingAnalysisResult& analysis,
                                     const QString& documentTitle = QStringLiteral("Document"));

    // Writes `data` into a new folder of its own in the temporary folder, under a cleaned-up
    // form of `filename`, and returns the file's path.
    static Expected<QString, ExportError> createTemporaryFile(const QByteArray& data, const QString& filename);

    // "Excellent" … "Needs Attention" for an editor score.
    static QString scoreLabel(qint64 score);
    // The time of an analysis as the author's locale writes a medium date and a short time.
    static QString formattedDate(const QDateTime& time);
    // The file name createTemporaryFile uses for `filename`.
    static QString cleanedFileName(const QString& filename);

private:
    // The PDF report's content: title, meta, heading and body runs.
    static void generateAttributedContent(QTextDocument& document, const WritingAnalysisResult& analysis,
                                          const QString& documentTitle);
};

} // namespace mirefell
