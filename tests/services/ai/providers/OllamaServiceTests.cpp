/*
 * Checks OllamaService against a scripted server: which endpoint text it keeps, what it puts in a
 * chat body, and how it reads replies, streams and model lists. A test routes a reply, runs a call
 * on a fresh client and then looks at the outcome or at the body the server recorded. Chat and
 * listing accept servers elsewhere on the network, while local summaries insist on a loopback
 * address and a model stored on this computer. Model lists also pass through a cache, which the
 * listing tests bypass on reading and inspect afterwards.
 */
#include "services/ai/AITestSupport.h"

#include "services/ai/providers/OllamaService.h"
#include "platform/JsonCoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

using namespace mirefell;
using namespace mirefell::test;

namespace ollama_service_tests {

class OllamaServiceTest : public AIProviderTest {
protected:
    // Makes a new service on each call, so a test that needs the same one twice has to keep the
    // pointer.
    std::shared_ptr<OllamaService> client() { return OllamaService::create(server.baseAddress()); }
    // Reads the newest request whatever its path. Call it after one that carried a JSON body, and
    // not when nothing was recorded, since last() needs an entry.
    json::Json lastBody() { return json::Json::parse(server.requests().last().body.toStdString()); }
};

// The failure a call threw is the transport's own (not one of the provider errors).
bool failedAsTheTransport(const std::exception_ptr& failure)
{
    // A call that succeeded gives false here, so an endpoint that unexpectedly answered fails the
    // test as well.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const PlatformError& e) {
        return e.kind() == PlatformError::Kind::transport;
    } catch (...) {
    }
    return false;
}

TEST_F(OllamaServiceTest, TheEndpointIsTheTextHandedInWhenItIsAValidURL)
{
    // A server off the local network (a tailnet address, a host name) is used over plain HTTP too.
    for (const char* address : {"http://ollama.example.com:11434", "http://100.101.102.103:11434",
                                "https://ollama.example.com", "http://192.168.1.5:11434"})
        EXPECT_EQ(OllamaService::create(QString::fromLatin1(address))->endpoint(), QUrl(QString::fromLatin1(address)))
            << address;
    // Text that is not a valid URL, blanks around an address included, gives the local default.
    for (const char* text : {"not a url", "", " http://ollama.example.com:11434", "http://ollama.example.com:11434\n"})
        EXPECT_EQ(OllamaService::create(QString::fromLatin1(text))->endpoint(), QUrl(OllamaService::defaultEndpoint()))
            << text;

    // A valid URL of another kind is kept, and every request to it fails as the transport does:
    // the file beside it is never read as a model list, and the check is false.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Lays out a folder so that "api/tags" under the file URL is a real, well-formed model list.
    // If the service read file URLs, the listing would succeed with "read-from-disk".
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("api")));
    QFile tags(folder.filePath(QStringLiteral("api/tags")));
    ASSERT_TRUE(tags.open(QIODevice::WriteOnly));
    tags.write(R"({"models":[{"name":"read-from-disk"}]})");
    // Closing writes out the buffered text, so the file is complete before a request could reach
    // it.
    tags.close();
    const QString fileEndpoint = QUrl::fromLocalFile(folder.path() + QLatin1Char('/')).toString();
    for (const QString& endpoint : {fileEndpoint, QStringLiteral("ftp://127.0.0.1:21/"), QStringLiteral("http:///api")}) {
        SCOPED_TRACE(endpoint.toStdString());
        auto service = OllamaService::create(endpoint);
        EXPECT_EQ(service->endpoint(), QUrl(endpoint));
        // The check turns the transport failure into a plain false, while listing, chat and stream
        // pass it on.
        EXPECT_EQ(run(service->checkAvailability()).value, std::optional<bool>(false));
        const auto listed = run(service->availableModels(ModelDiscoveryCachePolicy::reloadIgnoringCache));
        EXPECT_TRUE(failedAsTheTransport(listed.failure)) << listed.description().toStdString();
        EXPECT_TRUE(failedAsTheTransport(run(service->chat(request("llama3"))).failure));
        EXPECT_TRUE(failedAsTheTransport(runStream(service->stream(request("llama3"))).failure));
    }
    // Failed listings must not be stored as if they were an answer.
    EXPECT_FALSE(cache->hasValidCache(AIProviderType::ollama));
}

TEST_F(OllamaServiceTest, ListsInstalledModelsWithTheirLimits)
{
    server.route("/api/tags", ScriptedResponse::json(R"({"models":[{"name":"llama3.1:8b","details":{"parameter_size":"8B"}},
        {"name":"gemma3:4b"},{"name":"slow:1b"}]})"));
    // Answers the detail request made for each listed model, which has no route of its own, by the
    // "name" in its body.
    server.setFallback([](const RecordedRequest& request) {
        const auto body = json::Json::parse(request.body.toStdString());
        // Offers two context sizes: 131072 from the model's own data and 8192 from "num_ctx". The
        // first wins, and "num_predict" gives the output limit of 512.
        if (body["name"] == "llama3.1:8b")
            return ScriptedResponse::json(R"({"model_info":{"llama.context_length":131072},
                "parameters":"num_ctx    8192\nnum_predict 512\nstop \"x\""})");
        // Four "num_ctx" lines test the fallback: 0 and "abc" are passed over, 4096 is the first
        // usable number, and the later 2048 does not replace it.
        if (body["name"] == "gemma3:4b")
            return ScriptedResponse::json(R"({"parameters":"num_ctx 0\nnum_ctx abc\nnum_ctx   4096\nnum_ctx 2048"})");
        return ScriptedResponse::text("no details", 500);
    });
    auto service = client();
    const auto models = run(service->availableModels(ModelDiscoveryCachePolicy::reloadIgnoringCache));
    ASSERT_FALSE(models.failure) << models.description().toStdString();
    // Stops the test on a wrong size, since the at() calls below would throw.
    ASSERT_EQ(models.value->size(), 3u);
    EXPECT_EQ(models.value->at(0).contextLength, 131072);
    EXPECT_EQ(models.value->at(0).maxOutputTokens, 512);
    EXPECT_EQ(models.value->at(0).description, "8B");
    EXPECT_EQ(models.value->at(1).contextLength, 4096);
    EXPECT_FALSE(models.value->at(2).contextLength); // its details failed; it is listed all the same

    // A server with no models installed is a valid answer: the outcome holds an empty list and no
    // failure.
    server.route("/api/tags", ScriptedResponse::json(R"({"models":[]})"));
    const auto empty = run(client()->availableModels(ModelDiscoveryCachePolicy::reloadIgnoringCache));
    EXPECT_TRUE(empty.value && empty.value->empty());
    EXPECT_TRUE(cache->hasValidCache(AIProviderType::ollama));
}

TEST_F(OllamaServiceTest, ChatBodiesAndReplies)
{
    server.route("/api/chat", ScriptedResponse::json(
        R"({"model":"llama3","message":{"role":"assistant","content":" Hi "},"done":true,"prompt_eval_count":4,"eval_count":6})"));
    // The class name is needed because the new variable hides the fixture's function of the same
    // name within its own initializer.
    auto request = AIProviderTest::request("llama3");
    const auto reply = run(client()->chat(request));
    ASSERT_FALSE(reply.failure) << reply.description().toStdString();
    // Chat keeps the spaces around the text; summaries trim them. The reply names no
    // "done_reason", so "stop" is filled in, and the total is 4 + 6 = 10.
    EXPECT_EQ(reply.value->content, " Hi ");
    EXPECT_EQ(reply.value->finishReason, "stop");
    EXPECT_EQ(reply.value->usage.totalTokens, 10);
    auto body = lastBody();
    EXPECT_EQ(body["stream"], false);
    EXPECT_EQ(body["options"]["num_predict"], 256);
    // Without contextTokens the size is left out, which leaves the choice to the server. "think"
    // is likewise absent from a plain chat.
    EXPECT_FALSE(body["options"].contains("num_ctx"));
    EXPECT_FALSE(body.contains("think"));

    request.contextTokens = 8192;
    // The series call sends the requested context size and sets the three flags to false, none of
    // which may be lost on the way into the body.
    run(client()->chatForSeries(request));
    body = lastBody();
    EXPECT_EQ(body["options"]["num_ctx"], 8192);
    EXPECT_EQ(body["think"], false);
    EXPECT_EQ(body["truncate"], false);
    EXPECT_EQ(body["shift"], false);

    server.route("/api/chat", ScriptedResponse::text("model not found", 404));
    EXPECT_EQ(run(client()->chat(request)).serviceError(), AIServiceError::httpError(404, "model not found"));
    // An error object in the body is passed on whole, as the body's text.
    server.route("/api/chat", ScriptedResponse::json(R"({"error":"model \"llama9\" not found"})", 404));
    EXPECT_EQ(run(client()->chat(request)).description(), R"(HTTP error 404: {"error":"model \"llama9\" not found"})");
}

// A temperature with no JSON spelling never leaves the machine: the call fails before sending.
TEST_F(OllamaServiceTest, ANonFiniteTemperatureIsNeverSent)
{
    // The route would give a good reply, so a failure can only come from the service itself.
    server.route("/api/chat", ScriptedResponse::json(R"({"message":{"role":"assistant","content":"x"},"done":true})"));
    auto request = AIProviderTest::request("llama3");
    // JSON has no way to write NaN, so the body cannot be built.
    request.temperature = std::numeric_limits<double>::quiet_NaN();
    const auto reply = run(client()->chat(request));
    ASSERT_TRUE(reply.failure);
    EXPECT_TRUE(reply.description().contains("not a finite number")) << reply.description().toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(OllamaServiceTest, StreamsOneObjectPerLine)
{
    // The events do not line up with the lines: the second one holds a line that is not JSON and
    // the start of an object that the third completes. The reader must buffer up to the newline
    // and skip the bad line, giving "Hel" + "lo" + "!".
    server.route("/api/chat", ScriptedResponse::events({"{\"message\":{\"role\":\"assistant\",\"content\":\"Hel\"},\"done\":false}\n",
                                                        "not json\n{\"message\":{\"role\":\"assis",
                                                        "tant\",\"content\":\"lo\"},\"done\":false}\n",
                                                        "{\"message\":{\"role\":\"assistant\",\"content\":\"!\"},\"done\":true,"
                                                        "\"prompt_eval_count\":3,\"eval_count\":4}\n"},
                                                       1, "application/x-ndjson"));
    const auto streamed = runStream(client()->stream(request("llama3")));
    ASSERT_FALSE(streamed.failure) << streamed.description().toStdString();
    EXPECT_EQ(streamed.text(), "Hello!");
    ASSERT_EQ(streamed.chunks.size(), 4u);
    // Usage arrives with the line marked done and is carried by the last chunk: 3 + 4 = 7.
    EXPECT_EQ(streamed.chunks.back().usage->totalTokens, 7);
    EXPECT_EQ(lastBody()["stream"], true);

    server.route("/api/chat", ScriptedResponse::text("busy", 503));
    // A failed stream reports the status without the body's text, unlike chat, which passes it on.
    EXPECT_EQ(runStream(client()->stream(request("llama3"))).serviceError(), AIServiceError::httpError(503, std::nullopt));
}

TEST_F(OllamaServiceTest, LocalSummariesNeedALoopbackServerAndALocalModel)
{
    // A local network address is fine for chat but refused here, with advice the user can act on.
    auto remote = OllamaService::create(QStringLiteral("http://192.168.1.5:11434"));
    EXPECT_EQ(run(remote->summarizeLocally("i", "p", std::nullopt, 100, 1000)).description(),
              "Set the Ollama URL to a server running on this computer.");

    server.route("/api/tags", ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10},
        {"name":"big:cloud","size":10},{"name":"far","size":10,"remote_host":"x"},{"name":"empty","size":0}]})"));
    // The replies are used in order: the first summary is complete, the second stops at the length
    // limit.
    server.route("/api/chat", std::vector<ScriptedResponse>{
                                  ScriptedResponse::json(R"({"message":{"role":"assistant","content":" Summary. "},"done":true})"),
                                  ScriptedResponse::json(R"({"message":{"role":"assistant","content":"cut"},"done":true,"done_reason":"length"})")});
    // Written as "localhost" with the test server's port, to show that the name counts as loopback
    // too.
    auto local = OllamaService::create(QStringLiteral("http://localhost:%1").arg(server.url().port()));
    // "mistral" finds "mistral:latest", and the text loses its outer spaces.
    EXPECT_EQ(run(local->summarizeLocally("i", "p", QStringLiteral("mistral"), 100, 1000)).value, "Summary.");
    EXPECT_EQ(lastBody()["think"], false);
    // With no model named, the service picks a local one itself. The "length" ending turns the
    // text "cut" into an error, so a partial summary is not returned.
    EXPECT_EQ(run(local->summarizeLocally("i", "p", std::nullopt, 100, 1000)).description(),
              "Ollama returned an incomplete summary. Try a shorter passage or another local model.");
    // "big" is listed only under its cloud tag, so it does not count as installed.
    EXPECT_EQ(run(local->summarizeLocally("i", "p", QStringLiteral("big"), 100, 1000)).description(),
              "Choose an installed local Ollama model in AI Settings.");

    // A redirect could lead off this computer, so it ends the call as an invalid response.
    server.route("/api/tags", ScriptedResponse::redirect("http://192.168.1.5/api/tags"));
    EXPECT_EQ(run(local->summarizeLocally("i", "p", std::nullopt, 100, 1000)).serviceError(),
              AIServiceError(AIServiceError::Kind::invalidResponse));
}

TEST_F(OllamaServiceTest, TitlesUseTheFirstListedModel)
{
    server.route("/api/tags", ScriptedResponse::json(R"({"models":[{"name":"first"},{"name":"second"}]})"));
    // A reply of blanks would make an empty title, so "New Chat" takes its place.
    server.route("/api/chat", ScriptedResponse::json(R"({"message":{"role":"assistant","content":"   "},"done":true})"));
    EXPECT_EQ(run(client()->generateTitle("text")).value, "New Chat");
    EXPECT_EQ(lastBody()["model"], "first");
}

} // namespace ollama_service_tests

using namespace ollama_service_tests;
