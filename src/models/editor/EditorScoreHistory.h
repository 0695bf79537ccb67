#pragma once

// One spelling-and-grammar analysis of a document, kept for the score history and its trends:
// the editor score, the issue counts, the word count and the two readability figures. Each
// recorded analysis adds a record; records are never changed afterwards.

#include "platform/store/Record.h"

#include <memory>
#include <optional>

namespace mirefell {

struct WritingAnalysisResult;

class EditorScoreHistory final : public store::Record {
    MIREFELL_RECORD(EditorScoreHistory)
public:
    EditorScoreHistory() = default;
    // Copies every argument unchanged. Not inserted and not saved.
    EditorScoreHistory(const QString& id, const std::optional<QString>& documentId,
                       const QString& documentTitle = defaultDocumentTitle(),
                       const QDateTime& timestamp = QDateTime::currentDateTimeUtc(), qint64 editorScore = 0,
                       qint64 spellingCount = 0, qint64 grammarCount = 0, qint64 wordCount = 0,
                       double readabilityScore = 0.0, double gradeLevel = 0.0, bool isPartialAnalysis = false);

    static QString defaultDocumentTitle() { return QStringLiteral("Document"); }

    store::Field<std::optional<QString>> documentId{this, "documentId"};
    store::Field<QString> documentTitle{this, "documentTitle", defaultDocumentTitle()};
    store::Field<QDateTime> timestamp{this, "timestamp", QDateTime::currentDateTimeUtc()};
    store::Field<qint64> editorScore{this, "editorScore", 0};
    store::Field<qint64> spellingCount{this, "spellingCount", 0};
    store::Field<qint64> grammarCount{this, "grammarCount", 0};
    store::Field<qint64> wordCount{this, "wordCount", 0};
    store::Field<double> readabilityScore{this, "readabilityScore", 0.0};
    store::Field<double> gradeLevel{this, "gradeLevel", 0.0};
    store::Field<bool> isPartialAnalysis{this, "isPartialAnalysis", false};

    // A new record of one analysis, timed at the analysis (not at this call); figures are kept
    // unrounded. Not inserted: the caller inserts it and saves.
    static std::unique_ptr<EditorScoreHistory> from(const WritingAnalysisResult& analysis,
                                                    const std::optional<QString>& documentId,
                                                    const QString& documentTitle = defaultDocumentTitle());
};

} // namespace mirefell
