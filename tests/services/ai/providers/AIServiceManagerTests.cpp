/*
 * Tests how AIServiceManager picks, overrides and calls the clients of AI providers, and how
 * AIConnectivityManager turns their answers and the saved keys into statuses. Some tests put a
 * scripted FakeService in place through overrideService and read back what reached it; others run
 * real clients against the fixture's scripted server. The calls are coroutines, so tests drive
 * them to their end through run(), runStream() or QCoro::waitFor(). A QCoro task starts running
 * when it is called, not when it is awaited, so a fake's answers and delays have to be set before
 * the call that reads them.
 */
#include "services/ai/AITestSupport.h"

#include "services/ai/providers/AIConnectivityManager.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/AnthropicService.h"
#include "services/ai/providers/OllamaService.h"
#include "services/ai/providers/OpenAICompatibleLocalService.h"
#include "services/ai/providers/OpenAIService.h"
#include "services/ai/providers/ProxyAIService.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

using namespace mirefell;
using namespace mirefell::test;

namespace ai_service_manager_tests {

// A client whose answers the test scripts; counts the calls it receives.
class FakeService final : public AIServiceProtocol {
public:
    explicit FakeService(AIProviderType provider) : provider(provider) {}
    AIProviderType providerType() const override { return provider; }
    QCoro::Task<bool> checkAvailability() override
    {
        // Counted before the wait, so a check that is still delayed already shows in the count.
        ++availabilityChecks;
        // The delay is read once, as the check starts; changing delayMs afterwards affects later
        // checks only. At zero the coroutine never suspends and is finished when the call returns.
        if (delayMs > 0) {
            QTimer timer;
            timer.start(delayMs);
            co_await timer;
        }
        // Read after the wait, so a change made during the delay does count.
        co_return available;
    }
    // A copy: QCoro's promise moves from an lvalue handed to co_return, which would empty the
    // fake's own list after the first call.
    QCoro::Task<std::vector<AIModelInfo>> availableModels() override { co_return std::vector<AIModelInfo>(models); }
    QCoro::Task<AIChatResponse> chat(AIChatRequest request) override
    {
        // The request is kept exactly as it arrived, and its model is echoed in the answer, so a
        // test can see from either one which model was settled on.
        requests.push_back(request);
        co_return AIChatResponse{reply, TokenUsage::zero(), std::nullopt, request.model};
    }
    QCoro::Task<std::shared_ptr<AIStream>> stream(AIChatRequest request) override
    {
        // The whole reply goes out as one chunk and the stream is finished before the caller
        // receives it, so reading it never waits on the event loop.
        requests.push_back(request);
        auto stream = std::make_shared<AIStream>();
        stream->yield(AIStreamChunk{reply, true, std::nullopt, std::nullopt});
        stream->finish();
        co_return stream;
    }

    AIProviderType provider;
    bool available = true;
    // Milliseconds that a check waits before answering; zero or less means no wait.
    int delayMs = 0;
    int availabilityChecks = 0;
    // Empty unless a test fills it, which is how a provider that lists no models is played.
    std::vector<AIModelInfo> models;
    QString reply = QStringLiteral("reply");
    std::vector<AIChatRequest> requests;
};

class AIServiceManagerTest : public AIProviderTest {};

// Local providers get the same kind of lookup in both variants. Cloud providers resolve to their
// own clients under AppVariant::direct, and to a ProxyAIService made on demand under
// AppVariant::mas.
TEST_F(AIServiceManagerTest, ChoosesTheClientOfEachProviderInEitherEdition)
{
    AIServiceManager direct(AppVariant::direct);
    AIServiceManager relay(AppVariant::mas);
    for (auto* manager : {&direct, &relay}) {
        EXPECT_EQ(manager->service(AIProviderType::ollama), manager->ollamaService());
        EXPECT_EQ(manager->service(AIProviderType::openAICompatibleLocal), manager->openAICompatibleLocalService());
        EXPECT_EQ(manager->currentService(), manager->ollamaService()) << "the current provider's client";
    }
    EXPECT_EQ(direct.service(AIProviderType::openAI), direct.openAIService());
    EXPECT_EQ(direct.service(AIProviderType::anthropic), direct.anthropicService());
    EXPECT_EQ(direct.service(AIProviderType::gemini), direct.geminiService());
    // Until this call the current provider was Ollama, as the loop above shows; currentService()
    // has to follow the change.
    direct.setCurrentProvider(AIProviderType::gemini);
    EXPECT_EQ(direct.currentService(), direct.geminiService());
    EXPECT_TRUE(direct.proxyServices().empty());

    // Three lookups follow but only two signals are expected: Anthropic's first lookup makes a
    // proxy, its second returns the same one, and Gemini's makes another. The count is read before
    // the OpenAI lookups below, which could add to it.
    QSignalSpy made(&relay, &AIServiceManager::proxyServicesChanged);
    const auto anthropic = relay.service(AIProviderType::anthropic);
    EXPECT_TRUE(std::dynamic_pointer_cast<ProxyAIService>(anthropic));
    EXPECT_EQ(relay.service(AIProviderType::anthropic), anthropic);
    EXPECT_NE(relay.service(AIProviderType::gemini), anthropic);
    EXPECT_EQ(made.count(), 2);

    auto fake = std::make_shared<FakeService>(AIProviderType::openAI);
    for (auto* manager : {&direct, &relay}) {
        // An override wins over the regular client in both variants, and clearing the overrides
        // must bring a regular client back rather than leave the fake in place.
        manager->overrideService(fake, AIProviderType::openAI);
        EXPECT_EQ(manager->service(AIProviderType::openAI), fake);
        manager->clearServiceOverrides();
        EXPECT_NE(manager->service(AIProviderType::openAI), fake);
    }
}

// A model named in the request comes first, then the manager's current model; with neither, the
// call fails. Names are trimmed, so one made only of blanks counts as no name.
TEST_F(AIServiceManagerTest, SettlesTheModelBeforeCallingTheClient)
{
    AIServiceManager manager(AppVariant::direct);
    auto fake = std::make_shared<FakeService>(AIProviderType::ollama);
    manager.overrideService(fake, AIProviderType::ollama);

    // The qualified name is needed: inside its own initializer the new variable request already
    // hides the fixture's function of that name.
    auto request = AIProviderTest::request(QStringLiteral("  "));
    EXPECT_EQ(run(manager.chat(request)).description(), "No model selected. Choose an AI model in Settings.");
    EXPECT_EQ(runStream(manager.stream(request)).serviceError(), AIServiceError(AIServiceError::Kind::noModelSelected));
    // Both failures must come from the manager itself, before any client is called.
    EXPECT_TRUE(fake->requests.empty());

    manager.setCurrentModel(QStringLiteral("llama3"));
    // The request still carries two blanks, so the current model fills in; the fake echoes the
    // model it was given, which makes the answer show "llama3".
    EXPECT_EQ(run(manager.chat(request)).value->model, "llama3");
    // Here the request's own name beats the current "llama3", and its leading blank and trailing
    // newline are gone by the time the client sees it.
    request.model = QStringLiteral(" mistral\n");
    EXPECT_EQ(runStream(manager.stream(request)).text(), "reply");
    EXPECT_EQ(fake->requests.back().model, "mistral");
}

TEST_F(AIServiceManagerTest, TheDefaultTitleAsksTheFirstListedModel)
{
    AIServiceManager manager(AppVariant::direct);
    auto fake = std::make_shared<FakeService>(AIProviderType::ollama);
    manager.overrideService(fake, AIProviderType::ollama);
    // The fake lists no models yet, so there is nothing to ask and the title fails without sending
    // a request.
    EXPECT_EQ(run(manager.generateTitle("text")).serviceError(), AIServiceError(AIServiceError::Kind::noModelSelected));
    EXPECT_TRUE(fake->requests.empty());

    // Two entries, so that the check on the sent model can tell the first from the last.
    fake->models = {AIModelInfo{"first", "First", AIProviderType::ollama}, AIModelInfo{"second", "Second", AIProviderType::ollama}};
    // Replies and the titles expected from them. The eight-word reply runs past 50 characters and
    // comes back as its first five words, 30 characters long; fifty x's come back whole; a blank
    // reply becomes "New Chat".
    const struct {
        QString reply;
        QString title;
    } cases[] = {
        {" Three word title \n", "Three word title"},
        {"alpha beta gamma delta epsilon zeta eta thetaaaaaaaaaaaaaaaa", "alpha beta gamma delta epsilon"},
        {QString(50, 'x'), QString(50, 'x')},
        {"  ", "New Chat"},
        // The reply is only trimmed: marks the model adds stay as it wrote them.
        {"**Harbor Plans**", "**Harbor Plans**"},
        {"\t## Harbor Plans\n", "## Harbor Plans"},
    };
    for (const auto& c : cases) {
        fake->reply = c.reply;
        EXPECT_EQ(run(manager.generateTitle("text")).value, c.title);
    }
    // The last request stands for the whole loop, as the settings and system prompt do not depend
    // on the reply. The reference into the vector stays valid because no further request is added.
    const auto& sent = fake->requests.back();
    EXPECT_EQ(sent.model, "first");
    EXPECT_DOUBLE_EQ(sent.temperature, 0.3);
    EXPECT_EQ(sent.maxTokens, 20);
    EXPECT_EQ(sent.messages.front().content, titleSystemPrompt());
}

// A client its owner lets go of (the manager replaces it, say) while it makes a chat title
// still finishes the title: the request holds its client until it ends.
TEST_F(AIServiceManagerTest, ATitleUnderWayKeepsItsClientAlive)
{
    // Both clients look up a model before they ask for the title, so each needs a model list and a
    // chat answer, with the relay's paths under its own /relay/ base.
    server.route("/v1/models", ScriptedResponse::json(R"({"data":[{"id":"local-model"}]})"));
    server.route("/v1/chat/completions",
                 ScriptedResponse::json(R"({"choices":[{"message":{"content":"Harbor Plans"},"finish_reason":"stop"}]})"));
    server.route("/relay/v1/models", ScriptedResponse::json(R"({"models":["claude-haiku-4-5"]})"));
    server.route("/relay/v1/chat", ScriptedResponse::json(R"({"content":"Harbor Plans","usage":{"promptTokens":3,"completionTokens":2}})"));
    // Factories rather than finished clients: an array of shared pointers would be a second owner,
    // and the client would outlive the reset below whatever the title did.
    const std::function<std::shared_ptr<AIServiceProtocol>()> clients[] = {
        [this] { return OpenAICompatibleLocalService::create(server.baseAddress(), {}, keyProvider(std::nullopt)); },
        [this] {
            return ProxyAIService::create(AIProviderType::anthropic, server.url("/relay/"), {},
                                          keyProvider(QStringLiteral("session-token")));
        },
    };
    for (const auto& make : clients) {
        auto client = make();
        // A weak pointer watches the client without keeping it alive.
        const std::weak_ptr<AIServiceProtocol> held = client;
        auto titling = client->generateTitle(QStringLiteral("What do we do about the harbor?"));
        // Drops the test's only owning pointer while the title is still waiting for the server, so
        // from here on only the running task can hold the client.
        client.reset();
        // An ASSERT, since driving the title on with a destroyed client would be undefined
        // behaviour.
        ASSERT_FALSE(held.expired());
        EXPECT_EQ(run(std::move(titling)).value, "Harbor Plans");
        // Once the task has ended its hold must be gone too; a client still alive here would mean
        // that something keeps it for good.
        EXPECT_TRUE(held.expired());
    }
}

// Overlapping runs are not counted: the first to end clears the flag.
TEST_F(AIServiceManagerTest, OverlappingAvailabilityChecksClearTheFlagWhenTheFirstEnds)
{
    AIServiceManager manager(AppVariant::direct);
    std::vector<std::shared_ptr<FakeService>> fakes;
    for (auto provider : allProviders()) {
        auto fake = std::make_shared<FakeService>(provider);
        // Gemini alone answers as available, which fixes the result of firstAvailableProvider()
        // below.
        fake->available = provider == AIProviderType::gemini;
        manager.overrideService(fake, provider);
        fakes.push_back(fake);
    }
    // Index 0 is Ollama, the first of allProviders(). Each run reads the delay as it starts, so
    // the first waits 50 ms and the second 200 ms on the same fake, leaving about 150 ms between
    // their ends.
    fakes[0]->delayMs = 50;
    auto first = manager.checkAllProviders();
    fakes[0]->delayMs = 200;
    auto second = manager.checkAllProviders();
    EXPECT_TRUE(manager.isCheckingAvailability());
    QCoro::waitFor(std::move(first));
    EXPECT_FALSE(manager.isCheckingAvailability()); // though the second run still waits for Ollama
    QCoro::waitFor(std::move(second));
    EXPECT_FALSE(manager.isCheckingAvailability());

    // The size is asserted first because at() throws for a provider that has no status.
    ASSERT_EQ(manager.providerStatuses().size(), 5u);
    // An unavailable provider carries an error and no latency; an available one carries a latency.
    const auto& ollama = manager.providerStatuses().at(AIProviderType::ollama);
    EXPECT_FALSE(ollama.latencyMs);
    EXPECT_EQ(ollama.error, AIServiceError(AIServiceError::Kind::providerUnavailable));
    EXPECT_TRUE(manager.providerStatuses().at(AIProviderType::gemini).latencyMs);
    EXPECT_TRUE(manager.hasAvailableProvider());
    EXPECT_EQ(manager.firstAvailableProvider(), AIProviderType::gemini);
}

// seriesService returns a backend with its own client and session for one provider and endpoint.
TEST_F(AIServiceManagerTest, ScopedBackendsCheckEndpointsAndRefuseRedirects)
{
    AIServiceManager manager(AppVariant::direct);
    // In turn: a scheme other than HTTP, no HTTP scheme at all, no host, and credentials inside
    // the address. Each must throw on creation, before anything is sent.
    for (const char* bad : {"ftp://localhost:11434", "localhost:11434", "http://", "http://user:pw@localhost:11434"})
        EXPECT_THROW(manager.seriesService(AIProviderType::ollama, QString::fromLatin1(bad)), AIServiceError) << bad;

    // A cloud provider takes no endpoint, so a null string is accepted here.
    auto cloud = manager.seriesService(AIProviderType::anthropic, QString());
    EXPECT_TRUE(std::dynamic_pointer_cast<AnthropicService>(cloud->service()));
    EXPECT_DOUBLE_EQ(cloud->session()->configuration().requestTimeoutSeconds, 120);
    EXPECT_DOUBLE_EQ(cloud->session()->configuration().resourceTimeoutSeconds, 300);

    auto fake = std::make_shared<FakeService>(AIProviderType::ollama);
    manager.overrideService(fake, AIProviderType::ollama);
    // An override is returned before the endpoint is looked at, so even "nonsense" does not throw,
    // and there is no session because nothing was built.
    auto overridden = manager.seriesService(AIProviderType::ollama, QStringLiteral("nonsense"));
    EXPECT_EQ(overridden->service(), fake);
    EXPECT_FALSE(overridden->session());
    manager.clearServiceOverrides();

    // The target is a different port from the server's own. A client that followed the redirect
    // would not report the 302 itself.
    server.route("/v1/chat/completions", ScriptedResponse::redirect("http://127.0.0.1:1/v1/chat/completions"));
    // The upper-case scheme shows that endpoints are matched without regard to case.
    auto local = manager.seriesService(AIProviderType::openAICompatibleLocal, QStringLiteral("HTTP://127.0.0.1:%1").arg(server.url().port()));
    // A local provider gets 300 seconds per request, against the 120 of the cloud backend above.
    EXPECT_DOUBLE_EQ(local->session()->configuration().requestTimeoutSeconds, 300);
    const auto redirected = run(local->service()->chat(request("m")));
    EXPECT_EQ(redirected.serviceError().statusCode(), 302);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(AIServiceManagerTest, InvalidatingABackendCancelsItsTransfersAndRefusesNewOnes)
{
    // One line of the answer with "done" false, after which the server holds the connection open,
    // so the transfer is still under way when the backend is invalidated.
    ScriptedResponse open = ScriptedResponse::events({"{\"message\":{\"role\":\"assistant\",\"content\":\"a\"},\"done\":false}\n"},
                                                     0, "application/x-ndjson");
    open.stallAfterPieces = true;
    server.route("/api/chat", open);
    AIServiceManager manager(AppVariant::direct);
    auto backend = manager.seriesService(AIProviderType::ollama, server.baseAddress());
    auto stream = *run(backend->service()->stream(request("llama3"))).value;
    // The first piece has to arrive before invalidate(); otherwise the test would cancel a request
    // that never got going.
    ASSERT_TRUE(QCoro::waitFor(stream->next()));
    backend->invalidate();
    // Through run(): QCoro::waitFor never returns from a task that throws.
    EXPECT_EQ(run(stream->next()).serviceError(), AIServiceError(AIServiceError::Kind::cancelled));
    EXPECT_EQ(describeFailure(stream->failure()), "Request was cancelled");
    // The server notices the dropped connection only when the event loop runs, so this polls for
    // up to five seconds instead of checking once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.abortedConnections() == 1; }, 5000));
    // The client object is still there, but its session refuses new work: the call fails locally
    // with a PlatformError and the server's count stays at one.
    const auto refused = run(backend->service()->chat(request("llama3")));
    EXPECT_THROW(std::rethrow_exception(refused.failure), PlatformError);
    EXPECT_EQ(server.requests().size(), 1);
}

// ---- connectivity -----------------------------------------------------------------------

class ConnectivityTest : public AIProviderTest {
protected:
    // Replaces the client of every provider with a fake, so that no test of this fixture reaches a
    // real service through manager.
    void SetUp() override
    {
        AIProviderTest::SetUp();
        for (auto provider : allProviders()) {
            auto fake = std::make_shared<FakeService>(provider);
            fakes[provider] = fake;
            manager.overrideService(fake, provider);
        }
    }
    // Returned directly as a temporary, which needs no copy or move; a QObject allows neither. The
    // key lookup captures this, so the result must not outlive the fixture.
    AIConnectivityManager make()
    {
        return AIConnectivityManager(manager, [this](AIProviderType provider) -> QCoro::Task<std::optional<QString>> {
            // Looked up on each call, so keys set after make() still count. A provider missing
            // from the map has no key, which is not the same as an empty one.
            const auto it = keys.find(provider);
            co_return it != keys.end() ? std::optional<QString>(it->second) : std::nullopt;
        }, false);
    }

    AIServiceManager manager{AppVariant::direct};
    // The same objects the manager holds, so a change made here shows in its next check.
    std::map<AIProviderType, std::shared_ptr<FakeService>> fakes;
    std::map<AIProviderType, QString> keys;
};

TEST_F(ConnectivityTest, RecordsStatusesWithTheirTextsAndClasses)
{
    // Nothing has been checked at this point: statuses read as unknown, and neither missing keys
    // nor available providers are reported. The key lookup can stay empty because no check is run
    // on this object.
    auto connectivity = AIConnectivityManager(manager, {}, false);
    EXPECT_EQ(connectivity.statusMessage(AIProviderType::ollama), "Not checked");
    EXPECT_EQ(connectivity.statusColor(AIProviderType::ollama), ProviderStatusColor::unknown);
    EXPECT_FALSE(connectivity.allUnavailableDueToMissingKeys());
    EXPECT_TRUE(connectivity.availableProviders().empty());
    EXPECT_FALSE(connectivity.hasProvidersNeedingConfiguration());

    // Leaves one provider in each state: Ollama and the local server down, Anthropic with a key
    // but down, Gemini with a key and up, and OpenAI up but without a key.
    fakes[AIProviderType::ollama]->available = false;
    fakes[AIProviderType::openAICompatibleLocal]->available = false;
    fakes[AIProviderType::anthropic]->available = false;
    keys[AIProviderType::anthropic] = "k";
    keys[AIProviderType::gemini] = "k";
    fakes[AIProviderType::gemini]->delayMs = 30; // keeps the first run going while the second call comes
    auto checked = make();
    QSignalSpy lastChecked(&checked, &AIConnectivityManager::lastCheckedChanged);
    auto running = checked.checkAllProviders();
    QCoro::waitFor(checked.checkAllProviders()); // returns at once while one runs
    QCoro::waitFor(std::move(running));
    // Two calls but one signal: the second call found a run going and did no work of its own.
    EXPECT_EQ(lastChecked.count(), 1);
    EXPECT_FALSE(checked.isChecking());

    EXPECT_EQ(checked.statusMessage(AIProviderType::ollama), "Not running — open Ollama app");
    EXPECT_EQ(checked.statusMessage(AIProviderType::openAICompatibleLocal), "Unreachable");
    EXPECT_EQ(checked.statusMessage(AIProviderType::openAI), "API key required");
    EXPECT_EQ(checked.statusColor(AIProviderType::openAI), ProviderStatusColor::needsConfig);
    // Without a key the client is not asked at all, even though this fake would have answered yes.
    EXPECT_EQ(fakes[AIProviderType::openAI]->availabilityChecks, 0);
    EXPECT_EQ(checked.statusMessage(AIProviderType::gemini), "API key saved");
    EXPECT_EQ(checked.statusColor(AIProviderType::anthropic), ProviderStatusColor::unavailable);
    EXPECT_FALSE(checked.allUnavailableDueToMissingKeys()); // Anthropic has a key but is unreachable
    EXPECT_EQ(checked.providersNeedingConfigurationCount(), 1);
    EXPECT_TRUE(checked.hasProvidersNeedingConfiguration()); // OpenAI has no key
    EXPECT_EQ(checked.availableProviders(), std::vector<AIProviderType>{AIProviderType::gemini});

    // Checking a single provider replaces its earlier "Not running" status. The pattern leaves the
    // number open because the measured time varies, as in "Available (0ms)".
    fakes[AIProviderType::ollama]->available = true;
    QCoro::waitFor(checked.checkProvider(AIProviderType::ollama));
    const QString available = checked.statusMessage(AIProviderType::ollama);
    EXPECT_TRUE(QRegularExpression("^Available \\(\\d+ms\\)$").match(available).hasMatch()) << available.toStdString();
}

TEST_F(ConnectivityTest, MissingKeysEverywhereAndTheRelayEdition)
{
    fakes[AIProviderType::ollama]->available = false;
    // No key is in the map, so OpenAI, Anthropic and Gemini all count as lacking one; in the test
    // above, Anthropic's key alone made the same question answer false.
    auto connectivity = make();
    QCoro::waitFor(connectivity.checkAllProviders());
    EXPECT_TRUE(connectivity.allUnavailableDueToMissingKeys());

    // Under this variant the missing key does not stop the check, so the client is asked and its
    // failure is reported as an unreachable cloud service instead of "API key required".
    AIServiceManager relay(AppVariant::mas);
    auto fake = std::make_shared<FakeService>(AIProviderType::openAI);
    fake->available = false;
    relay.overrideService(fake, AIProviderType::openAI);
    AIConnectivityManager relayed(relay, [](AIProviderType) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, false);
    QCoro::waitFor(relayed.checkProvider(AIProviderType::openAI));
    EXPECT_EQ(fake->availabilityChecks, 1); // no key needed through the relay
    EXPECT_EQ(relayed.statusMessage(AIProviderType::openAI), "Cloud service unreachable");
}

TEST_F(ConnectivityTest, TheReturningNetworkChecksEveryProviderOnce)
{
    auto connectivity = make();
    QSignalSpy rechecked(&connectivity, &AIConnectivityManager::recheckFinished);
    // Reporting the network as up without a loss before it is no change, so it starts no recheck;
    // only the step from down to up does.
    connectivity.handlePathUpdate(true);
    EXPECT_EQ(rechecked.count(), 0);
    connectivity.handlePathUpdate(false);
    EXPECT_FALSE(connectivity.isNetworkAvailable());
    connectivity.handlePathUpdate(true);
    // The fakes answer without delay, so the recheck may finish inside handlePathUpdate(). wait()
    // sees only signals sent after it starts, hence the look at the count first.
    EXPECT_TRUE(rechecked.count() == 1 || rechecked.wait(5000));
    EXPECT_EQ(fakes[AIProviderType::ollama]->availabilityChecks, 1);
    // Providers without a key get a status as well, though their clients are not asked.
    EXPECT_EQ(connectivity.providerStatuses().size(), 5u);
}

} // namespace ai_service_manager_tests

using namespace ai_service_manager_tests;
