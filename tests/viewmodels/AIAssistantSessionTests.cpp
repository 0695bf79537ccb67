// The chat list of a surface as the side panel drives it (select, pin, archive, the remembered
// chat of each pool, the history list of the document or series) and the export of a chat.

#include "AIAssistantTestSupport.h"

#include "viewmodels/ChatSessionExport.h"

#include "support/ChatRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace mirefell;
using namespace mirefell::test;

namespace ai_assistant_session_tests {

// Chats and messages are put straight into the store here, so a test can fix their ages, pools and
// order without running a turn. The helpers return the live records, and the tests call `save()`
// on the context before they build an assistant over them.
class SessionTest : public AssistantTest {
protected:
    // A chat last touched `minutesAgo` minutes ago, in the pool the scope fields name.
    ChatSession* addSession(const QString& title, int minutesAgo, std::optional<QString> dashboardScope = std::nullopt,
                            std::optional<QString> seriesID = std::nullopt)
    {
        // The two optional fields decide the pool. With neither set the chat is a general one,
        // `homeScope()` puts it in the home pool, and a series ID puts it in that series' pool.
        return test::addChatSession(*context, title, minutesAgo, std::move(dashboardScope), std::move(seriesID));
    }

    ChatMessage* addMessage(ChatSession* session, MessageRole role, const QString& content, int secondsAfter)
    {
        return test::addChatMessage(*context, session, role, content, secondsAfter);
    }
};

// Two surfaces are driven one after the other over the same store. The first fixes which chat is
// remembered, the second starts from that memory and then pins and archives until the list is
// empty.
TEST_F(SessionTest, ListActionsKeepTheSelectionOnAListedChatOfTheSurfacesPool)
{
    // The ages of 30, 20 and 10 minutes give the expected order newest, middle, older. The home
    // chat is only 5 minutes old, so it would lead the list if the pools were mixed.
    ChatSession* older = addSession(QStringLiteral("Older"), 30);
    ChatSession* middle = addSession(QStringLiteral("Middle"), 20);
    ChatSession* newest = addSession(QStringLiteral("Newest"), 10);
    ChatSession* home = addSession(QStringLiteral("Home"), 5, ChatSession::homeScope());
    addMessage(older, MessageRole::user, QStringLiteral("Where is the harbor?"), 0);
    addMessage(older, MessageRole::assistant, QStringLiteral("North."), 1);
    ASSERT_TRUE(context->save());

    {
        // The block ends the use of `a` on purpose: the next call to `assistant()` replaces the
        // fixture's view model, and a reference kept from here would then dangle.
        auto& a = assistant();
        EXPECT_EQ(a.sessions(), (std::vector<ChatSession*>{newest, middle, older}));
        EXPECT_EQ(a.currentSession(), newest); // nothing remembered yet: the newest
        a.selectSession(home);                 // a chat of the home pool: ignored
        EXPECT_EQ(a.currentSession(), newest);
        a.selectSession(older);
        EXPECT_EQ(a.currentSession(), older);
        ASSERT_EQ(a.activeMessageWindow().messages.size(), 2u);
        EXPECT_EQ(a.activeMessageWindow().messages.back()->content(), "North.");
    }

    // Another surface on the same store comes back to the chat chosen last, not the newest.
    auto& b = assistant();
    EXPECT_EQ(b.currentSession(), older);
    EXPECT_EQ(b.activeMessageWindow().messages.size(), 2u);

    // Pinning touches the chat, which moves it to the top; the selection stays.
    b.togglePin(middle);
    EXPECT_TRUE(middle->isPinned());
    EXPECT_EQ(b.sessions().front(), middle);
    EXPECT_EQ(b.currentSession(), older);
    // The test does not save after pinning, so a context without changes shows that `togglePin`
    // saved by itself.
    EXPECT_FALSE(context->hasChanges());
    b.togglePin(middle);
    EXPECT_FALSE(middle->isPinned());

    // Archiving the current chat selects the newest one left; an archived chat is not listed.
    b.chats().archiveSession(older);
    EXPECT_TRUE(older->isArchived());
    EXPECT_FALSE(context->hasChanges());
    // By their first ages `newest` (10 minutes) would come before `middle` (20 minutes). The
    // pinning above touched `middle`, so it leads the list and is the one selected once `older` is
    // archived.
    EXPECT_EQ(b.sessions(), (std::vector<ChatSession*>{middle, newest}));
    EXPECT_EQ(b.currentSession(), middle);
    // The window has to follow the selection: `older` had two messages and `middle` has none, so
    // anything left here would be text of the archived chat.
    EXPECT_TRUE(b.activeMessageWindow().messages.empty());
    // Archiving another chat keeps the selection; archiving the last one leaves none.
    b.chats().archiveSession(newest);
    EXPECT_EQ(b.currentSession(), middle);
    b.chats().archiveSession(middle);
    EXPECT_FALSE(b.currentSession());
    EXPECT_TRUE(b.sessions().empty());
    EXPECT_TRUE(b.activeMessageWindow().messages.empty());
    EXPECT_FALSE(b.activeMessageWindow().hasOlderMessages);
    // The records stay (archived, not deleted), and the home pool was never touched.
    EXPECT_EQ(fetchAll<ChatSession>(*context).size(), 4u);
    // The home pool has its own selection, so emptying the general pool leaves it with a current
    // chat.
    b.useHomeConversations(true);
    EXPECT_EQ(b.currentSession(), home);
    EXPECT_FALSE(home->isArchived());
}

// The chat's error stays while the chat list changes under it (a chat archived or deleted, the
// book changed); selecting or starting a chat, or dismissing it, clears it.
TEST_F(SessionTest, TheChatErrorStaysUntilAChatIsSelectedStartedOrDismissed)
{
    ChatSession* older = addSession(QStringLiteral("Older"), 30);
    ChatSession* middle = addSession(QStringLiteral("Middle"), 20);
    ChatSession* newest = addSession(QStringLiteral("Newest"), 10);
    ASSERT_TRUE(context->save());
    auto& a = assistant();
    ASSERT_EQ(a.currentSession(), newest);
    const QString broken = QStringLiteral("Connection refused");
    a.setErrorMessage(broken);
    // Each step takes the current chat away, so the selection falls back by age: 10 minutes to 20
    // by archiving, then 20 to 30 by deleting. The selection changes both times, but not by the
    // author's choice, and the error must outlast it.
    a.chats().archiveSession(newest);
    EXPECT_EQ(a.currentSession(), middle);
    EXPECT_EQ(a.errorMessage(), broken) << "archived";
    a.deleteSession(middle);
    EXPECT_EQ(a.currentSession(), older);
    EXPECT_EQ(a.errorMessage(), broken) << "deleted";
    a.setCurrentDocumentId(QStringLiteral("DOC-1"));
    EXPECT_EQ(a.errorMessage(), broken) << "another book";
    // Selecting the chat that is already current does not count as a selection, so the error
    // survives it.
    a.selectSession(a.currentSession()); // the chat already shown
    EXPECT_EQ(a.errorMessage(), broken);

    // The new chat becomes current, which makes the later `selectSession(older)` a real change of
    // chat. With `older` still current that call would leave the error in place, as just shown.
    a.createNewSession();
    EXPECT_FALSE(a.errorMessage()) << "started";
    a.setErrorMessage(broken);
    a.selectSession(older);
    EXPECT_FALSE(a.errorMessage()) << "selected";
    a.setErrorMessage(broken);
    a.dismissChatError();
    EXPECT_FALSE(a.errorMessage()) << "dismissed";
}

// The two kinds of turn differ in what leaving the chat does: a chat turn goes on and stores its
// reply in the chat it began in, while a library turn is given up with nothing stored.
TEST_F(SessionTest, SelectingAnotherChatLetsAChatTurnFinishButStopsALibraryTurn)
{
    ChatSession* first = addSession(QStringLiteral("First"), 20);
    ChatSession* second = addSession(QStringLiteral("Second"), 10);
    ASSERT_TRUE(context->save());
    // The 60 ms delay keeps the reply arriving while the other chat is selected. An immediate
    // reply could be finished before the switch and would prove nothing.
    server.route(chatPath, streamedReply({QStringLiteral("The tide "), QStringLiteral("turns.")}, 60));
    auto& a = assistant();
    a.selectSession(first);
    // The task of `sendMessage` ends once the turn is under way, not when the reply is complete,
    // so the next line runs in the middle of the stream.
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("When does the tide turn?"))));
    a.selectSession(second);
    ASSERT_TRUE(waitIdle());
    // One question and one reply, both in the chat the turn started in, although another chat was
    // current when the reply ended.
    ASSERT_EQ(first->messageCount(), 2);
    EXPECT_EQ(first->sortedMessages().back()->content(), "The tide turns.");
    EXPECT_EQ(second->messageCount(), 0);
    EXPECT_EQ(a.currentSession(), second); // the end of the turn keeps the author's choice

    // A library turn belongs to the chat it started in: leaving that chat stops it, silently.
    ChatSession* homeA = addSession(QStringLiteral("Home A"), 20, ChatSession::homeScope());
    ChatSession* homeB = addSession(QStringLiteral("Home B"), 10, ChatSession::homeScope());
    ASSERT_TRUE(context->save());
    // The server sends an opening tag and then goes silent with the connection open, so the turn
    // cannot complete normally before the chat is left.
    ScriptedResponse open = ScriptedResponse::events({delta(QStringLiteral("<library_actions>"))});
    open.stallAfterPieces = true;
    server.route(chatPath, open);
    a.useHomeConversations(true);
    a.selectSession(homeA);
    // The task is kept instead of awaited, because a library turn's task ends only with the turn
    // itself. A QCoro task starts running when it is created, so the request goes out while the
    // test waits below.
    auto turn = a.sendLibraryMessage(QStringLiteral("Open the series Harbor"), LibraryActionSnapshot{});
    // Waiting for the first text makes sure the turn is stopped in mid-stream and not before its
    // request was answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.streamingContent().isEmpty(); }, 5000));
    a.selectSession(homeB);
    // The task can be moved but not copied. Its result is false because the turn was stopped.
    EXPECT_FALSE(runTask(std::move(turn)));
    EXPECT_FALSE(a.isStreaming());
    // Neither the author's question nor a partial reply is kept, unlike a cancelled chat turn,
    // which keeps both.
    EXPECT_EQ(homeA->messageCount(), 0);
    EXPECT_FALSE(a.errorMessage());
    EXPECT_EQ(a.currentSession(), homeB);
}

TEST_F(SessionTest, TheHistoryListAndTheRememberedChatFollowTheDocumentOrSeries)
{
    ChatSession* general = addSession(QStringLiteral("General"), 40);
    ChatSession* generalNewer = addSession(QStringLiteral("General newer"), 35);
    // The home chat and the archived one are the youngest records, at 1 and 2 minutes. If either
    // slipped through the filter it would stand first in the general list and fail the comparison.
    addSession(QStringLiteral("Home"), 1, ChatSession::homeScope());
    addSession(QStringLiteral("Archived"), 2)->isArchived = true;
    ChatSession* seriesOld = addSession(QStringLiteral("Series old"), 30, std::nullopt, QStringLiteral("S1"));
    ChatSession* seriesNew = addSession(QStringLiteral("Series new"), 20, std::nullopt, QStringLiteral("S1"));
    ChatSession* otherSeries = addSession(QStringLiteral("Other series"), 10, std::nullopt, QStringLiteral("S2"));
    ASSERT_TRUE(context->save());
    auto& a = assistant();

    // Two rows settle which setting wins. An open document outranks its series and shows the
    // general chats, while on the home surface an open series still shows the chats of that
    // series.
    const struct {
        const char* name;
        std::optional<QString> document;
        std::optional<QString> series;
        bool home;
        std::vector<ChatSession*> expected;
    } cases[] = {
        {"no document, no series", std::nullopt, std::nullopt, false, {generalNewer, general}},
        {"a series", std::nullopt, QStringLiteral("S1"), false, {seriesNew, seriesOld}},
        {"another series", std::nullopt, QStringLiteral("S2"), false, {otherSeries}},
        {"a document of a series", QStringLiteral("DOC-1"), QStringLiteral("S1"), false, {generalNewer, general}},
        {"the home surface with a series", std::nullopt, QStringLiteral("S1"), true, {seriesNew, seriesOld}},
    };
    // Every round sets home, document and series anew, so no row depends on what the row before it
    // left behind.
    for (const auto& c : cases) {
        a.useHomeConversations(c.home);
        a.setCurrentDocumentId(c.document);
        a.setCurrentSeriesId(c.series);
        // Whole vectors are compared, so order counts as well as membership: the chat of 35
        // minutes must come before the one of 40.
        EXPECT_EQ(a.contextualSessions(), c.expected) << c.name;
    }
    a.useHomeConversations(false);

    // Back in a series after a document, the chat chosen there before is current again.
    a.setCurrentDocumentId(std::nullopt);
    a.setCurrentSeriesId(QStringLiteral("S1"));
    // No series chat has been selected by hand yet, so the newest of S1 is current: 20 minutes
    // against 30.
    EXPECT_EQ(a.currentSession(), seriesNew);
    a.selectSession(seriesOld);
    // Only the document changes; the series stays S1. The document alone is enough to move the
    // surface to the general pool.
    a.setCurrentDocumentId(QStringLiteral("DOC-1"));
    EXPECT_EQ(a.currentSession(), generalNewer);
    a.selectSession(general);
    a.setCurrentDocumentId(std::nullopt);
    // Closing the document uncovers the series that was still set, and with it the chat picked
    // there instead of the newest.
    EXPECT_EQ(a.currentSession(), seriesOld);
    a.setCurrentSeriesId(std::nullopt);
    // `general` was picked while DOC-1 was open, yet it is current without any document too: the
    // choice is remembered for the general pool, not for that document.
    EXPECT_EQ(a.currentSession(), general);
    // A series chat is not selectable from the general pool.
    a.selectSession(seriesNew);
    EXPECT_EQ(a.currentSession(), general);
}

TEST_F(SessionTest, ANewChatJoinsThePoolOfItsSurfaceAndTheWindowShowsTheNewestForty)
{
    // The clock must be set before `assistant()`, which copies the pointer into the view model's
    // dependencies. Set later, it would not reach this view model.
    chatClock = &manualClock;
    auto& a = assistant();
    // The last row is the one to watch: on the home surface a new chat gets the home scope only,
    // even with a series open, so it never belongs to two pools.
    const struct {
        const char* name;
        bool home;
        std::optional<QString> series;
        std::optional<QString> expectedScope;
        std::optional<QString> expectedSeries;
    } cases[] = {
        {"a chat without document or series", false, std::nullopt, std::nullopt, std::nullopt},
        {"a series chat", false, QStringLiteral("S1"), std::nullopt, QStringLiteral("S1")},
        {"the home chat", true, std::nullopt, ChatSession::homeScope(), std::nullopt},
        {"the home chat with a series open", true, QStringLiteral("S1"), ChatSession::homeScope(), std::nullopt},
    };
    for (const auto& c : cases) {
        // Chats are listed newest first by their time, kept to the millisecond: two chats an
        // author makes are never made within one.
        manualClock.advance(std::chrono::milliseconds(1));
        a.useHomeConversations(c.home);
        a.setCurrentSeriesId(c.series);
        a.createNewSession();
        // `createNewSession` makes the new chat current, which is how the test gets hold of it.
        ChatSession* made = a.currentSession();
        ASSERT_TRUE(made) << c.name;
        EXPECT_EQ(made->title(), "New Chat") << c.name;
        EXPECT_EQ(made->dashboardScope(), c.expectedScope) << c.name;
        EXPECT_EQ(made->manuscriptSeriesID(), c.expectedSeries) << c.name;
        EXPECT_EQ(made->model(), "local-model") << c.name;
        EXPECT_EQ(a.sessions().front(), made) << c.name;
        // Creating a chat saves it at once; the loop never calls `save()`.
        EXPECT_FALSE(context->hasChanges()) << c.name;
    }
    // The last round left the surface at home with S1 open. Both are reset so that the general
    // chat added next can be selected.
    a.useHomeConversations(false);
    a.setCurrentSeriesId(std::nullopt);

    // 40 finished messages fit the window; the 41st pushes the oldest out.
    ChatSession* chat = addSession(QStringLiteral("Long"), 0);
    for (int i = 0; i < 40; ++i)
        addMessage(chat, i % 2 ? MessageRole::assistant : MessageRole::user, QStringLiteral("m%1").arg(i), i);
    ASSERT_TRUE(context->save());
    // The chat was added to the store directly, after the assistant had loaded its list, so the
    // list is read again before the chat is selected.
    a.loadSessions();
    a.selectSession(chat);
    EXPECT_EQ(a.activeMessageWindow().messages.size(), 40u);
    EXPECT_FALSE(a.activeMessageWindow().hasOlderMessages);
    addMessage(chat, MessageRole::user, QStringLiteral("m40"), 40);
    // The message was appended to the record without going through the assistant, so the window is
    // rebuilt by hand.
    a.refreshActiveChatHistory();
    ASSERT_EQ(a.activeMessageWindow().messages.size(), 40u);
    EXPECT_TRUE(a.activeMessageWindow().hasOlderMessages);
    // There are now 41 messages, m0 to m40. The newest 40 begin at m1, and the dropped m0 is what
    // sets `hasOlderMessages`.
    EXPECT_EQ(a.activeMessageWindow().messages.front()->content(), "m1");
    EXPECT_EQ(a.activeMessageWindow().messages.back()->content(), "m40");

    // A reply still arriving is not in the window; once finished it is.
    ScriptedResponse open = ScriptedResponse::events({delta(QStringLiteral("Par"))});
    open.stallAfterPieces = true;
    server.route(chatPath, open);
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("m41"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.streamingContent().isEmpty(); }, 5000));
    // The question m41 is the last entry although the reply to it has begun: its text is in
    // `streamingContent()` until the reply is finished.
    EXPECT_EQ(a.activeMessageWindow().messages.back()->content(), "m41");
    a.cancelStreaming();
    // Cancelling finishes the reply with the text it had, so it enters the window at once, with no
    // waiting.
    EXPECT_EQ(a.activeMessageWindow().messages.back()->content(), "Par");
    // The chat holds 43 messages, m0 to m41 and "Par". The newest 40 are m3 to m41, which makes
    // 39, and "Par".
    EXPECT_EQ(a.activeMessageWindow().messages.front()->content(), "m3");
}

// ---- export ----------------------------------------------------------------------------------

class ExportTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The default locale belongs to the whole process. Fixing it keeps expected text such as
        // "$0.0123" independent of the machine's language.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // The locale is put back before the base class tears down, so tests that run later in the
        // same process do not inherit US English.
        QLocale::setDefault(QLocale::system());
        SessionTest::TearDown();
    }

    // "Harbor talk": a question without tokens, a reply with tokens and a cost, a message with
    // a role this version does not know, then enough messages to pass the chat window.
    ChatSession* harborTalk()
    {
        ChatSession* s = addSession(QStringLiteral("Harbor talk"), 1);
        // The totals of the chat are set by hand and are not summed from its messages: 10 + 20
        // gives the 30 tokens both exports show in their head. No total cost is set, although one
        // message below carries a cost.
        s->totalPromptTokens = 10;
        s->totalCompletionTokens = 20;
        addMessage(s, MessageRole::user, QStringLiteral("Describe the *harbor*."), 0);
        addMessage(s, MessageRole::assistant, QStringLiteral("The harbor is quiet."), 1)->setUsage(10, 20, 0.0123);
        // The message is created with a known role and its raw text is overwritten afterwards,
        // since the `MessageRole` argument cannot express an unknown one.
        addMessage(s, MessageRole::user, QStringLiteral("A note from elsewhere."), 2)->roleRaw = QStringLiteral("narrator");
        // Even numbers are the author's and odd ones the assistant's, 21 of each. With the three
        // messages above the chat has 45, five more than the window holds. The offsets from 10 on
        // keep these lines after the first three.
        for (int i = 0; i < 42; ++i)
            addMessage(s, i % 2 ? MessageRole::assistant : MessageRole::user, QStringLiteral("line %1").arg(i), 10 + i);
        // An `ASSERT_` macro returns without a value and would not compile in a function that
        // returns a pointer, so `EXPECT_TRUE` is used.
        EXPECT_TRUE(context->save());
        return s;
    }
};

TEST_F(ExportTest, MarkdownAndJsonHoldTheWholeChatAndNothingOfTheMomentOfExport)
{
    harborTalk();
    auto& a = assistant();
    // This makes sure that the window is full and older messages exist. An export that read the
    // window instead of the chat would then lose the first messages and fail below.
    ASSERT_EQ(a.activeMessageWindow().messages.size(), 40u);
    ASSERT_TRUE(a.activeMessageWindow().hasOlderMessages);

    const QString markdown = ChatSessionExport::exportAsMarkdown(a.currentSession());
    // The comparison stops right before the date, whose value depends on when the test runs.
    EXPECT_TRUE(markdown.startsWith(QStringLiteral("# Chat: Harbor talk\n\n**Date:** ")));
    EXPECT_TRUE(markdown.contains(QStringLiteral("\n**Provider:** OpenAI-Compatible Local Server (local-model)\n"
                                                 "**Total Tokens:** 30 | **Cost:** Free\n\n---\n## \U0001F464 User\n*")));
    // Content goes in unchanged; a message without tokens or cost shows neither; one with both
    // shows the tokens first.
    EXPECT_TRUE(markdown.contains(QStringLiteral("*\n\nDescribe the *harbor*.\n\n---\n\n## \U0001F916 Assistant\n*")));
    // The line shows prompt and completion tokens as one sum, 10 + 20 = 30, followed by the cost
    // of this message.
    EXPECT_TRUE(markdown.contains(QStringLiteral("* \u00B7 30 tokens \u00B7 $0.0123\n\nThe harbor is quiet.\n\n---\n\n")));
    // A role this version does not know is headed as the author's.
    const qsizetype note = markdown.indexOf(QStringLiteral("\n\nA note from elsewhere."));
    // `indexOf` gives -1 when the text is missing, and `lastIndexOf` would take -1 as "search from
    // the end", so the checks below would look at the wrong heading.
    ASSERT_GT(note, 0);
    // Both searches run backwards from the note. They meet at the same position only if the
    // nearest heading of any kind is a User heading.
    EXPECT_EQ(markdown.lastIndexOf(QStringLiteral("## "), note),
              markdown.lastIndexOf(QStringLiteral("## \U0001F464 User\n"), note));
    // The 2 are the opening question and the message with the unknown role; the 21 are the even
    // lines from 0 to 40.
    EXPECT_EQ(markdown.count(QStringLiteral("## \U0001F464 User\n")), 2 + 21);
    EXPECT_EQ(markdown.count(QStringLiteral("## \U0001F916 Assistant\n")), 1 + 21);
    EXPECT_TRUE(markdown.contains(QStringLiteral("line 0\n\n---\n\n")));
    EXPECT_TRUE(markdown.endsWith(QStringLiteral("line 41\n\n---\n\n\n*Exported from Mirefell*\n")));
    EXPECT_EQ(ChatSessionExport::exportAsMarkdown(a.currentSession()), markdown);

    const QString json = ChatSessionExport::exportAsJSON(a.currentSession());
    EXPECT_EQ(ChatSessionExport::exportAsJSON(a.currentSession()), json);
    const QJsonObject session = QJsonDocument::fromJson(json.toUtf8()).object();
    // `QJsonObject` returns its keys sorted, so the expected list is alphabetical, and an added or
    // missing field fails the comparison.
    EXPECT_EQ(session.keys(), QStringList({"createdAt", "id", "messages", "model", "provider", "title", "totalCost",
                                           "totalTokens"}));
    EXPECT_EQ(session["id"].toString(), a.currentSession()->id());
    EXPECT_EQ(session["provider"].toString(), "openai_compatible_local");
    EXPECT_EQ(session["totalTokens"].toInt(), 30);
    EXPECT_EQ(session["totalCost"].toDouble(), 0.0);
    const QJsonArray messages = session["messages"].toArray();
    // 3 opening messages + 42 lines = 45. The test stops here on a mismatch, because index 44 is
    // read below.
    ASSERT_EQ(messages.size(), 45);
    const QStringList everyKey{"completionTokens", "content", "estimatedCost", "promptTokens", "role", "timestamp"};
    for (const auto& m : messages)
        EXPECT_EQ(m.toObject().keys(), everyKey); // token and cost fields also when they are 0
    // The default of -1 tells a missing or non-numeric field apart from a real 0.
    EXPECT_EQ(messages[0].toObject()["promptTokens"].toInt(-1), 0);
    EXPECT_EQ(messages[0].toObject()["timestamp"].toString(), "2026-03-04T09:00:00Z");
    EXPECT_EQ(messages[1].toObject()["completionTokens"].toInt(), 20);
    EXPECT_DOUBLE_EQ(messages[1].toObject()["estimatedCost"].toDouble(), 0.0123);
    EXPECT_EQ(messages[2].toObject()["role"].toString(), "user"); // the unknown role
    EXPECT_EQ(messages[44].toObject()["content"].toString(), "line 41");

    // Exporting reads the chat; it changes nothing.
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(ExportTest, AnExportFileIsWrittenIntoAPrivateFolderOfItsOwnOnlyWhenAChatIsOpen)
{
    QTemporaryDir root;
    auto& a = assistant(); // no chat yet
    ASSERT_FALSE(a.currentSession());
    // Runs an export that must be refused and returns the text of its error. If nothing is thrown
    // the marker comes back, so the comparison fails with a readable value; an exception of
    // another type is not caught here.
    const auto noSession = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const AssistantMessageError& e) {
            return e.description();
        }
        return QStringLiteral("<no error>");
    };
    EXPECT_EQ(noSession([&] { ChatSessionExport::exportAsMarkdown(a.currentSession()); }), "No active chat session to export");
    EXPECT_EQ(noSession([&] { ChatSessionExport::exportAsJSON(a.currentSession()); }), "No active chat session to export");
    EXPECT_EQ(noSession([&] { a.createExportFile(ChatExportService::ExportFormat::json, root.path()); }),
              "No active chat session to export");
    // The refusal comes without leaving an empty export folder behind.
    EXPECT_TRUE(QDir(root.path()).isEmpty());

    harborTalk();
    // The chat was added after the assistant had loaded an empty list, so it becomes current only
    // after a reload.
    a.loadSessions();
    ASSERT_TRUE(a.currentSession());
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The space in "Harbor talk" becomes an underscore in the file name, and the date follows. The
    // contents come from the exporters themselves, so this test checks only that the file holds
    // that text in full.
    const struct {
        ChatExportService::ExportFormat format;
        QString name;
        QString content;
    } cases[] = {
        {ChatExportService::ExportFormat::markdown, QStringLiteral("Harbor_talk_") + today + QStringLiteral(".md"),
         ChatSessionExport::exportAsMarkdown(a.currentSession())},
        {ChatExportService::ExportFormat::json, QStringLiteral("Harbor_talk_") + today + QStringLiteral(".json"),
         ChatSessionExport::exportAsJSON(a.currentSession())},
    };
    QStringList folders;
    for (const auto& c : cases) {
        const QString path = a.createExportFile(c.format, root.path());
        const QFileInfo file(path);
        EXPECT_EQ(file.fileName(), c.name);
        // The first 20 characters are exactly the fixed prefix; the rest of the folder name
        // differs from export to export.
        EXPECT_EQ(file.dir().dirName().left(20), "Mirefell_ChatExport_");
        folders << file.absolutePath();
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(written.readAll()), c.content);
        struct stat info {};
        // The folder is examined, not the file: its permissions decide who can reach what lies
        // inside.
        ASSERT_EQ(::stat(QFile::encodeName(file.absolutePath()).constData(), &info), 0);
        // The mask drops the file type bits from `st_mode`. What remains must be 0700, which lets
        // the owner in and no group or other user.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << "the chat may quote the manuscript";
    }
    // Each export gets its own folder, even for the same chat on the same day.
    EXPECT_NE(folders[0], folders[1]);
    // The slash at the end matters: without it a sibling folder whose name merely begins with the
    // root's name would pass.
    EXPECT_TRUE(folders[0].startsWith(QDir(root.path()).absolutePath() + QLatin1Char('/')));
}

} // namespace ai_assistant_session_tests

using namespace ai_assistant_session_tests;
