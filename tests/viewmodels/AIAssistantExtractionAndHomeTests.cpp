// The extraction turn (its output limit, a whole reply, a partly readable one, one cut off by
// the transport) and the home chat's whole turn: routing a message to the library assistant,
// whose reply stores the proposed actions for review.

#include "AIAssistantTestSupport.h"

#include "models/ai/LibraryAction.h"
#include "models/story/EntityProfile.h"
#include "services/ai/prompts/WriterPrompts.h"

#include <algorithm>

using namespace mirefell;
using namespace mirefell::test;

namespace ai_assistant_extraction_and_home_tests {

// The JSON goes between the markers unchecked, so a test can wrap text that does not parse, as
// brokenBlock does.
QString profileBlock(const QString& json) { return QStringLiteral("[[PROFILE_PROPOSAL]]") + json + QStringLiteral("[[/PROFILE_PROPOSAL]]"); }

// The type, name and description are repeated in the stored profile of the story bible test, which
// expects an identical match. Changing the description here alone would break that match.
const QString maraBlock = profileBlock(QStringLiteral("{\"entityType\":\"character\",\"name\":\"Mara Voss\","
                                                      "\"description\":\"A lighthouse keeper\"}"));
const QString ilseBlock = profileBlock(QStringLiteral("{\"entityType\":\"character\",\"name\":\"Ilse\","
                                                      "\"description\":\"The ferry pilot\"}"));
// The closing marker is there but the JSON stops after the "name" key, so this is a complete block
// with unreadable content. A block without its closing marker is a different case and brings a
// different warning.
const QString brokenBlock = profileBlock(QStringLiteral("{\"entityType\":\"character\",\"name\":"));

// One line of Ollama's streamed chat.
QByteArray ollamaLine(const QString& content, bool done = false)
{
    QJsonObject line{{QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                             {QStringLiteral("content"), content}}},
                     {QStringLiteral("done"), done}};
    // The token counts travel only on the closing line. A stream that ends without it therefore
    // leaves the reply at 0 tokens, while a whole one totals 11 + 4 = 15.
    if (done) {
        line.insert(QStringLiteral("prompt_eval_count"), 11);
        line.insert(QStringLiteral("eval_count"), 4);
    }
    // Each JSON object has to be compact and end in a newline, because the stream is
    // newline-delimited: one object per line.
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n";
}

// A non-streamed chat-completions answer.
ScriptedResponse completion(const QString& content, const QString& finishReason = QStringLiteral("stop"))
{
    // The finish reason is a parameter because routing depends on it: the same word "library"
    // counts with "stop" and is refused with "length".
    const QJsonObject choice{{QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                                     {QStringLiteral("content"), content}}},
                             {QStringLiteral("finish_reason"), finishReason}};
    return ScriptedResponse::json(QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson());
}

// Shared by the extraction tests and the home chat tests. A test that calls ollamaAssistant()
// talks to /api/chat, while one that calls assistant() directly has its requests checked at
// chatPath.
class LocalServerTest : public AssistantTest {
protected:
    // The assistant on an Ollama server (the test server): "plain" reports no output limit,
    // "tiny" one of 2,048 tokens.
    AIAssistantViewModel& ollamaAssistant()
    {
        // The provider, address and model are saved and the routes set before assistant() is
        // called on the last line, so the view model meets a complete Ollama configuration.
        AISettings* s = *AISettings::stored(*context);
        s->setProvider(AIProviderType::ollama);
        s->ollamaEndpoint = server.baseAddress();
        s->setModel(QStringLiteral("plain"), AIProviderType::ollama);
        EXPECT_TRUE(context->save());
        server.route(QStringLiteral("/api/tags"),
                     ScriptedResponse::json(R"({"models":[{"name":"plain"},{"name":"tiny"}]})"));
        // This sets the server's fallback anew, so a home chat test that calls ollamaAssistant()
        // cannot count on the one from its SetUp and has to route /api/chat itself. A model's
        // limit is found by looking for "tiny" in the body of the /api/show request; "plain" gets
        // an empty object and so has no known limit.
        server.setFallback([](const RecordedRequest& request) {
            if (request.path == QStringLiteral("/api/show") && request.body.contains("tiny"))
                return ScriptedResponse::json(R"({"model_info":{"llama.max_output_length":2048}})");
            return ScriptedResponse::json("{}");
        });
        return assistant();
    }

    json::Json lastBodyTo(const QString& path) const
    {
        // With no request to the path the result is an empty object, because last() may not be
        // called on an empty list. A comparison with an expected value then fails as an ordinary
        // test failure.
        const auto requests = server.requestsTo(path);
        return requests.isEmpty() ? json::Json::object() : json::Json::parse(requests.last().body.toStdString());
    }
};

using ExtractionTest = LocalServerTest;

// The expected values fit one rule: four times the setting, at most 8,192, but never below the
// setting itself, and then no more than the model's own limit. For 1000 that gives 4000; for 4096
// the product 16,384 is held to 8,192; for 16000 the setting is already above 8,192 and stands;
// "tiny" brings 8,192 down to 2,048.
TEST_F(ExtractionTest, TheOutputLimitFollowsTheProviderTheSettingsAndTheModel)
{
    auto& a = ollamaAssistant();
    AISettings& s = *a.settings();
    const struct {
        AIProviderType provider;
        const char* model;
        qint64 maxTokens;
        qint64 expected;
    } cases[] = {
        {AIProviderType::ollama, "plain", 4096, 8192}, // unknown model limit: 8,192
        {AIProviderType::ollama, "plain", 1000, 4000}, // four times the setting when that is less
        {AIProviderType::ollama, "tiny", 4096, 2048},  // the model's own limit
        {AIProviderType::openAICompatibleLocal, "local-model", 4096, 8192},
        {AIProviderType::openAICompatibleLocal, "local-model", 16000, 16000},
    };
    // The rows are grouped by provider and the settings object is shared by all of them, so the
    // provider is switched just once, before the fourth row. A new row is best placed beside the
    // others of its provider.
    for (const auto& c : cases) {
        if (s.provider() != c.provider)
            runTask(a.models().setProvider(c.provider));
        a.models().setModel(QString::fromLatin1(c.model));
        // The row's token setting is written after the provider and model are chosen, so the limit
        // is computed from exactly the values in the row.
        s.maxTokens = c.maxTokens;
        EXPECT_EQ(a.extractionOutputLimit(s), c.expected) << c.model << " " << c.maxTokens;
    }
}

TEST_F(ExtractionTest, AWholeReplyQueuesItsAnnotatedProposalsAndAPartlyReadableOneSaysSo)
{
    AISettings* s = *AISettings::stored(*context);
    s->autoGenerateTitles = true; // an extraction never names the chat
    ASSERT_TRUE(context->save());
    auto& a = assistant();
    const QString warning = QStringLiteral("\u26A0\uFE0F Some items could not be parsed. Try extracting again or in "
                                           "smaller batches.");
    // The pieces are the chunks the reply is streamed in, and the content is what remains once the
    // proposal blocks are taken out and the ends trimmed. A closed but unreadable block adds the
    // general warning, and the readable blocks around it still count. A block left open adds the
    // cut-off message with the number of items extracted.
    const struct {
        const char* name;
        QStringList pieces;
        QString content;
        std::vector<QString> proposals;
    } cases[] = {
        {"a whole reply", {QStringLiteral("Two people.\n") + maraBlock, ilseBlock}, QStringLiteral("Two people."),
         {QStringLiteral("Mara Voss"), QStringLiteral("Ilse")}},
        {"one of three blocks unreadable", {QStringLiteral("Found them.\n") + maraBlock + brokenBlock + ilseBlock},
         QStringLiteral("Found them.\n\n") + warning, {QStringLiteral("Mara Voss"), QStringLiteral("Ilse")}},
        {"blocks only", {maraBlock}, QString(), {QStringLiteral("Mara Voss")}},
        {"a block left open", {QStringLiteral("Found:\n") + ilseBlock + QStringLiteral("[[PROFILE_PROPOSAL]]{\"na")},
         QStringLiteral("Found:\n\n\u26A0\uFE0F Extracted 1 character. Some items may have been cut off \u2014 try "
                        "extracting a smaller batch for complete results."),
         {QStringLiteral("Ilse")}},
    };
    for (const auto& c : cases) {
        // The queue is emptied before each round, so the names collected below come from this
        // reply alone.
        a.proposals().clearAllProposals();
        server.route(chatPath, streamedReply(c.pieces, 5));
        runTask(a.sendExtractionMessage(QStringLiteral("Track characters"), QStringLiteral("Find the people in: ...")));
        EXPECT_TRUE(a.isStreaming()) << c.name; // the call returns once the turn has started
        ASSERT_TRUE(waitIdle()) << c.name;
        // The author's message is stored ahead of the answer, so the last message in order is the
        // reply of this round.
        const ChatMessage* reply = a.currentSession()->sortedMessages().back();
        EXPECT_EQ(reply->content(), c.content) << c.name;
        // Even the unreadable and the open block end with "stop". The finish reason tells how the
        // transport ended, not whether the proposals could be parsed.
        EXPECT_EQ(reply->finishReason(), "stop") << c.name;
        EXPECT_EQ(reply->promptTokens(), 7) << c.name;
        std::vector<QString> names;
        // The names are compared in order, so the proposals must be queued in the order their
        // blocks have in the reply.
        for (const AIProposal& p : a.proposals().pendingProposals())
            names.push_back(p.profileProposal->name);
        EXPECT_EQ(names, c.proposals) << c.name;
    }
    // The request: the base prompt alone, then the full prompt; no history, whatever the chat
    // holds; the raised output limit.
    const auto sent = lastMessages();
    // By the fourth turn the chat already held six messages, so a request of just two shows that
    // none of them was sent along.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].second, mirefellBasePrompt());
    EXPECT_EQ(sent[1].second, "Find the people in: ...");
    EXPECT_EQ(lastChatBody()["max_tokens"], 8192);
    // The chat shows the short text as the author's message, and keeps its title.
    const auto messages = a.currentSession()->sortedMessages();
    // Four turns in one chat, each storing the author's message and the reply, make eight.
    EXPECT_EQ(messages.size(), 8u);
    EXPECT_EQ(messages[0]->content(), "Track characters");
    EXPECT_EQ(a.currentSession()->title(), "New Chat");
    // Each turn adds 12 tokens, 7 of them for the prompt, so the four turns come to 48.
    EXPECT_EQ(a.currentSession()->totalTokens(), 4 * 12);
}

TEST_F(ExtractionTest, MatchesAgainstTheStoryBibleAreMarkedOnTheProposals)
{
    // The stored profile has the same type, name and description as maraBlock, which makes the
    // proposal identical to it. Ilse has no stored profile, so her proposal counts as new.
    context->create<EntityProfile>(EntityType::character, QStringLiteral("Mara Voss"))->manualDescription =
        QStringLiteral("A lighthouse keeper");
    // The profile is saved before the assistant is asked for, so the match is made against stored
    // data.
    ASSERT_TRUE(context->save());
    auto& a = assistant();
    server.route(chatPath, streamedReply({maraBlock + ilseBlock}));
    runTask(a.sendExtractionMessage(QStringLiteral("Track characters"), QStringLiteral("prompt")));
    ASSERT_TRUE(waitIdle());
    // The size is asserted, not just expected, because the lines below index the first two
    // proposals.
    ASSERT_EQ(a.proposals().pendingProposals().size(), 2u);
    EXPECT_EQ(a.proposals().pendingProposals()[0].reviewState, AIProposalReviewState::identicalExisting);
    EXPECT_EQ(a.proposals().pendingProposals()[0].reviewExistingName, "Mara Voss");
    EXPECT_EQ(a.proposals().pendingProposals()[0].reviewMessage, "Matches existing profile Mara Voss.");
    EXPECT_EQ(a.proposals().pendingProposals()[1].reviewState, AIProposalReviewState::new_);
}

TEST_F(ExtractionTest, AReplyCutOffBeforeItsEndKeepsTheRawTextAndOffersNothing)
{
    auto& a = ollamaAssistant();
    // Four times 1000 is below 8,192, so this setting should reach the server as a num_predict of
    // 4000, which is checked further down.
    a.settings()->maxTokens = 1000;
    // The server closes the body before the "done" line.
    server.route(QStringLiteral("/api/chat"),
                 ScriptedResponse::events({ollamaLine(QStringLiteral("Found:\n")), ollamaLine(ilseBlock)}, 5,
                                          "application/x-ndjson"));
    runTask(a.sendExtractionMessage(QStringLiteral("Track characters"), QStringLiteral("prompt")));
    ASSERT_TRUE(waitIdle());
    const ChatMessage* reply = a.currentSession()->sortedMessages().back();
    EXPECT_EQ(reply->finishReason(), "incomplete");
    // Nothing is stripped from an incomplete reply: the markers and the JSON stay in the text,
    // although the block in it is closed and would parse.
    EXPECT_EQ(reply->content(), QStringLiteral("Found:\n") + ilseBlock);
    EXPECT_EQ(reply->totalTokens(), 0);
    EXPECT_TRUE(a.proposals().pendingProposals().empty());
    // The turn ends as a stored, incomplete message and not as an error, so the author sees the
    // text that did arrive.
    EXPECT_FALSE(a.errorMessage());
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/chat")), 1); // text arrived: not retried
    EXPECT_EQ(lastBodyTo(QStringLiteral("/api/chat"))["options"]["num_predict"], 4000);

    // The same reply ending with its "done" line is whole.
    server.route(QStringLiteral("/api/chat"),
                 ScriptedResponse::events({ollamaLine(QStringLiteral("Found:\n")), ollamaLine(ilseBlock),
                                           ollamaLine(QString(), true)},
                                          5, "application/x-ndjson"));
    runTask(a.sendExtractionMessage(QStringLiteral("Track characters"), QStringLiteral("prompt")));
    ASSERT_TRUE(waitIdle());
    reply = a.currentSession()->sortedMessages().back();
    EXPECT_EQ(reply->finishReason(), "stop");
    // Now that the reply is whole, its block is taken out and the newline before it trimmed,
    // leaving the short text.
    EXPECT_EQ(reply->content(), "Found:");
    EXPECT_EQ(reply->totalTokens(), 15);
    // The cut-off turn queued nothing, so this single proposal comes from the second reply.
    ASSERT_EQ(a.proposals().pendingProposals().size(), 1u);
}

// An extraction larger than the model's window still goes out, with or without an open book:
// the server's refusal, not a guess made here, is what the author gets.
TEST_F(ExtractionTest, AnExtractionBeyondTheWindowIsSentAsItStands)
{
    auto& a = ollamaAssistant();
    // The window is far smaller than either part of the request: the prompt alone has 20 + 400 *
    // 15 = 6,020 characters.
    a.settings()->ollamaContextTokens = 1024;
    a.settings()->maxTokens = 4096; // an output limit of 8,192 tokens alone exceeds the window
    const QString prompt = QStringLiteral("Find the people in: ") + QStringLiteral("Mara rows out. ").repeated(400);
    server.route(QStringLiteral("/api/chat"),
                 ScriptedResponse::events({ollamaLine(QStringLiteral("Found them.")), ollamaLine(QString(), true)}, 5,
                                          "application/x-ndjson"));
    // The same extraction runs without a document and then with one open. The label goes into each
    // failure message, to tell which of the two rounds failed.
    for (const auto& document : {std::optional<QString>(), std::optional<QString>(QStringLiteral("DOC-1"))}) {
        const std::string road = document ? "document chat" : "streamed";
        a.setCurrentDocumentId(document);
        // A new chat for each round keeps the count below at two messages; in a shared chat the
        // second round would find four.
        a.createNewSession();
        // The server counts requests over the whole test, so each round compares with the count
        // taken just before it.
        const int before = server.requestCount(QStringLiteral("/api/chat"));
        runTask(a.sendExtractionMessage(QStringLiteral("Track characters"), prompt));
        ASSERT_TRUE(waitIdle()) << road;
        EXPECT_EQ(server.requestCount(QStringLiteral("/api/chat")), before + 1) << road;
        // The prompt must arrive in full as the last message, neither shortened nor split to fit
        // the window.
        EXPECT_EQ(lastBodyTo(QStringLiteral("/api/chat"))["messages"].back()["content"], prompt.toStdString()) << road;
        const auto messages = a.currentSession()->sortedMessages();
        ASSERT_EQ(messages.size(), 2u) << road;
        EXPECT_EQ(messages[1]->content(), "Found them.") << road;
    }
}

TEST_F(ExtractionTest, AnExtractionIsRefusedInASeriesChatAndWhileATurnRuns)
{
    // The reply comes in two spaced pieces, so the turn is still running when the second
    // extraction is attempted below.
    server.route(chatPath, streamedReply({QStringLiteral("slow "), QStringLiteral("reply")}, 80));
    auto& a = assistant();
    a.setCurrentSeriesId(QStringLiteral("S1"));
    runTask(a.sendExtractionMessage(QStringLiteral("Track characters"), QStringLiteral("prompt")));
    EXPECT_FALSE(a.isStreaming());
    // A refused extraction leaves no trace: even the author's short text is not stored.
    EXPECT_TRUE(fetchAll<ChatMessage>(*context).empty());
    // The series is cleared, so that the next refusal can be due to the running turn and not to
    // the series chat.
    a.setCurrentSeriesId(std::nullopt);

    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("Hello"))));
    runTask(a.sendExtractionMessage(QStringLiteral("Track characters"), QStringLiteral("prompt")));
    ASSERT_TRUE(waitIdle());
    // The two messages are "Hello" and its reply. Together with the single request they show that
    // the extraction was dropped, not queued to run after the turn.
    EXPECT_EQ(fetchAll<ChatMessage>(*context).size(), 2u);
    EXPECT_EQ(server.requestCount(chatPath), 1);
}

// ---- the home chat ---------------------------------------------------------------------------

class HomeTurnTest : public LocalServerTest {
protected:
    void SetUp() override
    {
        LocalServerTest::SetUp();
        // The third value tells a series from a document: Harbor is a series with the ID S1, and
        // Arrival below is a document with the ID D1. The tests use these IDs and titles in their
        // action blocks.
        library.items.push_back({QStringLiteral("S1"), QStringLiteral("Harbor"), true, std::nullopt, std::nullopt, std::nullopt});
        library.items.push_back(
            {QStringLiteral("D1"), QStringLiteral("Arrival"), false, std::nullopt, std::nullopt, std::nullopt});
        // Routing asks for one word, not streamed; the library assistant streams.
        server.setFallback([this](const RecordedRequest& request) {
            // The reply members are read when a request arrives, not when the fallback is set, so
            // a test can change them between two calls. A body without a "stream" key counts as
            // not streamed and gets the routing answer.
            const auto body = json::Json::parse(request.body.toStdString());
            return body.value("stream", false) ? streamedReply({libraryReply}) : completion(routingReply, routingReason);
        });
    }

    // The snapshot is passed to each dashboard message, and its titles and IDs are what the
    // proposed actions are resolved against.
    LibraryActionSnapshot library;
    // With these defaults a routing question is answered as a library task, so a test sets them
    // only when it needs another outcome.
    QString routingReply = QStringLiteral("library");
    QString routingReason = QStringLiteral("stop");
    QString libraryReply;
};

TEST_F(HomeTurnTest, AHomeMessageGoesToTheLibraryAssistantAndItsActionsWaitForReview)
{
    // Both actions name their target by title and carry no ID, and the second writes it in lower
    // case. The IDs expected below must therefore come from looking the titles up in the snapshot,
    // whatever their case.
    libraryReply = QStringLiteral("<library_actions>[{\"kind\":\"renameDocument\",\"targetTitle\":\"Arrival\","
                                  "\"title\":\"Homecoming\"},{\"kind\":\"moveDocument\",\"targetTitle\":\"arrival\","
                                  "\"seriesTitle\":\"Harbor\"}]</library_actions>");
    auto& a = assistant();
    a.useHomeConversations(true);
    const QString text = QStringLiteral("Rename Arrival to Homecoming and put it in the Harbor series, please, right away");

    // The result has three states: true for a library task, false for writing, and no value when
    // the question could not be decided.
    EXPECT_EQ(runTask(a.inferLibraryTask(text)), std::optional<bool>(true));
    ASSERT_TRUE(a.currentSession());
    EXPECT_EQ(a.currentSession()->messageCount(), 0); // routing stores nothing
    EXPECT_FALSE(a.isStreaming());

    // This task finishes with the turn itself, so no waitIdle() is needed. An extraction call, by
    // contrast, returns while its reply is still streaming.
    ASSERT_TRUE(runTask(a.sendDashboardMessage(text, library)));
    EXPECT_FALSE(a.isStreaming());
    EXPECT_FALSE(a.errorMessage());
    ChatSession* session = a.currentSession();
    EXPECT_EQ(session->dashboardScope(), "home");
    const auto messages = session->sortedMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]->content(), text);
    // The reply held nothing but the action block, so a fixed sentence is stored as its text.
    EXPECT_EQ(messages[1]->content(), "Review the proposed actions below.");
    EXPECT_EQ(messages[1]->finishReason(), "stop");
    EXPECT_EQ(messages[1]->model(), "local-model");
    const auto actions = messages[1]->libraryActions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].kind, LibraryAction::Kind::renameDocument);
    EXPECT_EQ(actions[0].targetID, "D1");
    EXPECT_EQ(actions[1].targetID, "D1");
    EXPECT_EQ(actions[1].targetTitle, "Arrival"); // the library's own spelling
    EXPECT_EQ(actions[1].seriesID, "S1");
    // No action is carried out yet. Each waits as pending, with the fingerprint the snapshot gives
    // for it at the time of the proposal.
    for (const LibraryAction& action : actions) {
        EXPECT_EQ(action.state, LibraryAction::State::pending);
        EXPECT_EQ(action.reviewedFingerprint, library.fingerprint(action));
    }
    // The text has 80 characters, so the title stops inside "please", after "pl". It is plain
    // ASCII, so left() cuts at the same place as a cut by whole characters.
    EXPECT_EQ(session->title(), text.left(64));
    EXPECT_TRUE(session->isTitleGenerated());
    // The turn has saved its messages, actions and title itself, so nothing is left pending in the
    // context.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(a.activeMessageWindow().messages.size(), 2u);

    const auto sent = lastMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].second.startsWith(QStringLiteral("You are the Mirefell library assistant.")));
    EXPECT_TRUE(sent[0].second.contains(QStringLiteral("Arrival")));
    EXPECT_TRUE(sent[0].second.endsWith(QStringLiteral(
        "\nCurrent document ID: none. Current series ID: none.\nThis turn handles library tasks. Existing manuscript "
        "text is not attached. Do not claim to edit existing manuscript content.")));
    EXPECT_EQ(sent[1].second, text);

    // The next routing question shows the exchange with the state of its actions.
    routingReply = QStringLiteral("writing");
    EXPECT_EQ(runTask(a.inferLibraryTask(QStringLiteral("Now write the opening"))), std::optional<bool>(false));
    // In the excerpt each action follows the reply's text as its kind and state, so the router can
    // see that the proposals are still undecided.
    EXPECT_EQ(lastMessages()[1].second,
              QStringLiteral("Recent conversation:\nuser: ") + text
                  + QStringLiteral(" \nassistant: Review the proposed actions below. renameDocument: pending ; "
                                   "moveDocument: pending \nLatest user message:\nNow write the opening"));
    // The chat still holds just the first exchange, since the second routing question was not
    // stored either.
    EXPECT_EQ(session->messageCount(), 2);
}

TEST_F(HomeTurnTest, RepliesAreStoredByWhatTheyHoldAndUnreadableOnesStoreNothing)
{
    auto& a = assistant();
    a.useHomeConversations(true);
    // An empty answer is still a valid turn and gets a fixed text, whereas a block that cannot be
    // parsed fails the whole turn.
    const struct {
        const char* name;
        QString reply;
        bool stored;
        QString text;
        qsizetype actions;
    } cases[] = {
        {"a plain answer", QStringLiteral("Which Arrival do you mean?"), true, QStringLiteral("Which Arrival do you mean?"), 0},
        {"an empty answer", QString(), true, QStringLiteral("No library actions were produced."), 0},
        {"text and a block", QStringLiteral("Opening it.<library_actions>[{\"kind\":\"openSeries\",\"targetID\":\"S1\"}]"
                                            "</library_actions>"),
         true, QStringLiteral("Opening it."), 1},
        {"a malformed block", QStringLiteral("<library_actions>[{\"kind\":</library_actions>"), false, QString(), 0},
    };
    for (const auto& c : cases) {
        libraryReply = c.reply;
        // The previous error is dismissed first, so an error seen after the call belongs to this
        // round.
        a.dismissChatError();
        // The rounds share one chat, so the counts are relative. Before the first round there may
        // be no session yet, which counts as zero messages.
        const int before = a.currentSession() ? int(a.currentSession()->messageCount()) : 0;
        EXPECT_EQ(runTask(a.sendDashboardMessage(QStringLiteral("Open Harbor"), library)), c.stored) << c.name;
        EXPECT_FALSE(a.isStreaming()) << c.name;
        ASSERT_TRUE(a.currentSession()) << c.name;
        const auto messages = a.currentSession()->sortedMessages();
        if (!c.stored) {
            // The count is unchanged, so a failed turn does not keep the author's message either.
            EXPECT_EQ(int(messages.size()), before) << c.name;
            EXPECT_TRUE(a.errorMessage()) << c.name;
            continue;
        }
        ASSERT_EQ(int(messages.size()), before + 2) << c.name;
        EXPECT_EQ(messages.back()->content(), c.text) << c.name;
        EXPECT_EQ(qsizetype(messages.back()->libraryActions().size()), c.actions) << c.name;
        EXPECT_FALSE(a.errorMessage()) << c.name;
    }
    // Only the first turn names the chat.
    EXPECT_EQ(a.currentSession()->title(), "Open Harbor");
}

// The chat's title, the routing question's excerpt and the library assistant's history entries
// are cut at whole characters: an emoji with its skin tone or a flag is kept or left out whole,
// never split into its code units.
TEST_F(HomeTurnTest, TitlesExcerptsAndHistoryEntriesCutWholeCharacters)
{
    libraryReply = QStringLiteral("Which one?");
    auto& a = assistant();
    a.useHomeConversations(true);
    // Each of these emoji is one visible character made of two code points, which take four UTF-16
    // code units in a QString. Cutting by size() could therefore land inside one.
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // thumbs up, medium skin tone
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xB3\xF0\x9F\x87\xB4");  // two regional indicators
    // The thumb is the 64th character and the flag the 800th: 63 + 1 + 735 + 1. The title limit of
    // 64 and the excerpt limit of 800 thus each fall right after an emoji, and only "tail" lies
    // beyond the second.
    const QString text = QString(63, u'a') + thumb + QString(735, u'b') + flag + QStringLiteral("tail");
    ASSERT_TRUE(runTask(a.sendDashboardMessage(text, library)));
    EXPECT_EQ(a.currentSession()->title(), QString(63, u'a') + thumb);

    routingReply = QStringLiteral("writing");
    EXPECT_EQ(runTask(a.inferLibraryTask(QStringLiteral("Next"))), std::optional<bool>(false));
    // Dropping the four letters of "tail" leaves exactly the first 800 characters, which are 806
    // code units.
    EXPECT_EQ(lastMessages()[1].second, QStringLiteral("Recent conversation:\nuser: ") + text.chopped(4)
                                            + QStringLiteral(" \nassistant: Which one? \nLatest user message:\nNext"));

    // A history entry keeps its first 2000 characters: the flag that is the 2000th stays whole
    // (2000 code units would end in half of it), the one after it goes.
    const QString longText = QString(1999, u'c') + flag + flag + QStringLiteral("tail");
    ASSERT_TRUE(runTask(a.sendDashboardMessage(longText, library)));
    // A message becomes history only in a later request, so a second turn is needed to see how the
    // long one is cut.
    ASSERT_TRUE(runTask(a.sendDashboardMessage(QStringLiteral("And then?"), library)));
    const auto sent = lastMessages();
    // Earlier turns of this chat are in the history too, so the long message is found by its first
    // letter and not by its position.
    const auto entry = std::find_if(sent.begin(), sent.end(), [](const auto& m) { return m.second.startsWith(u'c'); });
    ASSERT_NE(entry, sent.end());
    EXPECT_EQ(entry->second, QString(1999, u'c') + flag);
}

TEST_F(HomeTurnTest, OnlyTheHomeSurfaceSendsAndOnlyAWholeOneWordAnswerRoutes)
{
    auto& a = assistant();
    libraryReply = QStringLiteral("<library_actions>[{\"kind\":\"openSeries\",\"targetID\":\"S1\"}]</library_actions>");
    // The home conversations are not switched on yet, so the same message that would be sent later
    // is turned away without a request.
    EXPECT_FALSE(runTask(a.sendDashboardMessage(QStringLiteral("Open Harbor"), library)));
    EXPECT_EQ(server.requestCount(chatPath), 0);
    EXPECT_TRUE(fetchAll<ChatMessage>(*context).empty());
    a.useHomeConversations(true);
    // A message of nothing but white space is refused in the same way, before any request.
    EXPECT_FALSE(runTask(a.sendDashboardMessage(QStringLiteral(" \n\t"), library)));
    EXPECT_EQ(server.requestCount(chatPath), 0);
    // A request that does not fit the model's context even with the fewest candidates and no
    // history fails before anything is sent or stored.
    EXPECT_FALSE(runTask(a.sendDashboardMessage(QString(20000, QLatin1Char('x')), library)));
    EXPECT_EQ(a.errorMessage(), "The assistant returned an incomplete or invalid action. Please try again.");
    EXPECT_FALSE(a.isStreaming());
    EXPECT_EQ(server.requestCount(chatPath), 0);
    EXPECT_TRUE(fetchAll<ChatMessage>(*context).empty());

    // Only a whole reply of one bare word decides; one that is cut off or unreadable is not
    // guessed at and asks the author to rephrase.
    const QString rephrase = QStringLiteral("Could not interpret this message. Please try rephrasing it.");
    // The finish reason is judged as well as the word: "library" with "length" is undecided
    // although the word is right. Case and surrounding white space do not matter, as "Writing"
    // with a newline shows, but a single full stop is enough to refuse the answer.
    const struct {
        QString reply;
        QString reason;
        std::optional<bool> expected;
    } cases[] = {
        {QStringLiteral("library"), QStringLiteral("END_TURN"), true}, // reasons compare lower-cased
        {QStringLiteral("library"), QStringLiteral("length"), std::nullopt},
        {QStringLiteral("Writing\n"), QStringLiteral("stop"), false},
        {QStringLiteral("writing."), QStringLiteral("stop"), std::nullopt},
        {QStringLiteral("library, I think"), QStringLiteral("stop"), std::nullopt},
        {QStringLiteral("No idea."), QStringLiteral("stop"), std::nullopt},
    };
    for (const auto& c : cases) {
        routingReply = c.reply;
        routingReason = c.reason;
        a.dismissChatError();
        EXPECT_EQ(runTask(a.inferLibraryTask(QStringLiteral("Open Harbor"))), c.expected) << c.reply.toStdString();
        // An error appears exactly when there is no decision. A decided question must leave none,
        // whichever way it went.
        EXPECT_EQ(a.errorMessage(), c.expected ? std::nullopt : std::optional<QString>(rephrase)) << c.reply.toStdString();
        EXPECT_FALSE(a.isStreaming());
    }
    // The routing request: the fixed instructions, one word at most, not streamed.
    const auto body = lastChatBody();
    EXPECT_EQ(body["stream"], false);
    EXPECT_EQ(body["max_tokens"], 64);
    EXPECT_EQ(body["temperature"], 0.0);
}

TEST_F(HomeTurnTest, ARoutingQuestionOvertakenByAnotherModelEndsSilently)
{
    server.route(QStringLiteral("/v1/models"),
                 ScriptedResponse::json(R"({"data":[{"id":"local-model"},{"id":"other-model"}]})"));
    // The answer is a valid "library" with "stop", so without the change of model this question
    // would return true.
    server.route(chatPath, ScriptedResponse::events({"{\"choices\":[{\"message\":{\"role\":\"assistant\",\"content\":"
                                                     "\"library\"},\"finish_reason\":\"stop\"}]}"},
                                                    300, "application/json"));
    auto& a = assistant();
    a.useHomeConversations(true);
    // The task is held and not run to its end here, because the model has to change while the
    // question is still open.
    auto routing = a.inferLibraryTask(QStringLiteral("Open Harbor"));
    EXPECT_TRUE(a.isStreaming());
    a.models().setModel(QStringLiteral("other-model"));
    // The late answer is discarded. Having no value here does not mean an unreadable reply, so no
    // request to rephrase is shown.
    EXPECT_EQ(runTask(std::move(routing)), std::nullopt);
    EXPECT_FALSE(a.errorMessage());
    EXPECT_FALSE(a.isStreaming());
    EXPECT_EQ(a.currentSession()->messageCount(), 0);
}

TEST_F(HomeTurnTest, ALibraryReplyCutOffBeforeItsEndProposesNothing)
{
    auto& a = ollamaAssistant();
    a.useHomeConversations(true);
    const QString block =
        QStringLiteral("<library_actions>[{\"kind\":\"openSeries\",\"targetID\":\"S1\"}]</library_actions>");
    server.route(QStringLiteral("/api/chat"),
                 ScriptedResponse::events({ollamaLine(block)}, 0, "application/x-ndjson")); // no "done" line
    // The call still succeeds, because an incomplete reply is stored as a message like any other.
    EXPECT_TRUE(runTask(a.sendDashboardMessage(QStringLiteral("Open Harbor"), library)));
    const ChatMessage* reply = a.currentSession()->sortedMessages().back();
    EXPECT_EQ(reply->finishReason(), "incomplete");
    // The block is closed and readable, yet it is dropped because the stream never reported its
    // end. Unlike an extraction, the raw text is not kept, and the fixed sentence for a reply
    // without actions takes its place.
    EXPECT_EQ(reply->content(), "No library actions were produced.");
    EXPECT_TRUE(reply->libraryActions().empty());
    EXPECT_EQ(lastBodyTo(QStringLiteral("/api/chat"))["stream"], true);

    // The same block followed by the "done" line yields its action, so the closing line alone
    // makes the difference.
    server.route(QStringLiteral("/api/chat"), ScriptedResponse::events({ollamaLine(block), ollamaLine(QString(), true)},
                                                                       0, "application/x-ndjson"));
    EXPECT_TRUE(runTask(a.sendDashboardMessage(QStringLiteral("Open Harbor"), library)));
    reply = a.currentSession()->sortedMessages().back();
    EXPECT_EQ(reply->finishReason(), "stop");
    EXPECT_EQ(reply->content(), "Review the proposed actions below.");
    EXPECT_EQ(reply->libraryActions().size(), 1u);
    EXPECT_EQ(reply->promptTokens(), 11);
}

} // namespace ai_assistant_extraction_and_home_tests

using namespace ai_assistant_extraction_and_home_tests;
