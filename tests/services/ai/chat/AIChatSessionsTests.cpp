// The chats of a surface on their own: each scope lists its own pool and remembers its chat,
// removing a chat first stops the turn writing into it, the history a prompt carries, and
// compaction into a fresh chat.

#include "services/ai/AIChatPartsSupport.h"

using namespace mirefell;
using namespace mirefell::ai;

namespace mirefell::test::chat_parts {
namespace {

// The number given to addSession acts as an age: the chat with 10 sorts ahead of the one with 30.
// One chat each for the home and series scopes shows that no pool leaks into another.
TEST_F(ChatPartsTest, EachScopeListsItsOwnPoolAndRemembersItsChat)
{
    ChatSession* older = addSession(QStringLiteral("Older"), 30);
    ChatSession* newest = addSession(QStringLiteral("Newest"), 10);
    ChatSession* home = addSession(QStringLiteral("Home"), 5, ChatSession::homeScope());
    ChatSession* series = addSession(QStringLiteral("Series"), 1, std::nullopt, QStringLiteral("S-1"));
    ASSERT_TRUE(context->save());

    sessions.loadSessions();
    // With neither a series, a document nor the dashboard set, the book pool is listed, newest
    // first, and its newest chat becomes current.
    EXPECT_EQ(sessions.sessions(), (std::vector<ChatSession*>{newest, older}));
    EXPECT_EQ(sessions.currentSession(), newest);
    sessions.selectSession(home); // another pool's chat is ignored
    EXPECT_EQ(sessions.currentSession(), newest);
    // This choice goes against the default order on purpose, so that the later check can tell a
    // remembered chat from the newest one.
    sessions.selectSession(older);

    sessions.setCurrentSeriesId(QStringLiteral("S-1"));
    sessions.loadSessions();
    EXPECT_EQ(sessions.sessions(), (std::vector<ChatSession*>{series}));
    EXPECT_EQ(sessions.currentSession(), series);
    // A book of the series shows the book pool, not the series' own chats.
    sessions.setCurrentDocumentId(QStringLiteral("D-1"));
    // The series id is still S-1 here. Having a document set is enough to make the series scope
    // give way.
    EXPECT_FALSE(sessions.manuscriptSeriesID());
    sessions.setIsDashboardChat(true);
    sessions.loadSessions();
    EXPECT_EQ(sessions.sessions(), (std::vector<ChatSession*>{home}));

    // Another surface (or the next launch) opens on the chat each pool remembers.
    AIChatSessions again;
    // The second object shares nothing with the first but the store and the settings, so what it
    // reopens must have been remembered outside the first object.
    again.setStore(context, settings);
    again.loadSessions();
    // Falling back to the newest chat would give the other one here, so this result proves the
    // choice was remembered.
    EXPECT_EQ(again.currentSession(), older);
    again.setCurrentSeriesId(QStringLiteral("S-1"));
    again.loadSessions();
    EXPECT_EQ(again.currentSession(), series);
}

TEST_F(ChatPartsTest, RemovingAChatStopsItsTurnFirstAndMovesToTheNewest)
{
    ChatSession* older = addSession(QStringLiteral("Older"), 30);
    ChatSession* newest = addSession(QStringLiteral("Newest"), 10);
    ASSERT_TRUE(context->save());
    // The stored flag has to be taken inside the hook. Once deleteSession has returned, the chat
    // is gone and may no longer be asked.
    std::vector<std::pair<ChatSession*, bool>> stops; // the chat named, whether it was still stored
    std::vector<std::optional<QString>> errors;
    // The hooks go in by position: stop the turn, report or clear an error, tell whether a reply
    // is streaming.
    sessions.setHooks({[&](ChatSession* removed) { stops.emplace_back(removed, removed && !removed->isDeleted()); },
                       [&](const std::optional<QString>& message) { errors.push_back(message); },
                       [] { return false; }});
    sessions.loadSessions();
    sessions.selectSession(older);
    ASSERT_EQ(stops.size(), 1u); // leaving a chat stops the turn that writes into the current one
    // A null chat means that whichever turn is running should stop, while a removal names its
    // chat. The switch also clears the error, which arrives as an empty optional.
    EXPECT_EQ(stops[0].first, nullptr);
    EXPECT_EQ(errors, (std::vector<std::optional<QString>>{std::nullopt}));

    sessions.deleteSession(older);
    ASSERT_EQ(stops.size(), 2u);
    // Only the pointer is compared, since the chat it named no longer exists. The true shows that
    // the stop ran before the deletion.
    EXPECT_EQ(stops[1], std::make_pair(older, true));
    EXPECT_EQ(sessions.sessions(), (std::vector<ChatSession*>{newest}));
    EXPECT_EQ(sessions.currentSession(), newest);
    EXPECT_EQ(fetchAll<ChatSession>(*context).size(), 1u);

    // Archiving also takes the chat out of the listed pool. It was the last one, so no chat is
    // current afterwards.
    sessions.archiveSession(newest);
    EXPECT_TRUE(sessions.sessions().empty());
    EXPECT_EQ(sessions.currentSession(), nullptr);
}

TEST_F(ChatPartsTest, APromptCarriesTheNewestFinishedHistoryThatFits)
{
    ChatSession* chat = addSession(QStringLiteral("Plot"), 1);
    // The texts are 4, 6 and 2 characters long, which the budget sums below rely on.
    ChatMessage* first = addMessage(chat, MessageRole::user, QStringLiteral("aaaa"), 0);
    addMessage(chat, MessageRole::system, QStringLiteral("note"), 1);
    ChatMessage* second = addMessage(chat, MessageRole::assistant, QStringLiteral("bbbbbb"), 2);
    ChatMessage* third = addMessage(chat, MessageRole::user, QStringLiteral("cc"), 3);
    ChatMessage* streaming = addMessage(chat, MessageRole::assistant, QString(), 4);
    streaming->isStreaming = true;
    ASSERT_TRUE(context->save());

    EXPECT_EQ(sessions.recentMessagesForPrompt(*chat, 10), (std::vector<ChatMessage*>{first, second, third}));
    // System notes and streaming replies are dropped before the limit counts. Counting first would
    // spend one of the two places on the unfinished reply and return only the third message.
    EXPECT_EQ(sessions.recentMessagesForPrompt(*chat, 2), (std::vector<ChatMessage*>{second, third}));
    // Filling runs from the newest back: 2 + 6 uses the budget of 8 exactly and still fits, while
    // 4 more would make 12. The one message left out is reported as omitted.
    const auto fits = AIChatSessions::promptHistorySelection({first, second, third}, 8);
    EXPECT_EQ(fits.messages, (std::vector<ChatMessage*>{second, third}));
    EXPECT_EQ(fits.omittedCount, 1);
    // The newest message goes even when it alone is over the budget.
    EXPECT_EQ(AIChatSessions::promptHistorySelection({first, second}, 1).messages, (std::vector<ChatMessage*>{second}));
    // A stored 0 gives 200, which is also the ceiling that 500 is cut to; 12 lies within the range
    // and is kept.
    for (const auto& [stored, limit] : {std::pair<qint64, qint64>{0, 200}, {12, 12}, {500, 200}}) {
        settings->conversationHistoryLimit = stored;
        EXPECT_EQ(AIChatSessions::historyLimit(*settings), limit) << stored;
    }
}

TEST_F(ChatPartsTest, CompactionOpensAFreshChatCarryingTheSummaryAndTheAttachment)
{
    bool streaming = false;
    // Only the streaming hook is filled. It reads the local flag by reference, so the test can
    // start and end a reply at will.
    sessions.setHooks({{}, {}, [&] { return streaming; }});
    ChatSession* chat = addSession(QStringLiteral("Plot"), 1);
    addMessage(chat, MessageRole::user, QStringLiteral("Help"), 0);
    ASSERT_TRUE(context->save());
    sessions.loadSessions();
    EXPECT_EQ(sessions.compressCurrentSession().failureMessage,
              "This chat needs a bit more history before it can be compressed.");
    addMessage(chat, MessageRole::assistant, QStringLiteral("Sure"), 1);
    chat->documentContextFingerprint = QStringLiteral("F");
    chat->documentContextArtifact = QStringLiteral("Draft");
    ASSERT_TRUE(context->save());
    // The reply was added straight to the chat after the sessions were loaded, so the message
    // window is brought up to date before asking whether there is enough to compress.
    sessions.refreshActiveMessageWindow();
    EXPECT_TRUE(sessions.canCompressCurrentSession());
    streaming = true;
    EXPECT_FALSE(sessions.canCompressCurrentSession());
    // The action refuses by itself as well, so a caller that skips the query still cannot compress
    // in the middle of a reply.
    EXPECT_EQ(sessions.compressCurrentSession().failureMessage,
              "Wait for the current response to finish before compressing this chat.");
    streaming = false;

    ASSERT_TRUE(sessions.compressCurrentSession().isSuccess());
    ChatSession* fresh = sessions.currentSession();
    ASSERT_NE(fresh, chat);
    EXPECT_EQ(fresh->title(), "Continued: Plot");
    // The old chat is kept, as the count of two below shows, and the fresh one points back to it
    // by id.
    EXPECT_EQ(fresh->compactedFromSessionID(), chat->id());
    // The only user message serves three times: as the initial goal, as the recent request and as
    // the open thread.
    EXPECT_EQ(fresh->carryForwardSummary(), "Original chat title: Plot\n\nInitial goal: Help\n\nRecent user requests:\n- "
                                            "Help\n\nRecent assistant output:\n- Sure\n\nOpen thread: Help");
    EXPECT_EQ(fresh->documentContextArtifact(), "Draft");
    EXPECT_EQ(sessions.sessions().size(), 2u);

    // A series' chat answers from fresh evidence each turn: it is never compacted.
    sessions.setCurrentSeriesId(QStringLiteral("S-1"));
    // The scope alone causes the refusal; the sessions are not even reloaded after the switch.
    EXPECT_EQ(sessions.compressCurrentSession().failureMessage, "Series chat uses fresh manuscript evidence for each turn.");
}

} // namespace
} // namespace mirefell::test::chat_parts
