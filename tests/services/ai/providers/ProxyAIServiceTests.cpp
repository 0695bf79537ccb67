/*
 * Drives ProxyAIService through its public calls against a scripted server and checks both what
 * the caller gets and what the server was sent. Tests script responses under /relay/, get a
 * service from the fixture's client(), and use run or runStream to collect the value, chunks or
 * failure. A route must be in place before the call that reaches it, and scripting the same path
 * again changes what later calls receive. The service reads its time from the fixture's `now`, so
 * expiry is tested by moving that value rather than by waiting.
 */
#include "services/ai/AITestSupport.h"

#include "services/ai/providers/ProxyAIService.h"
#include "platform/JsonCoding.h"

#include <QUuid>

using namespace mirefell;
using namespace mirefell::test;

namespace proxyai_service_tests {

class ProxyServiceTest : public AIProviderTest {
protected:
    // The base address ends in a slash, yet the routes in the tests have a single slash after
    // "relay", so the service must join paths without doubling it. Passing std::nullopt as the
    // token stands for a user without a session.
    std::shared_ptr<ProxyAIService> client(AIProviderType provider = AIProviderType::anthropic,
                                           std::optional<QString> token = QStringLiteral("session-token"))
    {
        auto service = ProxyAIService::create(provider, server.url("/relay/"), {}, keyProvider(token));
        // The lambda reads `now` at each call instead of copying it, so a test can move time after
        // the service exists. It captures the fixture, so the service must not use its clock after
        // the fixture is gone.
        service->setClock([this] { return now; });
        return service;
    }
};

TEST_F(ProxyServiceTest, HealthIsAskedAtMostEveryTwoMinutesWithoutAuthorization)
{
    // The two responses are used up in order. The 204 counts as unavailable although it is a
    // success status.
    server.route("/relay/health", std::vector<ScriptedResponse>{ScriptedResponse::text("", 204), ScriptedResponse::text("ok")});
    auto service = client();
    EXPECT_FALSE(run(service->checkAvailability()).value.value());
    now = now.addSecs(30);
    EXPECT_FALSE(run(service->checkAvailability()).value.value());
    EXPECT_EQ(server.requestCount("/relay/health"), 1);
    EXPECT_FALSE(server.requests().last().hasHeader("authorization"));
    // 30 + 91 = 121 seconds after the first request, just past two minutes, so the server is asked
    // again. The cached read at 30 seconds must not extend the entry's life: counted from there,
    // only 91 seconds would have passed.
    now = now.addSecs(91);
    EXPECT_TRUE(run(service->checkAvailability()).value.value());
}

TEST_F(ProxyServiceTest, KeepsTheModelsOfItsProvider)
{
    // "mistral-large" belongs to neither provider tested here and is kept for both, while names
    // recognised as another provider's are dropped, as "gemini-2.0-flash" is in both lists.
    server.route("/relay/v1/models",
                 ScriptedResponse::json(R"({"models":["gpt-4o","o3-mini","claude-3-5-sonnet-latest","gemini-2.0-flash","mistral-large"]})"));
    auto names = [](const std::vector<AIModelInfo>& models) {
        QStringList list;
        for (const auto& m : models)
            list << m.name;
        return list;
    };
    EXPECT_EQ(names(*run(client(AIProviderType::anthropic)->availableModels()).value),
              QStringList({"Claude 3 5 Sonnet Latest", "Mistral Large"}));
    EXPECT_EQ(names(*run(client(AIProviderType::openAI)->availableModels()).value),
              QStringList({"GPT 4o", "Mistral Large", "o3 Mini"}));
    EXPECT_EQ(server.requests().last().header("authorization"), "Bearer session-token");
    // "o3" keeps its small letter in the list above, but "o4" is capitalised like an ordinary
    // word. The empty part between two hyphens is dropped, so no double space appears.
    EXPECT_EQ(ProxyAIService::formatModelName("o4-mini"), "O4 Mini");
    EXPECT_EQ(ProxyAIService::formatModelName("gemini--2.0-flash"), "Gemini 2.0 Flash");
}

// Every call carries a key of its own: a retry of the same request is a new request to the
// relay, never a replay of the answer the first attempt got.
TEST_F(ProxyServiceTest, EveryCallCarriesAFreshIdempotencyKey)
{
    server.route("/relay/v1/chat", ScriptedResponse::json(R"({"content":"Hi","usage":{"promptTokens":10,"completionTokens":5,"totalTokens":999}})"));
    const auto request = AIProviderTest::request("claude-haiku-4-5");
    const auto reply = run(client()->chat(request));
    ASSERT_FALSE(reply.failure) << reply.description().toStdString();
    // The total is computed as 10 + 5, and the 999 sent by the relay is ignored. The reply names
    // no model either, so the one from the request is reported.
    EXPECT_EQ(reply.value->usage.totalTokens, 15);
    EXPECT_EQ(reply.value->model, "claude-haiku-4-5");
    run(client()->chat(request)); // a retry of the same request
    run(client()->chat(AIProviderTest::request("claude-haiku-4-5")));
    const auto sent = server.requestsTo("/relay/v1/chat");
    auto keyOf = [&](int i) { return json::Json::parse(sent[i].body.toStdString())["idempotencyKey"].get<std::string>(); };
    EXPECT_NE(keyOf(0), keyOf(1));
    EXPECT_NE(keyOf(0), keyOf(2));
    EXPECT_NE(keyOf(1), keyOf(2));
    // QUuid::fromString gives a null value for text it can't parse, so this also checks the key's
    // format.
    EXPECT_FALSE(QUuid::fromString(QString::fromStdString(keyOf(0))).isNull()) << keyOf(0);
    const auto body = json::Json::parse(sent[0].body.toStdString());
    EXPECT_EQ(body["provider"], "anthropic");
    EXPECT_EQ(body["messages"][0]["role"], "system");
    // The count pins the whole body: adding or removing a top-level field must be matched here.
    EXPECT_EQ(body.size(), 6u);
}

TEST_F(ProxyServiceTest, MapsRelayStatuses)
{
    struct Case {
        ScriptedResponse response;
        QString expected;
    };
    // A 401 whose error code is "model_not_available" is reported as 403 with the relay's message,
    // while an empty 403 becomes the general refusal. For 429, a wait of 0, a blank message or a
    // body that isn't JSON all lead to "in a moment". A 204 is a failure for chat, since there is
    // no reply to decode.
    const std::vector<Case> cases = {
        {ScriptedResponse::json(R"({"error":"model_not_available","message":"Not on your plan"})", 401), "HTTP error 403: Not on your plan"},
        {ScriptedResponse::text("", 403), ProxyAIService::refusedRequest().description()},
        {ScriptedResponse::json(R"({"retryAfterSeconds":30})", 429), "Cloud AI is busy. Try again in about 30 seconds."},
        {ScriptedResponse::json(R"({"message":"  ","retryAfterSeconds":0})", 429), "Cloud AI is busy. Try again in a moment."},
        {ScriptedResponse::text("<html>busy</html>", 429), "Cloud AI is busy. Try again in a moment."},
        {ScriptedResponse::json(R"({"message":"boom"})", 500), "HTTP error 500: boom"},
        {ScriptedResponse::text("<html>bad gateway</html>", 502), "HTTP error 502: <html>bad gateway</html>"},
        {ScriptedResponse::text("", 204), "HTTP error 204: "},
    };
    for (const auto& c : cases) {
        server.route("/relay/v1/chat", c.response);
        EXPECT_EQ(run(client()->chat(request("claude-haiku-4-5"))).description(), c.expected);
    }
    // The route still answers 204 from the last case, which would read as an HTTP error, so the
    // refusal expected here comes from the missing token.
    EXPECT_EQ(run(client(AIProviderType::anthropic, std::nullopt)->chat(request("m"))).serviceError(),
              ProxyAIService::refusedRequest());
}

TEST_F(ProxyServiceTest, StreamsChunksUntilTheCompletingOne)
{
    // Six events give three chunks: the empty and the unreadable data lines are skipped without
    // failing the stream, and "after" is dropped because the chunk before it completed the reply.
    server.route("/relay/v1/stream", ScriptedResponse::events(
        {sse(R"({"content":"He"})"), "data: \n\n", "data: nonsense\n\n", sse(R"({"content":"y","usage":{"promptTokens":2}})"),
         sse(R"({"content":"","isComplete":true,"finishReason":"stop","usage":{"promptTokens":2,"completionTokens":3}})"),
         sse(R"({"content":"after"})")}, 1));
    const auto streamed = runStream(client()->stream(request("claude-haiku-4-5")));
    ASSERT_FALSE(streamed.failure) << streamed.description().toStdString();
    EXPECT_EQ(streamed.text(), "Hey");
    ASSERT_EQ(streamed.chunks.size(), 3u);
    // Usage can arrive before the end, so its presence alone must not mark a chunk as complete.
    EXPECT_TRUE(streamed.chunks[1].usage);
    EXPECT_FALSE(streamed.chunks[1].isComplete);
    EXPECT_EQ(streamed.chunks[2].usage->totalTokens, 5);
    EXPECT_EQ(streamed.chunks[2].finishReason, "stop");

    // The end marker is recognised with no space after the colon and with extra spaces around it,
    // and it never shows up as text.
    server.route("/relay/v1/stream", ScriptedResponse::events({sse(R"({"content":"a"})"), "data:[DONE]\n", "data:  [DONE] \n"}));
    EXPECT_EQ(runStream(client()->stream(request("m"))).text(), "a");

    ScriptedResponse large = ScriptedResponse::text(QByteArray(10000, 'x'), 500);
    server.route("/relay/v1/stream", large);
    const auto failed = runStream(client()->stream(request("m")));
    // An error body is cut before it goes into the error: of 10000 characters, 4097 remain.
    EXPECT_EQ(failed.serviceError(), AIServiceError::httpError(500, QString(4097, 'x')));
}

} // namespace proxyai_service_tests

using namespace proxyai_service_tests;
