#include "services/ai/AITestSupport.h"

#include "services/ai/providers/OpenAICompatibleLocalService.h"
#include "platform/JsonCoding.h"

#include <QTest>

using namespace mirefell;
using namespace mirefell::test;

namespace openai_compatible_local_service_tests {

using Local = OpenAICompatibleLocalService;

class CompatibleServiceTest : public AIProviderTest {
protected:
    std::shared_ptr<Local> client(std::optional<QString> key = std::nullopt)
    {
        return Local::create(server.baseAddress(), {}, keyProvider(key));
    }
};

TEST(OpenAICompatibleLocalService, NormalizesEndpointsAndKeepsPlainHttpOnTheLocalNetwork)
{
    struct Case {
        const char* endpoint;
        const char* expected; // empty: rejected
    };
    const Case cases[] = {
        {"  http://localhost:8080 \n", "http://localhost:8080/v1"},
        // The scheme and the host stay as written.
        {"HTTP://127.0.0.1:1234/", "HTTP://127.0.0.1:1234/v1"},
        {"http://LOCALHOST:18871/API?x=1#frag", "http://LOCALHOST:18871/API/v1"},
        {"HTTPS://Models.Example.com/v1", "HTTPS://Models.Example.com/v1"},
        {"http://user:pw@Studio.local:8080/", "http://user:pw@Studio.local:8080/v1"},
        // Each part of an address is read as a number, zeros in front and all.
        {"http://10.0.0.0001:1234", "http://10.0.0.0001:1234/v1"},
        // ...but the address judged is the one dialled: this one reaches 8.0.0.1.
        {"http://010.0.0.1", ""},
        {"http://studio.local/api?x=1#frag", "http://studio.local/api/v1"},
        {"http://[::1]:8080/v1/", "http://[::1]:8080/v1"},
        {"http://[fd00::2]/api/V1", "http://[fd00::2]/api/V1"},
        {"http://192.168.1.20//v1//chat/completions", "http://192.168.1.20/v1/chat/completions/v1"},
        {"https://models.example.com", "https://models.example.com/v1"},
        {"http://models.example.com", ""},
        {"http://8.8.8.8", ""},
        {"http://172.32.0.1", ""},
        {"http://169.253.1.1", ""},
        {"http://10.0.0.1.example.com", ""},
        {"ftp://localhost", ""},
        {"localhost:8080", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        try {
            const QString text = Local::normalizedBaseURLText(QString::fromUtf8(c.endpoint));
            EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.endpoint;
            EXPECT_EQ(Local::normalizedBaseURLText(text), text) << c.endpoint; // normalising again changes nothing
            EXPECT_EQ(Local::normalizedBaseURL(QString::fromUtf8(c.endpoint)), QUrl(text)) << c.endpoint;
        } catch (const AIServiceError& e) {
            EXPECT_STREQ(c.expected, "") << c.endpoint;
            EXPECT_EQ(e.description(), "Invalid URL configuration");
        }
    }
    for (const char* host : {"10.1.2.3", "127.0.0.1", "169.254.9.9", "172.16.0.1", "172.31.255.255", "192.168.0.1",
                             "fe80::1", "[::1]", "printer.local", "LOCALHOST", "10.0.0.0001", "127.000.0.0001",
                             "000000000192.168.0.1"})
        EXPECT_TRUE(Local::isPrivateNetworkHost(QString::fromLatin1(host))) << host;
    for (const char* host : {"172.15.0.1", "192.169.0.1", "1.2.3", "1.2.3.4.5", "2001:db8::1", "example.com",
                             "10.0.0.256", "10.0.0.0256", "99999999999.0.0.1", "10.0.0.-1", "10.0.0.1a", "10..0.1",
                             "0x0a.0.0.1"})
        EXPECT_FALSE(Local::isPrivateNetworkHost(QString::fromLatin1(host))) << host;
}

TEST_F(CompatibleServiceTest, WithoutAnEndpointEveryCallFailsWithoutTraffic)
{
    auto service = Local::create(QString(), {}, keyProvider(std::nullopt));
    EXPECT_EQ(run(service->chat(request("m"))).serviceError(), AIServiceError(AIServiceError::Kind::invalidURL));
    EXPECT_EQ(runStream(service->stream(request("m"))).serviceError(), AIServiceError(AIServiceError::Kind::invalidURL));
    EXPECT_FALSE(run(service->checkAvailability()).value.value());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CompatibleServiceTest, ListsModelsSortedAndSendsTheKeyOnlyWhenStored)
{
    server.route("/v1/models", ScriptedResponse::json(R"({"data":[{"id":"b"},{"id":"A","owned_by":"me"},{"id":"c"}]})"));
    auto models = run(client()->availableModels(ModelDiscoveryCachePolicy::reloadIgnoringCache));
    ASSERT_FALSE(models.failure) << models.description().toStdString();
    EXPECT_EQ(models.value->at(0).id, "A");
    EXPECT_EQ(models.value->at(0).description, "Provided by me");
    EXPECT_EQ(models.value->at(2).id, "c");
    EXPECT_FALSE(server.requests().last().hasHeader("authorization"));

    run(client(QStringLiteral("••••"))->availableModels(ModelDiscoveryCachePolicy::reloadIgnoringCache));
    EXPECT_FALSE(server.requests().last().hasHeader("authorization"));
    run(client(QStringLiteral(" local-key "))->availableModels(ModelDiscoveryCachePolicy::reloadIgnoringCache));
    EXPECT_EQ(server.requests().last().header("authorization"), "Bearer local-key");

    server.route("/v1/models", ScriptedResponse::json(R"({"data":[]})"));
    cache->invalidateAll();
    EXPECT_EQ(run(client()->availableModels()).serviceError(), AIServiceError(AIServiceError::Kind::providerUnavailable));
    EXPECT_FALSE(run(client()->checkAvailability()).value.value());
    EXPECT_FALSE(cache->getLastKnownModels(AIProviderType::openAICompatibleLocal));
}

TEST_F(CompatibleServiceTest, ChatRepliesAndTheirFailures)
{
    server.route("/v1/chat/completions",
                 ScriptedResponse::json(R"({"choices":[{"message":{"content":"Hi"},"finish_reason":"stop"}],
                     "usage":{"prompt_tokens":7,"completion_tokens":5,"total_tokens":99}})"));
    const auto reply = run(client()->chat(request("local-model")));
    ASSERT_FALSE(reply.failure) << reply.description().toStdString();
    EXPECT_EQ(reply.value->content, "Hi");
    EXPECT_EQ(reply.value->model, "local-model");
    EXPECT_EQ(reply.value->usage.totalTokens, 12);
    const auto body = json::Json::parse(server.requests().last().body.toStdString());
    EXPECT_EQ(body["messages"][0]["role"], "system");
    EXPECT_EQ(body["stream"], false);
    EXPECT_DOUBLE_EQ(body["temperature"].get<double>(), 0.5);

    struct Case {
        ScriptedResponse response;
        AIServiceError expected;
    };
    const std::vector<Case> cases = {
        {ScriptedResponse::json(R"({"choices":[{"message":{"content":null}},{"message":{"content":"later"}}]})"),
         AIServiceError::httpError(502, "No assistant content returned")},
        {ScriptedResponse::json(R"({"choices":[]})"), AIServiceError::httpError(502, "No assistant content returned")},
        {ScriptedResponse::json(R"({"error":{"message":"bad key"}})", 401), AIServiceError::httpError(401, "bad key")},
        {ScriptedResponse::text("oops", 500), AIServiceError::httpError(500, "oops")},
        {ScriptedResponse::text("", 404), AIServiceError::httpError(404, "")},
        {ScriptedResponse::json(R"({"error":{"message":"x"}})", 429), AIServiceError::rateLimited("local-model")},
    };
    for (const auto& c : cases) {
        server.route("/v1/chat/completions", c.response);
        EXPECT_EQ(run(client()->chat(request("local-model"))).serviceError(), c.expected);
    }
}

TEST_F(CompatibleServiceTest, StreamsDeltasUntilDoneWithTheReportedUsage)
{
    server.route("/v1/chat/completions",
                 ScriptedResponse::events({"data: {\"choices\":[{\"delta\":{\"role\":\"assistant\"}}]}\n\n",
                                           "data:{\"choices\":[{\"delta\":{\"content\":\"Wor\"}}]}\n",
                                           "\n: comment\ndata: \t{\"choices\":[{\"delta\":{\"content\":\"d\"}}]}  \n\n",
                                           "Data: {\"choices\":[{\"delta\":{\"content\":\"no\"}}]}\n\n",
                                           "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":3,\"completion_tokens\":2}}\n\n",
                                           "data: {\"choices\":[{\"delta\":{}}]}\n\n",
                                           "data:[DONE]\n\n",
                                           "data: {\"choices\":[{\"delta\":{\"content\":\"after\"}}]}\n\n"},
                                          1));
    const auto streamed = runStream(client()->stream(request("m")));
    ASSERT_FALSE(streamed.failure) << streamed.description().toStdString();
    EXPECT_EQ(streamed.text(), "Word");
    EXPECT_TRUE(streamed.chunks.back().isComplete);
    EXPECT_EQ(streamed.chunks.back().usage->totalTokens, 5);

    server.route("/v1/chat/completions", ScriptedResponse::events({"data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n",
                                                                   "data: {broken\n"}));
    const auto broken = runStream(client()->stream(request("m")));
    EXPECT_EQ(broken.text(), "a");
    EXPECT_EQ(broken.serviceError().kind(), AIServiceError::Kind::networkError);

    server.route("/v1/chat/completions", ScriptedResponse::json("{}", 500));
    EXPECT_EQ(runStream(client()->stream(request("m"))).description(), "HTTP error 500: Unknown error");
    // A refused stream fails on its status alone: the body's error object is not read.
    server.route("/v1/chat/completions", ScriptedResponse::json(R"({"error":{"message":"model failed to load"}})", 500));
    EXPECT_EQ(runStream(client()->stream(request("m"))).description(), "HTTP error 500: Unknown error");

    // A body that ends without "[DONE]" still gets its final chunk.
    server.route("/v1/chat/completions", ScriptedResponse::events({"data: {\"choices\":[{\"delta\":{\"content\":\"x\"}}]}\n"}));
    const auto ended = runStream(client()->stream(request("m")));
    ASSERT_EQ(ended.chunks.size(), 2u);
    EXPECT_EQ(ended.chunks.back().usage->totalTokens, 0);
}

TEST_F(CompatibleServiceTest, CancellingTheConsumerCancelsTheTransferWithoutAFinalChunk)
{
    ScriptedResponse open = ScriptedResponse::events({"data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n"});
    open.stallAfterPieces = true;
    server.route("/v1/chat/completions", open);
    auto stream = *run(client()->stream(request("m"))).value;
    ASSERT_TRUE(QCoro::waitFor(stream->next()));
    stream->cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.abortedConnections() == 1; }, 5000));
    EXPECT_TRUE(stream->takeAvailable().empty());
    EXPECT_EQ(describeFailure(stream->failure()), "Request was cancelled");
}

} // namespace openai_compatible_local_service_tests

using namespace openai_compatible_local_service_tests;
