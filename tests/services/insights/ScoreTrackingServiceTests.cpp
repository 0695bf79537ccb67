/*
 * Checks that writing scores are recorded, listed, averaged and deleted correctly by
 * ScoreTrackingService. The fixture gives the service an in-memory store and a clock that stands
 * still, so periods such as "the last 7 days" have exact edges. Most tests put rows straight into
 * the store's context and then query the service; one goes through recordScore.
 */
#include "models/ModelSchema.h"
#include "models/editor/EditorScoreHistory.h"
#include "models/editor/WritingAnalysisResult.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/insights/ScoreTrackingService.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace score_tracking_service_tests {

struct History : ::testing::Test {
    // Declared before the service, so it is destroyed after it: the service works on this
    // container's context.
    std::unique_ptr<store::ModelContainer> container;
    QDateTime now = QDateTime(QDate(2026, 5, 10), QTime(12, 0));
    std::unique_ptr<ScoreTrackingService> service;

    void SetUp() override
    {
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(*opened);
        // The tests use hasChanges() to see whether the service itself saved, so an autosave must
        // not get there first.
        container->mainContext().setAutosaveInterval(0);
        service = std::make_unique<ScoreTrackingService>(container->mainContext());
        // Reads the member at each call, so the service's clock and the times in the tests come
        // from the same value.
        service->setNow([this] { return now; });
    }
    // Bypasses the service and does not save. Without a document id the row belongs to no
    // document.
    EditorScoreHistory* add(qint64 score, const QDateTime& at, std::optional<QString> doc = std::nullopt)
    {
        return container->mainContext().create<EditorScoreHistory>(Uuid::make(), doc, QStringLiteral("T"), at, score);
    }
    // Keeps the order of the entries, so the comparisons check sorting as well as content.
    static std::vector<qint64> scores(const std::vector<EditorScoreHistory*>& entries)
    {
        std::vector<qint64> out;
        for (auto* e : entries)
            out.push_back(e->editorScore());
        return out;
    }
};

} // namespace score_tracking_service_tests

using namespace score_tracking_service_tests;

TEST_F(History, RecordKeepsDocumentIdTitleAndAnalysisFigures)
{
    WritingAnalysisResult analysis;
    analysis.editorScore = 83;
    // A minute before the clock's time, to show that the stored timestamp is the analysis's and
    // not the moment of recording.
    analysis.analyzedAt = now.addSecs(-60);
    analysis.documentStats.wordCount = 1200;
    analysis.isPartialAnalysis = true;
    service->recordScore(analysis, QStringLiteral("DOC-1"), QStringLiteral("The Salt Road"));
    EditorScoreHistory* latest = service->getLatestScore(QStringLiteral("DOC-1"));
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->documentTitle(), QStringLiteral("The Salt Road"));
    EXPECT_EQ(latest->editorScore(), 83);
    EXPECT_EQ(latest->wordCount(), 1200);
    EXPECT_EQ(latest->timestamp(), analysis.analyzedAt);
    EXPECT_TRUE(latest->isPartialAnalysis());
    EXPECT_FALSE(container->mainContext().hasChanges()); // saved
    EXPECT_EQ(service->getLatestScore(QStringLiteral("DOC-2")), nullptr);
}

TEST_F(History, TrendAndAverageOverTheLastDays)
{
    struct Case {
        std::vector<qint64> scores;
        std::optional<double> trend;
        std::optional<double> average;
    };
    // The trend fits the mean of the later half less that of the earlier half, an odd middle score
    // going to the later: 60, 70, 80 gives 75 - 60 = 15, where last less first would give 20. A
    // single score has an average but no trend.
    const Case cases[] = {
        {{60, 70, 80}, 15.0, 70.0},
        {{80, 70}, -10.0, 75.0},
        {{70, 75}, 5.0, 72.5},
        {{64}, std::nullopt, 64.0},
        {{}, std::nullopt, std::nullopt},
        {{70, 70}, 0.0, 70.0},
    };
    for (const Case& c : cases) {
        // Starts a fresh store for the row; otherwise the scores of earlier rows would count too.
        SetUp();
        int minutes = 0;
        for (qint64 s : c.scores)
            add(s, now.addDays(-3).addSecs(60 * ++minutes));
        // If this row were counted, the single 64 would average 37 and have a trend.
        add(10, now.addDays(-8)); // outside the week
        EXPECT_EQ(service->scoreTrend(7), c.trend);
        EXPECT_EQ(service->averageScore(7), c.average);
    }
}

TEST_F(History, PeriodsIncludeBothEndsAndFilterByDocument)
{
    const QDateTime start = now.addDays(-7);
    add(50, start, QStringLiteral("A"));
    add(60, now, QStringLiteral("A"));
    add(70, now.addSecs(-5));                          // no document
    add(80, start.addSecs(-1), QStringLiteral("A"));  // before the period
    // With a period the entries come oldest first; the calls without one below return the newest
    // first. A period whose end lies before its start is empty, and so is a limit of 0.
    EXPECT_EQ(scores(service->fetchHistory(start, now)), (std::vector<qint64>{50, 70, 60}));
    EXPECT_EQ(scores(service->fetchHistory(start, now, QStringLiteral("A"))), (std::vector<qint64>{50, 60}));
    EXPECT_TRUE(service->fetchHistory(now, start).empty());
    EXPECT_EQ(scores(service->fetchHistory()), (std::vector<qint64>{60, 70, 50, 80}));
    EXPECT_TRUE(service->fetchHistory(std::nullopt, 0).empty());
    EXPECT_EQ(scores(service->fetchHistory(QStringLiteral("A"), 2)), (std::vector<qint64>{60, 50}));
}

TEST_F(History, PruningKeepsTheCutOffAndDeletingADocumentKeepsOthers)
{
    add(1, now.addDays(-30));
    add(2, now.addDays(-30).addSecs(-1));
    add(3, now, QStringLiteral("A"));
    add(4, now, QStringLiteral("B"));
    service->deleteOldEntries(30);
    // The year-long period would still include the entry one second past the cut-off, so its
    // absence means it was deleted. Entries 3 and 4 share a timestamp and are expected in the
    // order they were added.
    EXPECT_EQ(scores(service->fetchHistory(now.addYears(-1), now)), (std::vector<qint64>{1, 3, 4}));
    service->deleteHistory(QStringLiteral("A"));
    EXPECT_EQ(scores(service->fetchHistory(now.addYears(-1), now)), (std::vector<qint64>{1, 4}));
    EXPECT_FALSE(container->mainContext().hasChanges());
}
