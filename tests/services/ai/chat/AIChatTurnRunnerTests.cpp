// The chat-turn runner on its own, as a panel's services see it: a whole streamed reply is stored
// without its proposal blocks and its proposals leave, parsed and unreviewed, through one signal.

#include "services/ai/AITestSupport.h"

#include "services/ai/chat/AIChatTurnRunner.h"
#include "services/ai/providers/AIConnectivityManager.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/chat/ChatSessionSelection.h"

#include "models/ModelSchema.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <QTest>

using namespace mirefell;
using namespace mirefell::ai;
using namespace mirefell::test;

namespace {

// A store whose settings choose the OpenAI-compatible local server at `address` with one model.
// The chat the runner opens is remembered in the shared settings; no other test may see it.
struct LocalServerStore {
    explicit LocalServerStore(const QString& address)
    {
        ChatSessionSelectionStore::setCurrentSessionID(std::nullopt);
        container = openModelStore(folder.path() + QStringLiteral("/runner.store"));
        if (!container)
            return;
        store::ModelContext& context = container->mainContext();
        auto* s = context.create<AISettings>();
        s->setProvider(AIProviderType::openAICompatibleLocal);
        s->openAICompatibleLocalEndpoint = address;
        s->setModel(QStringLiteral("local-model"), AIProviderType::openAICompatibleLocal);
        s->autoGenerateTitles = false;
        if (!context.save())
            container.reset();
    }
    ~LocalServerStore() { ChatSessionSelectionStore::setCurrentSessionID(std::nullopt); }
    TemporaryDataFolder folder;
    std::unique_ptr<store::ModelContainer> container;
};

TEST_F(AIProviderTest, ARunnerStoresTheCleanReplyAndHandsItsProposalsOut)
{
    LocalServerStore local(server.baseAddress());
    ASSERT_TRUE(local.container);
    store::ModelContext& context = local.container->mainContext();
    server.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"data":[{"id":"local-model"}]})"));
    server.route(QStringLiteral("/v1/chat/completions"),
                 ScriptedResponse::events({sse(R"({"choices":[{"delta":{"content":"Here is Mara.\n"}}]})"),
                                           sse(R"({"choices":[{"delta":{"content":"[[PROFILE_PROPOSAL]]{\"entityType\":)"
                                               R"(\"character\",\"name\":\"Mara\"}[[/PROFILE_PROPOSAL]]"}}]})"),
                                           sse("[DONE]")}));

    AIServiceManager manager(AppVariant::direct);
    AIChatTurnRunner::Dependencies deps;
    deps.serviceManager = &manager;
    deps.checkProvidersOnConfigure = false;
    AIChatTurnRunner runner(deps);
    std::vector<std::vector<AIProposal>> handedOut;
    QObject::connect(&runner, &AIChatTurnRunner::repliedWithProposals,
                     [&](const std::vector<AIProposal>& proposals) { handedOut.push_back(proposals); });
    runner.configure(&context);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runner.models().isLoadingModels() && !runner.models().availableModels().empty(); }, 5000));

    ASSERT_TRUE(QCoro::waitFor(runner.sendMessage(QStringLiteral("Who keeps the light?"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runner.isStreaming(); }, 5000));
    const ChatMessage* reply = runner.currentSession()->sortedMessages().back();
    EXPECT_EQ(reply->content(), "Here is Mara.");
    // A stream that names no reason ended normally: "stop", and no notice of an incomplete reply.
    EXPECT_EQ(reply->finishReason(), std::optional<QString>(QStringLiteral("stop")));
    EXPECT_FALSE(reply->incompleteResponseMessage());
    ASSERT_EQ(handedOut.size(), 1u);
    ASSERT_EQ(handedOut[0].size(), 1u);
    EXPECT_EQ(handedOut[0][0].profileProposal->name, "Mara");
}

// A chosen model with a list at hand: a turn sends at once, even while the model list is being
// fetched again; only a turn without a model (or without a list) waits for the listing.
TEST_F(AIProviderTest, ATurnWithAChosenModelDoesNotWaitForARunningListing)
{
    LocalServerStore local(server.baseAddress());
    ASSERT_TRUE(local.container);
    store::ModelContext& context = local.container->mainContext();
    ScriptedResponse list = ScriptedResponse::json(R"({"data":[{"id":"local-model"}]})");
    ScriptedResponse heldList = list;
    heldList.held = true;
    server.route(QStringLiteral("/v1/models"), std::vector<ScriptedResponse>{list, heldList});
    server.route(QStringLiteral("/v1/chat/completions"),
                 ScriptedResponse::events({sse(R"({"choices":[{"delta":{"content":"The keeper."}}]})"), sse("[DONE]")}));

    AIServiceManager manager(AppVariant::direct);
    AIChatTurnRunner::Dependencies deps;
    deps.serviceManager = &manager;
    deps.checkProvidersOnConfigure = false;
    AIChatTurnRunner runner(deps);
    runner.configure(&context);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runner.models().isLoadingModels() && !runner.models().availableModels().empty(); }, 5000));

    auto refreshing = runner.models().loadModels(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount(QStringLiteral("/v1/models")) == 2; }, 5000));
    ASSERT_TRUE(runner.models().isLoadingModels());
    auto sending = runner.sendMessage(QStringLiteral("Who keeps the light?"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestCount(QStringLiteral("/v1/chat/completions")) == 1; }, 5000));
    EXPECT_TRUE(runner.models().isLoadingModels());
    server.releaseHeldAnswers();
    EXPECT_TRUE(QCoro::waitFor(std::move(sending)));
    QCoro::waitFor(std::move(refreshing));
}

// A restart with a cloud provider chosen: checking every provider still asks the two local
// servers at the addresses the author stored, not the default ones.
TEST_F(AIProviderTest, LoadedSettingsPointBothLocalClientsAtTheirStoredServers)
{
    TemporaryDataFolder folder;
    auto container = openModelStore(folder.path() + QStringLiteral("/runner.store"));
    ASSERT_TRUE(container);
    store::ModelContext& context = container->mainContext();
    LocalHttpServer ollama;
    ollama.route(QStringLiteral("/api/tags"), ScriptedResponse::json(R"({"models":[{"name":"llama3:8b"}]})"));
    server.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"data":[{"id":"local-model"}]})"));
    auto* s = context.create<AISettings>();
    s->ollamaEndpoint = ollama.baseAddress();
    s->openAICompatibleLocalEndpoint = server.baseAddress();
    s->setProvider(AIProviderType::gemini);
    s->autoGenerateTitles = false;
    ASSERT_TRUE(context.save());

    AIServiceManager manager(AppVariant::direct);
    AIChatTurnRunner::Dependencies deps;
    deps.serviceManager = &manager;
    deps.checkProvidersOnConfigure = false;
    AIChatTurnRunner runner(deps);
    runner.configure(&context);
    AIConnectivityManager connectivity(
        manager, [](AIProviderType) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, false);
    QCoro::waitFor(connectivity.checkAllProviders());

    const auto& statuses = connectivity.providerStatuses();
    for (const AIProviderType local : {AIProviderType::ollama, AIProviderType::openAICompatibleLocal}) {
        ASSERT_TRUE(statuses.count(local)) << int(local);
        EXPECT_TRUE(statuses.at(local).isAvailable) << int(local);
    }
    const auto asked = [](const LocalHttpServer& at, const char* path) {
        for (const RecordedRequest& r : at.requests())
            if (r.path == QLatin1String(path))
                return true;
        return false;
    };
    EXPECT_TRUE(asked(ollama, "/api/tags"));
    EXPECT_TRUE(asked(server, "/v1/models"));
}

} // namespace
