#pragma once

// One day of the writing history as a plain value, and the rules that fold several stored
// records of the same day into one summary. The store may hold more than one record per day;
// readers always go through these summaries.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace mirefell {

struct DailyWritingHistorySnapshot {
    QString dayKey;
    QDateTime dayStart;
    QDateTime lastRecordedAt;
    std::int64_t totalTrackedWords = 0;
    std::int64_t totalTrackedCharacters = 0;
    std::int64_t totalDocuments = 0;
    std::int64_t editedDocumentCount = 0;
    std::int64_t saveEventCount = 0;
    QStringList editedDocumentIDs; // sorted ascending, duplicates kept

    // A snapshot of one record's stored values; the id list is sorted, the count kept as stored.
    static DailyWritingHistorySnapshot ofEntry(QString dayKey, QDateTime dayStart, QDateTime lastRecordedAt,
                                               std::int64_t totalTrackedWords,
                                               std::int64_t totalTrackedCharacters,
                                               std::int64_t totalDocuments, std::int64_t editedDocumentCount,
                                               std::int64_t saveEventCount, QStringList editedDocumentIDs);

    // The two snapshots of one day as one. Totals come from the later recording (the receiver
    // on a tie); ids are united; counts take the largest, never the sum. Keeps the receiver's key.
    DailyWritingHistorySnapshot merged(const DailyWritingHistorySnapshot& other) const;

    friend bool operator==(const DailyWritingHistorySnapshot&, const DailyWritingHistorySnapshot&) = default;
};

// Exactly one summary per distinct day key, folding the snapshots in list order (the summary
// so far is always the receiver of the merge).
std::unordered_map<QString, DailyWritingHistorySnapshot>
mergedSummaries(const std::vector<DailyWritingHistorySnapshot>& snapshots);

// "yyyy-MM-dd" of the date's local calendar day in the given zone (the system zone by default),
// Gregorian, ASCII digits.
QString dayKey(const QDateTime& date, const QTimeZone& zone = QTimeZone::systemTimeZone());

// The stored list of edited document ids: a compact JSON array of strings. Anything else reads
// as an empty list.
QStringList decodeEditedDocumentIDs(const QByteArray& bytes);
QByteArray encodeEditedDocumentIDs(const QStringList& ids);

} // namespace mirefell
