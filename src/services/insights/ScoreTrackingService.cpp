/*
 * Reads and writes EditorScoreHistory entries through the one model context. The two fetchHistory
 * overloads do most of the reading: the one with a limit sorts newest first and serves
 * getLatestScore, the one with a date range sorts oldest first and serves lastDays, on which
 * averageScore and scoreTrend are built. Callers rely on these orders, so changing a sort changes
 * their results. Periods and pruning take the present from now(), so a pinned clock moves both
 * alike.
 */
#include "services/insights/ScoreTrackingService.h"

#include "models/editor/EditorScoreHistory.h"
#include "models/editor/WritingAnalysisResult.h"
#include "platform/store/ModelContext.h"

namespace mirefell {

void ScoreTrackingService::recordScore(const WritingAnalysisResult& analysis, const std::optional<QString>& documentId,
                                       const QString& documentTitle)
{
    m_context.insert(EditorScoreHistory::from(analysis, documentId, documentTitle));
    (void)m_context.save();
}

std::vector<EditorScoreHistory*> ScoreTrackingService::fetchHistory(const std::optional<QString>& documentId,
                                                                    std::optional<int> limit)
{
    auto fetched = m_context.fetch<EditorScoreHistory>(
        [&documentId](const EditorScoreHistory& e) { return !documentId || e.documentId() == documentId; },
        {store::sortBy(&EditorScoreHistory::timestamp, store::SortOrder::Reverse)});
    if (!fetched)
        return {};
    std::vector<EditorScoreHistory*> entries = std::move(*fetched);
    // A negative limit counts as zero, so -1 gives an empty list. The list is only ever shortened:
    // resizing to a limit above its size would add null pointers.
    if (limit && size_t(std::max(0, *limit)) < entries.size())
        entries.resize(size_t(std::max(0, *limit)));
    return entries;
}

std::vector<EditorScoreHistory*> ScoreTrackingService::fetchHistory(const QDateTime& from, const QDateTime& to,
                                                                    const std::optional<QString>& documentId)
{
    auto fetched = m_context.fetch<EditorScoreHistory>(
        [&](const EditorScoreHistory& e) {
            return e.timestamp() >= from && e.timestamp() <= to && (!documentId || e.documentId() == documentId);
        },
        {store::sortBy(&EditorScoreHistory::timestamp)});
    return fetched ? std::move(*fetched) : std::vector<EditorScoreHistory*>{};
}

EditorScoreHistory* ScoreTrackingService::getLatestScore(const std::optional<QString>& documentId)
{
    // The list is newest first, so a limit of one leaves just the latest entry.
    const auto entries = fetchHistory(documentId, 1);
    return entries.empty() ? nullptr : entries.front();
}

std::vector<EditorScoreHistory*> ScoreTrackingService::lastDays(int days, const std::optional<QString>& documentId)
{
    const QDateTime end = now();
    // Calendar days, so the time of day stays; an invalid date falls back to now.
    QDateTime start = end.addDays(-days);
    if (!start.isValid())
        start = end;
    // With days 7 at 15:00 on the 10th, the period runs from 15:00 on the 3rd up to now. A
    // negative count puts the start after the end and matches nothing.
    return fetchHistory(start, end, documentId);
}

std::optional<double> ScoreTrackingService::averageScore(int days, const std::optional<QString>& documentId)
{
    const auto entries = lastDays(days, documentId);
    // No entries gives no value instead of zero, which could pass for a real score, and avoids a
    // division by zero.
    if (entries.empty())
        return std::nullopt;
    double sum = 0;
    for (const EditorScoreHistory* e : entries)
        sum += double(e->editorScore());
    return sum / double(entries.size());
}

std::optional<double> ScoreTrackingService::scoreTrend(int days, const std::optional<QString>& documentId)
{
    const auto entries = lastDays(days, documentId);
    if (entries.size() < 2)
        return std::nullopt;
    // Relies on lastDays being oldest first. Scores 60, 62, 70, 74, 78 give a half of 2: the older
    // mean is 61, the newer mean 222 / 3 = 74, and the trend +13. With at least two entries
    // neither half is empty.
    const size_t half = entries.size() / 2;
    double older = 0, newer = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        (i < half ? older : newer) += double(entries[i]->editorScore());
    return newer / double(entries.size() - half) - older / double(half);
}

void ScoreTrackingService::deleteOldEntries(int olderThanDays)
{
    const QDateTime current = now();
    QDateTime cutoff = current.addDays(-olderThanDays);
    if (!cutoff.isValid())
        cutoff = current;
    // The comparison is strict, so an entry exactly at the cutoff stays. With zero days everything
    // recorded before now goes.
    auto fetched = m_context.fetch<EditorScoreHistory>(
        [&cutoff](const EditorScoreHistory& e) { return e.timestamp() < cutoff; });
    if (!fetched)
        return;
    for (EditorScoreHistory* e : *fetched)
        m_context.remove(e);
    (void)m_context.save();
}

void ScoreTrackingService::deleteHistory(const QString& documentId)
{
    auto fetched = m_context.fetch<EditorScoreHistory>(
        [&documentId](const EditorScoreHistory& e) { return e.documentId() == documentId; });
    if (!fetched)
        return;
    for (EditorScoreHistory* e : *fetched)
        m_context.remove(e);
    (void)m_context.save();
}

} // namespace mirefell
