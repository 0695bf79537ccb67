#pragma once
// Stores the editor-score history (one EditorScoreHistory per recorded analysis) and answers
// what is asked of it: the entries of a document or of a period, the latest one, the average
// score and the trend over the last days, and removal of old entries or of one document's.
//
// Holds nothing but the model context it is given; make one wherever needed. No operation
// reports an error: a failed fetch reads as no entries, a failed save leaves the changes
// pending in the context. GUI thread only.

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

class EditorScoreHistory;
struct WritingAnalysisResult;
namespace store {
class ModelContext;
}

class ScoreTrackingService {
public:
    explicit ScoreTrackingService(store::ModelContext& modelContext) : m_context(modelContext) {}
    virtual ~ScoreTrackingService() = default;

    store::ModelContext& modelContext() const { return m_context; }

    // Inserts an entry for the analysis and saves. `documentId` none means "no document".
    virtual void recordScore(const WritingAnalysisResult& analysis, const std::optional<QString>& documentId,
                             const QString& documentTitle);
    // Newest first; a document id of none means every document.
    virtual std::vector<EditorScoreHistory*> fetchHistory(const std::optional<QString>& documentId = std::nullopt,
                                                          std::optional<int> limit = std::nullopt);
    // Entries with from <= timestamp <= to, oldest first.
    virtual std::vector<EditorScoreHistory*> fetchHistory(const QDateTime& from, const QDateTime& to,
                                                          const std::optional<QString>& documentId = std::nullopt);
    virtual EditorScoreHistory* getLatestScore(const std::optional<QString>& documentId = std::nullopt);
    virtual std::optional<double> averageScore(int days, const std::optional<QString>& documentId = std::nullopt);
    // Mean score of the newer half of the period's entries minus that of the older half (the
    // newer half has the extra entry of an odd count); none below two entries.
    virtual std::optional<double> scoreTrend(int days = 7, const std::optional<QString>& documentId = std::nullopt);
    virtual void deleteOldEntries(int olderThanDays);
    virtual void deleteHistory(const QString& documentId);

    // "Now" for the period and pruning arithmetic; tests pin it.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    QDateTime now() const { return m_now ? m_now() : QDateTime::currentDateTime(); }
    std::vector<EditorScoreHistory*> lastDays(int days, const std::optional<QString>& documentId);

    store::ModelContext& m_context;
    std::function<QDateTime()> m_now;
};

} // namespace mirefell
