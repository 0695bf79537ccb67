// The chat coordinator against a real store and a local server: routing every message first,
// the pending and failed texts of a submission, cancellation and overtaken results, home chats,
// and the window context store's notifications.

#include "viewmodels/AIAssistantTestSupport.h"

#include "viewmodels/chat/AIAssistantWindowContextStore.h"
#include "viewmodels/chat/AIChatCoordinator.h"

#include "views/ai/ChatHistoryOverlay.h"
#include "views/ai/SessionRow.h"
#include "support/Waiting.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QToolButton>

using namespace mirefell;
using namespace mirefell::test;

namespace ai_chat_coordinator_tests {

// Builds a complete, non-streamed chat completion with a single choice whose message content is
// the routing word.
ScriptedResponse routingAnswer(const QString& content)
{
    const QJsonObject choice{{QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                                     {QStringLiteral("content"), content}}},
                             {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
    return ScriptedResponse::json(QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson());
}

// Runs a coordinator on the base fixture's model and context, with a scripted server answering
// both requests of a turn. Tests steer the answers through the members below, which are read when
// a request arrives, so a change between two sends affects the next one.
class CoordinatorTest : public AssistantTest {
protected:
    void SetUp() override
    {
        AssistantTest::SetUp();
        // Routing asks for one word without streaming; turns stream.
        server.setFallback([this](const RecordedRequest& request) {
            // The stream flag tells the two kinds of request apart; a body without it counts as
            // routing. With routingStatus set, routing gets that HTTP status and an empty object
            // instead of a decision.
            const auto body = json::Json::parse(request.body.toStdString());
            if (!body.value("stream", false))
                return routingStatus ? ScriptedResponse::json("{}", *routingStatus) : routingAnswer(routingReply);
            return streamedReply(replyPieces, replyDelayMs);
        });
    }
    void TearDown() override
    {
        // The coordinator holds a raw pointer to the model, so it goes before the base fixture is
        // torn down.
        coordinator.reset();
        AssistantTest::TearDown();
    }

    // Creates and configures the coordinator in one step. A second call in the same test would
    // destroy the first one and leave references to it dangling.
    AIChatCoordinator& make()
    {
        AIAssistantViewModel& model = assistant();
        coordinator = std::make_unique<AIChatCoordinator>(&model);
        coordinator->configure(context);
        return *coordinator;
    }

    // Spins the event loop until the coordinator is idle, which lets the server and the replies
    // make progress. Returns at once if nothing is running, and false if it is still busy after ms
    // milliseconds.
    bool waitClosed(int ms = 8000)
    {
        return QTest::qWaitFor([&] { return !coordinator->isBusy(); }, ms);
    }

    QString routingReply = QStringLiteral("writing");
    // Empty means routing succeeds with routingReply; a value makes it fail with that status.
    std::optional<int> routingStatus;
    QStringList replyPieces{QStringLiteral("A **short** "), QStringLiteral("reply.")};
    int replyDelayMs = 5;
    std::unique_ptr<AIChatCoordinator> coordinator;
};

TEST_F(CoordinatorTest, RefusesBlankUnconfiguredAndBusySends)
{
    AIAssistantViewModel& model = assistant();
    // Built directly because make() would configure it, and the first refusals depend on a missing
    // context.
    AIChatCoordinator fresh(&model);
    EXPECT_TRUE(fresh.includeDocumentContext());
    EXPECT_FALSE(fresh.isBusy());
    EXPECT_FALSE(fresh.send(QStringLiteral("Hello"), nullptr, true, std::nullopt)); // not configured
    EXPECT_FALSE(fresh.startHomeChat());

    fresh.configure(context);
    fresh.setInputText(QStringLiteral("  \n "));
    fresh.setFailedText(QStringLiteral("older"));
    // Text of nothing but white space is refused before any state changes: the typed input and the
    // older failed text both stay as they were.
    EXPECT_FALSE(fresh.send(fresh.inputText(), nullptr, true, std::nullopt));
    EXPECT_EQ(fresh.inputText(), "  \n ");
    EXPECT_EQ(fresh.failedText(), "older");

    // A second context is ignored.
    auto other = openModelStore(folder.path() + QStringLiteral("/other.store"));
    fresh.configure(&other->mainContext());
    EXPECT_EQ(fresh.context(), context);
}

TEST_F(CoordinatorTest, AWritingTurnShowsThePendingTextUntilTheMessageIsStored)
{
    AIChatCoordinator& c = make();
    // The surrounding spaces are trimmed on sending, so the pending text and the stored message
    // both read "Describe the harbor".
    c.setInputText(QStringLiteral("  Describe the harbor  "));
    ASSERT_TRUE(c.send(c.inputText(), nullptr, true, std::nullopt));
    EXPECT_TRUE(c.submitting());
    EXPECT_TRUE(c.isBusy());
    EXPECT_EQ(c.inputText(), "");
    EXPECT_EQ(c.pendingMessage(), "Describe the harbor");
    // A refused second send must not disturb the running one; the two messages counted below are
    // the first question and its reply.
    EXPECT_FALSE(c.send(QStringLiteral("again"), nullptr, true, std::nullopt)); // busy
    ASSERT_TRUE(waitClosed());
    EXPECT_FALSE(c.pendingText());
    EXPECT_FALSE(c.failedText());
    EXPECT_FALSE(c.errorMessage());
    const auto& messages = c.model().activeMessageWindow().messages;
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]->content(), "Describe the harbor");
    EXPECT_EQ(messages[1]->content(), "A **short** reply.");

    // The same text again: the older message does not hide the new pending one.
    replyDelayMs = 150;
    // The slower reply leaves time to observe the turn while it is still running.
    ASSERT_TRUE(c.send(QStringLiteral("Describe the harbor"), nullptr, true, std::nullopt));
    EXPECT_EQ(c.pendingMessage(), "Describe the harbor");
    // Two messages come from the first turn, so the third is the new question. Once it is stored,
    // the pending copy must vanish or the text would show twice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.model().activeMessageWindow().messages.size() >= 3; }, 5000));
    EXPECT_FALSE(c.pendingMessage());
    ASSERT_TRUE(waitClosed());
}

TEST_F(CoordinatorTest, NoDecisionAndRefusedTurnsKeepTheTextForARetry)
{
    AIChatCoordinator& c = make();
    routingStatus = 500;
    // True only says that the submission started. The failed routing surfaces later, when the text
    // moves from pending to failed and no message is left in flight.
    ASSERT_TRUE(c.send(QStringLiteral("Lost"), nullptr, true, std::nullopt));
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(c.failedText(), "Lost");
    EXPECT_FALSE(c.submitting());
    EXPECT_FALSE(c.pendingText());

    // Starting a submission empties the field, whatever text is sent.
    routingStatus.reset();
    c.setInputText(QStringLiteral("Typed since"));
    // Retrying sends the failed text, not the field's content, yet "Typed since" is cleared too.
    // The failed text is dropped as soon as the retry starts.
    ASSERT_TRUE(c.send(*c.failedText(), nullptr, true, std::nullopt));
    EXPECT_EQ(c.inputText(), "");
    EXPECT_FALSE(c.failedText());
    ASSERT_TRUE(waitClosed());
}

TEST_F(CoordinatorTest, CancellingOrChangingTheDocumentDropsTheSubmission)
{
    AIChatCoordinator& c = make();
    c.updateContext(QStringLiteral("DOC-1"), std::nullopt, QStringLiteral("Draft text"));
    // Slow pieces keep a turn open long enough to be interrupted. The first context changes below
    // follow send() without the event loop running in between, so they meet a submission that is
    // still open.
    replyDelayMs = 200;
    replyPieces = {QStringLiteral("one "), QStringLiteral("two "), QStringLiteral("three")};
    ASSERT_TRUE(c.send(QStringLiteral("First"), nullptr, true, std::nullopt));
    // The same context does not cancel.
    c.updateContext(QStringLiteral("DOC-1"), std::nullopt, QStringLiteral("Draft text"));
    EXPECT_TRUE(c.submitting());
    // Another document does: the text is kept for a retry at once.
    c.updateContext(QStringLiteral("DOC-2"), std::nullopt, QStringLiteral("Other"));
    EXPECT_FALSE(c.submitting());
    EXPECT_EQ(c.failedText(), "First");
    EXPECT_FALSE(c.pendingText());
    // The late answer changes nothing.
    QTest::qWait(400); // nothing to wait for: the late answer must change nothing
    EXPECT_EQ(c.failedText(), "First");
    EXPECT_FALSE(c.errorMessage());
    ASSERT_TRUE(waitClosed());

    // cancel() with nothing running keeps the failed text.
    c.cancel();
    EXPECT_EQ(c.failedText(), "First");

    // A reply still streaming after its submission closed: cancel() stops it and offers its
    // question for a retry (Stop in the panels), since no text is on its way any more.
    c.updateContext(std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(c.send(QStringLiteral("Second"), nullptr, true, std::nullopt));
    // Waits for the stretch in which the submission has closed but the reply still streams;
    // cancel() takes a different path there than during a submission.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.submitting() && c.model().isStreaming(); }, 8000));
    c.cancel();
    EXPECT_FALSE(c.model().isStreaming());
    EXPECT_EQ(c.failedText(), "Second");
}

TEST_F(CoordinatorTest, HomeChatsStartContinueAndRememberTheLastOne)
{
    AIChatCoordinator& c = make();
    // Without a stored home chat this neither pins nor creates one, unlike startHomeChat() below.
    c.continueHomeChat(); // no home chat yet: nothing, not even focus
    EXPECT_FALSE(c.homePinned());
    EXPECT_FALSE(c.hasHomeConversation());

    QSignalSpy focus(&c, &AIChatCoordinator::focusRequested);
    c.setInputText(QStringLiteral("typed"));
    ASSERT_TRUE(c.startHomeChat());
    EXPECT_TRUE(c.homePinned());
    EXPECT_EQ(c.inputText(), "");
    EXPECT_EQ(focus.count(), 1);
    ChatSession* home = c.model().currentSession();
    ASSERT_TRUE(home);
    // The scope marks a session as a home chat; the one made by newChat() further down has none.
    EXPECT_EQ(home->dashboardScope(), "home");
    ASSERT_TRUE(context->save());
    EXPECT_TRUE(c.hasHomeConversation());

    c.newChat();
    EXPECT_FALSE(c.homePinned());
    ChatSession* plain = c.model().currentSession();
    ASSERT_TRUE(plain);
    EXPECT_NE(plain, home);
    EXPECT_FALSE(plain->dashboardScope());

    c.continueHomeChat();
    EXPECT_TRUE(c.homePinned());
    // Continuing returns to the very same session object instead of making another, so the list of
    // home sessions still holds one although two chats exist.
    EXPECT_EQ(c.model().currentSession(), home);
    EXPECT_EQ(c.homeSessions().size(), 1u);
}

TEST(WindowContextStore, NotifiesEveryAssignmentAndReplacesTheWholeContext)
{
    auto& store = AIAssistantWindowContextStore::shared();
    // The store is shared by the whole process, so it is reset here and again at the end to keep
    // state from passing between tests.
    store.reset();
    EXPECT_FALSE(store.coordinator());
    EXPECT_FALSE(store.openLibraryItem);
    QSignalSpy changes(&store, &AIAssistantWindowContextStore::changed);
    const QSet<QUuid> members{QUuid::createUuid()};
    store.update(QStringLiteral("D"), QStringLiteral("S"), QStringLiteral("text"), std::nullopt, nullptr, members, {});
    // One update() notifies six times, not once for the whole call. The next call repeats the
    // document id and still adds six, giving 12, and the visibility change makes 13.
    EXPECT_EQ(changes.count(), 6);
    // Values left empty overwrite the earlier ones: the series and its members are gone afterwards
    // rather than kept from the first call.
    store.update(QStringLiteral("D"), std::nullopt, std::nullopt, std::nullopt, nullptr, {}, {});
    EXPECT_EQ(changes.count(), 12);
    EXPECT_EQ(store.documentId(), "D");
    EXPECT_FALSE(store.seriesId());
    EXPECT_TRUE(store.seriesMemberIDs().isEmpty());
    store.setWindowVisible(false);
    EXPECT_EQ(changes.count(), 13);
    store.reset();
}

} // namespace ai_chat_coordinator_tests

using namespace ai_chat_coordinator_tests;

// Makes the database itself refuse changes through triggers, so that pin and delete fail in the
// real save path, and checks that the overlay tells the user and the chat survives.
TEST_F(CoordinatorTest, TheHistoryReportsAPinOrDeleteTheStoreRefused)
{
    AIChatCoordinator& c = make();
    ASSERT_TRUE(c.send(QStringLiteral("Keep me"), nullptr, true, std::nullopt));
    ASSERT_TRUE(waitClosed());
    ChatHistoryOverlay history([&]() -> AIChatCoordinator& { return c; });
    history.resize(400, 600);
    history.show();
    history.rebuild();
    // Asserted because the clicks below index the first row.
    ASSERT_EQ(history.rows().size(), 1u);
    EXPECT_FALSE(history.failureLabel()->isVisible());

    // The disk refuses every change of a chat from now on.
    ASSERT_TRUE(execOnStoreFile(storePath,
                                "CREATE TRIGGER refusePin BEFORE UPDATE ON ChatSession BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
                                "CREATE TRIGGER refuseDelete BEFORE DELETE ON ChatSession BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    // Pinning updates the session's row, which trips the first trigger. The label is checked
    // straight after the click, so this failure has to be reported without another turn of the
    // event loop.
    QTest::mouseClick(history.rows()[0]->pinButton(), Qt::LeftButton);
    EXPECT_TRUE(history.failureLabel()->isVisible());
    EXPECT_EQ(history.failureLabel()->text(), "The chat could not be saved. Try again.");

    // The row is looked up afresh after the wait rather than kept from before, since the list may
    // have been rebuilt after the failed pin.
    ASSERT_TRUE(test::pumpUntil([&] { return history.rows().size() == 1u; }));
    ASSERT_EQ(history.rows().size(), 1u);
    QTest::mouseClick(history.rows()[0]->deleteButton(), Qt::LeftButton);
    // The outcome of a delete is checked after queued work has run, unlike that of the pin.
    test::runQueuedWork();
    EXPECT_TRUE(test::pumpUntil([&] { return history.failureLabel()->isVisible() && !history.failureLabel()->text().isEmpty(); }));
    EXPECT_TRUE(history.failureLabel()->isVisible());
    EXPECT_FALSE(history.failureLabel()->text().isEmpty());

    // The chat is still on disk.
    auto reopened = openModelStore(storePath);
    // Opening the file a second time reads what was really committed, independent of the objects
    // the first context still holds in memory.
    ASSERT_TRUE(reopened);
    const auto sessions = reopened->mainContext().fetch<ChatSession>();
    ASSERT_TRUE(sessions);
    EXPECT_EQ(sessions->size(), 1u);
}
