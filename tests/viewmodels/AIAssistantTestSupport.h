/*
 * Runs the assistant's view model against a temporary store file and a scripted local server, so
 * whole chat turns can be tested without a real provider. The fixture installs in-memory settings,
 * secrets and model cache, stores a local provider with one model, and then builds the view model
 * on request. A test scripts the server's answers with the stream helpers, starts turns through
 * `runTask`, waits for them to end and reads back the records or the request that was sent.
 * Several services are shared by the whole process, so the fixture installs them before each test
 * and resets them afterwards.
 */
#pragma once

// A configured assistant against a real store file and a local server that speaks the
// OpenAI-compatible streamed format, with the stall watchdog and the retry pauses shortened.

#include "viewmodels/AIAssistantViewModel.h"

#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/JsonCoding.h"
#include "platform/Settings.h"
#include "platform/keychain/KeychainService.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/chat/ChatSessionSelection.h"
#include "services/ai/providers/ModelCache.h"
#include "support/LocalHttpServer.h"
#include "support/ManualClock.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace mirefell::test {

using namespace mirefell::ai;

inline const QString chatPath = QStringLiteral("/v1/chat/completions");

// One streamed event carrying `content`.
inline QByteArray delta(const QString& content)
{
    // For "Hi" the event becomes `data: {"choices":[{"delta":{"content":"Hi"}}]}` followed by an
    // empty line, which is what ends an event in the stream.
    const QJsonObject choice{{QStringLiteral("delta"), QJsonObject{{QStringLiteral("content"), content}}}};
    const QJsonObject event{{QStringLiteral("choices"), QJsonArray{choice}}};
    return "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
}

// A streamed reply of these pieces, with usage, ending normally.
inline ScriptedResponse streamedReply(const QStringList& pieces, int delayMs = 0)
{
    std::vector<QByteArray> events;
    for (const QString& piece : pieces)
        events.push_back(delta(piece));
    // The usage comes in an event of its own with no choices. Its 7 prompt and 5 completion tokens
    // are the source of the total of 12 that a finished turn reports.
    events.push_back("data: {\"choices\":[],\"usage\":{\"prompt_tokens\":7,\"completion_tokens\":5}}\n\n");
    events.push_back("data: [DONE]\n\n");
    return ScriptedResponse::events(events, delayMs);
}

template <class T>
T runTask(QCoro::Task<T> task)
{
    // Waiting runs a nested Qt event loop, so network traffic and timers go on while the test
    // appears to block.
    return QCoro::waitFor(std::move(task));
}
// A plain function is preferred over the template when both match, so tasks without a result come
// here.
inline void runTask(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

class AssistantTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        defaults = Settings::inMemory();
        cache = std::make_unique<ModelCache>(*defaults, [] { return QDateTime::currentDateTimeUtc(); });
        // Only a raw pointer is shared; the fixture keeps ownership, which is why `TearDown` must
        // clear it before `cache` is destroyed.
        ModelCache::setShared(cache.get());
        secrets = std::make_shared<InMemorySecretStore>();
        KeychainService::setSharedStore(secrets);
        // The remembered chats are reached through static functions, so a choice made by an
        // earlier test could otherwise decide which chat is current here.
        ChatSessionSelectionReset();

        storePath = folder.path() + QStringLiteral("/assistant.store");
        container = openModelStore(storePath);
        // A fatal failure here skips the test body, but `TearDown` still runs and copes with a
        // view model that was never built.
        ASSERT_TRUE(container);
        context = &container->mainContext();
        auto* s = context->create<AISettings>();
        s->setProvider(AIProviderType::openAICompatibleLocal);
        s->openAICompatibleLocalEndpoint = server.baseAddress();
        s->setModel(QStringLiteral("local-model"), AIProviderType::openAICompatibleLocal);
        // A generated title costs an extra request to the same server, which would disturb tests
        // that count requests or read the last one.
        s->autoGenerateTitles = false;
        s->preferConfiguredChatProvider = true; // the author sends chat to this provider
        ASSERT_TRUE(context->save());
        // The listing must contain the configured model, otherwise sending is blocked. A test that
        // wants another listing routes this path again.
        server.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"data":[{"id":"local-model"}]})"));
        manager = std::make_unique<AIServiceManager>(AppVariant::direct);
    }

    void TearDown() override
    {
        // The view model goes first, while the context, the manager and the shared services it was
        // built on still exist.
        vm.reset();
        ModelCache::setShared(nullptr);
        KeychainService::setSharedStore(nullptr);
    }

    // Clears all three memories: the home chat, the general chat and the chat of each series.
    static void ChatSessionSelectionReset()
    {
        ChatSessionSelectionStore::setDashboardSessionID(std::nullopt);
        ChatSessionSelectionStore::setCurrentSessionID(std::nullopt);
        ChatSessionSelectionStore::setCurrentSessionBySeries({});
    }

    // `listed`: the provider's models are expected to load (not for a provider that cannot list).
    AIAssistantViewModel& assistant(std::optional<OnDeviceChatClient> onDevice = std::nullopt, bool listed = true)
    {
        AIAssistantViewModel::Dependencies deps;
        deps.serviceManager = manager.get();
        deps.checkProvidersOnConfigure = false;
        deps.onDeviceChat = onDevice;
        // The value is read when the assistant is built, so a test that changes `stallSeconds`
        // must do it before calling `assistant()`.
        deps.timings.streamStallTimeoutSeconds = stallSeconds;
        deps.timings.watchdogIntervalMs = 20;
        deps.timings.retryDelayScale = 0.01;
        deps.clock = chatClock;
        // A second call destroys the previous view model, and references returned earlier become
        // invalid. Store, settings and remembered chats stay, which is how a test imitates another
        // surface.
        vm = std::make_unique<AIAssistantViewModel>(deps);
        vm->configure(context);
        if (listed)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !vm->isLoadingModels() && !vm->availableModels().empty(); }, 5000));
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return !vm->isLoadingModels(); }, 5000));
        return *vm;
    }

    bool waitIdle(int ms = 5000)
    {
        return QTest::qWaitFor([&] { return !vm->isStreaming(); }, ms);
    }

    json::Json lastChatBody() const
    {
        const auto requests = server.requestsTo(chatPath);
        // Without a request the result is an empty object, so `lastMessages()` returns an empty
        // list instead of parsing nothing.
        if (requests.isEmpty())
            return json::Json::object();
        return json::Json::parse(requests.last().body.toStdString());
    }

    // The content of every message of the last chat request, in order.
    std::vector<std::pair<std::string, QString>> lastMessages() const
    {
        std::vector<std::pair<std::string, QString>> list;
        const json::Json body = lastChatBody();
        if (!body.contains("messages"))
            return list;
        for (const auto& m : body["messages"])
            list.emplace_back(m["role"].get<std::string>(), QString::fromStdString(m["content"].get<std::string>()));
        return list;
    }

    // Members are destroyed in reverse order, so the container is gone before the folder with its
    // store file.
    TemporaryDataFolder folder;
    LocalHttpServer server;
    std::unique_ptr<Settings> defaults;
    std::unique_ptr<ModelCache> cache;
    std::shared_ptr<InMemorySecretStore> secrets;
    QString storePath;
    std::unique_ptr<store::ModelContainer> container;
    // Borrowed from `container`, and valid only while that lives.
    store::ModelContext* context = nullptr;
    std::unique_ptr<AIServiceManager> manager;
    test::ManualClock manualClock; // declared before the view model, which may hold it
    Clock* chatClock = nullptr;    // what stamps new chats: the system clock unless a test sets one
    double stallSeconds = 1.0;     // long enough for a loaded machine
    // Declared last so that it is destroyed before everything it was given.
    std::unique_ptr<AIAssistantViewModel> vm;
};

} // namespace mirefell::test
