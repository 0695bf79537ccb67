#include "models/editor/DailyWritingHistorySnapshot.h"

#include "platform/JsonCoding.h"
#include "platform/JsonLimits.h"

#include <QLocale>

#include <algorithm>

namespace mirefell {

DailyWritingHistorySnapshot DailyWritingHistorySnapshot::ofEntry(
    QString dayKey, QDateTime dayStart, QDateTime lastRecordedAt, std::int64_t totalTrackedWords,
    std::int64_t totalTrackedCharacters, std::int64_t totalDocuments, std::int64_t editedDocumentCount,
    std::int64_t saveEventCount, QStringList editedDocumentIDs)
{
    std::sort(editedDocumentIDs.begin(), editedDocumentIDs.end());
    return {std::move(dayKey), std::move(dayStart), std::move(lastRecordedAt), totalTrackedWords,
            totalTrackedCharacters, totalDocuments, editedDocumentCount, saveEventCount,
            std::move(editedDocumentIDs)};
}

DailyWritingHistorySnapshot DailyWritingHistorySnapshot::merged(const DailyWritingHistorySnapshot& other) const
{
    const auto& preferred = lastRecordedAt >= other.lastRecordedAt ? *this : other;
    DailyWritingHistorySnapshot result;
    result.dayKey = dayKey;
    result.dayStart = std::min(dayStart, other.dayStart);
    result.lastRecordedAt = std::max(lastRecordedAt, other.lastRecordedAt);
    result.totalTrackedWords = preferred.totalTrackedWords;
    result.totalTrackedCharacters = preferred.totalTrackedCharacters;
    result.totalDocuments = preferred.totalDocuments;
    QStringList ids = editedDocumentIDs + other.editedDocumentIDs;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    result.editedDocumentCount = std::max({editedDocumentCount, other.editedDocumentCount,
                                           static_cast<std::int64_t>(ids.size())});
    result.editedDocumentIDs = std::move(ids);
    result.saveEventCount = std::max(saveEventCount, other.saveEventCount);
    return result;
}

std::unordered_map<QString, DailyWritingHistorySnapshot>
mergedSummaries(const std::vector<DailyWritingHistorySnapshot>& snapshots)
{
    std::unordered_map<QString, DailyWritingHistorySnapshot> summaries;
    for (const auto& snapshot : snapshots) {
        auto it = summaries.find(snapshot.dayKey);
        if (it == summaries.end())
            summaries.emplace(snapshot.dayKey, snapshot);
        else
            it->second = it->second.merged(snapshot);
    }
    return summaries;
}

QString dayKey(const QDateTime& date, const QTimeZone& zone)
{
    return QLocale::c().toString(date.toTimeZone(zone).date(), QStringLiteral("yyyy-MM-dd"));
}

QStringList decodeEditedDocumentIDs(const QByteArray& bytes)
{
    const auto document = json::parseUntrusted(bytes);
    if (!document)
        return {};
    try {
        return json::decodeValue<QStringList>(*document);
    } catch (const json::DecodingError&) {
        return {};
    }
}

QByteArray encodeEditedDocumentIDs(const QStringList& ids)
{
    return json::encode(ids);
}

} // namespace mirefell
