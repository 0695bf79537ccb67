/*
 * Runs LocalServerOnDeviceModel against a scripted HTTP server and checks what it sends, which
 * replies it accepts and how it sorts failures. A test routes canned replies, builds a model with
 * the fixture's helpers and runs its calls to an outcome that holds a value or a failure. Order
 * matters: respond needs a probe that has confirmed the chosen model, so tests that expect an
 * answer start from readyModel, which routes the listing and probes. The server keeps a record of
 * requests, which lets a test show that nothing was sent. Both wire formats go through the same
 * reply cases.
 */
#include "services/ai/AITestSupport.h"

#include "services/ai/providers/LocalServerOnDeviceModel.h"

#include "platform/JsonCoding.h"
#include "platform/preferences/OnDeviceModelPreferences.h"

#include <QElapsedTimer>
#include <QTest>
#include <QSignalSpy>
#include <QTimer>

using namespace mirefell;
using namespace mirefell::test;

namespace local_server_on_device_model_tests {

using Server = LocalServerOnDeviceModel::ServerKind;
using Reason = LocalServerOnDeviceModel::Reason;
using ErrorKind = OnDeviceModelError::Kind;

// Just the first two entries count as local. "big:cloud" has the same size as mistral and differs
// in its name alone, "far" is ruled out by remote_host and "hollow" by its size of 0. The
// ":latest" tag lets tests ask for plain "mistral".
const QByteArray ollamaTags = R"({"models":[{"name":"mistral:latest","size":10},{"name":"gemma3:4b","size":7},
    {"name":"big:cloud","size":10},{"name":"far","size":10,"remote_host":"https://ollama.com"},{"name":"hollow","size":0}]})";
// Entries in this format carry no size or host to judge by, so the cases turn on the id:
// "qwen2.5-7b" is found and "llama" is not.
const QByteArray openAIModels = R"({"object":"list","data":[{"id":"qwen2.5-7b","object":"model"}]})";

// Small enough to spell out as JSON text, yet it has nested objects, an array limit and a closed
// set of strings, so each of those rules can be broken by one short reply.
GenerationSchema replySchema()
{
    using S = GenerationSchema;
    // The order of the properties shows up in the generated text. Swapping "original" and
    // "category" would break the exact comparison in the request body test.
    return S::object({S::property("edits", "The corrections.",
                                  S::array(S::object({S::property("original", "The span.", S::string()),
                                                      S::property("category", "The kind.",
                                                                  S::string({GenerationGuide::anyOf({"spelling", "grammar"})}))}),
                                           {GenerationGuide::maximumCount(2)}))});
}

// Adds no state of its own: what a test sees comes from its routes on the server and from the
// model it builds.
class LocalServerOnDeviceModelTest : public AIProviderTest {
protected:
    // The model comes back unprobed, so respond refuses until the caller runs probeAvailability.
    std::unique_ptr<LocalServerOnDeviceModel> model(Server kind, const QString& name, QString endpoint = {})
    {
        // Tests for null and not for empty, so a caller could still pass an empty endpoint through
        // to the model unchanged.
        if (endpoint.isNull())
            endpoint = server.baseAddress();
        auto made = std::make_unique<LocalServerOnDeviceModel>(LocalServerOnDeviceModel::Choice{kind, endpoint, name});
        // Short limits keep the stalled cases quick. A stalled listing gives up after half a
        // second, well inside the 3000 ms the availability test allows, and a stalled chat after
        // one second.
        made->setProbeTimeout(0.5);
        made->setRequestTimeout(1);
        return made;
    }
    // Routes the listing, probes and hands over a model ready for respond. The availability check
    // does not stop the test, so if it fails, the errors that follow in the caller probably stem
    // from it.
    std::unique_ptr<LocalServerOnDeviceModel> readyModel(Server kind)
    {
        if (kind == Server::ollama)
            server.route("/api/tags", ScriptedResponse::json(ollamaTags));
        else
            server.route("/v1/models", ScriptedResponse::json(openAIModels));
        // The Ollama name leaves off the tag on purpose: "mistral" has to match the listed
        // "mistral:latest".
        auto made = model(kind, kind == Server::ollama ? QStringLiteral("mistral") : QStringLiteral("qwen2.5-7b"));
        EXPECT_EQ(run(made->probeAvailability()).value, OnDeviceAvailability::available);
        return made;
    }
    static QString chatPath(Server kind)
    {
        return kind == Server::ollama ? QStringLiteral("/api/chat") : QStringLiteral("/v1/chat/completions");
    }
    // A reply of the server's wire format carrying `content`.
    static QByteArray reply(Server kind, const QByteArray& content, const QByteArray& finish = "stop")
    {
        // Dumping the content as a JSON string adds the quotes and escapes what is inside. A
        // structured reply such as {"edits":[]} must travel as the string "{\"edits\":[]}"; pasted
        // in raw it would become a nested object.
        const std::string text = json::Json(content.toStdString()).dump();
        // The two formats differ in where the text sits, under "message" or under the first of
        // "choices", and in the name of the field that tells why generation ended.
        if (kind == Server::ollama)
            return QByteArray("{\"model\":\"mistral\",\"message\":{\"role\":\"assistant\",\"content\":") + text.c_str()
                + "},\"done\":true,\"done_reason\":\"" + finish + "\"}";
        return QByteArray("{\"choices\":[{\"index\":0,\"message\":{\"role\":\"assistant\",\"content\":") + text.c_str()
            + "},\"finish_reason\":\"" + finish + "\"}]}";
    }
    // Null stands for no failure and also for an exception of another type, which is why a test of
    // an accepted reply compares the value as well.
    static std::optional<ErrorKind> errorKind(const std::exception_ptr& failure)
    {
        try {
            // Rethrowing a null exception_ptr is undefined behaviour, so a successful outcome has
            // to skip it.
            if (failure)
                std::rethrow_exception(failure);
        } catch (const OnDeviceModelError& e) {
            return e.kind();
        } catch (...) {
        }
        return std::nullopt;
    }
    // Works like errorKind, but returns the text the error carries. It is null when the call
    // succeeded or threw something other than OnDeviceModelError.
    static std::optional<QString> rawContent(const std::exception_ptr& failure)
    {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const OnDeviceModelError& e) {
            return e.rawContent();
        } catch (...) {
        }
        return std::nullopt;
    }
};

TEST_F(LocalServerOnDeviceModelTest, ServerKindsReadTheirRawValues)
{
    EXPECT_EQ(LocalServerOnDeviceModel::serverFromRaw("ollama"), Server::ollama);
    EXPECT_EQ(LocalServerOnDeviceModel::serverFromRaw("openai_compatible_local"), Server::openAICompatibleLocal);
    // Matching is exact and case-sensitive. Unknown text reads as none and is not an error, so a
    // stray value in the settings switches the feature off.
    for (const char* other : {"", "Ollama", "openai", "none"})
        EXPECT_EQ(LocalServerOnDeviceModel::serverFromRaw(other), Server::none) << other;
    EXPECT_EQ(LocalServerOnDeviceModel::toRaw(Server::openAICompatibleLocal), "openai_compatible_local");
}

// Each row pairs an endpoint and a listing reply with the state and reason the probe must reach.
// The same table covers refusals that need no request and those that depend on the server's
// answer.
TEST_F(LocalServerOnDeviceModelTest, AvailabilityFollowsTheServerAndItsLocalModels)
{
    struct Case {
        const char* name;
        Server kind;
        QString model;
        QString endpoint; // null: the test server
        // Null leaves the listing path without a new route, for rows where the server must not be
        // asked.
        std::optional<ScriptedResponse> listing;
        OnDeviceAvailability expected;
        Reason reason;
        bool asksServer;
    };
    const std::vector<Case> cases{
        {"no server", Server::none, "mistral", {}, std::nullopt, OnDeviceAvailability::notEnabled, Reason::noServer, false},
        {"no model", Server::ollama, "", {}, ScriptedResponse::json(ollamaTags), OnDeviceAvailability::notEnabled,
         Reason::noModel, true},
        {"local model", Server::ollama, "mistral:latest", {}, ScriptedResponse::json(ollamaTags),
         OnDeviceAvailability::available, Reason::none, true},
        {"tag left off", Server::ollama, "mistral", {}, ScriptedResponse::json(ollamaTags), OnDeviceAvailability::available,
         Reason::none, true},
        {"cloud model", Server::ollama, "big:cloud", {}, ScriptedResponse::json(ollamaTags), OnDeviceAvailability::other,
         Reason::modelNotLocal, true},
        {"remote host", Server::ollama, "far", {}, ScriptedResponse::json(ollamaTags), OnDeviceAvailability::other,
         Reason::modelNotLocal, true},
        {"not pulled", Server::ollama, "hollow", {}, ScriptedResponse::json(ollamaTags), OnDeviceAvailability::other,
         Reason::modelNotLocal, true},
        {"loading", Server::ollama, "mistral", {}, ScriptedResponse::text("loading model", 503),
         OnDeviceAvailability::notReady, Reason::loading, true},
        {"redirect", Server::ollama, "mistral", {}, ScriptedResponse::redirect("http://192.0.2.7/api/tags"),
         OnDeviceAvailability::other, Reason::redirected, true},
        {"stall", Server::ollama, "mistral", {}, ScriptedResponse::stalled(), OnDeviceAvailability::other, Reason::noAnswer,
         true},
        {"not JSON", Server::ollama, "mistral", {}, ScriptedResponse::text("hello"), OnDeviceAvailability::other,
         Reason::noAnswer, true},
        {"off this computer", Server::ollama, "mistral", "http://192.168.1.5:11434", std::nullopt,
         OnDeviceAvailability::other, Reason::notLoopback, false},
        {"user in URL", Server::ollama, "mistral", "http://me:pw@127.0.0.1:1", std::nullopt, OnDeviceAvailability::other,
         Reason::notLoopback, false},
        {"openai model", Server::openAICompatibleLocal, "qwen2.5-7b", {}, ScriptedResponse::json(openAIModels),
         OnDeviceAvailability::available, Reason::none, true},
        {"openai other model", Server::openAICompatibleLocal, "llama", {}, ScriptedResponse::json(openAIModels),
         OnDeviceAvailability::other, Reason::modelNotLocal, true},
        {"openai loading", Server::openAICompatibleLocal, "qwen2.5-7b", {}, ScriptedResponse::text("{}", 503),
         OnDeviceAvailability::notReady, Reason::loading, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the recorded requests, so that the counts below belong to this row alone.
        server.clear();
        // The "no server" row has no listing path of its own. It takes the Ollama one, whose count
        // must stay at zero.
        const QString path = c.kind == Server::openAICompatibleLocal ? "/v1/models" : "/api/tags";
        if (c.listing)
            server.route(path, *c.listing);
        auto subject = model(c.kind, c.model, c.endpoint);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(run(subject->probeAvailability()).value, c.expected);
        // Bounds the stall row: the probe has to end by its own timeout and not wait for the
        // server.
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(subject->reason(), c.reason);
        EXPECT_EQ(subject->isAvailable(), c.expected == OnDeviceAvailability::available);
        EXPECT_EQ(server.requestCount(path) > 0, c.asksServer);
        // A probe may list models but must not start a generation, whichever format the server
        // speaks.
        EXPECT_EQ(server.requestCount("/api/chat") + server.requestCount("/v1/chat/completions"), 0);
    }
    // The redirect's target is never asked; the listing shows only the local models.
    auto subject = model(Server::ollama, "");
    // Routing after the model is built is fine, because the request goes out when the probe runs.
    server.route("/api/tags", ScriptedResponse::json(ollamaTags));
    run(subject->probeAvailability());
    // Of five listed names two remain, in the server's order and with their tags, even though no
    // model has been chosen.
    EXPECT_EQ(subject->localModels(), QStringList({"mistral:latest", "gemma3:4b"}));
}

// Bodies are compared as exact text, so the order of keys and the spelling of numbers (0.0, not 0)
// count as well as the values.
TEST_F(LocalServerOnDeviceModelTest, RequestBodiesAreBoundedAndCarryTheSchema)
{
    // Greedy sampling comes out as temperature 0.0 in both formats. The 768 becomes "num_predict"
    // for Ollama and "max_tokens" for the OpenAI-compatible server.
    OnDeviceGenerationOptions greedy{true, std::nullopt, 768};
    auto ollama = model(Server::ollama, "mistral");
    const QString withSchema = LocalServerOnDeviceModel::instructionsWithSchema("Check.", replySchema());
    // The schema is appended to the instructions after a blank line, in the compact form
    // jsonSchemaText gives. maximumCount(2) appears as "maxItems":2 and anyOf as "enum".
    EXPECT_EQ(withSchema,
              "Check.\n\nRespond with a JSON object that follows this JSON Schema:\n"
              R"({"type":"object","properties":{"edits":{"description":"The corrections.","type":"array","items":{"type":"object","properties":{"original":{"description":"The span.","type":"string"},"category":{"description":"The kind.","type":"string","enum":["spelling","grammar"]}},"required":["original","category"],"additionalProperties":false},"maxItems":2}},"required":["edits"],"additionalProperties":false})");
    const QByteArray schemaText = replySchema().jsonSchemaText();
    // Dumping yields the escaped string with its quotes, ready to be set into the expected bodies
    // below.
    const QByteArray systemText = QByteArray::fromStdString(json::Json(withSchema.toStdString()).dump());
    // With a null schema and default options there is no "format", "temperature" or "num_predict",
    // and the system message is the bare instruction. The context size and the three false flags
    // are sent regardless.
    EXPECT_EQ(ollama->requestBody("Check.", "Teh cat.", nullptr, {}),
              R"({"model":"mistral","messages":[{"role":"system","content":"Check."},{"role":"user","content":"Teh cat."}],"stream":false,"options":{"num_ctx":4096},"think":false,"truncate":false,"shift":false})");
    const auto schema = replySchema();
    // Given a schema, requestBody sends it twice: as text inside the system message and as the
    // "format" value.
    EXPECT_EQ(ollama->requestBody("Check.", "Teh cat.", &schema, greedy),
              R"({"model":"mistral","messages":[{"role":"system","content":)" + systemText
                  + R"(},{"role":"user","content":"Teh cat."}],"stream":false,"format":)" + schemaText
                  + R"(,"options":{"temperature":0.0,"num_predict":768,"num_ctx":4096},"think":false,"truncate":false,"shift":false})");
    auto openAI = model(Server::openAICompatibleLocal, "qwen2.5-7b");
    // The same inputs in the other format: the limits sit at the top level, the schema is wrapped
    // under "response_format", and Ollama's options and flags are absent.
    EXPECT_EQ(openAI->requestBody("Check.", "Teh cat.", &schema, greedy),
              R"({"model":"qwen2.5-7b","messages":[{"role":"system","content":)" + systemText
                  + R"(},{"role":"user","content":"Teh cat."}],"stream":false,"temperature":0.0,"max_tokens":768,"response_format":{"type":"json_schema","json_schema":{"name":"reply","strict":true,"schema":)"
                  + schemaText + "}}}");
    // Without greedy sampling the temperature stays the server's.
    EXPECT_EQ(openAI->requestBody("I", "P", nullptr, {false, std::nullopt, 10}),
              R"({"model":"qwen2.5-7b","messages":[{"role":"system","content":"I"},{"role":"user","content":"P"}],"stream":false,"max_tokens":10})");
}

// The model checks a reply itself after it arrives, so output that ignores the requested schema
// ends as a decoding error and does not reach the caller as a value.
TEST_F(LocalServerOnDeviceModelTest, StructuredRepliesAreCheckedAgainstTheSchema)
{
    struct Case {
        const char* name;
        QByteArray content;
        QByteArray finish;
        std::optional<ErrorKind> error; // none: accepted
    };
    // Each refused row breaks one rule of replySchema: three edits where two are allowed,
    // "Spelling" where the enum has "spelling", a required key left out, a key that
    // additionalProperties forbids, a number for a string. "cut off" stops in the middle of a
    // string and reports "length"; "not JSON" is plain prose.
    const std::vector<Case> cases{
        {"valid", R"({"edits":[{"original":"Teh","category":"spelling"}]})", "stop", std::nullopt},
        {"empty", R"({"edits":[]})", "stop", std::nullopt},
        {"too many", R"({"edits":[{"original":"a","category":"grammar"},{"original":"b","category":"grammar"},{"original":"c","category":"grammar"}]})",
         "stop", ErrorKind::decoding},
        {"bad category", R"({"edits":[{"original":"Teh","category":"Spelling"}]})", "stop", ErrorKind::decoding},
        {"missing key", R"({"edits":[{"original":"Teh"}]})", "stop", ErrorKind::decoding},
        {"extra key", R"({"edits":[],"note":"x"})", "stop", ErrorKind::decoding},
        {"wrong kind", R"({"edits":[{"original":3,"category":"grammar"}]})", "stop", ErrorKind::decoding},
        {"cut off", R"({"edits":[{"original":"Teh","category":"spel)", "length", ErrorKind::decoding},
        {"not JSON", "Here are the edits: none.", "stop", ErrorKind::decoding},
    };
    for (Server kind : {Server::ollama, Server::openAICompatibleLocal}) {
        // One model serves all rows, so a refused reply must leave it confirmed. Otherwise the
        // rows after the first refusal would fail with assetsUnavailable.
        auto subject = readyModel(kind);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == Server::ollama ? " ollama" : " openai"));
            server.route(chatPath(kind), ScriptedResponse::json(reply(kind, c.content, c.finish)));
            const auto outcome = run(subject->respond("Check.", "Teh cat.", replySchema(), {true, std::nullopt, 768}));
            EXPECT_EQ(errorKind(outcome.failure), c.error);
            if (c.error)
                EXPECT_EQ(rawContent(outcome.failure), QString::fromUtf8(c.content)); // the raw text for the diagnostic
            else
                EXPECT_EQ(outcome.value, json::Json::parse(c.content.toStdString()));
        }
    }
}

// The status code alone settles most kinds. The 400 rows share a status and are told apart by the
// error text.
TEST_F(LocalServerOnDeviceModelTest, ServerFailuresAreSortedByMeaning)
{
    struct Case {
        const char* name;
        ScriptedResponse response;
        ErrorKind kind;
    };
    // The 400 rows carry the error both as a plain string and as an object with a "message", and
    // both shapes must be understood. A 503 here means the server is busy with another request,
    // whereas the same status during a probe means loading. The stall ends through the one-second
    // request timeout set in model().
    const std::vector<Case> cases{
        {"404", ScriptedResponse::json(R"({"error":"model 'mistral' not found"})", 404), ErrorKind::assetsUnavailable},
        {"400 context", ScriptedResponse::json(R"({"error":{"message":"the request exceeds the available context size, try increasing it","type":"exceed_context_size_error"}})", 400),
         ErrorKind::contextLimit},
        {"400 ollama context", ScriptedResponse::json(R"({"error":"input length exceeds the context length"})", 400),
         ErrorKind::contextLimit},
        {"400 schema", ScriptedResponse::json(R"({"error":"invalid JSON schema in response_format"})", 400),
         ErrorKind::unsupportedGuide},
        {"429", ScriptedResponse::json(R"({"error":"slow down"})", 429), ErrorKind::rateLimited},
        {"503", ScriptedResponse::json(R"({"error":"busy"})", 503), ErrorKind::concurrentRequest},
        {"500", ScriptedResponse::json(R"({"error":"boom"})", 500), ErrorKind::other},
        {"stall", ScriptedResponse::stalled(), ErrorKind::timeout},
        {"redirect", ScriptedResponse::redirect("http://192.0.2.7/v1/chat/completions"), ErrorKind::assetsUnavailable},
    };
    for (Server kind : {Server::ollama, Server::openAICompatibleLocal}) {
        // The model is probed once for the whole table, so a 404 from the chat path must not
        // withdraw its confirmation: the next row still expects contextLimit.
        auto subject = readyModel(kind);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == Server::ollama ? " ollama" : " openai"));
            server.route(chatPath(kind), c.response);
            const auto outcome = run(subject->respond("Check.", "Teh cat.", replySchema(), {}));
            EXPECT_EQ(errorKind(outcome.failure), c.kind);
        }
    }
    // An OpenAI-compatible server's refusal and content filter.
    auto subject = readyModel(Server::openAICompatibleLocal);
    // The finish reason is an ordinary "stop" and the content is null, so the "refusal" field is
    // the one sign that the model declined.
    server.route("/v1/chat/completions", ScriptedResponse::json(
        R"({"choices":[{"message":{"role":"assistant","content":null,"refusal":"I can't help with that."},"finish_reason":"stop"}]})"));
    EXPECT_EQ(errorKind(run(subject->respond("I", "P", {})).failure), ErrorKind::refusal);
    // Here it is the other way round: an empty text would pass as a reply if "content_filter" were
    // not read.
    server.route("/v1/chat/completions", ScriptedResponse::json(reply(Server::openAICompatibleLocal, "", "content_filter")));
    EXPECT_EQ(errorKind(run(subject->respond("I", "P", {})).failure), ErrorKind::guardrail);
    // A plain reply goes through after both failures, and without a schema the value is the text
    // itself.
    server.route("/v1/chat/completions", ScriptedResponse::json(reply(Server::openAICompatibleLocal, "Fine.")));
    EXPECT_EQ(run(subject->respond("I", "P", {})).value, "Fine.");
}

TEST_F(LocalServerOnDeviceModelTest, NothingIsSentToAModelTheProbeDidNotConfirm)
{
    server.route("/api/tags", ScriptedResponse::json(ollamaTags));
    // The chat path would answer "Fine.", so a refusal below has to come from the model and not
    // from a failing server.
    server.route("/api/chat", ScriptedResponse::json(reply(Server::ollama, "Fine.")));
    auto unprobed = model(Server::ollama, "mistral");
    EXPECT_EQ(errorKind(run(unprobed->respond("I", "P", {})).failure), ErrorKind::assetsUnavailable);
    auto cloud = model(Server::ollama, "big:cloud");
    // This probe succeeds in reaching the server but finds the model not local, which blocks
    // respond just as a missing probe does.
    run(cloud->probeAvailability());
    EXPECT_EQ(errorKind(run(cloud->respond("I", "P", {})).failure), ErrorKind::assetsUnavailable);
    // A confirmed model loses its confirmation when the choice changes.
    auto local = model(Server::ollama, "mistral");
    run(local->probeAvailability());
    local->setChoice({Server::ollama, server.baseAddress(), "gemma3:4b"});
    EXPECT_FALSE(local->isAvailable() && local->choice().model == "mistral");
    // Covers the refused calls above: they failed before a request left, not after.
    EXPECT_EQ(server.requestCount("/api/chat"), 0);
    auto remote = model(Server::ollama, "mistral", "http://192.168.1.5:11434");
    EXPECT_EQ(errorKind(run(remote->respond("I", "P", {})).failure), ErrorKind::assetsUnavailable);
}

TEST_F(LocalServerOnDeviceModelTest, TokensAreCountedOnlyWhereTheServerOffersIt)
{
    server.route("/v1/models", ScriptedResponse::json(openAIModels));
    // The context size is read from the nested "n_ctx". The other fields do not matter here.
    server.route("/props", ScriptedResponse::json(R"({"default_generation_settings":{"n_ctx":8192},"total_slots":1})"));
    // The count is the length of the array, three here; the token ids themselves are not used.
    server.route("/tokenize", ScriptedResponse::json(R"({"tokens":[791,8415,13]})"));
    // The endpoint already ends in "/v1", yet the listing must be asked at "/v1/models" and the
    // other two paths at the root. The suffix therefore must not be doubled or carried over.
    auto counting = model(Server::openAICompatibleLocal, "qwen2.5-7b", server.baseAddress() + "/v1");
    run(counting->probeAvailability());
    EXPECT_EQ(counting->contextSize(), 8192);
    EXPECT_EQ(run(counting->tokenCount(QStringLiteral("The cat."))).value, 3);
    EXPECT_EQ(json::Json::parse(server.requestsTo("/tokenize").last().body.toStdString()),
              json::Json::parse(R"({"content":"The cat."})"));
    // A schema is counted through the server too, so the scripted three tokens come back again.
    EXPECT_EQ(run(counting->tokenCount(replySchema())).value, 3);

    server.route("/api/tags", ScriptedResponse::json(ollamaTags));
    auto ollama = model(Server::ollama, "mistral");
    // Drops the requests made by the counting model, so the zero below speaks for the Ollama model
    // alone.
    server.clear();
    run(ollama->probeAvailability());
    EXPECT_FALSE(ollama->contextSize());
    EXPECT_EQ(errorKind(run(ollama->tokenCount(QStringLiteral("x"))).failure), ErrorKind::unsupportedCapability);
    EXPECT_EQ(server.requestCount("/props") + server.requestCount("/tokenize"), 0);

    // A server without "/props" counts nothing either.
    server.route("/props", ScriptedResponse::json("{}", 404));
    // Relies on the "/v1/models" route from the top of the test. The failed "/props" request costs
    // the model its context size but not its availability.
    auto plain = model(Server::openAICompatibleLocal, "qwen2.5-7b");
    run(plain->probeAvailability());
    EXPECT_TRUE(plain->isAvailable());
    EXPECT_FALSE(plain->contextSize());
}

TEST_F(LocalServerOnDeviceModelTest, CancellingAbortsTheRequestAtOnce)
{
    auto subject = readyModel(Server::ollama);
    // Raised from one second so that a quick end can be credited to the cancel flag and not to the
    // request timeout.
    subject->setRequestTimeout(30);
    server.route("/api/chat", ScriptedResponse::stalled());
    auto cancel = std::make_shared<CancelFlag>();
    // The flag is set from the event loop while run is waiting. The lambda holds its own shared
    // pointer, so the flag stays alive until the timer fires.
    QTimer::singleShot(100, [cancel] { cancel->cancelled = true; });
    QElapsedTimer clock;
    clock.start();
    const auto outcome = run(subject->respond("I", "P", {}, cancel));
    EXPECT_LT(clock.elapsed(), 2000);
    // Must stop the test when there is no failure, because the next line rethrows the pointer.
    ASSERT_TRUE(outcome.failure);
    EXPECT_THROW(std::rethrow_exception(outcome.failure), CancellationError);
    // The client returns before the server notices the closed connection, so the count is waited
    // for and not read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.abortedConnections() > 0; }, 5000))
        << "the server never saw the request dropped";
    EXPECT_EQ(server.abortedConnections(), 1);
}

TEST_F(LocalServerOnDeviceModelTest, TheChoiceFollowsTheSettingsAndIsProbedAgain)
{
    server.route("/api/tags", ScriptedResponse::json(ollamaTags));
    LocalServerOnDeviceModel subject(*settings);
    subject.setProbeTimeout(0.5);
    // Has to be attached before the first write, or the count of three would come up short.
    QSignalSpy changes(&subject, &OnDeviceModel::choiceChanged);
    QSignalSpy probes(&subject, &LocalServerOnDeviceModel::probed);
    EXPECT_EQ(subject.choice().server, Server::none);
    // The server kind is written last, so the endpoint and model are already in place when the
    // choice becomes usable. Each of the three writes still announces its own change, even while
    // the server is none.
    OnDeviceModelPreferences::endpoint.setValue(*settings, server.baseAddress());
    OnDeviceModelPreferences::model.setValue(*settings, "mistral");
    OnDeviceModelPreferences::server.setValue(*settings, "ollama");
    // The test never calls probeAvailability here: writing the settings must set off the probe by
    // itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return subject.isAvailable(); }, 3000));
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(subject.choice().model, "mistral");
    const QString before = subject.choiceKey();
    OnDeviceModelPreferences::model.setValue(*settings, "big:cloud");
    // The key differs as soon as the setting is written, before the new probe has finished.
    EXPECT_NE(subject.choiceKey(), before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return subject.availability() == OnDeviceAvailability::other; }, 3000));
    EXPECT_EQ(subject.reason(), Reason::modelNotLocal);
    // Text that names no known server reads as none, so a model that was set up goes back to
    // notEnabled.
    OnDeviceModelPreferences::server.setValue(*settings, "something else");
    ASSERT_TRUE(QTest::qWaitFor([&] { return subject.availability() == OnDeviceAvailability::notEnabled; }, 3000));
}

} // namespace local_server_on_device_model_tests

using namespace local_server_on_device_model_tests;
