#include "services/ai/AITestSupport.h"

#include "services/ai/providers/GeminiBodies.h"
#include "services/ai/providers/GeminiService.h"
#include "platform/JsonCoding.h"

using namespace mirefell;
using namespace mirefell::test;

namespace gemini_service_tests {

const QString key = QStringLiteral("AIzaSecretKey");

class GeminiServiceTest : public AIProviderTest {
protected:
    std::shared_ptr<GeminiService> client(std::optional<QString> k = key)
    {
        return GeminiService::create(server.url("/v1beta"), {}, keyProvider(k));
    }
};

TEST_F(GeminiServiceTest, WithoutAKeyNothingIsAskedAndTheKeyIsCheckedBeforeTheCache)
{
    cache->cacheModels({AIModelInfo{"gemini-x", "Gemini X", AIProviderType::gemini}}, AIProviderType::gemini);
    for (const auto& k : {std::optional<QString>(), std::optional<QString>("   ")}) {
        EXPECT_FALSE(run(client(k)->checkAvailability()).value.value());
        EXPECT_EQ(run(client(k)->availableModels()).serviceError(), AIServiceError(AIServiceError::Kind::noAPIKey));
        EXPECT_EQ(run(client(k)->chat(request("gemini-x"))).serviceError(), AIServiceError(AIServiceError::Kind::noAPIKey));
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(run(client()->checkAvailability()).value.value());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(GeminiServiceTest, PagesTheModelListAndKeepsGenerativeModels)
{
    server.route("/v1beta/models", std::vector<ScriptedResponse>{
        ScriptedResponse::json(R"({"models":[{"name":"models/gemini-zeta","displayName":"Zeta","supportedGenerationMethods":["generateContent"]},
            {"name":"models/embedding-001","supportedGenerationMethods":["embedContent"]}],"nextPageToken":"p2"})"),
        ScriptedResponse::json(R"({"models":[{"name":"models/gemini-alpha","supportedGenerationMethods":["generateContent"],
            "inputTokenLimit":1048576,"outputTokenLimit":8192,"description":"d"},{"name":"models/","supportedGenerationMethods":["generateContent"]},
            {"name":"models/no-methods"}],"nextPageToken":"p3"})"),
        ScriptedResponse::json(R"({"models":[{"name":"models/gemini-mid","displayName":"Mid","supportedGenerationMethods":["generateContent"]}]})")});
    const auto models = run(client()->availableModels(ModelDiscoveryCachePolicy::reloadIgnoringCache));
    ASSERT_FALSE(models.failure) << models.description().toStdString();
    QStringList names;
    for (const auto& m : *models.value)
        names << m.name;
    EXPECT_EQ(names, QStringList({"gemini-alpha", "Mid", "Zeta"}));
    EXPECT_EQ(models.value->front().contextLength, 1048576);
    const auto pages = server.requestsTo("/v1beta/models");
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[1].query.queryItemValue("pageToken"), "p2");
    EXPECT_EQ(pages[0].header("x-goog-api-key"), key.toUtf8());
    EXPECT_FALSE(pages[0].query.hasQueryItem("key"));
    // The client's own headers and no others: no cache directives of the network layer.
    EXPECT_FALSE(pages[0].hasHeader("cache-control"));
    EXPECT_FALSE(pages[0].hasHeader("pragma"));
}

TEST_F(GeminiServiceTest, ModelListErrorsGiveHintsAndNeverShowTheKey)
{
    struct Case {
        ScriptedResponse response;
        QString expected;
    };
    const std::vector<Case> cases = {
        {ScriptedResponse::json(R"({"error":{"code":400,"message":"API key not valid: AIzaSecretKey","status":"INVALID_ARGUMENT"}})", 400),
         "HTTP error 400: API key not valid: [redacted] Check that the key is active and allowed to use the Gemini API in Google AI Studio."},
        {ScriptedResponse::text(QByteArray("\xff\xfe", 2), 403),
         "HTTP error 403: Check the key’s restrictions and project access in Google AI Studio."},
        {ScriptedResponse::json(R"({"error":{"status":"RESOURCE_EXHAUSTED"}})", 403),
         "Google Gemini quota or rate limit reached. Check your project’s usage in Google AI Studio or try again later."},
        {ScriptedResponse::json(R"({"error":{"code":500,"message":"x"}})"), "AI provider is currently unavailable"},
    };
    for (const auto& c : cases) {
        server.route("/v1beta/models", c.response);
        EXPECT_EQ(run(client()->availableModels(ModelDiscoveryCachePolicy::reloadIgnoringCache)).description(), c.expected);
    }
}

TEST_F(GeminiServiceTest, BuildsTurnsFromTheConversation)
{
    using R = MessageRole;
    auto body = [](std::vector<ChatMessageData> messages, QString model = "gemini-3.5-flash") {
        return json::Json::parse(wire::bytes(GeminiService::makeChatRequest(AIChatRequest(messages, model, 0.4, 99))).toStdString());
    };
    auto b = body({ChatMessageData(R::assistant, "Opening"), ChatMessageData(R::system, " Rules "),
                   ChatMessageData(R::user, "One"), ChatMessageData(R::system, "More"), ChatMessageData(R::user, " Two "),
                   ChatMessageData(R::user, "   "), ChatMessageData(R::assistant, "Answer"), ChatMessageData(R::user, "Three"),
                   ChatMessageData(R::assistant, "Trailing")});
    ASSERT_EQ(b["contents"].size(), 3u);
    EXPECT_EQ(b["contents"][0]["role"], "user");
    EXPECT_EQ(b["contents"][0]["parts"][0]["text"], "One\n\nTwo");
    EXPECT_EQ(b["contents"][1]["role"], "model");
    EXPECT_EQ(b["contents"][2]["parts"][0]["text"], "Three");
    EXPECT_EQ(b["systemInstruction"], json::Json::parse(R"({"parts":[{"text":"Rules\n\nMore"}]})"));
    EXPECT_EQ(b["generationConfig"], json::Json::parse(R"({"maxOutputTokens":99})"));

    b = body({ChatMessageData(R::system, "Only system")}, "gemini-3.1-flash-lite");
    EXPECT_EQ(b["contents"][0]["parts"][0]["text"], "Only system");
    EXPECT_DOUBLE_EQ(b["generationConfig"]["temperature"].get<double>(), 0.4);
    b = body({});
    EXPECT_EQ(b["contents"][0]["parts"][0]["text"], "Hello");
    EXPECT_FALSE(b.contains("systemInstruction"));
}

TEST_F(GeminiServiceTest, ChatRepliesAndErrors)
{
    server.route("/v1beta/models/gemini-2.5-flash:generateContent", ScriptedResponse::json(
        R"({"candidates":[{"content":{"parts":[{"text":"A"},{"inlineData":{}},{"text":"B"},{"text":"C"}]},"finishReason":"STOP"}],
            "usageMetadata":{"promptTokenCount":10,"candidatesTokenCount":20,"totalTokenCount":1}})"));
    const auto reply = run(client()->chat(request("gemini-2.5-flash")));
    ASSERT_FALSE(reply.failure) << reply.description().toStdString();
    EXPECT_EQ(reply.value->content, "ABC");
    EXPECT_EQ(reply.value->finishReason, "STOP");
    EXPECT_EQ(reply.value->usage.totalTokens, 30);
    EXPECT_EQ(reply.value->model, "gemini-2.5-flash");

    cache->cacheModels({AIModelInfo{"gemini-gone", "Gone", AIProviderType::gemini}}, AIProviderType::gemini);
    const QString path = "/v1beta/models/gemini-gone:generateContent";
    server.route(path, ScriptedResponse::json(R"({"error":{"code":404,"message":"not here","status":"NOT_FOUND"}})", 404));
    EXPECT_EQ(run(client()->chat(request("gemini-gone"))).serviceError(),
              AIServiceError::httpError(404, "Model not found: [gemini-gone] not here"));
    EXPECT_FALSE(cache->getLastKnownModels(AIProviderType::gemini));

    server.route(path, ScriptedResponse::text("plain failure", 500));
    EXPECT_EQ(run(client()->chat(request("gemini-gone"))).serviceError(),
              AIServiceError::httpError(500, "[gemini-gone] plain failure"));
    server.route(path, ScriptedResponse::json(R"({"error":{"code":429,"message":"slow"}})"));
    EXPECT_EQ(run(client()->chat(request("gemini-gone"))).serviceError(), AIServiceError::rateLimited("gemini-gone"));
}

TEST_F(GeminiServiceTest, AReplyAndAStreamRefuseAnAddressThatCannotBeFormedAlike)
{
    // A path that starts with "//" without a host: no request can be made of it.
    QUrl broken;
    broken.setScheme(QStringLiteral("http"));
    broken.setPath(QStringLiteral("//v1beta"));
    auto service = GeminiService::create(broken, {}, keyProvider(key));
    EXPECT_EQ(run(service->chat(request("gemini-2.5-flash"))).serviceError(),
              AIServiceError(AIServiceError::Kind::invalidURL));
    EXPECT_EQ(runStream(service->stream(request("gemini-2.5-flash"))).serviceError(),
              AIServiceError(AIServiceError::Kind::invalidURL));
}

TEST_F(GeminiServiceTest, StreamsFirstPartsAndEndsAtTheFinishReason)
{
    const QString path = "/v1beta/models/gemini-2.5-flash:streamGenerateContent";
    server.route(path, ScriptedResponse::events(
        {sse(R"({"candidates":[{"content":{"parts":[{"text":"Hel"}]}}],"usageMetadata":{"promptTokenCount":5}})"),
         "data:" + QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"skipped"}]}}]})") + "\n\n",
         "data: not json\n\n",
         "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"lo\"}]}",
         ",\"finishReason\":\"MAX_TOKENS\"}],\"usageMetadata\":{\"candidatesTokenCount\":7}}\n\n"},
        1));
    const auto streamed = runStream(client()->stream(request("gemini-2.5-flash")));
    ASSERT_FALSE(streamed.failure) << streamed.description().toStdString();
    EXPECT_EQ(streamed.text(), "Hello");
    EXPECT_EQ(streamed.chunks.back().finishReason, "max_tokens");
    EXPECT_EQ(streamed.chunks.back().usage->promptTokens, 5);
    EXPECT_EQ(streamed.chunks.back().usage->completionTokens, 7);
    EXPECT_EQ(server.requestsTo(path).last().query.queryItemValue("alt"), "sse");

    server.route(path, ScriptedResponse::events({sse(R"({"candidates":[{"content":{"parts":[{"text":"a"}]}}]})"),
                                                 sse(R"({"error":{"status":"RESOURCE_EXHAUSTED"}})")}));
    const auto limited = runStream(client()->stream(request("gemini-2.5-flash")));
    EXPECT_EQ(limited.text(), "a");
    EXPECT_EQ(limited.serviceError(), AIServiceError::rateLimited("gemini-2.5-flash"));

    server.route(path, ScriptedResponse::json(R"({"error":{"code":403,"message":"denied for AIzaSecretKey"}})", 403));
    const auto denied = runStream(client()->stream(request("gemini-2.5-flash")));
    EXPECT_TRUE(denied.callFailed);
    EXPECT_EQ(denied.serviceError(), AIServiceError::httpError(403, "[gemini-2.5-flash] denied for [redacted]"));
}

TEST_F(GeminiServiceTest, TitlesPreferAFlashModel)
{
    cache->cacheModels({AIModelInfo{"gemini-pro", "Pro", AIProviderType::gemini},
                        AIModelInfo{"gemini-flash-1", "Flash", AIProviderType::gemini}},
                       AIProviderType::gemini);
    server.route("/v1beta/models/gemini-flash-1:generateContent",
                 ScriptedResponse::json(R"({"candidates":[{"content":{"parts":[{"text":" Short title "}]}}]})"));
    EXPECT_EQ(run(client()->generateTitle("hello")).value, "Short title");
}

} // namespace gemini_service_tests

using namespace gemini_service_tests;
