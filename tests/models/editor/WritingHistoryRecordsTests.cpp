/*
 * Checks the stored forms of writing history and editor scores, together with the analysis result
 * from which scores are made. Records are created detached, inserted into a store context and
 * saved, then read through a second store opened on the same file. Daily records are folded into
 * summaries after the fetch, so the file keeps the separate records. The last tests cover the
 * order and identity of issues, the readability labels and the shared empty result.
 */
#include "models/ModelSchema.h"
#include "models/editor/DailyWritingHistory.h"
#include "models/editor/EditorScoreHistory.h"
#include "models/editor/WritingAnalysisResult.h"
#include "platform/store/ModelContext.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {
QDateTime onDay(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::UTC);
}
} // namespace

TEST(DailyWritingHistoryRecord, NewRecordAndEditedDocumentList)
{
    // Taken before the record is built, so the default recording time can be compared without a
    // fixed clock.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // Start and key are equal on purpose: neither identifies a record, and one day may have
    // several.
    DailyWritingHistory a(onDay(7, 0), QStringLiteral("2024-03-07"));
    DailyWritingHistory b(onDay(7, 0), QStringLiteral("2024-03-07"));
    EXPECT_NE(a.id(), b.id());
    EXPECT_GE(a.lastRecordedAt(), before);
    EXPECT_EQ(a.saveEventCount(), 0);
    EXPECT_EQ(a.editedDocumentIDsData(), QByteArray("[]")) << "an empty list is stored, not absent";
    EXPECT_TRUE(a.editedDocumentIDs().isEmpty());

    const QStringList ids{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("B")};
    a.setEditedDocumentIDs(ids);
    EXPECT_EQ(a.editedDocumentIDsData(), QByteArray(R"(["B","A","B"])"));
    EXPECT_EQ(a.editedDocumentIDs(), ids);
    // Unreadable bytes decode to an empty list but stay in the field as they are; reading does not
    // overwrite them.
    for (const QByteArray& bad : {QByteArray("{}"), QByteArray(R"(["A",1])"), QByteArray("nope")}) {
        a.editedDocumentIDsData = bad;
        EXPECT_TRUE(a.editedDocumentIDs().isEmpty()) << bad.toStdString();
        EXPECT_EQ(a.editedDocumentIDsData(), bad);
    }
    a.editedDocumentIDsData = std::nullopt;
    EXPECT_TRUE(a.editedDocumentIDs().isEmpty());
}

// Several stored records of one day fold into one summary; other days stay apart.
TEST(DailyWritingHistoryRecord, StoredRecordsFoldIntoOneSummaryPerDay)
{
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("history.store");
    {
        // The inner scope destroys the first store before the file is opened again, so the checks
        // below read what was saved and not objects still in memory.
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        // This record has the later time, 10:00 against 9:00, and so supplies the totals of 100
        // words and 600 characters. The next one has more saves, 6 against 4, so the summary mixes
        // values from both.
        context.insert(std::make_unique<DailyWritingHistory>(onDay(7, 0), QStringLiteral("2024-03-07"), onDay(7, 10), 100, 600,
                                                             3, 2, 4, QStringList{QStringLiteral("B"), QStringLiteral("A")}));
        context.insert(std::make_unique<DailyWritingHistory>(onDay(7, 1), QStringLiteral("2024-03-07"), onDay(7, 9), 90, 500,
                                                             2, 2, 6, QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        // Same start, another key: never folded with the day above.
        context.insert(std::make_unique<DailyWritingHistory>(onDay(7, 0), QStringLiteral("2024-03-08"), onDay(8, 10), 7, 8, 1,
                                                             1, 1, QStringList{QStringLiteral("Z"), QStringLiteral("Z")}));
        ASSERT_TRUE(context.save());
    }
    auto store = test::openModelStore(path);
    // Sorting by store key gives the fold a fixed input order, which a fetch without a sort would
    // not state.
    auto records = store->mainContext().fetch<DailyWritingHistory>(
        {}, {store::sortByKey<DailyWritingHistory, qint64>([](const DailyWritingHistory& r) { return r.storeKey(); })});
    ASSERT_TRUE(records);
    const auto summaries = DailyWritingHistory::mergedSummaries(*records);
    ASSERT_EQ(summaries.size(), 2u);
    const DailyWritingHistorySnapshot& day = summaries.at(QStringLiteral("2024-03-07"));
    EXPECT_EQ(day.editedDocumentIDs, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(day.editedDocumentCount, 3);
    EXPECT_EQ(day.saveEventCount, 6) << "the larger count, not the sum";
    EXPECT_EQ(day.totalTrackedWords, 100) << "totals of the latest recording";
    EXPECT_EQ(day.totalTrackedCharacters, 600);
    EXPECT_EQ(day.dayStart, onDay(7, 0));
    EXPECT_EQ(day.lastRecordedAt, onDay(7, 10));
    const DailyWritingHistorySnapshot& single = summaries.at(QStringLiteral("2024-03-08"));
    EXPECT_EQ(single.editedDocumentIDs, (QStringList{QStringLiteral("Z"), QStringLiteral("Z")}));
    // With nothing to fold, the stored count of 1 is kept beside a list that holds Z twice.
    EXPECT_EQ(single.editedDocumentCount, 1) << "a single record keeps its stored count";
    EXPECT_TRUE(DailyWritingHistory::mergedSummaries({}).empty());
}

TEST(EditorScoreHistoryRecord, MadeFromAnAnalysisAndStored)
{
    WritingAnalysisResult result;
    // Two spelling issues and one grammar issue keep the two counts apart, so swapping them would
    // be noticed.
    result.spellingIssues = {WritingIssue(WritingIssue::IssueType::spelling, {10, 3}, QStringLiteral("teh")),
                             WritingIssue(WritingIssue::IssueType::spelling, {40, 4}, QStringLiteral("wrod"))};
    result.grammarIssues = {WritingIssue(WritingIssue::IssueType::grammar, {10, 8}, QStringLiteral("a apple"))};
    result.documentStats.wordCount = 1234;
    result.documentStats.fleschReadingEase = 63.472;
    result.documentStats.fleschKincaidGrade = 21.75;
    result.editorScore = 62;
    result.analyzedAt = onDay(1, 8, 30);
    result.isPartialAnalysis = true;

    const auto record = EditorScoreHistory::from(result, QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"),
                                                 QStringLiteral("Chapter One"));
    // A new record belongs to no context until it is inserted.
    EXPECT_EQ(record->modelContext(), nullptr);
    EXPECT_EQ(record->timestamp(), result.analyzedAt) << "the analysis time, not the time of the call";
    EXPECT_EQ(record->editorScore(), 62);
    EXPECT_EQ(record->spellingCount(), 2);
    EXPECT_EQ(record->grammarCount(), 1);
    EXPECT_EQ(record->wordCount(), 1234);
    EXPECT_EQ(record->readabilityScore(), 63.472);
    EXPECT_EQ(record->gradeLevel(), 21.75);
    EXPECT_TRUE(record->isPartialAnalysis());

    WritingAnalysisResult clean;
    // Very hard text can score below zero, and the record must keep such a value without clamping
    // it.
    clean.documentStats.fleschReadingEase = -12.5;
    clean.editorScore = 40;
    const auto untitled = EditorScoreHistory::from(clean, std::nullopt);
    EXPECT_EQ(untitled->documentTitle(), QStringLiteral("Document"));
    EXPECT_FALSE(untitled->documentId().has_value());
    EXPECT_EQ(untitled->spellingCount() + untitled->grammarCount(), 0);
    EXPECT_EQ(untitled->readabilityScore(), -12.5);
    EXPECT_FALSE(untitled->isPartialAnalysis());
    // The title "Document" stands in for a missing argument only; a title passed as empty stays
    // empty.
    EXPECT_EQ(EditorScoreHistory::from(clean, std::nullopt, QString())->documentTitle(), QString());
    EXPECT_NE(EditorScoreHistory::from(clean, std::nullopt)->id(), untitled->id());

    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("scores.store");
    {
        auto store = test::openModelStore(path);
        // A second record is built for the store, so the first remains available for comparison
        // after the reload.
        store->mainContext().insert(EditorScoreHistory::from(result, record->documentId(), record->documentTitle()));
        ASSERT_TRUE(store->mainContext().save());
    }
    auto store = test::openModelStore(path);
    auto stored = store->mainContext().fetch<EditorScoreHistory>();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1u);
    const EditorScoreHistory* s = stored->front();
    EXPECT_EQ(s->documentId(), record->documentId());
    EXPECT_EQ(s->documentTitle(), QStringLiteral("Chapter One"));
    EXPECT_EQ(s->timestamp(), result.analyzedAt);
    // The comparison is exact: the double has to come back from the file without rounding.
    EXPECT_EQ(s->readabilityScore(), 63.472);
    EXPECT_TRUE(s->isPartialAnalysis());
}

TEST(WritingAnalysisResult, IssueOrderIdentityAndReadabilityLabels)
{
    WritingAnalysisResult result;
    const WritingIssue grammarAt10(WritingIssue::IssueType::grammar, {10, 2}, QStringLiteral("is"));
    const WritingIssue spellingAt10(WritingIssue::IssueType::spelling, {10, 2}, QStringLiteral("is"));
    const WritingIssue spellingAt2(WritingIssue::IssueType::spelling, {2, 2}, QStringLiteral("ab"));
    // The spelling issues are given out of order, so allIssues has to sort by position: 2, then
    // 10. At the shared position 10, spelling comes before grammar.
    result.spellingIssues = {spellingAt10, spellingAt2};
    result.grammarIssues = {grammarAt10};
    EXPECT_EQ(result.totalIssueCount(), 3);
    EXPECT_EQ(result.allIssues(), (std::vector<WritingIssue>{spellingAt2, spellingAt10, grammarAt10}));
    // Kind, range and text match, but the id differs. The comparison of the sorted list above
    // works because copies keep their ids.
    const WritingIssue twin(WritingIssue::IssueType::spelling, {10, 2}, QStringLiteral("is"));
    EXPECT_FALSE(twin == spellingAt10) << "issues built apart are different issues";
    EXPECT_EQ(toRaw(WritingIssue::IssueType::grammar), QStringLiteral("Grammar"));
    EXPECT_EQ(fromRaw<WritingIssue::IssueType>(u"spelling"), std::nullopt);

    // Lower bounds belong to the easier label: 90 is still "Very Easy" and 89.9 is "Easy", just as
    // 30 is "Difficult" and 29.9 falls below it.
    const std::pair<double, const char*> labels[] = {
        {100, "Very Easy"}, {90, "Very Easy"}, {89.9, "Easy"}, {70, "Fairly Easy"}, {60, "Standard"},
        {50, "Fairly Difficult"}, {30, "Difficult"}, {29.9, "Very Difficult"}, {0, "Very Difficult"}};
    for (const auto& [ease, label] : labels) {
        WritingStatistics stats;
        stats.fleschReadingEase = ease;
        EXPECT_EQ(stats.readabilityLevel(), QLatin1String(label)) << ease;
    }
    // Without any words the ease is 100 and not 0, so an empty text is labelled "Very Easy".
    EXPECT_EQ(WritingStatistics::empty().fleschReadingEase, 100);
    EXPECT_EQ(WritingStatistics::empty().wordCount, 0);
}

TEST(WritingAnalysisResult, TheEmptyResultIsOneCompleteCleanResult)
{
    const WritingAnalysisResult& empty = WritingAnalysisResult::empty();
    // Equal addresses show that calls share one object, which is why it is held by reference here.
    EXPECT_EQ(&empty, &WritingAnalysisResult::empty());
    EXPECT_EQ(empty.totalIssueCount(), 0);
    EXPECT_EQ(empty.documentStats, WritingStatistics::empty());
    EXPECT_EQ(empty.documentStats.fleschReadingEase, 100);
    EXPECT_EQ(empty.editorScore, 100);
    EXPECT_FALSE(empty.isPartialAnalysis);
    // The shared object already exists when the clock is read, so its time can be equal to the
    // current time but not later.
    EXPECT_LE(empty.analyzedAt, QDateTime::currentDateTimeUtc());
}
