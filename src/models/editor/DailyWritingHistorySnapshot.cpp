/*
 * Builds, orders and folds the plain day snapshots, and codes their day keys and id lists. Folding
 * keeps one running summary per key and merges each further snapshot into it. Sorting and
 * duplicate removal share one id comparison, so they agree on which ids are equal.
 */
#include "models/editor/DailyWritingHistorySnapshot.h"

#include "platform/JsonCoding.h"
#include "platform/JsonLimits.h"

#include <QLocale>

#include <algorithm>

namespace mirefell {

namespace {
// Ids compare as texts: by Unicode code points of their composed forms, so canonically equal
// spellings are equal (for the upper-case UUIDs the tracker records, plain byte order).
int compareIds(const QString& a, const QString& b)
{
    if (a == b)
        return 0;
    // Code points are compared because UTF-16 units order differently: U+1F600 starts with the
    // unit D83D, below U+FF5E, yet is the larger code point.
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    const auto [i, j] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
    // The end checks must precede the dereference below. An id that is a prefix of the other sorts
    // first: "AB" before "ABC".
    if (i == x.end())
        return j == y.end() ? 0 : -1;
    if (j == y.end())
        return 1;
    return *i < *j ? -1 : 1;
}

void sortIds(QStringList& ids)
{
    // Stability keeps equal ids with different spellings in input order, so merged() retains the
    // receiver's spelling.
    std::stable_sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return compareIds(a, b) < 0; });
}
} // namespace

DailyWritingHistorySnapshot DailyWritingHistorySnapshot::ofEntry(
    QString dayKey, QDateTime dayStart, QDateTime lastRecordedAt, std::int64_t totalTrackedWords,
    std::int64_t totalTrackedCharacters, std::int64_t totalDocuments, std::int64_t editedDocumentCount,
    std::int64_t saveEventCount, QStringList editedDocumentIDs)
{
    sortIds(editedDocumentIDs);
    return {std::move(dayKey), std::move(dayStart), std::move(lastRecordedAt), totalTrackedWords,
            totalTrackedCharacters, totalDocuments, editedDocumentCount, saveEventCount,
            std::move(editedDocumentIDs)};
}

DailyWritingHistorySnapshot DailyWritingHistorySnapshot::merged(const DailyWritingHistorySnapshot& other) const
{
    // Later wins, not larger: 500 words at 10:00 and 450 at 12:00 give 450.
    const auto& preferred = lastRecordedAt >= other.lastRecordedAt ? *this : other;
    DailyWritingHistorySnapshot result;
    result.dayKey = dayKey;
    result.dayStart = std::min(dayStart, other.dayStart);
    result.lastRecordedAt = std::max(lastRecordedAt, other.lastRecordedAt);
    result.totalTrackedWords = preferred.totalTrackedWords;
    result.totalTrackedCharacters = preferred.totalTrackedCharacters;
    result.totalDocuments = preferred.totalDocuments;
    QStringList ids = editedDocumentIDs + other.editedDocumentIDs;
    sortIds(ids);
    // Removes only adjacent equals, so the joined list must be sorted first.
    ids.erase(std::unique(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return compareIds(a, b) == 0; }),
              ids.end());
    // Read the size before the list is moved away below. Ids A, B and B, C with stored counts of 2
    // and 2 unite to three ids, so the count becomes 3.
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
        // A day with a single snapshot is copied as it stands: repeated ids and a count below the
        // list's size remain, since only merged() adjusts them.
        if (it == summaries.end())
            summaries.emplace(snapshot.dayKey, snapshot);
        else
            it->second = it->second.merged(snapshot);
    }
    return summaries;
}

QString dayKey(const QDateTime& date, const QTimeZone& zone)
{
    // The zone conversion must come before date(): 23:30 UTC on the 1st is already the 2nd in a
    // zone one hour ahead.
    return QLocale::c().toString(date.toTimeZone(zone).date(), QStringLiteral("yyyy-MM-dd"));
}

QStringList decodeEditedDocumentIDs(const QByteArray& bytes)
{
    const auto document = json::parseUntrusted(bytes);
    if (!document)
        return {};
    // Bytes can parse as JSON and still not be a list of strings; that case ends here and also
    // gives an empty list.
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
