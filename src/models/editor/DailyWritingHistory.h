#pragma once

// One calendar day of writing: the library-wide totals at the day's latest recording, the
// documents edited that day and the number of saves counted. Nothing stops two records from
// carrying the same day key; readers fold them through mergedSummaries().

#include "models/editor/DailyWritingHistorySnapshot.h"
#include "platform/store/Record.h"

#include <unordered_map>
#include <vector>

namespace mirefell {

class DailyWritingHistory final : public store::Record {
    MIREFELL_RECORD(DailyWritingHistory)
public:
    DailyWritingHistory() = default;
    // Not inserted and not saved: the creator inserts it and saves. `dayKey` is the key that
    // mirefell::dayKey() gives for `dayStart`.
    DailyWritingHistory(const QDateTime& dayStart, const QString& dayKey,
                        const QDateTime& lastRecordedAt = QDateTime::currentDateTimeUtc(),
                        qint64 totalTrackedWords = 0, qint64 totalTrackedCharacters = 0, qint64 totalDocuments = 0,
                        qint64 editedDocumentCount = 0, qint64 saveEventCount = 0,
                        const QStringList& editedDocumentIDs = {});

    store::Field<QString> dayKey{this, "dayKey"};
    store::Field<QDateTime> dayStart{this, "dayStart", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> lastRecordedAt{this, "lastRecordedAt", QDateTime::currentDateTimeUtc()};
    store::Field<qint64> totalTrackedWords{this, "totalTrackedWords", 0};
    store::Field<qint64> totalTrackedCharacters{this, "totalTrackedCharacters", 0};
    store::Field<qint64> totalDocuments{this, "totalDocuments", 0};
    store::Field<qint64> editedDocumentCount{this, "editedDocumentCount", 0};
    store::Field<qint64> saveEventCount{this, "saveEventCount", 0};
    store::Field<std::optional<QByteArray>> editedDocumentIDsData{this, "editedDocumentIDsData"};

    // Absent or unreadable data reads as an empty list (the bytes stay); writing stores the
    // whole list as a compact JSON array, in order, duplicates kept.
    QStringList editedDocumentIDs() const;
    void setEditedDocumentIDs(const QStringList& ids);

    // The record as a plain value: the id list sorted, the count as stored.
    DailyWritingHistorySnapshot snapshot() const;

    // One summary per distinct stored day key, folding the records in list order.
    static std::unordered_map<QString, DailyWritingHistorySnapshot>
    mergedSummaries(const std::vector<DailyWritingHistory*>& records);
};

} // namespace mirefell
