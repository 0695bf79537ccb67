// The scheduler of the automatic story checks: the pause after the last edit, the word threshold
// and its baseline, no second check of a text already checked, the guard against a check already
// under way, and a new document dropping what belongs to the previous one.

#include "services/story/AutoStoryCheckScheduler.h"

#include "models/ai/AISettings.h"
#include "services/story/StoryTestSupport.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTest>

using namespace mirefell;
using namespace mirefell::story;
using namespace std::chrono_literals;

namespace auto_story_check_scheduler_tests {

// Records what each check was handed; the continuity check answers after `checkDelay` on the
// test's clock.
struct RecordingRunner : AutoStoryCheckRunner {
    explicit RecordingRunner(Clock& c) : clock(c) {}
    Clock& clock;
    QStringList extracted;
    QStringList checked;
    std::chrono::milliseconds checkDelay{0};
    AutoCheckIssues issues;

    QCoro::Task<std::optional<int>> extractEntities(AutoStoryCheckInput input) override
    {
        extracted << input.text;
        co_return 0;
    }
    QCoro::Task<std::optional<AutoCheckIssues>> checkContinuity(AutoStoryCheckInput input) override
    {
        checked << input.text;
        AutoCheckIssues found = issues;
        if (checkDelay.count() > 0)
            co_await clock.sleep(checkDelay);
        co_return found;
    }
};

class AutoStoryCheckSchedulerTest : public test::StoryStoreTest {
protected:
    void SetUp() override
    {
        StoryStoreTest::SetUp();
        settings = context().create<AISettings>();
        settings->autoExtractEntities = true;
        settings->autoContinuityCheck = true;
        settings->autoExtractMinWords = 0;
        ASSERT_TRUE(context().save());
        auto owned = std::make_unique<RecordingRunner>(clock);
        runner = owned.get();
        AutoStoryCheckScheduler::Subject subject;
        subject.context = [this] { return &context(); };
        subject.documentID = [this] { return documentID; };
        subject.title = [] { return QStringLiteral("The Salt Road"); };
        subject.text = [this] { return text; };
        scheduler = std::make_unique<AutoStoryCheckScheduler>(std::move(subject), std::move(owned), nullptr, clock);
        scheduler->setPause(pause);
    }

    // An edit: the new text with the next revision.
    void edit(const QString& newText)
    {
        text = newText;
        scheduler->textChanged(++revision);
    }
    // Waits out the pause and a run started by it.
    void settle()
    {
        clock.advance(std::chrono::milliseconds(pause));
        clock.advance(runner->checkDelay);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !scheduler->isCheckingContinuity(); }, 10000))
            << "the check started by the pause never ended";
    }

    static constexpr int pause = 40;
    test::ManualClock clock;
    AISettings* settings = nullptr;
    RecordingRunner* runner = nullptr;
    std::unique_ptr<AutoStoryCheckScheduler> scheduler;
    QString documentID = QStringLiteral("6A1B7C44-1111-4222-8333-944455556666");
    QString text;
    quint64 revision = 0;
};

} // namespace auto_story_check_scheduler_tests

using namespace auto_story_check_scheduler_tests;

// Edits closer together than the pause start it again: one run, on the text after the last edit,
// the extraction before the check; with nothing pending afterwards.
TEST_F(AutoStoryCheckSchedulerTest, OnlyThePauseAfterTheLastEditRunsTheChecks)
{
    QSignalSpy finished(scheduler.get(), &AutoStoryCheckScheduler::runFinished);
    const QDateTime started = clock.now();
    for (const QString& t : {QStringLiteral("Mara"), QStringLiteral("Mara waited"), QStringLiteral("Mara waited there")}) {
        edit(t);
        EXPECT_TRUE(scheduler->isPending());
        clock.advance(std::chrono::milliseconds(pause / 2));
    }
    // Typing went on for longer than one pause, yet nothing ran while it did.
    ASSERT_GT(started.msecsTo(clock.now()), pause);
    EXPECT_TRUE(runner->extracted.isEmpty());
    clock.advance(std::chrono::milliseconds(pause / 2 - 1));
    EXPECT_TRUE(runner->extracted.isEmpty()) << "a millisecond before the pause after the last edit ends";
    settle();
    EXPECT_EQ(runner->extracted, QStringList{QStringLiteral("Mara waited there")});
    EXPECT_EQ(runner->checked, QStringList{QStringLiteral("Mara waited there")});
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(scheduler->isPending());
    EXPECT_EQ(scheduler->lastWordCount(), 3);
}

// A text already checked is not checked again, even with no threshold: a repeated report of the
// same revision or a schedule without an edit runs nothing; the next edit does, though its word
// count is the same.
TEST_F(AutoStoryCheckSchedulerTest, ATextAlreadyCheckedIsNotCheckedAgain)
{
    edit(QStringLiteral("Mara waited."));
    settle();
    ASSERT_EQ(runner->checked.size(), 1);

    scheduler->textChanged(revision);
    settle();
    scheduler->schedule();
    settle();
    EXPECT_EQ(runner->checked.size(), 1);
    EXPECT_EQ(runner->extracted.size(), 1);

    edit(QStringLiteral("Mara paused."));
    settle();
    EXPECT_EQ(runner->checked, (QStringList{QStringLiteral("Mara waited."), QStringLiteral("Mara paused.")}));
}

// The threshold gates both checks against the baseline, in either direction; a change equal to
// it goes ahead and moves the baseline, also with both checks switched off.
TEST_F(AutoStoryCheckSchedulerTest, TheWordThresholdGatesRunsAgainstTheBaseline)
{
    settings->autoExtractMinWords = 3;
    struct Step {
        QString text;
        bool checksOn;
        qint64 baseline;
        int checks;
    };
    const Step steps[] = {
        {QStringLiteral("one two"), true, 0, 0},                     // 2 < 3: nothing, baseline stays
        {QStringLiteral("one two three"), true, 3, 1},               // 3 = 3: runs
        {QStringLiteral("one two three four five"), true, 3, 1},     // 2 more: nothing
        {QStringLiteral("a b c d e f"), false, 6, 1},                // 3 more, checks off: baseline only
        {QStringLiteral("a b c"), true, 3, 2},                       // 3 fewer: runs
    };
    for (const Step& step : steps) {
        settings->autoExtractEntities = step.checksOn;
        settings->autoContinuityCheck = step.checksOn;
        edit(step.text);
        settle();
        EXPECT_EQ(scheduler->lastWordCount(), step.baseline) << step.text.toStdString();
        EXPECT_EQ(runner->checked.size(), size_t(step.checks)) << step.text.toStdString();
    }
    EXPECT_EQ(runner->extracted.size(), 2);
}

// Without a settings record, a store or a document nothing runs and the baseline stays.
TEST_F(AutoStoryCheckSchedulerTest, NothingRunsWithoutSettingsOrADocument)
{
    documentID.clear();
    edit(QStringLiteral("Mara waited."));
    settle();
    documentID = QStringLiteral("6A1B7C44-1111-4222-8333-944455556666");
    context().remove(settings);
    ASSERT_TRUE(context().save());
    edit(QStringLiteral("Mara waited there."));
    settle();
    EXPECT_TRUE(runner->extracted.isEmpty());
    EXPECT_TRUE(runner->checked.isEmpty());
    EXPECT_EQ(scheduler->lastWordCount(), 0);
}

// A check still under way is not started again by a later run, and a new document keeps nothing
// of a check of the previous one; a check of the current document reports its issues.
TEST_F(AutoStoryCheckSchedulerTest, ACheckUnderWayIsNotDoubledAndANewDocumentDropsItsResult)
{
    settings->autoExtractEntities = false;
    runner->checkDelay = 300ms;
    std::vector<size_t> reported;
    QObject::connect(scheduler.get(), &AutoStoryCheckScheduler::continuityChecked,
                     [&](const AutoCheckIssues& issues) { reported.push_back(issues.size()); });
    runner->issues = {std::make_shared<ContinuityIssue>()};

    edit(QStringLiteral("Mara waited."));
    clock.advance(std::chrono::milliseconds(pause));
    ASSERT_TRUE(scheduler->isCheckingContinuity());
    edit(QStringLiteral("Mara waited there."));
    clock.advance(std::chrono::milliseconds(pause));
    EXPECT_EQ(runner->checked.size(), 1u); // the second run skipped the check under way
    scheduler->startOver();
    EXPECT_EQ(scheduler->lastWordCount(), 0);
    clock.advance(runner->checkDelay);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scheduler->isCheckingContinuity(); }, 10000));
    EXPECT_TRUE(reported.empty());

    edit(QStringLiteral("Another book begins."));
    settle();
    EXPECT_EQ(reported, std::vector<size_t>{1});
}
