// The on-device chat tasks and the client's routing, against a local model server speaking the
// Ollama and the OpenAI-compatible formats.
#include "AITestSupport.h"

#include "platform/JsonCoding.h"
#include "services/ai/LibraryActionService.h"
#include "services/ai/LibraryChatRouting.h"
#include "services/ai/LocalServerOnDeviceModel.h"
#include "services/ai/SeriesOnDeviceChat.h"

using namespace mirefell;
using namespace mirefell::test;

namespace {

using Server = LocalServerOnDeviceModel::ServerKind;

// The listing says mistral:latest while useServer configures plain mistral and expects the model
// to be available, so the probe has to accept a name without its tag. The OpenAI-style listing
// below carries exactly the configured name.
const QByteArray chatOllamaTags = R"({"models":[{"name":"mistral:latest","size":10}]})";
const QByteArray chatOpenAIModels = R"({"object":"list","data":[{"id":"qwen2.5-7b","object":"model"}]})";

// Puts a real LocalServerOnDeviceModel behind OnDeviceModel::shared() and lets it talk to the
// fixture's local HTTP server. A test scripts the server's reply, runs a client call or a task to
// its end, and then checks both the outcome and the JSON that reached the server. Call useServer
// before any chat, since it installs the shared model the tasks are answered by.
class SeriesOnDeviceChatTest : public AIProviderTest {
protected:
    void TearDown() override { OnDeviceModel::setShared(nullptr); }

    // The shared model, on a server of `kind` that lists it.
    void useServer(Server kind)
    {
        // The listing has to be routed before the probe at the end of this helper, because the
        // probe decides availability from what the server lists.
        server.route(kind == Server::ollama ? "/api/tags" : "/v1/models",
                     ScriptedResponse::json(kind == Server::ollama ? chatOllamaTags : chatOpenAIModels));
        auto model = std::make_shared<LocalServerOnDeviceModel>(LocalServerOnDeviceModel::Choice{
            kind, server.baseAddress(), kind == Server::ollama ? QStringLiteral("mistral") : QStringLiteral("qwen2.5-7b")});
        model->setProbeTimeout(0.5);
        model->setRequestTimeout(2);
        OnDeviceModel::setShared(model);
        // The probe goes through shared() rather than through the local pointer, so it also proves
        // that the model just installed is the one the tasks will reach.
        ASSERT_EQ(run(OnDeviceModel::shared().probeAvailability()).value, OnDeviceAvailability::available);
    }
    static QString chatPath(Server kind)
    {
        return kind == Server::ollama ? QStringLiteral("/api/chat") : QStringLiteral("/v1/chat/completions");
    }
    // Wraps `content` in the chat envelope of the given server kind. The content goes in as a JSON
    // string, not as an object: {"libraryTask":true} arrives with its quotes escaped, as text the
    // model wrote, and the code under test has to parse it a second time. dump() supplies the
    // surrounding quotes, which is why the envelope text has none around the content.
    static QByteArray reply(Server kind, const QByteArray& content)
    {
        const std::string text = json::Json(content.toStdString()).dump();
        if (kind == Server::ollama)
            return QByteArray("{\"model\":\"mistral\",\"message\":{\"role\":\"assistant\",\"content\":") + text.c_str()
                + "},\"done\":true,\"done_reason\":\"stop\"}";
        return QByteArray("{\"choices\":[{\"index\":0,\"message\":{\"role\":\"assistant\",\"content\":") + text.c_str()
            + "},\"finish_reason\":\"stop\"}]}";
    }
    // The body of the latest chat request, or a null JSON value when none was sent. Earlier
    // requests to the same path are passed over, so read it before the next call that sends
    // something.
    json::Json lastBody(Server kind) const
    {
        const auto sent = server.requestsTo(chatPath(kind));
        return sent.isEmpty() ? json::Json() : json::Json::parse(sent.back().body.toStdString());
    }
    // Hides the base fixture's request(), which fills an empty message list with two default
    // messages. This one leaves an empty list empty, which the no-message cases depend on. The
    // defaults 0.4 and 300 are what the tests look for when a task should pass the request's own
    // values on.
    static ai::AIChatRequest request(std::vector<ai::ChatMessageData> messages, double temperature = 0.4, qint64 maxTokens = 300)
    {
        return ai::AIChatRequest(std::move(messages), QStringLiteral("On-Device Model"), temperature, maxTokens);
    }
    // Rethrows the stored exception to learn its type. The result is nullopt both when nothing
    // failed and when the failure is of another type, so a test that expects another type must
    // also check that there was a failure at all.
    static std::optional<OnDeviceChatError::Kind> chatError(const std::exception_ptr& failure)
    {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const OnDeviceChatError& e) {
            return e.kind();
        } catch (...) {
        }
        return std::nullopt;
    }
};

TEST(SeriesOnDeviceChatLimits, EstimatesAndFits)
{
    using namespace SeriesOnDeviceChat;
    struct Case {
        QString text;
        qint64 tokens;
    };
    // ASCII text costs half a token per character, rounded up: "abc" gives 1.5 and so 2, and 7000
    // letters give 3500. The single "é" already costs 2, as much as four ASCII letters, so the
    // estimate is not a plain character count.
    for (const Case& c : {Case{QStringLiteral("é"), 2}, Case{QStringLiteral("abcd"), 2}, Case{QStringLiteral("abc"), 2},
                          Case{QStringLiteral("a"), 1}, Case{QString(), 0}, Case{QStringLiteral("a").repeated(7000), 3500}})
        EXPECT_EQ(estimatedTokens(c.text), c.tokens) << c.text.left(10).toStdString();
    // The two sides of the limit: 100 + 100 fits in 328 but not in 327, so 128 tokens are kept
    // free beyond prompt and reply. With the conservative context of 4,096, 3500 + 400 + 128 =
    // 4028 fits and 3600 + 400 + 128 = 4128 does not.
    EXPECT_TRUE(fits(100, 100, 328));
    EXPECT_FALSE(fits(100, 100, 327));
    EXPECT_TRUE(fits(3500, 400, conservativeContextTokens));
    EXPECT_FALSE(fits(3600, 400, conservativeContextTokens));

    // Two system messages, because their position matters: the opening one is left out of the
    // transcript, while the later "Note" stays in and is labelled as the assistant's. A list
    // holding just the opening system message therefore gives an empty transcript.
    std::vector<ai::ChatMessageData> messages{{MessageRole::system, "Be kind."},
                                              {MessageRole::user, "Hi"},
                                              {MessageRole::assistant, "Hello"},
                                              {MessageRole::system, "Note"},
                                              {MessageRole::user, "More"}};
    EXPECT_EQ(transcript(messages), QStringLiteral("User: Hi\n\nAssistant: Hello\n\nAssistant: Note\n\nUser: More"));
    EXPECT_EQ(transcript({messages.front()}), QString());
}

// respond() picks the task from the system message and from its second argument, which asks for a
// grounded answer. The test walks through the routing question, an ordinary conversation and the
// requests that are turned down, once for each server format.
TEST_F(SeriesOnDeviceChatTest, TheClientRoutesEachRequestToItsTask)
{
    for (const Server kind : {Server::ollama, Server::openAICompatibleLocal}) {
        SCOPED_TRACE(kind == Server::ollama ? "ollama" : "openai");
        server.clear();
        useServer(kind);
        const OnDeviceChatClient client = OnDeviceChatClient::system();
        EXPECT_TRUE(client.isAvailable());

        // The library routing question: a declared yes/no, temperature 0, read as a word.
        server.route(chatPath(kind), ScriptedResponse::json(reply(kind, R"({"libraryTask":true})")));
        auto classified = run(client.respond(
            request({{MessageRole::system, ai::LibraryChatRouting::instructions()}, {MessageRole::user, "Open Tide"}}), false));
        ASSERT_TRUE(classified.value) << classified.description().toStdString();
        // The server answered with a boolean; the client hands back the word its caller reads, so
        // true becomes "library".
        EXPECT_EQ(classified.value->content, QStringLiteral("library"));
        EXPECT_EQ(classified.value->model, QStringLiteral("On-Device Model"));
        // Usage stays at zero and the finish reason is absent even though the scripted envelope
        // says "stop": neither is taken over from the server's reply.
        EXPECT_EQ(classified.value->usage.totalTokens, 0);
        EXPECT_FALSE(classified.value->finishReason);
        json::Json body = lastBody(kind);
        // Ollama takes sampling values inside "options", the OpenAI-compatible format at the top
        // level. The 0 comes from the task, since the request itself asked for 0.4.
        const json::Json temperature = kind == Server::ollama ? body["options"]["temperature"] : body["temperature"];
        EXPECT_EQ(temperature.get<double>(), 0.0);
        EXPECT_NE(body.dump().find("libraryTask"), std::string::npos);
        // The question is sent bare. A "User: " label here would mean the request had been handled
        // as a conversation.
        EXPECT_EQ(QString::fromStdString(body["messages"][1]["content"].get<std::string>()), QStringLiteral("Open Tide"));

        // One extra space: no longer the routing question, so a conversation with the request's
        // temperature and the transcript as prompt.
        server.route(chatPath(kind), ScriptedResponse::json(reply(kind, "Gladly.")));
        auto conversed = run(client.respond(request({{MessageRole::system, ai::LibraryChatRouting::instructions() + u' '},
                                                     {MessageRole::user, "Hi"},
                                                     {MessageRole::assistant, "Hello"},
                                                     {MessageRole::user, "More"}}),
                                            false));
        ASSERT_TRUE(conversed.value) << conversed.description().toStdString();
        EXPECT_EQ(conversed.value->content, QStringLiteral("Gladly."));
        body = lastBody(kind);
        EXPECT_EQ(QString::fromStdString(body["messages"][1]["content"].get<std::string>()),
                  QStringLiteral("User: Hi\n\nAssistant: Hello\n\nUser: More"));
        const json::Json conversedTemperature = kind == Server::ollama ? body["options"]["temperature"] : body["temperature"];
        EXPECT_DOUBLE_EQ(conversedTemperature.get<double>(), 0.4);
        // The reply limit has a different name in each format, num_predict or max_tokens. 300 is
        // the request's own limit, passed on unchanged.
        const json::Json limit = kind == Server::ollama ? body["options"]["num_predict"] : body["max_tokens"];
        EXPECT_EQ(limit.get<int>(), 300);

        // The library conversation is not answered on the device.
        const int sent = server.requestCount(chatPath(kind));
        auto library = run(client.respond(
            request({{MessageRole::system, LibraryActionService::instructions() + "\nLibrary: none"}, {MessageRole::user, "Hi"}}), false));
        // Here the system message only begins with the library instructions and more text follows,
        // yet it is still recognised. The routing question above, by contrast, has to match to the
        // last character.
        EXPECT_EQ(chatError(library.failure), OnDeviceChatError::Kind::unavailable);
        auto grounded = run(client.respond(request({}), true));
        EXPECT_EQ(chatError(grounded.failure), OnDeviceChatError::Kind::unavailable);
        auto empty = run(client.respond(request({}), false));
        EXPECT_EQ(chatError(empty.failure), OnDeviceChatError::Kind::unavailable);
        EXPECT_EQ(server.requestCount(chatPath(kind)), sent);
    }
}

TEST_F(SeriesOnDeviceChatTest, OverflowsAndRefusals)
{
    useServer(Server::ollama);
    const OnDeviceChatClient client = OnDeviceChatClient::system();
    // 7,200 ASCII bytes with 400 tokens out do not fit 4,096: nothing is sent.
    auto tooLarge = run(client.respond(request({{MessageRole::system, QString(7200 - 8, u'x')}, {MessageRole::user, "Hi"}}, 0.4, 400), false));
    // The 8 taken off the filler is the length of "User: Hi", the transcript of the one user
    // message. Together they make 7200 characters, so 3600 tokens, and 3600 + 400 + 128 = 4128 is
    // over the limit.
    EXPECT_EQ(chatError(tooLarge.failure), OnDeviceChatError::Kind::overflow);
    EXPECT_EQ(OnDeviceChatError(OnDeviceChatError::Kind::overflow).description(),
              QStringLiteral("This request is too large for On-Device Model."));
    // useServer has already contacted the server, but only on /api/tags, so the chat path must
    // still stand at zero.
    EXPECT_EQ(server.requestCount("/api/chat"), 0);

    // The server's own context overflow becomes the same failure in a conversation.
    server.route("/api/chat", ScriptedResponse::json(R"({"error":"the input length exceeds the context length"})", 400));
    // This request is small enough to pass the local size check, so the overflow can only come
    // from the server's error reply.
    auto overflowed = run(client.respond(request({{MessageRole::system, "Be brief."}, {MessageRole::user, "Hi"}}), false));
    EXPECT_EQ(chatError(overflowed.failure), OnDeviceChatError::Kind::overflow) << overflowed.description().toStdString();

    // A refusal is passed on as the model layer's failure.
    server.route("/api/chat", ScriptedResponse::json(reply(Server::ollama, "I can't help with that.")));
    auto refused = run(SeriesOnDeviceChat::classifyChatTask(
        request({{MessageRole::system, ai::LibraryChatRouting::instructions()}, {MessageRole::user, "x"}})));
    // Both checks are needed: chatError() also gives nothing when there was no failure, so the
    // second line alone would pass if the refusal were taken as an answer.
    EXPECT_TRUE(refused.failure);
    EXPECT_FALSE(chatError(refused.failure));

    // The series routing question measures nothing and needs messages.
    EXPECT_EQ(run(SeriesOnDeviceChat::shouldSearch({})).serviceError().kind(), ai::AIServiceError::Kind::invalidResponse);
    server.route("/api/chat", ScriptedResponse::json(reply(Server::ollama, R"({"searchSeries":true})")));
    auto search = run(SeriesOnDeviceChat::shouldSearch({{MessageRole::system, "Decide."}, {MessageRole::user, "Who?"}}));
    ASSERT_TRUE(search.value) << search.description().toStdString();
    EXPECT_TRUE(*search.value);
    // shouldSearch() is given messages and no limits, so the cap of 32 tokens is the task's own.
    EXPECT_EQ(lastBody(Server::ollama)["options"]["num_predict"].get<int>(), 32);
}

TEST_F(SeriesOnDeviceChatTest, OpeningQuestionsAreInterpretedFromADeclaredReply)
{
    EXPECT_EQ(SeriesOnDeviceChat::titlesJson({QStringLiteral("Sea Glass"), QStringLiteral("Harbor")}), QStringLiteral(R"(["Sea Glass","Harbor"])"));
    // A slash is written as \/ while accented letters stay as they are. The titles become part of
    // the prompt, so a change of escaping changes what the model is sent.
    EXPECT_EQ(SeriesOnDeviceChat::titlesJson({QStringLiteral("Either/Or"), QStringLiteral("Été")}), QStringLiteral(R"(["Either\/Or","Été"])"));
    EXPECT_EQ(SeriesOnDeviceChat::titlesJson({}), QStringLiteral("[]"));

    useServer(Server::openAICompatibleLocal);
    struct Case {
        QByteArray reply;
        ai::SeriesOpeningIntent intent;
    };
    // firstWords and opening both become an opening intent and differ in the flag. The reference
    // is kept exactly as replied, with its leading space, and for analysis the replied "Tide" is
    // dropped because that intent carries no reference.
    const std::vector<Case> cases = {
        {R"({"kind":"firstWords","bookReference":""})", ai::SeriesOpeningIntent::opening(QString(), true)},
        {R"({"kind":"opening","bookReference":" Sea Glass"})", ai::SeriesOpeningIntent::opening(QStringLiteral(" Sea Glass"), false)},
        {R"({"kind":"analysis","bookReference":"Tide"})", ai::SeriesOpeningIntent::analysis()},
        {R"({"kind":"unclear","bookReference":""})", ai::SeriesOpeningIntent::unclear()},
    };
    for (const Case& c : cases) {
        server.route("/v1/chat/completions", ScriptedResponse::json(reply(Server::openAICompatibleLocal, c.reply)));
        auto intent = run(SeriesOnDeviceChat::interpretOpening(QStringLiteral("How does it begin?"), {QStringLiteral("Either/Or")}));
        ASSERT_TRUE(intent.value) << intent.description().toStdString();
        EXPECT_EQ(*intent.value, c.intent) << c.reply.toStdString();
    }
    // Read after the loop, so this is the last case's request. Each case asks the same question
    // with the same title, so the prompt is the same for all four.
    const json::Json body = lastBody(Server::openAICompatibleLocal);
    EXPECT_EQ(QString::fromStdString(body["messages"][1]["content"].get<std::string>()),
              QStringLiteral("Linked book titles in reading order:\n[\"Either\\/Or\"]\n\nLatest question:\nHow does it begin?"));
    // interpretOpening() receives neither a limit nor a temperature; 96 and 0 are set by the task.
    EXPECT_EQ(body["max_tokens"].get<int>(), 96);
    EXPECT_EQ(body["temperature"].get<double>(), 0.0);
    // A kind outside the four is refused by the structure check itself.
    server.route("/v1/chat/completions", ScriptedResponse::json(reply(Server::openAICompatibleLocal, R"({"kind":"Opening","bookReference":""})")));
    EXPECT_TRUE(run(SeriesOnDeviceChat::interpretOpening(QStringLiteral("Q"), {})).failure);
}

TEST_F(SeriesOnDeviceChatTest, TheGroundedAnswerIsWrittenAsAnswerJson)
{
    for (const Server kind : {Server::ollama, Server::openAICompatibleLocal}) {
        SCOPED_TRACE(kind == Server::ollama ? "ollama" : "openai");
        server.clear();
        useServer(kind);
        const OnDeviceChatClient client = OnDeviceChatClient::system();
        // Repeats and numbers never offered pass through: the caller's validation judges them.
        server.route(chatPath(kind),
                     std::vector<ScriptedResponse>{
                         ScriptedResponse::json(reply(
                             kind, R"({"claims":[{"kind":"supported","text":" Lee / left ","sources":[2,2]},{"kind":"gap","text":"Why?","sources":[]}]})")),
                         ScriptedResponse::json(reply(kind, R"({"claims":[]})")),
                         ScriptedResponse::json(reply(kind, R"({"claims":[{"kind":"Supported","text":"x","sources":[1]}]})"))});
        // The assistant turn is there to be left out: the grounded task sends the system text and
        // the user's question, not a transcript. 0.3 and 500 differ from the helper's defaults, so
        // finding them in the body shows that they came from this request.
        const auto grounded = request({{MessageRole::system, "Answer from evidence."}, {MessageRole::assistant, "ignored"},
                                       {MessageRole::user, "Question:\nWho left?"}},
                                      0.3, 500);
        // Takes the first of the three scripted replies. The later calls repeat the same request
        // and get the next ones in order, so adding or moving a call shifts which reply each check
        // sees.
        auto answered = run(client.respond(grounded, true));
        ASSERT_TRUE(answered.value) << answered.description().toStdString();
        // The text keeps its outer spaces, and its slash is not escaped here, unlike in
        // titlesJson().
        EXPECT_EQ(answered.value->content,
                  QStringLiteral(R"({"claims":[{"kind":"supported","text":" Lee / left ","sources":[2,2]},{"kind":"gap","text":"Why?","sources":[]}]})"));
        EXPECT_EQ(answered.value->usage.totalTokens, 0);
        EXPECT_EQ(answered.value->model, QStringLiteral("On-Device Model"));
        const json::Json body = lastBody(kind);
        // Only the first 21 characters are compared, the length of the caller's sentence, so the
        // task may add text of its own after it.
        EXPECT_EQ(QString::fromStdString(body["messages"][0]["content"].get<std::string>()).left(21), QStringLiteral("Answer from evidence."));
        EXPECT_EQ(QString::fromStdString(body["messages"][1]["content"].get<std::string>()), QStringLiteral("Question:\nWho left?"));
        EXPECT_DOUBLE_EQ((kind == Server::ollama ? body["options"]["temperature"] : body["temperature"]).get<double>(), 0.3);
        EXPECT_EQ((kind == Server::ollama ? body["options"]["num_predict"] : body["max_tokens"]).get<int>(), 500);
        // Searching the serialised body works because dump() puts no spaces after colons or
        // commas. The quotes in the pieces matter too: a schema pasted into a message as text
        // would have them escaped and would not be found.
        const std::string sent = body.dump();
        for (const char* piece : {"\"maxItems\":8", "\"enum\":[\"supported\",\"inference\",\"conflict\",\"gap\"]",
                                  "One concise statement without citation markers."})
            EXPECT_NE(sent.find(piece), std::string::npos) << piece;

        auto none = run(client.respond(grounded, true));
        ASSERT_TRUE(none.value) << none.description().toStdString();
        // An empty list of claims is a valid answer and not a failure; it comes back in the same
        // form.
        EXPECT_EQ(none.value->content, QStringLiteral(R"({"claims":[]})"));
        // A kind in another letter case breaks the declared structure: no answer comes back.
        EXPECT_FALSE(run(client.respond(grounded, true)).value);
    }
}

} // namespace
