// Whole chat turns of the assistant against a local server in the OpenAI-compatible streamed
// format: a normal reply, proposal blocks, a stall, a failure then a retry, a cancel, a long chat.

#include "AIAssistantTestSupport.h"

#include <QElapsedTimer>

#include "models/ai/LibraryAction.h"
#include "models/story/EntityProfile.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/keychain/SecretStore.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "services/ai/providers/LocalServerOnDeviceModel.h"
#include "services/ai/series/OnDeviceChatClient.h"
#include "services/ai/providers/ProviderKeys.h"

#include <QSignalSpy>

#include <functional>

using namespace mirefell;
using namespace mirefell::test;

namespace {

const char* maraProfileBlock = "[[PROFILE_PROPOSAL]]{\"entityType\":\"character\",\"name\":\"Mara Voss\","
                           "\"description\":\"A lighthouse keeper\"}[[/PROFILE_PROPOSAL]]";

TEST_F(AssistantTest, AStreamedTurnStoresBothMessagesAndTheReplyAsItEnds)
{
    server.route(chatPath, streamedReply({QStringLiteral("The harbor "), QStringLiteral("is quiet.")}, 5));
    auto& a = assistant();
    QStringList seen;
    QObject::connect(&a, &AIAssistantViewModel::streamingContentChanged, [&] { seen << a.streamingContent(); });

    EXPECT_TRUE(runTask(a.sendMessage(QStringLiteral("  Describe the harbor. "))));
    EXPECT_TRUE(a.isStreaming());
    ASSERT_TRUE(waitIdle());

    ASSERT_TRUE(a.currentSession());
    const auto messages = a.currentSession()->sortedMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]->content(), "  Describe the harbor. "); // stored exactly as typed
    EXPECT_EQ(messages[1]->content(), "The harbor is quiet.");
    EXPECT_EQ(messages[1]->finishReason(), "stop");
    EXPECT_FALSE(messages[1]->isStreaming());
    EXPECT_EQ(messages[1]->promptTokens(), 7);
    EXPECT_EQ(a.currentSession()->totalTokens(), 12);
    EXPECT_TRUE(seen.contains(QStringLiteral("The harbor ")));
    EXPECT_TRUE(a.streamingContent().isEmpty());
    EXPECT_EQ(a.activeMessageWindow().messages.size(), 2u);

    // The request: the system prompt with the closing instruction and the no-manuscript note,
    // the model of the settings, and the author's message as the only history.
    const auto body = lastChatBody();
    EXPECT_EQ(body["model"], "local-model");
    EXPECT_EQ(body["stream"], true);
    const auto sent = lastMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, "system");
    EXPECT_TRUE(sent[0].second.contains(QStringLiteral("Follow the user's latest request and constraints.")));
    EXPECT_TRUE(sent[0].second.endsWith(QStringLiteral("rather than proof that a manuscript is currently attached.")));
    EXPECT_EQ(sent[1].second, "  Describe the harbor. ");
    EXPECT_FALSE(a.chatProviderNotice()); // a local server: nothing leaves the machine
}

TEST_F(AssistantTest, RefusedTurnsStoreNothing)
{
    server.route(chatPath, streamedReply({QStringLiteral("ok")}, 50));
    auto& a = assistant();
    EXPECT_FALSE(runTask(a.sendMessage(QStringLiteral(" \n\t "))));
    EXPECT_FALSE(a.currentSession());
    EXPECT_TRUE(runTask(a.sendMessage(QStringLiteral("first"))));
    EXPECT_FALSE(runTask(a.sendMessage(QStringLiteral("second while the first streams"))));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(a.currentSession()->messageCount(), 2);
    EXPECT_FALSE(a.errorMessage());
}

TEST_F(AssistantTest, AReplyWithProposalBlocksQueuesThemAndStoresTheCleanText)
{
    server.route(chatPath, streamedReply({QStringLiteral("Here is Mara.\n"), QString::fromUtf8(maraProfileBlock)}));
    auto& a = assistant();
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Who keeps the light?"))));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(a.proposals().pendingProposals().size(), 1u);
    EXPECT_EQ(a.proposals().pendingProposals()[0].profileProposal->name, "Mara Voss");
    EXPECT_EQ(a.proposals().readyProposalCount(), 1);
    EXPECT_EQ(a.currentSession()->sortedMessages().back()->content(), "Here is Mara.");

    // Accepted without a book or series open, the profile belongs to no book; checked again,
    // the same proposal matches the profile it made, and added anyway it is added again.
    const AIProposal proposal = a.proposals().pendingProposals()[0];
    EXPECT_EQ(a.proposals().acceptProposalWithCheck(proposal), ProposalAcceptResult::success());
    EXPECT_TRUE(a.proposals().pendingProposals().empty());
    const auto profiles = fetchAll<EntityProfile>(*context);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_FALSE(profiles[0]->documentId());
    EXPECT_EQ(a.proposals().acceptProposalWithCheck(proposal),
              ProposalAcceptResult::duplicateIdentical(QStringLiteral("Mara Voss")));
    EXPECT_TRUE(a.proposals().forceAcceptProposal(proposal));
    EXPECT_EQ(fetchAll<EntityProfile>(*context).size(), 2u);
}

TEST_F(AssistantTest, AFailureAfterTextKeepsThePartialReplyAndOffersNothing)
{
    auto& a = assistant();
    server.route(chatPath, ScriptedResponse::events({delta(QStringLiteral("Partial ") + QString::fromUtf8(maraProfileBlock)),
                                                     "data: {broken\n\n"}));
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Go"))));
    ASSERT_TRUE(waitIdle());
    const ChatMessage* reply = a.currentSession()->sortedMessages().back();
    EXPECT_EQ(reply->finishReason(), "error"); // failed after text: never retried
    EXPECT_TRUE(reply->content().contains(QStringLiteral("[[PROFILE_PROPOSAL]]")));
    EXPECT_TRUE(a.proposals().pendingProposals().empty());
    EXPECT_EQ(server.requestCount(chatPath), 1);
    EXPECT_TRUE(a.errorMessage().has_value());
}

TEST_F(AssistantTest, AStalledStreamFailsThroughTheWatchdogAfterItsRetries)
{
    ScriptedResponse stalled = ScriptedResponse::events({": keep-alive\n\n"});
    stalled.stallAfterPieces = true;
    server.route(chatPath, stalled);
    auto& a = assistant();
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Hello?"))));
    ASSERT_TRUE(waitIdle(10000));
    EXPECT_EQ(server.requestCount(chatPath), 3); // two retries of an attempt without text
    ASSERT_TRUE(a.errorMessage());
    EXPECT_TRUE(a.errorMessage()->startsWith(QStringLiteral("Streaming error: Stream stalled \u2014 no data received for ")))
        << a.errorMessage()->toStdString();
    const ChatMessage* reply = a.currentSession()->sortedMessages().back();
    EXPECT_EQ(reply->finishReason(), "error");
    EXPECT_TRUE(reply->content().isEmpty());
}

TEST_F(AssistantTest, ATransportFailureBeforeAnyTextIsRetriedAndThenSucceeds)
{
    server.route(chatPath, {ScriptedResponse::events({"data: {broken\n\n"}),
                            streamedReply({QStringLiteral("Second time lucky.")})});
    auto& a = assistant();
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Try"))));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server.requestCount(chatPath), 2);
    EXPECT_FALSE(a.errorMessage());
    EXPECT_EQ(a.currentSession()->sortedMessages().back()->content(), "Second time lucky.");
    // The retry sends the same request.
    const auto requests = server.requestsTo(chatPath);
    EXPECT_EQ(requests[0].body, requests[1].body);
}

TEST_F(AssistantTest, AnHttpErrorIsNotRetried)
{
    server.route(chatPath, ScriptedResponse::json(R"({"error":{"message":"bad request"}})", 400));
    auto& a = assistant();
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Try"))));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server.requestCount(chatPath), 1);
    EXPECT_TRUE(a.errorMessage());
}

TEST_F(AssistantTest, ARefusedStreamIsToldByItsStatusAndCallsNothingPartial)
{
    // A refused stream is not read: its status alone tells the author, with or without a body.
    const struct {
        ScriptedResponse response;
        QString error;
    } cases[] = {
        {ScriptedResponse::json(R"({"error":{"message":"model failed to load"}})", 500),
         QStringLiteral("HTTP error 500: Unknown error")},
        {ScriptedResponse::text("", 500), QStringLiteral("HTTP error 500: Unknown error")},
    };
    auto& a = assistant();
    for (const auto& c : cases) {
        server.route(chatPath, c.response);
        ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Go"))));
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(a.errorMessage(), c.error);
        // Nothing arrived, so nothing was saved: the error alone tells the author.
        const ChatMessage* reply = a.currentSession()->sortedMessages().back();
        EXPECT_TRUE(reply->content().isEmpty());
        EXPECT_EQ(reply->finishReason(), "error");
        EXPECT_EQ(reply->incompleteResponseMessage(), std::nullopt) << c.error.toStdString();
    }
}

TEST_F(AssistantTest, CancellingMidStreamKeepsTheTextMarksTheReplyAndStopsTheTransfer)
{
    ScriptedResponse open = ScriptedResponse::events({delta(QStringLiteral("Half a sen"))});
    open.stallAfterPieces = true;
    server.route(chatPath, open);
    auto& a = assistant();
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Write"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.streamingContent() == QStringLiteral("Half a sen"); }, 5000));
    a.cancelStreaming();
    EXPECT_FALSE(a.isStreaming());
    EXPECT_TRUE(a.streamingContent().isEmpty());
    const ChatMessage* reply = a.currentSession()->sortedMessages().back();
    EXPECT_EQ(reply->content(), "Half a sen");
    EXPECT_TRUE(reply->wasCancelled());
    EXPECT_EQ(reply->finishReason(), "cancelled");
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.abortedConnections() == 1; }, 5000));
    QTest::qWait(100); // the stopped task must not touch anything afterwards
    EXPECT_EQ(reply->content(), "Half a sen");
    EXPECT_FALSE(a.errorMessage());

    // A new turn afterwards is not disturbed by the old task.
    server.route(chatPath, streamedReply({QStringLiteral("Fresh.")}));
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Again"))));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(a.currentSession()->sortedMessages().back()->content(), "Fresh.");
}

TEST_F(AssistantTest, ATurnOvertakenWhileItsStreamOpensLeavesTheNewerTurnsStreamAlone)
{
    stallSeconds = 300; // only a cancel ends the newer transfer
    auto& a = assistant();
    // The overtaken turn: an ordinary streamed one, or a library turn.
    const std::function<QCoro::Task<bool>()> overtaken[] = {
        [&] { return a.sendMessage(QStringLiteral("First")); },
        [&] { return a.sendLibraryMessage(QStringLiteral("Rename Arrival to Homecoming"), LibraryActionSnapshot()); },
    };
    for (const auto& start : overtaken) {
        ScriptedResponse late = ScriptedResponse::events({delta(QStringLiteral("<library_actions>[]</library_actions>"))});
        late.stallAfterPieces = true;
        late.held = true;
        ScriptedResponse current = ScriptedResponse::events({delta(QStringLiteral("Half a sen"))});
        current.stallAfterPieces = true;
        server.route(chatPath, {late, current});
        server.clear();
        const int aborted = server.abortedConnections();

        auto first = start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount(chatPath) == 1; }, 5000));
        a.cancelStreaming();
        ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Second"))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.streamingContent() == QStringLiteral("Half a sen"); }, 5000));

        // The first turn's answer opens only now: its turn is over, so its transfer is dropped unread.
        server.releaseHeldAnswers();
        runTask(std::move(first));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.abortedConnections() == aborted + 1; }, 5000));
        EXPECT_EQ(a.streamingContent(), "Half a sen");
        // Stopping the newer turn still stops its own transfer.
        a.cancelStreaming();
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.abortedConnections() == aborted + 2; }, 10000));
    }
}

TEST_F(AssistantTest, DeletingTheChatThatStreamsStopsItsTurnFirst)
{
    ScriptedResponse open = ScriptedResponse::events({delta(QStringLiteral("Some"))});
    open.stallAfterPieces = true;
    server.route(chatPath, open);
    auto& a = assistant();
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Write"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.streamingContent().isEmpty(); }, 5000));
    a.deleteSession(a.currentSession());
    EXPECT_FALSE(a.isStreaming());
    EXPECT_FALSE(a.currentSession());
    QTest::qWait(100); // nothing to wait for: the stopped turn must store nothing afterwards
    EXPECT_TRUE(fetchAll<ChatSession>(*context).empty());
    EXPECT_TRUE(fetchAll<ChatMessage>(*context).empty());
    EXPECT_FALSE(context->hasChanges());
}

// A deletion the store refuses (a full disk) takes nothing away: the chat and its messages stay
// current and live, the author is told, and the next save does not delete them after all.
TEST_F(AssistantTest, DeletingAChatWhoseSaveFailsKeepsItCurrent)
{
    server.route(chatPath, streamedReply({QStringLiteral("Kept.")}));
    auto& a = assistant();
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Hello"))));
    ASSERT_TRUE(waitIdle());
    ChatSession* chat = a.currentSession();
    ASSERT_TRUE(chat);
    ASSERT_EQ(chat->messageCount(), 2);
    ASSERT_TRUE(execOnStoreFile(storePath, "CREATE TRIGGER refuse BEFORE DELETE ON ChatSession "
                                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));

    a.deleteSession(chat);
    EXPECT_EQ(a.currentSession(), chat);
    EXPECT_FALSE(chat->isDeleted());
    EXPECT_EQ(chat->messageCount(), 2);
    EXPECT_TRUE(a.errorMessage().has_value());
    EXPECT_EQ(fetchAll<ChatSession>(*context).size(), 1u);
    EXPECT_EQ(fetchAll<ChatMessage>(*context).size(), 2u);

    // Once the store takes writes again, the chat is still in the file after the next save.
    ASSERT_TRUE(execOnStoreFile(storePath, "DROP TRIGGER refuse"));
    chat->title = QStringLiteral("Renamed");
    ASSERT_TRUE(context->save());
    auto reader = openModelStore(storePath);
    ASSERT_TRUE(reader);
    const auto chats = fetchAll<ChatSession>(reader->mainContext());
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0]->title(), QStringLiteral("Renamed"));
    EXPECT_EQ(fetchAll<ChatMessage>(reader->mainContext()).size(), 2u);
}

TEST_F(AssistantTest, ALongChatSendsOnlyTheNewestHistoryWithinTheBudgetAndSaysSo)
{
    auto& a = assistant();
    a.createNewSession();
    ChatSession* session = a.currentSession();
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-1000);
    for (int i = 0; i < 60; ++i) {
        auto m = std::make_unique<ChatMessage>(i % 2 ? MessageRole::assistant : MessageRole::user,
                                               QStringLiteral("message %1").arg(i));
        m->timestamp = start.addSecs(i);
        session->appendMessage(context->insert(std::move(m)));
    }
    ASSERT_TRUE(context->save());
    server.route(chatPath, streamedReply({QStringLiteral("ok")}));
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("And now?"))));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(a.historyTruncationMessage(),
              "Older chat history was omitted from this request to keep the response within the model's usable "
              "context. Your full chat is still saved.");
    const auto sent = lastMessages();
    // The system prompt, then the newest messages: every user message of the last 50, but only
    // the two newest replies of the assistant.
    int assistantCount = 0;
    for (const auto& [role, content] : sent)
        assistantCount += role == "assistant";
    EXPECT_EQ(assistantCount, 2);
    EXPECT_EQ(sent.back().second, "And now?");
    EXPECT_LE(sent.size(), 52u);

    // Compaction starts a fresh chat whose summary the next turn carries whole, however long the
    // old messages are.
    const QString longRequest = QStringLiteral("Keep every word of this. ").repeated(400);
    ASSERT_TRUE(runTask(a.sendMessage(longRequest)));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(a.canCompressCurrentSession());
    EXPECT_TRUE(a.compressCurrentSession().isSuccess());
    ASSERT_NE(a.currentSession(), session);
    EXPECT_EQ(a.currentSession()->compactedFromSessionID(), session->id());
    EXPECT_EQ(a.currentSession()->messageCount(), 0);
    server.route(chatPath, streamedReply({QStringLiteral("continuing")}));
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Continue"))));
    ASSERT_TRUE(waitIdle());
    const QString summary = a.currentSession()->carryForwardSummary().value_or(QString());
    EXPECT_TRUE(summary.endsWith(QStringLiteral("Open thread: ") + longRequest.trimmed())) << summary.right(300).toStdString();
    EXPECT_TRUE(lastMessages()[0].second.contains(QStringLiteral("## Previous Chat Summary:\n")));
    EXPECT_TRUE(lastMessages()[0].second.contains(summary.trimmed()));
    EXPECT_FALSE(a.historyTruncationMessage());
}

// The reply being filled is known by its message, and a caller can wait for its turn to end;
// without a turn the wait returns at once.
TEST_F(AssistantTest, TheReplyBeingStreamedIsKnownAndItsEndCanBeAwaited)
{
    server.route(chatPath, streamedReply({QStringLiteral("One"), QStringLiteral(" two"), QStringLiteral(" three")}, 150));
    auto& a = assistant();
    runTask(a.waitForStreamingCompletion());
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Count for me"))));
    ASSERT_TRUE(a.isStreaming());
    const auto messages = a.currentSession()->sortedMessages();
    ASSERT_EQ(messages.size(), 2u);
    const ChatMessage* question = messages[0];
    const ChatMessage* reply = messages[1];
    EXPECT_TRUE(a.isStreamingMessage(*reply));
    EXPECT_FALSE(a.isStreamingMessage(*question));
    runTask(a.waitForStreamingCompletion());
    EXPECT_FALSE(a.isStreaming());
    EXPECT_EQ(reply->content(), "One two three");
    EXPECT_FALSE(a.isStreamingMessage(*reply));
}

// A draft handed in with the message is the one attached, even when a newer one arrives while
// the turn gets ready.
TEST_F(AssistantTest, AMessageAttachesTheDraftItWasHandedWith)
{
    server.route(chatPath, streamedReply({QStringLiteral("Noted.")}));
    auto& a = assistant();
    const QString handed = QStringLiteral("The lamplighter walked the quay at dusk.");
    const QString later = QStringLiteral("The ferryman slept under the pier.");
    auto sending = a.sendMessage(QStringLiteral("What happens here?"), handed, true);
    a.updateDocumentContextSource(later);
    ASSERT_TRUE(runTask(std::move(sending)));
    ASSERT_TRUE(waitIdle());
    const QString system = lastMessages()[0].second;
    EXPECT_TRUE(system.contains(handed)) << system.toStdString();
    EXPECT_FALSE(system.contains(later));
}

// The author's message of a quick action is the selection and its context, as shown, stored and
// sent, whichever task was pressed; the task goes with the system prompt.
TEST_F(AssistantTest, AQuickActionSendsTheSelectionAsTheAuthorsMessage)
{
    server.route(chatPath, streamedReply({QStringLiteral("done")}));
    auto& a = assistant();
    const struct {
        WritingTaskPrompt task;
        std::optional<QString> context;
        QString turnText;
    } cases[] = {
        {WritingTaskPrompt::improveDialogue, std::nullopt, QStringLiteral("## Text to Analyze:\n\"Go,\" she said.")},
        {WritingTaskPrompt::summarize, QStringLiteral("The rain."),
         QStringLiteral("## Surrounding Context:\nThe rain.\n\n## Text to Analyze:\n\"Go,\" she said.")},
    };
    for (const auto& c : cases) {
        runTask(a.sendQuickAction(c.task, QStringLiteral("\"Go,\" she said."), c.context));
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(lastMessages().back().second, c.turnText);
        const auto shown = a.activeMessageWindow().messages;
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[shown.size() - 2]->content(), c.turnText);
        // The task reaches the model in the request's system prompt, never in the author's message.
        EXPECT_TRUE(lastMessages()[0].second.endsWith(QStringLiteral("\n\n## Your Current Task:\n") + taskSystemPrompt(c.task)));
    }
}

// The first exchange names the chat before the turn ends: the turn counts as streaming until the
// title has come, however slowly it comes.
TEST_F(AssistantTest, TheTurnWaitsForItsTitleHoweverLongItTakes)
{
    AISettings* s = *AISettings::stored(*context);
    s->autoGenerateTitles = true;
    ASSERT_TRUE(context->save());
    int titleDelayMs = 0;
    // Streamed replies answer at once; the title request (not streamed) answers after a delay.
    server.setFallback([&](const RecordedRequest& request) {
        const auto body = json::Json::parse(request.body.toStdString());
        if (body.value("stream", false))
            return streamedReply({QStringLiteral("A reply.")});
        return ScriptedResponse::events(
            {"{\"choices\":[{\"message\":{\"role\":\"assistant\",\"content\":\"Harbor Night\"},\"finish_reason\":\"stop\"}]}"},
            titleDelayMs, "application/json");
    });
    auto& a = assistant();
    for (const int delayMs : {400, 22000}) {
        titleDelayMs = delayMs;
        a.createNewSession();
        QElapsedTimer waited;
        waited.start();
        ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Tell me about the harbor at night"))));
        ChatSession* named = a.currentSession();
        ASSERT_TRUE(waitIdle(delayMs + 5000)) << delayMs;
        // The server's pause is timed by a coarse timer, which may end up to 5 % early.
        EXPECT_GE(waited.elapsed(), delayMs * 0.9) << delayMs;
        EXPECT_EQ(named->title(), "Harbor Night") << delayMs; // there when the turn ends
        EXPECT_TRUE(named->isTitleGenerated()) << delayMs;
    }
}

// The first message of a book's chat names the chat by its first 64 characters; an emoji that
// straddles the 64th code unit is kept whole.
TEST_F(AssistantTest, TheFirstMessageNamesTheChatByWholeCharacters)
{
    AISettings* s = *AISettings::stored(*context);
    s->autoGenerateTitles = true;
    ASSERT_TRUE(context->save());
    // The title request (not streamed) fails, so the chat keeps the name taken from the message.
    server.setFallback([](const RecordedRequest& request) {
        const auto body = json::Json::parse(request.body.toStdString());
        return body.value("stream", false) ? streamedReply({QStringLiteral("A reply.")})
                                           : ScriptedResponse::json("{}", 500);
    });
    auto& a = assistant();
    a.setCurrentDocumentId(QStringLiteral("DOC-1"));
    const QString wave = QString::fromUtf8("\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBF"); // waving hand, dark skin tone
    ASSERT_TRUE(runTask(a.sendMessage(QString(63, u'a') + wave + QStringLiteral(" and the rest"))));
    ASSERT_TRUE(waitIdle(3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.currentSession()->title() != QStringLiteral("New Chat"); }, 3000));
    EXPECT_EQ(a.currentSession()->title(), QString(63, u'a') + wave);
}

TEST_F(AssistantTest, AProviderWithoutAModelLeavesNoModelCurrentAndSaysSo)
{
    auto& a = assistant();
    EXPECT_EQ(manager->currentModel(), "local-model");
    // Ollama at an address where nothing answers: no list, no selection.
    AISettings* s = *AISettings::stored(*context);
    s->ollamaEndpoint = server.baseAddress() + QStringLiteral("/nothing");
    runTask(a.models().setProvider(AIProviderType::ollama));
    EXPECT_TRUE(manager->currentModel().isEmpty());
    a.dismissChatError();
    EXPECT_FALSE(runTask(a.sendMessage(QStringLiteral("Hello"))));
    EXPECT_EQ(a.errorMessage(), "No model selected. Please choose a model in Settings.");
}

TEST_F(AssistantTest, AListingWithoutTheSelectedModelBlocksSendingWithTheProviderName)
{
    server.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"data":[{"id":"other-model"}]})"));
    auto& a = assistant();
    EXPECT_EQ(a.models().unavailableSelectedModelID(), "local-model");
    EXPECT_FALSE(runTask(a.sendMessage(QStringLiteral("Hello"))));
    EXPECT_EQ(a.errorMessage(), "Your selected model is no longer available from OpenAI-Compatible Local Server. Choose "
                                "a replacement in Settings before using AI.");
    a.models().setModel(QStringLiteral("other-model"));
    EXPECT_FALSE(a.models().hasUnavailableSelectedModel());
}

// A model the assistant picked itself (the first listed while none was chosen) is the author's
// selection like any other: a listing without it marks it and changes nothing stored.
TEST_F(AssistantTest, AListingWithoutTheFirstPickedModelMarksItAndKeepsTheSettings)
{
    AISettings* s = *AISettings::stored(*context);
    s->selectedModelsData = std::nullopt; // no model chosen for any provider
    ASSERT_TRUE(context->save());
    auto& a = assistant();
    EXPECT_EQ(s->currentModel(), "local-model"); // the first listed
    ASSERT_TRUE(context->save());
    server.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"data":[{"id":"other-model"}]})"));
    runTask(a.models().loadModels(true));
    EXPECT_EQ(a.models().unavailableSelectedModelID(), "local-model");
    EXPECT_EQ(s->currentModel(), "local-model");
    EXPECT_FALSE(context->hasChanges());
    auto reader = openModelStore(storePath);
    ASSERT_TRUE(reader);
    EXPECT_EQ((*AISettings::stored(reader->mainContext()))->currentModel(), "local-model");
    EXPECT_FALSE(runTask(a.sendMessage(QStringLiteral("Hello"))));
    EXPECT_TRUE(server.requestsTo(chatPath).isEmpty());
}

// A listing that fails shows its own error in the chat, also while the on-device model is the one
// that answers.
TEST_F(AssistantTest, AFailedListingShowsItsErrorInTheChat)
{
    AISettings* s = *AISettings::stored(*context);
    s->preferConfiguredChatProvider = false;
    ASSERT_TRUE(context->save());
    server.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"error":"down"})", 503));
    OnDeviceChatClient onDevice;
    onDevice.isAvailable = [] { return true; };
    auto& a = assistant(onDevice, false);
    ASSERT_TRUE(a.models().modelRefreshErrorMessage());
    EXPECT_EQ(a.errorMessage(), a.models().modelRefreshErrorMessage());
}

// The send gate refuses a marked model, and a provider with no model selected and no mark, with
// the same words.
TEST_F(AssistantTest, TheSendGateRefusesAMarkedModelAndAProviderWithoutOne)
{
    auto& a = assistant();
    AISettings* s = *AISettings::stored(*context);
    EXPECT_FALSE(a.models().sendBlocker(*s)); // listed
    s->setProvider(AIProviderType::ollama);  // nothing selected for it, nothing marked
    EXPECT_EQ(a.models().sendBlocker(*s), "Your selected model is no longer available from Ollama (Local). Choose a "
                                          "replacement in Settings before using AI.");
}

TEST_F(AssistantTest, ALibraryTurnStoresTheProposedActionsForReview)
{
    server.route(chatPath,
                 streamedReply({QStringLiteral("<library_actions>[{\"kind\":\"renameDocument\",\"targetTitle\":\"Arrival\","
                                               "\"title\":\"Homecoming\"}]</library_actions>")}));
    auto& a = assistant();
    a.setAllowsHomeWriting(true);
    a.useHomeConversations(true);
    LibraryActionSnapshot library;
    library.items.push_back({QStringLiteral("D1"), QStringLiteral("Arrival"), false, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_TRUE(runTask(a.sendLibraryMessage(QStringLiteral("Rename Arrival to Homecoming"), library)));
    EXPECT_FALSE(a.isStreaming());
    ASSERT_TRUE(a.currentSession());
    EXPECT_EQ(a.currentSession()->dashboardScope(), "home");
    const ChatMessage* reply = a.currentSession()->sortedMessages().back();
    EXPECT_EQ(reply->content(), "Review the proposed actions below.");
    const auto actions = reply->libraryActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].targetID, "D1"); // resolved against the library
    EXPECT_EQ(actions[0].state, LibraryAction::State::pending);
    EXPECT_TRUE(lastMessages()[0].second.startsWith(QStringLiteral("You are the Mirefell library assistant.")));
    // A chat with a pending action cannot be compacted yet.
    EXPECT_EQ(a.compressCurrentSession().failureMessage,
              "Apply or dismiss pending library actions before compressing this chat.");
}

TEST_F(AssistantTest, RoutingReadsOnlyTheBareWordAndAsksToRephraseAnythingElse)
{
    auto& a = assistant();
    a.useHomeConversations(true);
    const auto answer = [&](const char* reply) {
        server.route(chatPath, ScriptedResponse::json(
                                   QByteArray("{\"choices\":[{\"message\":{\"role\":\"assistant\",\"content\":\"") + reply
                                   + "\"},\"finish_reason\":\"stop\"}]}"));
        a.dismissChatError();
        return runTask(a.inferLibraryTask(QStringLiteral("Open book 1")));
    };
    EXPECT_EQ(answer("  LIBRARY \\n"), std::optional<bool>(true));
    EXPECT_FALSE(a.errorMessage());
    EXPECT_EQ(answer("writing"), std::optional<bool>(false));
    EXPECT_FALSE(a.errorMessage());
    EXPECT_EQ(lastMessages()[1].second, "Recent conversation:\n\nLatest user message:\nOpen book 1");
    for (const char* unreadable : {"writing.", "Library.", "Something else entirely"}) {
        EXPECT_EQ(answer(unreadable), std::nullopt) << unreadable;
        EXPECT_EQ(a.errorMessage(), QStringLiteral("Could not interpret this message. Please try rephrasing it."))
            << unreadable;
        EXPECT_FALSE(a.isStreaming());
    }
    EXPECT_FALSE(a.currentSession() && a.currentSession()->messageCount() > 0); // routing stores nothing
}

TEST_F(AssistantTest, AnUnreadableOnDeviceRoutingAnswerWithoutAProviderAsksForOne)
{
    // No provider chosen; the on-device model, an Ollama server on 127.0.0.1, answers the
    // routing question with JSON of its own instead of "library" or "writing".
    AISettings* s = context->fetch<AISettings>()->front();
    s->setProvider(AIProviderType::openAI); // no key stored: it lists nothing and no model is chosen
    s->setSelectedModels({});
    s->preferConfiguredChatProvider = false;
    ASSERT_TRUE(context->save());
    LocalHttpServer device;
    device.route(QStringLiteral("/api/tags"), ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10}]})"));
    device.setFallback([](const RecordedRequest&) {
        return ScriptedResponse::json(R"({"model":"mistral","message":{"role":"assistant","content":"{\"route\": \"maybe\"}"},)"
                                      R"("done":true,"done_reason":"stop"})");
    });
    auto model = std::make_shared<LocalServerOnDeviceModel>(LocalServerOnDeviceModel::Choice{
        LocalServerOnDeviceModel::ServerKind::ollama, device.baseAddress(), QStringLiteral("mistral")});
    model->setProbeTimeout(0.5);
    model->setRequestTimeout(5);
    OnDeviceModel::setShared(model);
    ASSERT_EQ(runTask(OnDeviceModel::shared().probeAvailability()), OnDeviceAvailability::available);

    auto& a = assistant(OnDeviceChatClient::system(), false);
    a.useHomeConversations(true);
    EXPECT_EQ(runTask(a.inferLibraryTask(QStringLiteral("Open book 1"))), std::nullopt);
    EXPECT_EQ(device.requestCount(QStringLiteral("/api/chat")), 1);
    EXPECT_EQ(a.errorMessage(), QStringLiteral("Choose an AI provider and model in Settings to interpret this message."));
    OnDeviceModel::setShared(nullptr);
}

TEST_F(AssistantTest, AKeyringThatCannotBeReadIsNamedAsTheReason)
{
    // The author's OpenAI key is stored, but the keyring does not answer (no Secret Service in
    // this session): the chat says so instead of failing without a word or asking for a key.
    AISettings* s = context->fetch<AISettings>()->front();
    s->setProvider(AIProviderType::openAI);
    s->setModel(QStringLiteral("gpt-4o-mini"), AIProviderType::openAI);
    ASSERT_TRUE(context->save());
    secrets->set(KeychainService::identifier(KeychainService::ServiceKey::openAI), "sk-test-key");
    secrets->setUnavailable(true);
    const QString told = QStringLiteral(
        "Your OpenAI API key could not be read because the system keyring is not available. Start or unlock your "
        "desktop's keyring (the Secret Service, such as GNOME Keyring or KWallet), then send the message again.");

    auto& a = assistant(std::nullopt, false);
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Describe the harbor."))));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(a.errorMessage(), told);

    // With the keyring back, the same key is read again: no failure of the keyring is kept.
    secrets->setUnavailable(false);
    EXPECT_EQ(runTask(ai::ProviderKeys::storedApiKey(AIProviderType::openAI)), QStringLiteral("sk-test-key"));
}

} // namespace
