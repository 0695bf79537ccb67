#include "services/ai/AITestSupport.h"

#include "services/ai/providers/OpenAIService.h"
#include "platform/JsonCoding.h"

using namespace mirefell;
using namespace mirefell::test;

namespace openai_service_tests {

class OpenAIServiceTest : public AIProviderTest {
protected:
    std::shared_ptr<OpenAIService> client(std::optional<QString> key = QStringLiteral("sk-open-secret"))
    {
        auto service = OpenAIService::create(server.url(QStringLiteral("/v1")), {}, keyProvider(key));
        service->setClock([this] { return now; });
        return service;
    }
};

TEST_F(OpenAIServiceTest, ChatsThroughResponsesAndReadsTheReply)
{
    server.route("/v1/responses", ScriptedResponse::json(R"({"model":"gpt-4o-2024","status":"incomplete",
        "incomplete_details":{"reason":"max_output_tokens"},
        "output":[{"type":"reasoning"},{"type":"message","role":"assistant","content":[
            {"type":"output_text","text":"Hi"},{"type":"refusal","text":"x"},{"type":"output_text","text":" there"}]}],
        "usage":{"input_tokens":500,"output_tokens":1500,"total_tokens":1}})"));
    auto request = AIProviderTest::request(QStringLiteral("gpt-4o"),
                                           {ChatMessageData(MessageRole::system, "S1"),
                                            ChatMessageData(MessageRole::user, "U1"),
                                            ChatMessageData(MessageRole::assistant, "A1"),
                                            ChatMessageData(MessageRole::system, "S2")});
    const auto reply = run(client()->chat(request));
    ASSERT_FALSE(reply.failure) << reply.description().toStdString();
    EXPECT_EQ(reply.value->content, "Hi there");
    EXPECT_EQ(reply.value->finishReason, "max_output_tokens");
    EXPECT_EQ(reply.value->model, "gpt-4o-2024");
    EXPECT_EQ(reply.value->usage.totalTokens, 2000);
    EXPECT_DOUBLE_EQ(reply.value->usage.estimatedCost, 0.01625);

    const auto sent = server.requests().last();
    EXPECT_EQ(sent.header("authorization"), "Bearer sk-open-secret");
    const auto body = json::Json::parse(sent.body.toStdString());
    EXPECT_EQ(body["instructions"], "S1\n\nS2");
    EXPECT_FALSE(body.contains("temperature")); // the catalog lets no OpenAI model take one
    EXPECT_EQ(body["stream"], false);
    EXPECT_EQ(body["max_output_tokens"], 256);
    ASSERT_EQ(body["input"].size(), 2u);
    EXPECT_EQ(body["input"][0]["content"][0]["type"], "input_text");
    EXPECT_EQ(body["input"][1]["content"][0]["type"], "output_text");
}

TEST_F(OpenAIServiceTest, ChatFailures)
{
    const QString model = QStringLiteral("gpt-4o");
    struct Case {
        ScriptedResponse response;
        AIServiceError expected;
    };
    const std::vector<Case> cases = {
        {ScriptedResponse::json(R"({"output":[{"type":"message","role":"user","content":[{"type":"output_text","text":"x"}]}]})"),
         AIServiceError::httpError(502, "No assistant content returned")},
        {ScriptedResponse::json(R"({"error":{"message":"m"}})", 429), AIServiceError::rateLimited(model)},
        {ScriptedResponse::json(R"({"error":{"message":"slow","type":"rate_limit_exceeded"}})", 400),
         AIServiceError::rateLimited(model)},
        {ScriptedResponse::json(R"({"error":{"message":"no such model","code":"model_not_found"}})", 400),
         AIServiceError::httpError(404, "Model not found: no such model")},
        {ScriptedResponse::json(R"({"error":{"message":"Incorrect API key sk-open-secret"}})", 401),
         AIServiceError::httpError(401, "Incorrect API key [redacted]")},
        {ScriptedResponse::json(R"({"error":{}})", 500), AIServiceError::httpError(500, "Unknown error")},
        {ScriptedResponse::text("gateway", 502), AIServiceError::httpError(502, "gateway")},
    };
    for (const auto& c : cases) {
        server.route("/v1/responses", c.response);
        EXPECT_EQ(run(client()->chat(request(model))).serviceError(), c.expected) << c.expected.description().toStdString();
    }
    // A success body that does not read is the reading failure itself.
    server.route("/v1/responses", ScriptedResponse::json(R"({"output":{}})"));
    const auto unreadable = run(client()->chat(request(model)));
    EXPECT_THROW(std::rethrow_exception(unreadable.failure), PlatformError);
}

TEST_F(OpenAIServiceTest, ListsTextModelsWithReadableNames)
{
    server.route("/v1/models", ScriptedResponse::json(R"({"data":[{"id":"text-embedding-3-small"},{"id":"whisper-1"},
        {"id":"tts-1-hd"},{"id":"gpt-4o-realtime-preview"},{"id":"dall-e-3"},{"id":"omni-moderation-latest"},
        {"id":"o3","owned_by":"system"},{"id":"gpt-4.1"},{"id":"gpt-4-turbo"}]})"));
    const auto models = run(client()->availableModels(ModelDiscoveryCachePolicy::reloadIgnoringCache));
    ASSERT_FALSE(models.failure) << models.description().toStdString();
    QStringList names;
    for (const auto& model : *models.value)
        names << model.name;
    EXPECT_EQ(names, QStringList({"GPT 4 Turbo", "GPT 4.1", "o3"}));
    EXPECT_EQ(models.value->back().description, "Provided by system");
    EXPECT_EQ(OpenAIService::formatModelName("o3-mini"), "o3 Mini");
}

TEST_F(OpenAIServiceTest, AvailabilityRemembersHttpAnswersOnly)
{
    server.route("/v1/models", ScriptedResponse::json(R"({"error":{}})", 401));
    auto service = client();
    EXPECT_FALSE(run(service->checkAvailability()).value.value());
    now = now.addSecs(30);
    EXPECT_FALSE(run(service->checkAvailability()).value.value());
    EXPECT_EQ(server.requestCount("/v1/models"), 1);
    now = now.addSecs(31);
    server.route("/v1/models", ScriptedResponse::json(R"({"data":[]})"));
    EXPECT_TRUE(run(service->checkAvailability()).value.value());
    EXPECT_EQ(server.requestCount("/v1/models"), 2);

    auto keyless = client(std::nullopt);
    EXPECT_FALSE(run(keyless->checkAvailability()).value.value());
    EXPECT_EQ(server.requestCount("/v1/models"), 2);

    // An empty key is still a key: the request goes out and the server's answer decides.
    server.route("/v1/models", ScriptedResponse::json(R"({"error":{}})", 401));
    EXPECT_FALSE(run(client(QString())->checkAvailability()).value.value());
    ASSERT_EQ(server.requestCount("/v1/models"), 3);
    EXPECT_EQ(server.requests().last().header("authorization").trimmed(), "Bearer");
}

TEST_F(OpenAIServiceTest, StreamsDeltasAndTheFinalUsage)
{
    std::vector<QByteArray> pieces = {
        "event: response.created\n",
        sse(R"({"type":"response.created","response":{"status":"in_progress"}})"),
        ": keep-alive\n\n",
        "data: {\"type\":\"response.output_text.delta\",\"del",
        "ta\":\"Hel\"}\n\n",
        sse(R"({"type":"response.output_text.delta"})"),
        sse(R"({"type":"response.output_text.delta","delta":"lo"})"),
        "data: [DONE]\n\n",
        sse(R"({"type":"response.completed","response":{"usage":{"input_tokens":12,"output_tokens":34}}})"),
        sse(R"({"type":"response.output_text.delta","delta":"ignored"})"),
    };
    server.route("/v1/responses", ScriptedResponse::events(pieces, 2));
    const auto streamed = runStream(client()->stream(request(QStringLiteral("gpt-5.6-luna"))));
    ASSERT_FALSE(streamed.failure) << streamed.description().toStdString();
    EXPECT_EQ(streamed.text(), "Hello");
    ASSERT_EQ(streamed.chunks.size(), 3u);
    EXPECT_TRUE(streamed.chunks.back().isComplete);
    EXPECT_EQ(streamed.chunks.back().usage->totalTokens, 46);
}

TEST_F(OpenAIServiceTest, StreamErrors)
{
    const QString model = QStringLiteral("gpt-4o");
    struct Case {
        QByteArray event;
        AIServiceError expected;
    };
    const std::vector<Case> cases = {
        {R"({"type":"response.failed","response":{"error":{"code":"model_not_found","message":"gone"}}})",
         AIServiceError::httpError(404, "Model not found: gone")},
        {R"({"type":"error","error":{"message":"boom"}})", AIServiceError::httpError(0, "boom")},
        {R"({"type":"error","error":{"type":"rate_limit_exceeded"}})", AIServiceError::rateLimited(model)},
    };
    for (const auto& c : cases) {
        server.route("/v1/responses", ScriptedResponse::events({sse(c.event)}));
        EXPECT_EQ(runStream(client()->stream(request(model))).serviceError(), c.expected);
    }
    // A refused stream fails on its status alone, whatever error object its body holds; only 429
    // is told apart.
    const std::vector<std::pair<ScriptedResponse, AIServiceError>> refusals = {
        {ScriptedResponse::json("{}", 503), AIServiceError::httpError(503, std::nullopt)},
        {ScriptedResponse::json(R"({"error":{"message":"model failed to load"}})", 500),
         AIServiceError::httpError(500, std::nullopt)},
        {ScriptedResponse::json(R"({"error":{"type":"rate_limit_exceeded","message":"slow"}})", 400),
         AIServiceError::httpError(400, std::nullopt)},
        {ScriptedResponse::json(R"({"error":{"code":"model_not_found","message":"gone"}})", 400),
         AIServiceError::httpError(400, std::nullopt)},
        {ScriptedResponse::json(R"({"error":{"message":"busy"}})", 429), AIServiceError::rateLimited(model)},
    };
    for (const auto& [response, expected] : refusals) {
        server.route("/v1/responses", response);
        const auto refused = runStream(client()->stream(request(model)));
        EXPECT_TRUE(refused.callFailed);
        EXPECT_EQ(refused.serviceError(), expected);
    }
    server.route("/v1/responses", ScriptedResponse::json(R"({"error":{"message":"model failed to load"}})", 500));
    EXPECT_EQ(runStream(client()->stream(request(model))).description(), "HTTP error 500: Unknown error");
}

TEST_F(OpenAIServiceTest, AStalledStreamTimesOutAsANetworkError)
{
    ScriptedResponse stalled = ScriptedResponse::events({sse(R"({"type":"response.output_text.delta","delta":"a"})")});
    stalled.stallAfterPieces = true;
    server.route("/v1/responses", stalled);
    // The request itself waits 60 s for data; the session's shorter wait applies only without one,
    // so a stalled stream here is ended by the whole-transfer bound.
    auto bounded = OpenAIService::create(server.url("/v1"), AISession::create({60, 0.5, false}), keyProvider("k"));
    const auto streamed = runStream(bounded->stream(request("gpt-4o")));
    EXPECT_EQ(streamed.text(), "a");
    EXPECT_EQ(streamed.serviceError(), AIServiceError::networkError("The request timed out."));
}

} // namespace openai_service_tests

using namespace openai_service_tests;
