/*
 * Fills a stored day record and turns it into a plain snapshot for reading. The record holds its
 * id list as encoded bytes, so the constructor, getter and setter all rely on the encode and
 * decode functions of the snapshot code. Summaries read each record through snapshot() and leave
 * the folding to the free mergedSummaries().
 */
#include "models/editor/DailyWritingHistory.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(DailyWritingHistory)

DailyWritingHistory::DailyWritingHistory(const QDateTime& dayStart, const QString& dayKey,
                                         const QDateTime& lastRecordedAt, qint64 totalTrackedWords,
                                         qint64 totalTrackedCharacters, qint64 totalDocuments,
                                         qint64 editedDocumentCount, qint64 saveEventCount,
                                         const QStringList& editedDocumentIDs)
{
    // The parameters hide the fields of the same name, so these assignments need this->.
    this->dayStart = dayStart;
    this->dayKey = dayKey;
    this->lastRecordedAt = lastRecordedAt;
    this->totalTrackedWords = totalTrackedWords;
    this->totalTrackedCharacters = totalTrackedCharacters;
    this->totalDocuments = totalDocuments;
    this->editedDocumentCount = editedDocumentCount;
    this->saveEventCount = saveEventCount;
    // The count above is not derived from this list: three ids passed with the default count of 0
    // leave 0 stored.
    setEditedDocumentIDs(editedDocumentIDs);
}

QStringList DailyWritingHistory::editedDocumentIDs() const
{
    const auto& data = editedDocumentIDsData();
    return data ? decodeEditedDocumentIDs(*data) : QStringList();
}

void DailyWritingHistory::setEditedDocumentIDs(const QStringList& ids)
{
    // An empty list is stored as an encoded array too, so the field is present after this call.
    editedDocumentIDsData = encodeEditedDocumentIDs(ids);
}

DailyWritingHistorySnapshot DailyWritingHistory::snapshot() const
{
    return DailyWritingHistorySnapshot::ofEntry(dayKey(), dayStart(), lastRecordedAt(), totalTrackedWords(),
                                                totalTrackedCharacters(), totalDocuments(), editedDocumentCount(),
                                                saveEventCount(), editedDocumentIDs());
}

std::unordered_map<QString, DailyWritingHistorySnapshot>
DailyWritingHistory::mergedSummaries(const std::vector<DailyWritingHistory*>& records)
{
    std::vector<DailyWritingHistorySnapshot> snapshots;
    snapshots.reserve(records.size());
    // Entries must not be null. Their order matters, since on equal recording times the earlier
    // entry's totals win.
    for (const DailyWritingHistory* record : records)
        snapshots.push_back(record->snapshot());
    // The qualifier is needed because the static member of the same name hides the free function
    // here.
    return mirefell::mergedSummaries(snapshots);
}

} // namespace mirefell
