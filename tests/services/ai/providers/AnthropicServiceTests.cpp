#include "services/ai/AITestSupport.h"

#include "services/ai/providers/AnthropicService.h"
#include "platform/JsonCoding.h"

#include <QTest>

using namespace mirefell;
using namespace mirefell::test;

namespace anthropic_service_tests {

class AnthropicServiceTest : public AIProviderTest {
protected:
    std::shared_ptr<AnthropicService> client(std::optional<QString> key = QStringLiteral("sk-ant-secret"))
    {
        auto service = AnthropicService::create(server.url(QStringLiteral("/v1")), {}, keyProvider(key));
        service->setClock([this] { return now; });
        return service;
    }
    json::Json lastBody(const QString& path)
    {
        return json::Json::parse(server.requestsTo(path).last().body.toStdString());
    }
};

TEST_F(AnthropicServiceTest, SendsTheMessagesBodyWithItsHeadersAndJoinsTheReplyText)
{
    server.route("/v1/messages", ScriptedResponse::json(R"({"model":"claude-haiku-4-5","stop_reason":"end_turn",
        "content":[{"type":"text","text":"Once "},{"type":"tool_use"},{"type":"text","text":"upon"}],
        "usage":{"input_tokens":1000000,"output_tokens":1000000}})"));
    auto request = AIProviderTest::request(QStringLiteral("claude-haiku-4-5"),
                                           {ChatMessageData(MessageRole::assistant, "Earlier answer"),
                                            ChatMessageData(MessageRole::system, "First system"),
                                            ChatMessageData(MessageRole::user, "Tell me"),
                                            ChatMessageData(MessageRole::system, "Second system")});
    const auto reply = run(client()->chat(request));
    ASSERT_FALSE(reply.failure) << reply.description().toStdString();
    EXPECT_EQ(reply.value->content, "Once upon");
    EXPECT_EQ(reply.value->finishReason, "end_turn");
    EXPECT_EQ(reply.value->usage.totalTokens, 2000000);
    EXPECT_DOUBLE_EQ(reply.value->usage.estimatedCost, 6.0); // 1.0 in + 5.0 out per million

    const auto sent = server.requestsTo("/v1/messages").last();
    EXPECT_EQ(sent.header("x-api-key"), "sk-ant-secret");
    EXPECT_EQ(sent.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_FALSE(sent.hasHeader("cache-control"));
    EXPECT_FALSE(sent.hasHeader("pragma"));
    const auto body = lastBody("/v1/messages");
    EXPECT_EQ(body["system"], "Second system");
    EXPECT_EQ(body["stream"], false);
    EXPECT_EQ(body["max_tokens"], 256);
    EXPECT_DOUBLE_EQ(body["temperature"].get<double>(), 0.5); // the catalog lets claude-haiku-4-5 take one
    ASSERT_EQ(body["messages"].size(), 2u);
    EXPECT_EQ(body["messages"][0]["role"], "assistant");
    EXPECT_EQ(body["messages"][1]["content"], "Tell me");

    run(client()->chat(AIProviderTest::request(QStringLiteral("claude-3-5-haiku-20241022"))));
    EXPECT_FALSE(lastBody("/v1/messages").contains("temperature"));
}

TEST_F(AnthropicServiceTest, OnlyAMissingKeyMeansNoKeyAnEmptyOneIsSent)
{
    const auto keyless = run(client(std::nullopt)->chat(request(QStringLiteral("claude-haiku-4-5"))));
    EXPECT_EQ(keyless.serviceError(), AIServiceError(AIServiceError::Kind::noAPIKey));
    EXPECT_FALSE(run(client(std::nullopt)->checkAvailability()).value.value());
    EXPECT_TRUE(server.requests().isEmpty());

    // Any text is a key, the empty one included: the provider's answer decides.
    EXPECT_TRUE(run(client(QString())->checkAvailability()).value.value());
    server.route("/v1/messages",
                 ScriptedResponse::json(R"({"type":"error","error":{"type":"authentication_error","message":"x-api-key header is required"}})", 401));
    const auto refused = run(client(QString())->chat(request(QStringLiteral("claude-haiku-4-5"))));
    EXPECT_EQ(refused.serviceError(), AIServiceError::httpError(401, "x-api-key header is required"));
    ASSERT_EQ(server.requestCount("/v1/messages"), 1);
    const auto sent = server.requests().last();
    EXPECT_TRUE(sent.hasHeader("x-api-key"));
    EXPECT_EQ(sent.header("x-api-key"), "");
}

TEST_F(AnthropicServiceTest, MapsFailedRepliesAndKeepsTheKeyOutOfTheirTexts)
{
    const QString model = QStringLiteral("claude-haiku-4-5");
    struct Case {
        ScriptedResponse response;
        QString expected;
    };
    const std::vector<Case> cases = {
        {ScriptedResponse::json(R"({"error":{"type":"overloaded"}})", 429),
         "Rate limit exceeded for claude-haiku-4-5. This model may require a paid API plan, or you may need to wait before trying again."},
        {ScriptedResponse::json(R"({"type":"error","error":{"type":"rate_limit_error","message":"slow"}})", 400),
         "Rate limit exceeded for claude-haiku-4-5. This model may require a paid API plan, or you may need to wait before trying again."},
        {ScriptedResponse::json(R"({"type":"error","error":{"type":"authentication_error","message":"bad key sk-ant-secret"}})", 401),
         "HTTP error 401: bad key [redacted]"},
        {ScriptedResponse::json(R"({"type":"error","error":{"type":"invalid_request_error"}})", 400),
         "HTTP error 400: Unknown error"},
        {ScriptedResponse::text("upstream sk-ant-secret down", 502), "HTTP error 502: upstream [redacted] down"},
    };
    for (const auto& c : cases) {
        server.route("/v1/messages", c.response);
        const auto reply = run(client()->chat(request(model)));
        EXPECT_EQ(reply.description(), c.expected);
    }
}

TEST_F(AnthropicServiceTest, PagesTheModelListSortsItAndKeepsItInTheCache)
{
    server.route("/v1/models",
                 std::vector<ScriptedResponse>{
                     ScriptedResponse::json(R"({"data":[{"id":"claude-b","display_name":"Claude"},
                        {"id":"claude-haiku-4-5-20251001","max_input_tokens":200000,"max_tokens":64000}],
                        "has_more":true,"last_id":"claude-haiku-4-5-20251001"})"),
                     ScriptedResponse::json(R"({"data":[{"id":"claude-a","display_name":"claude"}],"has_more":true})")});
    const auto models = run(client()->availableModels(ModelDiscoveryCachePolicy::reloadIgnoringCache));
    ASSERT_FALSE(models.failure) << models.description().toStdString();
    ASSERT_EQ(models.value->size(), 3u);
    // "Claude" and "claude" compare equal and keep the provider's order.
    EXPECT_EQ((*models.value)[0].id, "claude-b");
    EXPECT_EQ((*models.value)[1].id, "claude-a");
    EXPECT_EQ((*models.value)[2].name, "Claude Haiku 4 5 20251001");
    EXPECT_EQ((*models.value)[2].contextLength, 200000);
    const auto pages = server.requestsTo("/v1/models");
    ASSERT_EQ(pages.size(), 2); // has_more without last_id ends the paging
    EXPECT_EQ(pages[0].query.queryItemValue("limit"), "1000");
    EXPECT_EQ(pages[1].query.queryItemValue("after_id"), "claude-haiku-4-5-20251001");

    EXPECT_TRUE(cache->hasValidCache(AIProviderType::anthropic));
    run(client()->availableModels(ModelDiscoveryCachePolicy::useCache));
    EXPECT_EQ(server.requestCount("/v1/models"), 2);

    server.route("/v1/models", ScriptedResponse::json(R"({"data":[]})"));
    const auto empty = run(client()->availableModels(ModelDiscoveryCachePolicy::reloadIgnoringCache));
    EXPECT_EQ(empty.serviceError(), AIServiceError(AIServiceError::Kind::providerUnavailable));
    EXPECT_EQ(cache->getCachedModels(AIProviderType::anthropic)->size(), 3u);
}

TEST_F(AnthropicServiceTest, RemembersAFoundKeyForSixtySeconds)
{
    std::optional<QString> key = QStringLiteral("k");
    auto service = AnthropicService::create(server.url("/v1"), {}, [&]() -> QCoro::Task<std::optional<QString>> {
        co_return key;
    });
    service->setClock([this] { return now; });
    EXPECT_TRUE(run(service->checkAvailability()).value.value());
    key.reset();
    now = now.addSecs(59);
    EXPECT_TRUE(run(service->checkAvailability()).value.value());
    now = now.addSecs(1);
    EXPECT_FALSE(run(service->checkAvailability()).value.value());
}

TEST_F(AnthropicServiceTest, StreamsEventsSplitAcrossPacketsAndEndsWithUsage)
{
    const QByteArray start = R"({"type":"message_start","message":{"usage":{"input_tokens":12}}})";
    const QByteArray delta1 = R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hel"}})";
    const QByteArray delta2 = R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"lo"}})";
    const QByteArray stop = R"({"type":"message_delta","delta":{"stop_reason":"end_turn"},"usage":{"output_tokens":34}})";
    const QByteArray all = "event: message_start\n" + sse(start) + ": keep-alive\n\n" + sse(R"({"type":"ping"})")
        + sse(delta1) + "data:" + delta2 + "\n" + sse(delta2) + sse(stop) + sse(R"({"type":"message_stop"})");
    // Cut the body into small pieces so events are split across packets.
    std::vector<QByteArray> pieces;
    for (qsizetype i = 0; i < all.size(); i += 7)
        pieces.push_back(all.mid(i, 7));
    server.route("/v1/messages", ScriptedResponse::events(pieces, 1));

    const auto streamed = runStream(client()->stream(request(QStringLiteral("claude-opus-5"))));
    ASSERT_FALSE(streamed.failure) << streamed.description().toStdString();
    EXPECT_EQ(streamed.text(), "Hello"); // "data:" without the space is not a data line
    ASSERT_EQ(streamed.chunks.size(), 3u);
    const auto& last = streamed.chunks.back();
    EXPECT_TRUE(last.isComplete);
    EXPECT_EQ(last.usage->promptTokens, 12);
    EXPECT_EQ(last.usage->completionTokens, 34);
    EXPECT_EQ(last.usage->totalTokens, 46);
    EXPECT_FALSE(last.finishReason);
    EXPECT_EQ(json::Json::parse(server.requests().last().body.toStdString())["stream"], true);
}

TEST_F(AnthropicServiceTest, StreamFailures)
{
    const QString model = QStringLiteral("claude-opus-5");
    server.route("/v1/messages", ScriptedResponse::json(R"({"error":{"message":"details"}})", 500));
    auto failed = runStream(client()->stream(request(model)));
    EXPECT_TRUE(failed.callFailed);
    EXPECT_EQ(failed.serviceError(), AIServiceError::httpError(500, std::nullopt));

    server.route("/v1/messages", ScriptedResponse::events({sse(R"({"type":"content_block_delta","delta":{"text":"a"}})"),
                                                           sse(R"({"type":"error","error":{"type":"rate_limit_error"}})")}));
    failed = runStream(client()->stream(request(model)));
    EXPECT_EQ(failed.text(), "a");
    EXPECT_EQ(failed.serviceError(), AIServiceError::rateLimited(model));

    server.route("/v1/messages", ScriptedResponse::events({sse(R"({"type":"error","error":{"type":"overloaded_error"}})")}));
    EXPECT_EQ(runStream(client()->stream(request(model))).serviceError(), AIServiceError::httpError(0, "Unknown error"));

    // A body that ends before "message_stop" ends normally without a usage chunk.
    server.route("/v1/messages", ScriptedResponse::events({sse(R"({"type":"content_block_delta","delta":{"text":"x"}})")}));
    const auto unfinished = runStream(client()->stream(request(model)));
    EXPECT_FALSE(unfinished.failure);
    ASSERT_EQ(unfinished.chunks.size(), 1u);
    EXPECT_FALSE(unfinished.chunks[0].isComplete);
}

TEST_F(AnthropicServiceTest, AConsumerThatStopsReadingAbortsTheTransfer)
{
    ScriptedResponse slow = ScriptedResponse::events({sse(R"({"type":"content_block_delta","delta":{"text":"a"}})")});
    slow.stallAfterPieces = true;
    server.route("/v1/messages", slow);
    auto opened = run(client()->stream(request(QStringLiteral("claude-opus-5"))));
    ASSERT_FALSE(opened.failure);
    // The consumer holds the only reference: the outcome lets go of its own.
    auto stream = std::move(*opened.value);
    opened.value.reset();
    const auto first = QCoro::waitFor(stream->next());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->content, "a");
    stream.reset(); // the consumer drops the stream
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.abortedConnections() == 1; }, 5000));
}

TEST_F(AnthropicServiceTest, TitlesUseTheNamedModelAndTheTitleRule)
{
    server.route("/v1/messages", ScriptedResponse::json(
        R"({"content":[{"text":"  one two three four five six seven eight nine ten eleven twelve \n"}]})"));
    const auto title = run(client()->generateTitle("A long first message"));
    EXPECT_EQ(title.value, "one two three four five");
    const auto body = json::Json::parse(server.requests().last().body.toStdString());
    EXPECT_EQ(body["model"], AnthropicService::titleModel);
    EXPECT_EQ(body["max_tokens"], 20);
}

} // namespace anthropic_service_tests

using namespace anthropic_service_tests;
