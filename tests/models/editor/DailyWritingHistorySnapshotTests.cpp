/*
 * Checks how several history records of one day are folded into a single summary, how the key of a
 * day is derived and how the list of edited document ids is coded. The day helper builds records
 * whose key, times and counts can be varied independently, so each folding rule can be seen on its
 * own. Coding keeps ids exactly as given; sorting and removing duplicates belong to the folding.
 */
#include "models/editor/DailyWritingHistorySnapshot.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

QDateTime at(int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, 7), QTime(hour, minute), QTimeZone::utc());
}

// The key is independent of both times: records are grouped by its text, whatever day their start
// falls on.
DailyWritingHistorySnapshot day(const char* key, QDateTime recorded, std::int64_t words, std::int64_t edited,
                                std::int64_t saves, QStringList ids, QDateTime start = at(0))
{
    return DailyWritingHistorySnapshot::ofEntry(QString::fromLatin1(key), start, recorded, words, words * 5, 3,
                                                edited, saves, ids);
}

} // namespace

TEST(DailyWritingHistory, SummariesFoldRecordsOfOneDay)
{
    EXPECT_TRUE(mergedSummaries({}).empty());

    // A lone record has its ids sorted but not deduplicated, and its stored count of 5 stands
    // although the list has three entries.
    const auto single = mergedSummaries({day("2024-03-07", at(9), 100, 5, 2, {"B", "A", "B"})});
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single.at("2024-03-07").editedDocumentIDs, (QStringList{"A", "B", "B"}));
    EXPECT_EQ(single.at("2024-03-07").editedDocumentCount, 5) << "the stored count is kept";

    // The union of B, A and A, C has three ids, so the count becomes 3 although both records store
    // 2. Saves are the larger of 4 and 6, and the words come from the 10:00 record.
    const auto two = mergedSummaries({
        day("2024-03-07", at(9), 100, 2, 4, {"B", "A"}, at(1)),
        day("2024-03-07", at(10), 250, 2, 6, {"A", "C"}, at(0)),
        day("2024-03-08", at(10), 9, 1, 1, {"Z"}, at(0)),
    });
    ASSERT_EQ(two.size(), 2u);
    const auto& merged = two.at("2024-03-07");
    EXPECT_EQ(merged.editedDocumentIDs, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(merged.editedDocumentCount, 3);
    EXPECT_EQ(merged.saveEventCount, 6) << "counts take the larger, never the sum";
    EXPECT_EQ(merged.totalTrackedWords, 250) << "totals of the later recording";
    EXPECT_EQ(merged.dayStart, at(0));
    EXPECT_EQ(merged.lastRecordedAt, at(10));

    // Only a strictly later recording replaces the totals, so with equal times the result depends
    // on the order of the input.
    const auto tie = mergedSummaries({day("k", at(9), 1, 0, 0, {}), day("k", at(9), 2, 0, 0, {})});
    EXPECT_EQ(tie.at("k").totalTrackedWords, 1) << "on a tie the first record's totals stay";

    // Ids are texts: sorted by code points (a letter beyond the basic plane after U+FF21), and
    // canonically equal spellings are one id in the union.
    const QString composed = QString::fromUtf8("\u00c9");
    const QString decomposed = QString::fromUtf8("E\u0301");
    const QString beyond = QString::fromUtf8("\U0001D400");
    const QString fullWidth = QString::fromUtf8("\uFF21");
    const auto texts = mergedSummaries({day("t", at(9), 1, 0, 0, {beyond, composed, fullWidth}),
                                        day("t", at(10), 1, 0, 0, {decomposed})});
    EXPECT_EQ(texts.at("t").editedDocumentIDs, (QStringList{composed, fullWidth, beyond}));
    EXPECT_EQ(texts.at("t").editedDocumentCount, 3);
}

TEST(DailyWritingHistory, DayKeysFollowTheLocalCalendarDay)
{
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone newYork("America/New_York");
    const QDateTime lateEvening(QDate(2024, 3, 6), QTime(23, 30), berlin);
    // 00:30 in Berlin is 23:30 UTC and 18:30 in New York on the day before, so one instant has two
    // day keys.
    const QDateTime earlyMorning(QDate(2024, 3, 7), QTime(0, 30), berlin);
    EXPECT_EQ(dayKey(lateEvening, berlin), QStringLiteral("2024-03-06"));
    EXPECT_EQ(dayKey(earlyMorning, berlin), QStringLiteral("2024-03-07"));
    EXPECT_EQ(dayKey(earlyMorning, newYork), QStringLiteral("2024-03-06"));
    // The year is padded to four digits, which keeps the order of the keys as text equal to the
    // order of the days.
    EXPECT_EQ(dayKey(QDateTime(QDate(812, 1, 2), QTime(12, 0), QTimeZone::utc()), QTimeZone::utc()),
              QStringLiteral("0812-01-02"));
}

TEST(DailyWritingHistory, EditedDocumentIdsCoding)
{
    EXPECT_EQ(encodeEditedDocumentIDs({}), QByteArray("[]"));
    EXPECT_EQ(encodeEditedDocumentIDs({"B", "A", "B"}), QByteArray(R"(["B","A","B"])"));
    EXPECT_EQ(decodeEditedDocumentIDs(R"(["B","A","B"])"), (QStringList{"B", "A", "B"}));
    // One element that is not a string discards the whole list, including the valid "A".
    for (const char* bad : {"", "nope", R"(["A",1])", R"({"A":"B"})"})
        EXPECT_TRUE(decodeEditedDocumentIDs(bad).isEmpty()) << bad;
}
