// The pure rules of the chat-turn runner: condensing a manuscript into labelled excerpts, the
// context budget and counts, and bounded carry-forward summaries.

#include "services/ai/chat/AIChatStreamedTurn.h"
#include "services/ai/chat/AIChatTurnRunner.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

using namespace mirefell;
using namespace mirefell::ai;

namespace {

TEST(ChatTurnRules, CondensesALongManuscriptIntoLabelledExcerpts)
{
    // The source is 3700 characters, just 100 over the first budget, so the same text can show
    // both the condensed and the untouched result.
    QString source;
    for (int i = 0; i < 3700; ++i)
        source += QChar(u'a' + i % 26);
    const QString artifact = AIChatAttachments::buildArtifact(source, 3600);
    EXPECT_TRUE(artifact.startsWith(QStringLiteral("[Beginning]\n")));
    EXPECT_TRUE(artifact.contains(QStringLiteral("\n\n...\n\n[Middle]\n")));
    EXPECT_TRUE(artifact.contains(QStringLiteral("[Late Middle]")));
    EXPECT_FALSE(artifact.contains(QStringLiteral("[Early Middle]")));
    EXPECT_FALSE(artifact.contains(QStringLiteral("[Ending]")));
    // Labels and separators count towards the budget, not just the excerpts.
    EXPECT_LE(artifact.size(), 3600);
    // A text exactly as long as the budget comes back whole, without labels.
    EXPECT_EQ(AIChatAttachments::buildArtifact(source, 3700), source);
    EXPECT_TRUE(AIChatAttachments::buildArtifact(source, 0).isEmpty());
    QString big(40000, QLatin1Char('x'));
    const QString five = AIChatAttachments::buildArtifact(big, 12000);
    // Four separators mean five excerpts: the larger budget gets more of them than the three found
    // at 3600.
    EXPECT_EQ(five.count(QStringLiteral("\n\n...\n\n")), 4);
    EXPECT_LE(five.size(), 12000);
}


// The pause before a retry is never cut short: a timer that may fire a little early (as a coarse
// one does, by up to a twentieth) would send the retry before its time.
TEST(ChatTurnRules, ARetryPauseIsNeverShorterThanAsked)
{
    // Fractions of a second that are not round. For 0.101 s, a timer firing a twentieth early
    // would end about 5 ms short and fail.
    for (const double seconds : {0.101, 0.157, 0.203, 0.249, 0.307, 0.113, 0.181, 0.229}) {
        const qint64 started = AIChatStreamedTurn::continuousNanoseconds();
        QCoro::waitFor(AIChatStreamedTurn::pauseAtLeast(seconds));
        // The time is taken with the turn's own nanosecond clock, fine enough to show a pause that
        // is short by less than a millisecond.
        const qint64 elapsed = AIChatStreamedTurn::continuousNanoseconds() - started;
        EXPECT_GE(elapsed, qint64(seconds * 1e9)) << seconds;
    }
}

TEST(ChatTurnRules, BudgetsAndCounts)
{
    // The limit is four fifths of the window, rounded down and held between 12000 and 2000000. So
    // 119996 gives 95996.8 and then 95996, 12001 would give 9600 and is raised to 12000, and
    // 10000000 would give 8000000 and is cut.
    const std::pair<qint64, qint64> limits[] = {
        {0, 12000}, {12001, 12000}, {119996, 95996}, {120000, 96000}, {512000, 409600}, {10000000, 2000000}};
    for (const auto& [window, expected] : limits)
        EXPECT_EQ(ChatModelChoice::recommendedContextCharacterLimit(window), expected) << window;
    // Whole thousands carry no decimal and others get one, rounded: 12345 becomes 12.3K. 1999
    // rounds up but keeps its decimal as 2.0K, because it is not a whole thousand.
    const std::pair<qint64, const char*> counts[] = {
        {999, "999 chars"}, {1000, "1K chars"}, {12000, "12K chars"}, {1500, "1.5K chars"}, {12345, "12.3K chars"},
        {1999, "2.0K chars"}};
    for (const auto& [count, text] : counts)
        EXPECT_EQ(AIChatAttachments::formatCharCount(count), text);
    // The token estimate stays right far beyond 32-bit counts.
    EXPECT_EQ(AIChatTurnHost::estimatedTokens(qint64(1) << 40), qint64(1) << 38);
}


TEST(ChatTurnRules, CarryForwardSummariesTakeTheTextsWhole)
{
    const QString huge(5000, QLatin1Char('w'));
    std::vector<std::pair<MessageRole, QString>> messages;
    // Even numbers are user messages and odd ones replies. The digit at the end of each text shows
    // which messages the summary picked and that no tail was cut off.
    for (int i = 0; i < 10; ++i)
        messages.emplace_back(i % 2 ? MessageRole::assistant : MessageRole::user, huge + QString::number(i));
    const QString summary = AIChatSessions::buildCarryForwardSummary(QStringLiteral("Plot"), huge, messages);
    const auto w = [&](int i) { return huge + QString::number(i); };
    // The last three requests (4, 6, 8) and the last two replies (7, 9) are kept, oldest first,
    // and the newest request is the open thread. The goal is the separate argument: it has no
    // digit, unlike message 0.
    EXPECT_EQ(summary, QStringLiteral("Original chat title: Plot\n\nInitial goal: ") + huge
                           + QStringLiteral("\n\nRecent user requests:\n- ") + w(4) + QStringLiteral("\n- ") + w(6)
                           + QStringLiteral("\n- ") + w(8) + QStringLiteral("\n\nRecent assistant output:\n- ") + w(7)
                           + QStringLiteral("\n- ") + w(9) + QStringLiteral("\n\nOpen thread: ") + w(8));
    const QString small = AIChatSessions::buildCarryForwardSummary(
        QStringLiteral("Plot ideas"), QStringLiteral("Help"),
        {{MessageRole::user, QStringLiteral("Help")}, {MessageRole::assistant, QStringLiteral("Sure")}});
    EXPECT_EQ(small, "Original chat title: Plot ideas\n\nInitial goal: Help\n\nRecent user requests:\n- Help\n\n"
                     "Recent assistant output:\n- Sure\n\nOpen thread: Help");
    // The default title is not worth quoting, so it gets a plain name. A title already marked as
    // continued does not collect a second prefix when compacted again.
    EXPECT_EQ(AIChatSessions::compactedSessionTitle(QStringLiteral("New Chat")), "Continued Chat");
    EXPECT_EQ(AIChatSessions::compactedSessionTitle(QStringLiteral("Continued: Plot")), "Continued: Plot");
}

} // namespace
