// The on-device chat tasks and the client's routing, against a local model server speaking the
// Ollama and the OpenAI-compatible formats.
#include "services/ai/AITestSupport.h"

#include "models/ai/LibraryAction.h"
#include "platform/JsonCoding.h"
#include "services/ai/actions/LibraryActionService.h"
#include "services/ai/actions/LibraryChatRouting.h"
#include "services/ai/providers/LocalServerOnDeviceModel.h"
#include "services/ai/series/SeriesOnDeviceChat.h"
#include "services/ai/chat/AIChatTurnTypes.h"

using namespace mirefell;
using namespace mirefell::test;

namespace series_on_device_chat_tests {

using Server = LocalServerOnDeviceModel::ServerKind;

// The listed name has the tag ":latest", while useServer chooses plain "mistral". The probe there
// must still end in available, so a listed name with this tag has to count as the chosen model.
const QByteArray chatOllamaTags = R"({"models":[{"name":"mistral:latest","size":10}]})";
// Here the listed id and the chosen name are the same string, "qwen2.5-7b".
const QByteArray chatOpenAIModels = R"({"object":"list","data":[{"id":"qwen2.5-7b","object":"model"}]})";

// Fixture for tests that talk to the scripted server. The client and the task functions take no
// model argument and work on the process-wide shared model, so a test calls useServer before it
// runs any of them. The static helpers hide the differences between the two wire formats: the chat
// path, the reply envelope and the place of the options in the request body.
class SeriesOnDeviceChatTest : public AIProviderTest {
protected:
    // The shared model outlives a test object. Clearing it keeps a later test from reaching a
    // model that still holds this test's server address.
    void TearDown() override { OnDeviceModel::setShared(nullptr); }

    // The shared model, on a server of `kind` that lists it.
    void useServer(Server kind)
    {
        // The listing route has to exist before the probe at the end of this helper, because the
        // model counts as available when the server lists it. Ollama lists its models under
        // /api/tags, the OpenAI-compatible format under /v1/models.
        server.route(kind == Server::ollama ? "/api/tags" : "/v1/models",
                     ScriptedResponse::json(kind == Server::ollama ? chatOllamaTags : chatOpenAIModels));
        auto model = std::make_shared<LocalServerOnDeviceModel>(LocalServerOnDeviceModel::Choice{
            kind, server.baseAddress(), kind == Server::ollama ? QStringLiteral("mistral") : QStringLiteral("qwen2.5-7b")});
        // Tight limits for the probe and for requests, so that a missing reply ends in a failed
        // test after a short wait.
        model->setProbeTimeout(0.5);
        model->setRequestTimeout(2);
        // Set before the probe, which goes through OnDeviceModel::shared() and not through the
        // local pointer.
        OnDeviceModel::setShared(model);
        // A fatal assertion leaves this helper but not the calling test, and it may stand here
        // because the helper returns void. When the probe fails, the failures that follow in the
        // test are usually consequences of this one.
        ASSERT_EQ(run(OnDeviceModel::shared().probeAvailability()).value, OnDeviceAvailability::available);
    }
    // One place for the path that is scripted, counted and read back. The probe uses the listing
    // path, so counts taken on this one cover chat requests alone.
    static QString chatPath(Server kind)
    {
        return kind == Server::ollama ? QStringLiteral("/api/chat") : QStringLiteral("/v1/chat/completions");
    }
    // Wraps `content` as the assistant's message in the envelope of `kind`, with a normal "stop"
    // ending. For a structured task the content is itself JSON, so the body holds JSON inside a
    // JSON string.
    static QByteArray reply(Server kind, const QByteArray& content)
    {
        // dump() of a string yields a quoted, escaped literal, which is why the pieces below add
        // no quotes of their own. The content {"claims":[]} becomes "{\"claims\":[]}"; pasted in
        // raw, its first quote would end the string and spoil the envelope.
        const std::string text = json::Json(content.toStdString()).dump();
        if (kind == Server::ollama)
            return QByteArray("{\"model\":\"mistral\",\"message\":{\"role\":\"assistant\",\"content\":") + text.c_str()
                + "},\"done\":true,\"done_reason\":\"stop\"}";
        return QByteArray("{\"choices\":[{\"index\":0,\"message\":{\"role\":\"assistant\",\"content\":") + text.c_str()
            + "},\"finish_reason\":\"stop\"}]}";
    }
    // The body of the latest chat request, parsed. Without any such request it is a null value, so
    // a test that reads fields from it must first have made a call that reached the server.
    json::Json lastBody(Server kind) const
    {
        const auto sent = server.requestsTo(chatPath(kind));
        return sent.isEmpty() ? json::Json() : json::Json::parse(sent.back().body.toStdString());
    }
    // The defaults 0.4 and 300 are chosen apart from the values the tasks set themselves, so a
    // test can tell whether a task passed on the request's options or used its own.
    static ai::AIChatRequest request(std::vector<ai::ChatMessageData> messages, double temperature = 0.4, qint64 maxTokens = 300)
    {
        return ai::AIChatRequest(std::move(messages), QStringLiteral("On-Device Model"), temperature, maxTokens);
    }
    // Sorts a failure by type: the kind if it is an OnDeviceChatError, otherwise nothing. Nothing
    // also comes back for a null pointer, so a test that expects a failure of another type checks
    // `failure` itself as well.
    static std::optional<OnDeviceChatError::Kind> chatError(const std::exception_ptr& failure)
    {
        // An exception_ptr shows its type only when rethrown. The catch-all keeps other exceptions
        // from leaving the helper, and they fall through to nullopt.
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

// Plain functions without a model, so neither the fixture nor a server is needed.
TEST(SeriesOnDeviceChatLimits, EstimatesAndFits)
{
    using namespace SeriesOnDeviceChat;
    struct Case {
        QString text;
        qint64 tokens;
    };
    // ASCII text counts half its length, rounded up: 4 characters give 2, 3 give 2, 1 gives 1 and
    // 7,000 give 3,500. The "é" is a single character of two UTF-8 bytes and counts 2, so it is
    // not halved like ASCII. The empty text counts 0.
    for (const Case& c : {Case{QStringLiteral("é"), 2}, Case{QStringLiteral("abcd"), 2}, Case{QStringLiteral("abc"), 2},
                          Case{QStringLiteral("a"), 1}, Case{QString(), 0}, Case{QStringLiteral("a").repeated(7000), 3500}})
        EXPECT_EQ(estimatedTokens(c.text), c.tokens) << c.text.left(10).toStdString();
    // The arguments are prompt tokens, output tokens and context size. 100 + 100 needs 328 and not
    // 200, so 128 tokens are held back, and reaching the limit exactly still fits.
    EXPECT_TRUE(fits(100, 100, 328));
    EXPECT_FALSE(fits(100, 100, 327));
    // The same sum against the default context of 4,096: 3,500 + 400 + 128 = 4,028 fits, while
    // 3,600 + 400 + 128 = 4,128 does not.
    EXPECT_TRUE(fits(3500, 400, conservativeContextTokens));
    EXPECT_FALSE(fits(3600, 400, conservativeContextTokens));
    // The chat records on-device replies under the same name.
    EXPECT_EQ(modelName(), QStringLiteral("On-Device Model"));
    EXPECT_EQ(onDeviceModelName(), modelName());

    // Holds a system message at the front and another in the middle, because the transcript treats
    // the two differently.
    std::vector<ai::ChatMessageData> messages{{MessageRole::system, "Be kind."},
                                              {MessageRole::user, "Hi"},
                                              {MessageRole::assistant, "Hello"},
                                              {MessageRole::system, "Note"},
                                              {MessageRole::user, "More"}};
    // The leading system message is left out, since it travels as the instructions. The later one
    // stays and is labelled "Assistant". Entries are parted by a blank line.
    EXPECT_EQ(transcript(messages), QStringLiteral("User: Hi\n\nAssistant: Hello\n\nAssistant: Note\n\nUser: More"));
    // With nothing but the leading system message the transcript is empty, with no label and no
    // stray line feed.
    EXPECT_EQ(transcript({messages.front()}), QString());
}

// How respond() picks a task: a system message equal to the routing instructions means
// classification; one that starts with the library instructions means the library conversation;
// for anything else the flag decides between a grounded answer and a conversation. The cases below
// go through these choices, each against both formats.
TEST_F(SeriesOnDeviceChatTest, TheClientRoutesEachRequestToItsTask)
{
    for (const Server kind : {Server::ollama, Server::openAICompatibleLocal}) {
        SCOPED_TRACE(kind == Server::ollama ? "ollama" : "openai");
        // Empties the server before useServer adds its listing route; in the other order the probe
        // would lose that route.
        server.clear();
        useServer(kind);
        const OnDeviceChatClient client = OnDeviceChatClient::system();
        EXPECT_TRUE(client.isAvailable());

        // The library routing question: a declared yes/no, temperature 0, read as a word.
        server.route(chatPath(kind), ScriptedResponse::json(reply(kind, R"({"libraryTask":true})")));
        auto classified = run(client.respond(
            request({{MessageRole::system, ai::LibraryChatRouting::instructions()}, {MessageRole::user, "Open Tide"}}), false));
        // Fatal, because the lines below dereference the value. The description in the message
        // shows why the call failed.
        ASSERT_TRUE(classified.value) << classified.description().toStdString();
        // The server sent the JSON value true, and the client hands back the word "library". The
        // caller thus gets ordinary reply text and need not know about the structured form.
        EXPECT_EQ(classified.value->content, QStringLiteral("library"));
        EXPECT_EQ(classified.value->model, QStringLiteral("On-Device Model"));
        // Local replies carry a usage of zero, and a classification gives no finish reason, unlike
        // the library conversation, which reports "stop".
        EXPECT_EQ(classified.value->usage.totalTokens, 0);
        EXPECT_FALSE(classified.value->finishReason);
        json::Json body = lastBody(kind);
        // Ollama nests its sampling options under "options", while the OpenAI-compatible body
        // holds them at the top level. The same split applies to the token limit, there
        // num_predict against max_tokens.
        const json::Json temperature = kind == Server::ollama ? body["options"]["temperature"] : body["temperature"];
        // The request asked for 0.4 by default, so the 0 comes from the task.
        EXPECT_EQ(temperature.get<double>(), 0.0);
        // The property name is found in the request because the expected reply structure is sent
        // along with it.
        EXPECT_NE(body.dump().find("libraryTask"), std::string::npos);
        // The user's text goes out bare, without the "User: " label of a transcript. Index 0 holds
        // the instructions, index 1 the prompt.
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
        // The conversation sends several turns as one labelled user message, and the system text
        // is missing from it because it already stands at index 0.
        EXPECT_EQ(QString::fromStdString(body["messages"][1]["content"].get<std::string>()),
                  QStringLiteral("User: Hi\n\nAssistant: Hello\n\nUser: More"));
        const json::Json conversedTemperature = kind == Server::ollama ? body["options"]["temperature"] : body["temperature"];
        EXPECT_DOUBLE_EQ(conversedTemperature.get<double>(), 0.4);
        // The limit and the temperature above are the defaults of request(), passed on unchanged.
        const json::Json limit = kind == Server::ollama ? body["options"]["num_predict"] : body["max_tokens"];
        EXPECT_EQ(limit.get<int>(), 300);

        // The library instructions only after other text: an ordinary conversation.
        auto notLibrary = run(client.respond(
            request({{MessageRole::system, "Note.\n" + LibraryActionService::instructions()}, {MessageRole::user, "Hi"}}), false));
        // No new route was set, so the single scripted reply "Gladly." answers once more. The
        // library instructions follow "Note." here; only at the very start of the system message
        // would they select the library conversation.
        ASSERT_TRUE(notLibrary.value) << notLibrary.description().toStdString();
        EXPECT_EQ(notLibrary.value->content, QStringLiteral("Gladly."));
        EXPECT_EQ(lastBody(kind).dump().find("library operation"), std::string::npos);

        // Without messages the flag chooses the task, which then finds nothing to answer.
        const int sent = server.requestCount(chatPath(kind));
        auto grounded = run(client.respond(request({}), true));
        // Both values of the flag give the same kind of failure, a chat error and not a crash on
        // the missing first message.
        EXPECT_EQ(chatError(grounded.failure), OnDeviceChatError::Kind::unavailable);
        auto empty = run(client.respond(request({}), false));
        EXPECT_EQ(chatError(empty.failure), OnDeviceChatError::Kind::unavailable);
        EXPECT_EQ(server.requestCount(chatPath(kind)), sent);
    }
}

// Three ways to fail, told apart by where they arise: the local estimate before sending, the
// server's own context error, and a refusal in the reply. Only the first two become a chat error.
TEST_F(SeriesOnDeviceChatTest, OverflowsAndRefusals)
{
    useServer(Server::ollama);
    const OnDeviceChatClient client = OnDeviceChatClient::system();
    // 7,200 ASCII bytes with 400 tokens out do not fit 4,096: nothing is sent.
    auto tooLarge = run(client.respond(request({{MessageRole::system, QString(7200 - 8, u'x')}, {MessageRole::user, "Hi"}}, 0.4, 400), false));
    // The 7,192 x's and the transcript "User: Hi" with its 8 characters make 7,200 bytes, so 3,600
    // tokens. With 400 for the output and the 128 held back that is 4,128, which is 32 over the
    // context.
    EXPECT_EQ(chatError(tooLarge.failure), OnDeviceChatError::Kind::overflow);
    EXPECT_EQ(OnDeviceChatError(OnDeviceChatError::Kind::overflow).description(),
              QStringLiteral("This request is too large for On-Device Model."));
    EXPECT_EQ(server.requestCount("/api/chat"), 0);

    // The server's own context overflow becomes the same failure in a conversation.
    server.route("/api/chat", ScriptedResponse::json(R"({"error":"the input length exceeds the context length"})", 400));
    // This short request passes the local estimate and does reach the server. The failure is
    // recognised from the server's error reply, so both overflows look the same to a caller.
    auto overflowed = run(client.respond(request({{MessageRole::system, "Be brief."}, {MessageRole::user, "Hi"}}), false));
    EXPECT_EQ(chatError(overflowed.failure), OnDeviceChatError::Kind::overflow) << overflowed.description().toStdString();

    // A refusal is passed on as the model layer's failure.
    server.route("/api/chat", ScriptedResponse::json(reply(Server::ollama, "I can't help with that.")));
    // Calls the task directly, without the client's routing. The scripted reply is a plain
    // sentence where the task expects its declared JSON object.
    auto refused = run(SeriesOnDeviceChat::classifyChatTask(
        request({{MessageRole::system, ai::LibraryChatRouting::instructions()}, {MessageRole::user, "x"}})));
    // Both checks are needed: the first shows that there is a failure, the second that it is not
    // one of the chat's own kinds.
    EXPECT_TRUE(refused.failure);
    EXPECT_FALSE(chatError(refused.failure));

    // The series routing question measures nothing and needs messages.
    EXPECT_EQ(run(SeriesOnDeviceChat::shouldSearch({})).serviceError().kind(), ai::AIServiceError::Kind::invalidResponse);
    server.route("/api/chat", ScriptedResponse::json(reply(Server::ollama, R"({"searchSeries":true})")));
    // Two messages are enough here; the task takes them as a list, without a request object, and
    // so without a temperature or token limit from the caller.
    auto search = run(SeriesOnDeviceChat::shouldSearch({{MessageRole::system, "Decide."}, {MessageRole::user, "Who?"}}));
    ASSERT_TRUE(search.value) << search.description().toStdString();
    // `value` is an optional around the bool. The assertion above tests that an answer came, this
    // line what the answer was.
    EXPECT_TRUE(*search.value);
    // The task's own limit of 32 tokens, enough for a single yes/no object.
    EXPECT_EQ(lastBody(Server::ollama)["options"]["num_predict"].get<int>(), 32);
}

// Checks both directions of the task: how the titles and the question are written into the prompt,
// and how the declared reply becomes an intent.
TEST_F(SeriesOnDeviceChatTest, OpeningQuestionsAreInterpretedFromADeclaredReply)
{
    // The titles form a compact JSON array, with no space after the comma.
    EXPECT_EQ(SeriesOnDeviceChat::titlesJson({QStringLiteral("Sea Glass"), QStringLiteral("Harbor")}), QStringLiteral(R"(["Sea Glass","Harbor"])"));
    EXPECT_EQ(SeriesOnDeviceChat::titlesJson({QStringLiteral("Either/Or"), QStringLiteral("Été")}), QStringLiteral(R"(["Either\/Or","Été"])"));
    EXPECT_EQ(SeriesOnDeviceChat::titlesJson({}), QStringLiteral("[]"));

    useServer(Server::openAICompatibleLocal);
    struct Case {
        QByteArray reply;
        ai::SeriesOpeningIntent intent;
    };
    // "firstWords" and "opening" both give an opening intent and differ in its second argument,
    // true for the first words. The book reference is kept as sent, with its leading space in "
    // Sea Glass". For analysis the reference "Tide" is dropped.
    const std::vector<Case> cases = {
        {R"({"kind":"firstWords","bookReference":""})", ai::SeriesOpeningIntent::opening(QString(), true)},
        {R"({"kind":"opening","bookReference":" Sea Glass"})", ai::SeriesOpeningIntent::opening(QStringLiteral(" Sea Glass"), false)},
        {R"({"kind":"analysis","bookReference":"Tide"})", ai::SeriesOpeningIntent::analysis()},
        {R"({"kind":"unclear","bookReference":""})", ai::SeriesOpeningIntent::unclear()},
        // Kinds are compared exactly: anything else is an unclear question.
        {R"({"kind":"Opening","bookReference":"Sea Glass"})", ai::SeriesOpeningIntent::unclear()},
        {R"({"kind":"summary","bookReference":""})", ai::SeriesOpeningIntent::unclear()},
    };
    // The route is set anew for each case, so that each call gets its own reply. Question and
    // titles stay the same, which lets the prompt be checked once after the loop.
    for (const Case& c : cases) {
        server.route("/v1/chat/completions", ScriptedResponse::json(reply(Server::openAICompatibleLocal, c.reply)));
        auto intent = run(SeriesOnDeviceChat::interpretOpening(QStringLiteral("How does it begin?"), {QStringLiteral("Either/Or")}));
        // Even an unknown kind is a successful result with the intent unclear; an unusable reply
        // would leave `value` empty and stop the test here.
        ASSERT_TRUE(intent.value) << intent.description().toStdString();
        EXPECT_EQ(*intent.value, c.intent) << c.reply.toStdString();
    }
    const json::Json body = lastBody(Server::openAICompatibleLocal);
    // In this ordinary string "\\/" stands for a backslash and a solidus, the same text that
    // titlesJson wrote above as \/ in a raw string.
    EXPECT_EQ(QString::fromStdString(body["messages"][1]["content"].get<std::string>()),
              QStringLiteral("Linked book titles in reading order:\n[\"Either\\/Or\"]\n\nLatest question:\nHow does it begin?"));
    // The 96 tokens and the temperature 0 are set by the task, since its caller passes neither.
    EXPECT_EQ(body["max_tokens"].get<int>(), 96);
    EXPECT_EQ(body["temperature"].get<double>(), 0.0);
}

// Follows a grounded answer from the declared reply to the JSON text the caller receives. The
// three scripted replies are used up in order, one for each respond() call in the pass, so adding
// or moving a call shifts the replies of those after it.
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
        // The system text matches neither library form, so the flag true selects the grounded
        // answer. The options 0.3 and 500 differ from the defaults of request() and so can be
        // recognised in the body.
        const auto grounded = request({{MessageRole::system, "Answer from evidence."}, {MessageRole::assistant, "ignored"},
                                       {MessageRole::user, "Question:\nWho left?"}},
                                      0.3, 500);
        auto answered = run(client.respond(grounded, true));
        ASSERT_TRUE(answered.value) << answered.description().toStdString();
        // The claims are written out again as compact JSON with kind, text and sources in this
        // order. Spaces around the text survive, and the solidus stays unescaped here, while the
        // library block writes it as \/.
        EXPECT_EQ(answered.value->content,
                  QStringLiteral(R"({"claims":[{"kind":"supported","text":" Lee / left ","sources":[2,2]},{"kind":"gap","text":"Why?","sources":[]}]})"));
        EXPECT_EQ(answered.value->usage.totalTokens, 0);
        EXPECT_EQ(answered.value->model, QStringLiteral("On-Device Model"));
        const json::Json body = lastBody(kind);
        // The first 21 characters are the whole of "Answer from evidence."; more text may follow
        // in the sent message, so the rest is not compared.
        EXPECT_EQ(QString::fromStdString(body["messages"][0]["content"].get<std::string>()).left(21), QStringLiteral("Answer from evidence."));
        // The assistant's "ignored" is missing and there is no "User: " label: the user's text
        // alone is the prompt.
        EXPECT_EQ(QString::fromStdString(body["messages"][1]["content"].get<std::string>()), QStringLiteral("Question:\nWho left?"));
        // A grounded answer takes both options from the request, whereas the library conversation
        // below fixes its temperature at 0.
        EXPECT_DOUBLE_EQ((kind == Server::ollama ? body["options"]["temperature"] : body["temperature"]).get<double>(), 0.3);
        EXPECT_EQ((kind == Server::ollama ? body["options"]["num_predict"] : body["max_tokens"]).get<int>(), 500);
        const std::string sent = body.dump();
        // The body is searched as compact JSON, so the pieces must be written without a space
        // after a colon or comma.
        for (const char* piece : {"\"maxItems\":8", "\"enum\":[\"supported\",\"inference\",\"conflict\",\"gap\"]",
                                  "One concise statement without citation markers."})
            EXPECT_NE(sent.find(piece), std::string::npos) << piece;

        auto none = run(client.respond(grounded, true));
        ASSERT_TRUE(none.value) << none.description().toStdString();
        // An empty list of claims is a valid answer and comes back as an empty array, not as a
        // failure.
        EXPECT_EQ(none.value->content, QStringLiteral(R"({"claims":[]})"));
        // A kind in another letter case is no kind: the answer is refused as an invalid response.
        const auto refused = run(client.respond(grounded, true));
        EXPECT_FALSE(refused.value);
        // Seen by its caller as a service error, the same kind an unusable reply from a remote
        // provider would have, with its fixed wording.
        EXPECT_EQ(refused.serviceError().kind(), ai::AIServiceError::Kind::invalidResponse);
        EXPECT_EQ(refused.description(), QStringLiteral("Invalid response from AI provider"));
    }
}

// Follows the library conversation through the whole round: the model's declared reply, the text
// block written from it, and LibraryAction::parse reading that block back. The four scripted
// replies belong to the four respond() calls in their order.
TEST_F(SeriesOnDeviceChatTest, TheLibraryConversationWritesItsActionsAsTheBlockTheLibraryChatReads)
{
    // The metadata comes after the instructions, so the system message still starts with them and
    // is recognised as the library conversation.
    const QString library = LibraryActionService::instructions() + QStringLiteral("\nLibrary metadata: Tide (D1)");
    for (const Server kind : {Server::ollama, Server::openAICompatibleLocal}) {
        SCOPED_TRACE(kind == Server::ollama ? "ollama" : "openai");
        server.clear();
        useServer(kind);
        const OnDeviceChatClient client = OnDeviceChatClient::system();
        server.route(
            chatPath(kind),
            std::vector<ScriptedResponse>{
                // A series, then a book that names it by title; empty and null texts are left out,
                // a position of 0 is kept, a solidus is escaped.
                ScriptedResponse::json(reply(kind, R"({"actions":[
                    {"kind":"createSeries","targetID":null,"targetTitle":"","seriesID":null,"seriesTitle":null,"title":"Ebb/Flow","content":null,"position":null},
                    {"kind":"createDocument","seriesTitle":"Ebb/Flow","title":"Été","content":"","position":0}],
                    "answer":"Both await your review."})")),
                ScriptedResponse::json(reply(kind, R"({"actions":[],"answer":"Which Tide do you mean?"})")),
                ScriptedResponse::json(reply(kind, R"({"actions":[{"kind":"openSeries","targetID":"S"}],"answer":""})")),
                ScriptedResponse::json(reply(kind, R"({"actions":[{"kind":"deleteDocument"}],"answer":"x"})"))});
        // The temperature 0.7 is there to be overridden and the limit 800 to be kept; both are
        // looked up in the sent body below.
        const auto turn = request({{MessageRole::system, library},
                                   {MessageRole::user, "Make a series Ebb/Flow with a book"},
                                   {MessageRole::assistant, "Sure."},
                                   {MessageRole::user, "Go"}},
                                  0.7, 800);
        // The flag is true here and false in the later calls with the same request. The library
        // instructions are looked at first, so the flag makes no difference.
        auto planned = run(client.respond(turn, true));
        ASSERT_TRUE(planned.value) << planned.description().toStdString();
        // The visible answer, a line feed, then the actions between their tags. Of the eight
        // fields of the first action just kind and title remain, and the second loses its empty
        // content but keeps position 0.
        EXPECT_EQ(planned.value->content,
                  QStringLiteral("Both await your review.\n<library_actions>[{\"kind\":\"createSeries\",\"title\":\"Ebb\\/Flow\"},"
                                 "{\"kind\":\"createDocument\",\"seriesTitle\":\"Ebb\\/Flow\",\"title\":\"Été\",\"position\":0}]"
                                 "</library_actions>"));
        // The library conversation reports "stop" itself, with or without a block.
        EXPECT_EQ(planned.value->finishReason, std::optional<QString>(QStringLiteral("stop")));
        EXPECT_EQ(planned.value->model, QStringLiteral("On-Device Model"));
        EXPECT_EQ(planned.value->usage.totalTokens, 0);
        // The library chat reads it as it reads a provider's reply.
        const auto parsed = LibraryAction::parse(planned.value->content, true);
        ASSERT_TRUE(parsed);
        // The block and the line feed before it are gone from what the author sees.
        EXPECT_EQ(parsed->visibleText, QStringLiteral("Both await your review."));
        // Fatal, since the next lines index into the list.
        ASSERT_EQ(parsed->actions.size(), 2u);
        EXPECT_EQ(parsed->actions[0].kind, LibraryAction::Kind::createSeries);
        // Reading undoes the escape: Ebb\/Flow in the block is Ebb/Flow again in the action.
        EXPECT_EQ(parsed->actions[0].title, std::optional<QString>(QStringLiteral("Ebb/Flow")));
        EXPECT_EQ(parsed->actions[1].kind, LibraryAction::Kind::createDocument);
        EXPECT_EQ(parsed->actions[1].seriesTitle, std::optional<QString>(QStringLiteral("Ebb/Flow")));
        // A present 0 and not an absent position: the zero has passed through both writing and
        // parsing.
        EXPECT_EQ(parsed->actions[1].position, std::optional<std::int64_t>(0));

        // What was asked: the extended instructions, the transcript, temperature 0 whatever the
        // request says, the request's token limit, and the declared reply with its optional texts.
        json::Json body = lastBody(kind);
        const QString system = QString::fromStdString(body["messages"][0]["content"].get<std::string>());
        // The order is instructions, metadata, then the addition. Only the start is compared
        // because further text may follow it.
        EXPECT_TRUE(system.startsWith(library + SeriesOnDeviceChat::libraryInstructionAddition())) << system.left(80).toStdString();
        // The addition brings its own leading line feed, without which its first sentence would
        // run on from the last metadata line.
        EXPECT_TRUE(SeriesOnDeviceChat::libraryInstructionAddition().startsWith(QStringLiteral("\nReturn the structured response.")));
        EXPECT_EQ(QString::fromStdString(body["messages"][1]["content"].get<std::string>()),
                  QStringLiteral("User: Make a series Ebb/Flow with a book\n\nAssistant: Sure.\n\nUser: Go"));
        EXPECT_EQ((kind == Server::ollama ? body["options"]["temperature"] : body["temperature"]).get<double>(), 0.0);
        EXPECT_EQ((kind == Server::ollama ? body["options"]["num_predict"] : body["max_tokens"]).get<int>(), 800);
        const std::string sent = body.dump();
        // The optional fields are declared as a type or null, which is why the replies above may
        // hold null for them. The enum lists the eight kinds, and "deleteDocument" in the last
        // scripted reply is not among them.
        for (const char* piece : {"\"maxItems\":20", "\"targetID\":{\"description\":\"Existing target UUID copied exactly from library metadata; nil for creation\",\"type\":[\"string\",\"null\"]}",
                                  "\"position\":{\"description\":\"One-based final reading position, only for reorderDocument\",\"type\":[\"integer\",\"null\"]}",
                                  "\"enum\":[\"openDocument\",\"openSeries\",\"createDocument\",\"createSeries\",\"renameDocument\",\"renameSeries\",\"moveDocument\",\"reorderDocument\"]",
                                  "never claim an operation already succeeded."})
            EXPECT_NE(sent.find(piece), std::string::npos) << piece;

        // A question back carries no block at all, and still finishes with "stop".
        auto question = run(client.respond(turn, false));
        // This is the second scripted reply, whose list of actions is empty.
        ASSERT_TRUE(question.value) << question.description().toStdString();
        EXPECT_EQ(question.value->content, QStringLiteral("Which Tide do you mean?"));
        EXPECT_EQ(question.value->finishReason, std::optional<QString>(QStringLiteral("stop")));

        // An empty answer leaves the block after its line feed; an action keeps only what it names.
        auto opened = run(client.respond(turn, false));
        ASSERT_TRUE(opened.value) << opened.description().toStdString();
        // Text before the block is empty, yet the line feed stays, so the block's place is the
        // same in both cases. The action had no other fields and none are added.
        EXPECT_EQ(opened.value->content, QStringLiteral("\n<library_actions>[{\"kind\":\"openSeries\",\"targetID\":\"S\"}]</library_actions>"));

        // A kind the library does not know breaks the declared reply: no reply, no block.
        EXPECT_FALSE(run(client.respond(turn, false)).value);
    }
}

// Calls converseLibrary directly, so the limits are tested apart from the client's choice of task.
TEST_F(SeriesOnDeviceChatTest, TheLibraryConversationWithoutATurnAndItsLimits)
{
    useServer(Server::ollama);
    // Only the instructions: an empty transcript under the extended instructions.
    server.route("/api/chat", ScriptedResponse::json(reply(Server::ollama, R"({"actions":[],"answer":"Hello."})")));
    auto alone = run(SeriesOnDeviceChat::converseLibrary(request({{MessageRole::system, LibraryActionService::instructions()}})));
    ASSERT_TRUE(alone.value) << alone.description().toStdString();
    EXPECT_EQ(alone.value->content, QStringLiteral("Hello."));
    // The user message is still sent, with empty content, so index 1 exists even without a turn.
    EXPECT_EQ(lastBody(Server::ollama)["messages"][1]["content"].get<std::string>(), "");

    // A request without any message fails as unavailable, as the other tasks do through the
    // client.
    EXPECT_EQ(chatError(run(SeriesOnDeviceChat::converseLibrary(request({}))).failure), OnDeviceChatError::Kind::unavailable);
    // Too large before generating: nothing is sent.
    const int sent = server.requestCount("/api/chat");
    // The 6,000 x's count 3,000 tokens; with the default 300 out and the 128 held back that is
    // 3,428 and would still fit. The instructions and the task's addition to them push it over, so
    // the estimate has to cover the extended text.
    auto tooLarge = run(SeriesOnDeviceChat::converseLibrary(
        request({{MessageRole::system, LibraryActionService::instructions() + QString(6000, u'x')}, {MessageRole::user, "Go"}})));
    EXPECT_EQ(chatError(tooLarge.failure), OnDeviceChatError::Kind::overflow);
    EXPECT_EQ(server.requestCount("/api/chat"), sent);
    // The server's context overflow during generation is the same failure.
    server.route("/api/chat", ScriptedResponse::json(R"({"error":"the input length exceeds the context length"})", 400));
    // The same request without the x's passes the estimate and is answered by the server's error.
    auto overflowed = run(SeriesOnDeviceChat::converseLibrary(
        request({{MessageRole::system, LibraryActionService::instructions()}, {MessageRole::user, "Go"}})));
    EXPECT_EQ(chatError(overflowed.failure), OnDeviceChatError::Kind::overflow) << overflowed.description().toStdString();
    // More than twenty actions break the declared reply.
    QByteArray many = R"({"answer":"x","actions":[)";
    // One action more than the 20 the declared structure allows. The comma goes before every
    // element but the first.
    for (int i = 0; i < 21; ++i)
        many += QByteArray(i ? "," : "") + R"({"kind":"openDocument","targetID":"D"})";
    // Closes the array and the object, so the reply is well-formed JSON and fails on the number of
    // actions alone.
    server.route("/api/chat", ScriptedResponse::json(reply(Server::ollama, many + "]}")));
    auto tooMany = run(SeriesOnDeviceChat::converseLibrary(
        request({{MessageRole::system, LibraryActionService::instructions()}, {MessageRole::user, "Go"}})));
    // A failure is there, but not an OnDeviceChatError: a reply that breaks its structure is
    // reported differently from an overflow.
    EXPECT_TRUE(tooMany.failure);
    EXPECT_FALSE(chatError(tooMany.failure));
}

} // namespace series_on_device_chat_tests

using namespace series_on_device_chat_tests;
