/*
 * Checks the figures, chart points, filters and formats that InsightsData derives from writing
 * records, against a fixed clock. The Records helper owns the record objects and hands
 * InsightsData raw pointers in the order they were added, so a test can add to its input step by
 * step and read the results again. The callbacks of the data object (clock, library word count,
 * title lookup, existence check) are replaced by small lambdas, so no library has to be built. The
 * linked-document test alone opens a store, for the issues and the manuscript they may point to.
 */
#include "viewmodels/InsightsData.h"

#include "models/editor/DailyWritingHistory.h"
#include "models/editor/EditorScoreHistory.h"
#include "models/writing/Manuscript.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// Times are in the system zone, so a "day" here is a local day on the machine running the test.
// With no hour given the result is midnight, the start of that day.
QDateTime local(const QDate& day, int hour = 0, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute), QTimeZone::systemTimeZone());
}

const QDate insightsToday(2026, 3, 31);

// The vectors own the records and data holds plain pointers to them. Growing a vector moves the
// unique_ptrs and not the records, so pointers returned by the helpers stay valid. data is
// declared last and so is destroyed before the records it points to.
struct Records {
    std::vector<std::unique_ptr<DailyWritingHistory>> days;
    std::vector<std::unique_ptr<EditorScoreHistory>> scores;
    std::vector<std::unique_ptr<ContinuityIssue>> issues;
    InsightsData data;

    Records() { data.now = [] { return local(insightsToday, 15); }; }

    // A negative daysAgo gives a day after today. The start of the day, its key and the noon
    // timestamp come from the same date, so they cannot disagree.
    DailyWritingHistory* day(int daysAgo, qint64 words, qint64 edited, qint64 saves, QStringList ids = {})
    {
        const QDate d = insightsToday.addDays(-daysAgo);
        days.push_back(std::make_unique<DailyWritingHistory>(local(d), dayKey(local(d)), local(d, 12), words, 0, 1, edited,
                                                             saves, ids));
        data.dailyWritingHistory.push_back(days.back().get());
        return days.back().get();
    }
    EditorScoreHistory* score(const QDateTime& at, qint64 value, std::optional<QString> documentId = {})
    {
        // The number is taken before the entry is added, so the first id is S0.
        scores.push_back(std::make_unique<EditorScoreHistory>(QStringLiteral("S%1").arg(scores.size()), documentId,
                                                              QStringLiteral("Doc"), at, value));
        data.scoreHistory.push_back(scores.back().get());
        return scores.back().get();
    }
    ContinuityIssue* issue(const QString& type, const QString& severity, const QString& status = QStringLiteral("open"))
    {
        issues.push_back(std::make_unique<ContinuityIssue>());
        // The raw strings are set directly, so a test can store values that no enum knows.
        issues.back()->typeRaw = type;
        issues.back()->severityRaw = severity;
        issues.back()->statusRaw = status;
        data.continuityIssues.push_back(issues.back().get());
        return issues.back().get();
    }
};

} // namespace

TEST(InsightsData, MomentumWindowAndSelectedDay)
{
    Records r;
    r.data.libraryWordCount = [] { return qint64(4321); };
    EXPECT_TRUE(r.data.momentumPoints().empty());
    EXPECT_EQ(r.data.totalTrackedWords(), 4321) << "without history the library is counted live";
    EXPECT_EQ(r.data.selectedMomentumHistory(), nullptr);
    EXPECT_TRUE(r.data.selectedMomentumDocuments().empty());

    // Thirty days before 31 March is 1 March. The window of 30 days counts today, so it starts on
    // 2 March, the date of the next record.
    r.day(30, 100, 1, 1);                          // outside the window
    auto* edge = r.day(29, 200, 0, 0);             // first day of the window, snapshot only
    auto* busy = r.day(3, 300, 2, 4, {QStringLiteral("A"), QStringLiteral("GONE")});
    auto* future = r.day(-1, 400, 1, 1);           // after today: still in
    const auto window = r.data.last30DaysHistory();
    ASSERT_EQ(window.size(), 3u);
    EXPECT_EQ(window.front(), edge);
    EXPECT_EQ(window.back(), future);
    // This is the count of the newest record alone; adding up the window would give 900.
    EXPECT_EQ(r.data.totalTrackedWords(), 400);
    // 0 + 4 + 1 saves; the record outside the window would have made it 6. The edited documents
    // below add up the same way, 0 + 2 + 1.
    EXPECT_EQ(r.data.totalSaveEventsLast30Days(), 5);
    EXPECT_EQ(r.data.totalEditedDocumentsLast30Days(), 3);
    EXPECT_EQ(r.data.activeWritingDaysLast30Days(), 2) << "a snapshot-only day is not an active day";

    EXPECT_EQ(r.data.selectedMomentumHistory(), future);
    // The selection is at 18:00 while the record starts at midnight, so the two are matched by day
    // and not by exact time.
    r.data.selectedMomentumDate = local(insightsToday.addDays(-3), 18);
    EXPECT_EQ(r.data.selectedMomentumHistory(), busy);
    // The title lookup gives nothing for "GONE", which is how a deleted draft shows itself to
    // InsightsData.
    r.data.documentTitle = [](const QString& id) -> std::optional<QString> {
        return id == QLatin1String("A") ? std::optional<QString>(QStringLiteral("Chapter One")) : std::nullopt;
    };
    const auto drafts = r.data.selectedMomentumDocuments();
    ASSERT_EQ(drafts.size(), 1u) << "a deleted draft is left out";
    EXPECT_EQ(drafts[0].title, QStringLiteral("Chapter One"));
    r.data.selectedMomentumDate = local(insightsToday.addDays(-10));
    EXPECT_EQ(r.data.selectedMomentumHistory(), future) << "a day without a record falls back to the newest";
}

TEST(InsightsData, ContinuityFiguresAndFilters)
{
    Records r;
    EXPECT_TRUE(r.data.continuitySeverityPoints().empty());
    r.issue("other", "info", "ignored");
    r.issue("other", "info", "intentional");
    r.issue("other", "info", "resolved");
    // The unknown type falls back to "other" and the unknown status counts as open. With the two
    // name issues that makes three open; ignored and intentional ones are neither open nor
    // resolved.
    auto* odd = r.issue("bogus_type", "bogus_severity", "bogus_status");
    r.issue("name_inconsistency", "info");
    r.issue("name_inconsistency", "error");
    EXPECT_EQ(r.data.continuityOpenIssues().size(), 3u);
    EXPECT_EQ(r.data.continuityResolvedIssues().size(), 1u);
    EXPECT_EQ(odd->type(), ContinuityIssueType::other);

    const auto severity = r.data.continuitySeverityPoints();
    ASSERT_EQ(severity.size(), 3u);
    EXPECT_EQ(severity[0].label, QStringLiteral("Error"));
    EXPECT_EQ(severity[1].label, QStringLiteral("Warning")) << "an unknown severity counts as a warning";
    EXPECT_EQ(severity[2].color, QStringLiteral("blue"));

    // Now two open issues are "other" (the odd one and this one) and two are name inconsistencies.
    // The three closed "other" issues are not counted, or that type would lead with five.
    r.issue("other", "warning");
    const auto types = r.data.continuityTypePoints();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].label, QStringLiteral("Name Inconsistency")) << "equal counts by label";
    EXPECT_EQ(types[1].label, QStringLiteral("Other"));

    // Fourteen issues are open after this. Without a filter the list stops at five, with one it
    // stops at six.
    for (int i = 0; i < 10; ++i)
        r.issue("timeline_conflict", "error");
    EXPECT_EQ(r.data.filteredContinuityIssues().size(), 5u);
    r.data.selectedContinuityFilter =
        InsightsContinuityFilter::byType(QStringLiteral("Timeline Conflict"), ContinuityIssueType::timelineConflict,
                                         QStringLiteral("accent"));
    const auto filtered = r.data.filteredContinuityIssues();
    ASSERT_EQ(filtered.size(), 6u);
    // Seven issues were added before the loop, at indexes 0 to 6, so the first timeline conflict
    // is at 7.
    EXPECT_EQ(filtered.front(), r.issues[7].get()) << "query order is kept";
    EXPECT_EQ(r.data.selectedContinuityFilter->id(), QStringLiteral("type-timeline_conflict"));
    r.data.selectedContinuityFilter =
        InsightsContinuityFilter::byType(QStringLiteral("Age Discrepancy"), ContinuityIssueType::ageDiscrepancy,
                                         QStringLiteral("accent"));
    // A filter that matches nothing gives an empty list; it does not fall back to the unfiltered
    // one.
    EXPECT_TRUE(r.data.filteredContinuityIssues().empty());
    EXPECT_FALSE(InsightsContinuityFilter::bySeverity("Info", IssueSeverity::info, "blue")
                 == InsightsContinuityFilter::bySeverity("Info", IssueSeverity::info, "red"));
}

TEST(InsightsData, ScoreTrendReferenceDayAndAnalyses)
{
    Records r;
    EXPECT_FALSE(r.data.averageEditorScore());
    EXPECT_FALSE(r.data.selectedDraftHealthReferenceDate());
    const QDate older = insightsToday.addDays(-5);
    // One old score, eight today (60 to 67, from 8:00 to 15:00) and four on later days make 13,
    // one more than the trend plots.
    r.score(local(older, 9), 10);
    for (int i = 0; i < 8; ++i)
        r.score(local(insightsToday, 8 + i), 60 + i);
    r.score(local(insightsToday.addDays(1), 9), 90);
    r.score(local(insightsToday.addDays(2), 9), 50);
    r.score(local(insightsToday.addDays(3), 9), 70);
    r.score(local(insightsToday.addDays(4), 9), 80);
    ASSERT_EQ(r.scores.size(), 13u);
    const auto trend = r.data.scoreTrendPoints();
    ASSERT_EQ(trend.size(), 12u);
    EXPECT_EQ(trend.front().score, 60) << "the oldest analysis is not plotted";
    double sum = 10 + 90 + 50 + 70 + 80;
    for (int i = 0; i < 8; ++i)
        sum += 60 + i;
    // The average covers all 13 scores, also the one the trend drops: 808 / 13, about 62.15.
    EXPECT_DOUBLE_EQ(*r.data.averageEditorScore(), sum / 13);

    // With no date selected the newest analysis is the reference.
    EXPECT_EQ(*r.data.selectedDraftHealthReferenceDate(), local(insightsToday.addDays(4), 9));
    // Exactly halfway between two points: the earlier one.
    r.data.selectedDraftHealthDate = local(insightsToday.addDays(1), 21);
    // 21:00 is twelve hours after 9:00 on that day and twelve hours before 9:00 on the next.
    EXPECT_EQ(*r.data.selectedDraftHealthReferenceDate(), local(insightsToday.addDays(1), 9));
    r.data.selectedDraftHealthDate = local(insightsToday, 10);
    const auto listed = r.data.filteredScoreEntries();
    // Eight scores fall on the selected day and six are listed, so 61 and 60 drop out. Scores of
    // other days are not used.
    ASSERT_EQ(listed.size(), 6u);
    EXPECT_EQ(listed.front()->editorScore(), 67) << "newest first";
    EXPECT_EQ(listed.back()->editorScore(), 62);
}

TEST(InsightsData, LinkedDocumentsAndFormats)
{
    // Declared before the store, so the folder is destroyed after the store whose file lies in it.
    test::TemporaryDataFolder folder;
    auto store = test::openModelStore(folder.filePath("insights.store"));
    auto& context = store->mainContext();
    auto* book = context.create<Manuscript>(QStringLiteral("Book"));
    book->documentId = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
    auto* linked = context.create<ContinuityIssue>();
    linked->manuscript = book;
    auto* loose = context.create<ContinuityIssue>();
    InsightsData data;
    data.documentExists = [](const QString& id) { return id == QLatin1String("AAAAAAAA-0000-0000-0000-000000000001"); };
    EXPECT_EQ(data.linkedDocumentId(*linked), book->documentId());
    EXPECT_FALSE(data.linkedDocumentId(*loose));
    // The entry holds the id in lower case, and the lookup above knows it in upper case alone. The
    // id must therefore be brought to the canonical form before it is looked up and returned.
    EditorScoreHistory entry(QStringLiteral("E"), QStringLiteral("aaaaaaaa-0000-0000-0000-000000000001"));
    EXPECT_EQ(data.linkedDocumentId(entry), QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001"));
    EditorScoreHistory unlinked(QStringLiteral("F"), std::nullopt);
    EXPECT_FALSE(data.linkedDocumentId(unlinked));

    // Below 1000 the number is shown as it is, above that in thousands with one decimal. There is
    // no step for millions, so 1000000 gives "1000.0K".
    const std::pair<qint64, const char*> counts[] = {{999, "999"}, {1000, "1.0K"}, {12345, "12.3K"}, {1000000, "1000.0K"}};
    for (const auto& [count, text] : counts)
        EXPECT_EQ(InsightsData::compactCount(count), QString::fromLatin1(text));
    EXPECT_EQ(InsightsData::roundedScore(82.5), 83);
    EXPECT_EQ(InsightsData::roundedScore(82.49), 82);
    // Halves go up. Rounding halves to the even number would give 84 here and 82 for 82.5.
    EXPECT_EQ(InsightsData::roundedScore(84.5), 85);
    EXPECT_EQ(insightsSectionFromRaw(QStringLiteral("Story Health")), InsightsSection::storyHealth);
    // The raw value is matched with regard to case.
    EXPECT_FALSE(insightsSectionFromRaw(QStringLiteral("story health")));
}
