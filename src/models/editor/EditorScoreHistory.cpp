/*
 * Turns a finished writing analysis into a flat history record. from() picks the figures out of
 * the result and passes them to the constructor, which copies them into the record's fields. The
 * findings themselves are reduced to two counts, so their words and places cannot be recovered
 * from the record.
 */
#include "models/editor/EditorScoreHistory.h"

#include "models/editor/WritingAnalysisResult.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(EditorScoreHistory)

EditorScoreHistory::EditorScoreHistory(const QString& id, const std::optional<QString>& documentId,
                                       const QString& documentTitle, const QDateTime& timestamp, qint64 editorScore,
                                       qint64 spellingCount, qint64 grammarCount, qint64 wordCount,
                                       double readabilityScore, double gradeLevel, bool isPartialAnalysis)
{
    this->id = id;
    this->documentId = documentId;
    this->documentTitle = documentTitle;
    this->timestamp = timestamp;
    this->editorScore = editorScore;
    this->spellingCount = spellingCount;
    this->grammarCount = grammarCount;
    this->wordCount = wordCount;
    this->readabilityScore = readabilityScore;
    this->gradeLevel = gradeLevel;
    this->isPartialAnalysis = isPartialAnalysis;
}

// Each call makes a new id, so recording the same analysis twice gives two records with the same
// timestamp.
std::unique_ptr<EditorScoreHistory> EditorScoreHistory::from(const WritingAnalysisResult& analysis,
                                                             const std::optional<QString>& documentId,
                                                             const QString& documentTitle)
{
    const WritingStatistics& stats = analysis.documentStats;
    // Arguments go by position, and several neighbours share a type, so swapped counts or
    // readability figures would still compile. Seven spelling and three grammar issues are passed
    // as 7 and 3, not as a total of 10.
    return std::make_unique<EditorScoreHistory>(Uuid::make(), documentId, documentTitle, analysis.analyzedAt,
                                                analysis.editorScore, qint64(analysis.spellingIssues.size()),
                                                qint64(analysis.grammarIssues.size()), stats.wordCount,
                                                stats.fleschReadingEase, stats.fleschKincaidGrade,
                                                analysis.isPartialAnalysis);
}

} // namespace mirefell
