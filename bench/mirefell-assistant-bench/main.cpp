// The AI assistant's own costs, measured against a local server that answers at once:
//   turn-overhead      seconds a streamed chat turn adds to the provider stream itself (the same
//                      request streamed by the client alone), per turn
//   session-switch     seconds to select a chat of 2,000 messages and build its visible window
//   attach-manuscript  seconds to take the 200,000-word model manuscript as the chat's source
//                      and prepare its condensed attachment

#include "viewmodels/AIAssistantViewModel.h"

#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/Settings.h"
#include "platform/keychain/KeychainService.h"
#include "platform/keychain/SecretStore.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/AIStream.h"
#include "services/ai/providers/ModelCache.h"
#include "services/ai/providers/OpenAICompatibleLocalService.h"
#include "support/LocalHttpServer.h"
#include "support/ModelManuscript.h"
#include "support/BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace mirefell;
using namespace mirefell::ai;
using mirefell::test::LocalHttpServer;
using mirefell::test::ScriptedResponse;

namespace {

// Runs the event loop on the calling thread until done() holds. The local server, the streamed
// reply and the model list all need events to be processed, so a plain wait would block them.
// There is no time limit, so the condition must be one that the pending work brings about.
void spin(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Builds a streamed answer of two events: one content piece, then the [DONE] mark that ends a chat
// stream in this protocol. The blank line after each event is what separates it from the next. One
// short piece keeps the provider's share of a turn small.
ScriptedResponse reply()
{
    return ScriptedResponse::events({"data: {\"choices\":[{\"delta\":{\"content\":\"The harbor is quiet tonight.\"}}]}\n\n",
                                     "data: [DONE]\n\n"});
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    auto defaults = Settings::inMemory();
    ModelCache cache(*defaults, [] { return QDateTime::currentDateTimeUtc(); });
    // The shared cache is a plain pointer to a local of main, so it has to be cleared again before
    // the function ends.
    ModelCache::setShared(&cache);
    // An in-memory store keeps the bench away from the user's real keychain.
    KeychainService::setSharedStore(std::make_shared<InMemorySecretStore>());

    LocalHttpServer server;
    // Both routes are set before the assistant is configured, because the wait for its model list
    // ends only when this answer has come. The id is the same one the settings and the raw
    // requests name.
    server.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"data":[{"id":"local-model"}]})"));
    server.route(QStringLiteral("/v1/chat/completions"), reply());

    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!container)
        return 1;
    store::ModelContext& context = (*container)->mainContext();
    // Saves are made by explicit calls between the measurements; one started by a timer could fall
    // inside a timed span.
    context.setAutosaveInterval(0);
    auto* settings = context.create<AISettings>();
    settings->setProvider(AIProviderType::openAICompatibleLocal);
    // The server must already exist here, because its base address is known only from the running
    // object.
    settings->openAICompatibleLocalEndpoint = server.baseAddress();
    settings->setModel(QStringLiteral("local-model"), AIProviderType::openAICompatibleLocal);
    // A generated title would be extra work in a turn that the raw stream has no counterpart for,
    // and would count as overhead.
    settings->autoGenerateTitles = false;
    // The 200,000-word manuscript is longer than this many characters, so it cannot be attached
    // whole and has to be condensed.
    settings->contextCharacterLimit = 120000;
    (void)context.save();

    AIServiceManager manager(AppVariant::direct);
    AIAssistantViewModel::Dependencies deps;
    // The assistant is given a pointer to the manager, so the manager is declared first and
    // destroyed last.
    deps.serviceManager = &manager;
    deps.checkProvidersOnConfigure = false;
    AIAssistantViewModel assistant(deps);
    assistant.configure(&context);
    // Waits until the model list is in, so that fetching it does not run into the first timed
    // turn.
    spin([&] { return !assistant.isLoadingModels() && !assistant.availableModels().empty(); });

    // ---- turn overhead ----
    const int turns = 40;
    auto client = OpenAICompatibleLocalService::create(server.baseAddress());
    // Total seconds of the 40 raw streams, the baseline that is taken off the assistant's total.
    double raw = 0;
    for (int i = 0; i < turns; ++i) {
        QElapsedTimer timer;
        timer.start();
        AIChatRequest request({ChatMessageData(MessageRole::system, QStringLiteral("Be brief.")),
                               ChatMessageData(MessageRole::user, QStringLiteral("Describe the harbor."))},
                              QStringLiteral("local-model"));
        auto stream = QCoro::waitFor(client->stream(request));
        QCoro::waitFor(AIStream::collect(stream));
        raw += timer.nsecsElapsed() / 1e9;
    }
    double whole = 0;
    for (int i = 0; i < turns; ++i) {
        // A new chat starts at turns 0, 10, 20 and 30, before the timer, so creating it is not
        // counted and no chat holds more than ten turns.
        if (i % 10 == 0)
            assistant.createNewSession(); // keep the history short, as in a fresh chat
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(assistant.sendMessage(QStringLiteral("Describe the harbor.")));
        // The turn is over only when streaming has ended, so this wait belongs inside the timed
        // span.
        spin([&] { return !assistant.isStreaming(); });
        whole += timer.nsecsElapsed() / 1e9;
    }
    // With 0.200 s for the assistant and 0.080 s raw, 0.120 / 40 gives 0.003 s a turn. Timing
    // noise can make the raw total the larger one; the figure is then 0 and not negative.
    std::printf("turn-overhead %.6f\n", std::max(0.0, (whole - raw) / turns));

    // ---- session switch ----
    assistant.createNewSession();
    ChatSession* big = assistant.currentSession();
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 0; i < mirefell::bench::sized(2000, 100); ++i) {
        auto message = std::make_unique<ChatMessage>(i % 2 ? MessageRole::assistant : MessageRole::user,
                                                     QStringLiteral("Message %1 about the lighthouse and the storm.").arg(i));
        // One second apart from yesterday on, so the messages have distinct times in the order
        // they were added, all in the past.
        message->timestamp = start.addSecs(i);
        big->appendMessage(context.insert(std::move(message)));
    }
    (void)context.save();
    assistant.createNewSession();
    ChatSession* small = assistant.currentSession();
    const int switches = mirefell::bench::sized(20, 2);
    double switching = 0;
    for (int i = 0; i < switches; ++i) {
        QElapsedTimer timer;
        timer.start();
        assistant.selectSession(big);
        switching += timer.nsecsElapsed() / 1e9;
        // Going back to the small chat happens after the time is taken. It makes the next
        // selection of the big chat a real switch and not a repeat of the current one.
        assistant.selectSession(small);
    }
    std::printf("session-switch %.6f\n", switching / switches);

    // ---- attach manuscript ----
    const QString text = mirefell::test::manuscript(200000).string();
    QString edited = text;
    double attaching = 0;
    const int attaches = mirefell::bench::sized(5, 1);
    for (int i = 0; i < attaches; ++i) {
        // Run 0 changes character 100, run 1 character 101, and so on. The write comes before the
        // timer starts, so the copy that QString makes on a write to shared text is not counted.
        edited[100 + i] = QLatin1Char('Q'); // a changed manuscript each time
        QElapsedTimer timer;
        timer.start();
        assistant.updateDocumentContextSource(edited);
        assistant.refreshDocumentContextArtifact();
        attaching += timer.nsecsElapsed() / 1e9;
    }
    std::printf("attach-manuscript %.6f\n", attaching / attaches);

    // The shared pointer is cleared while the cache still exists, so it never points to a
    // destroyed object.
    ModelCache::setShared(nullptr);
    KeychainService::setSharedStore(nullptr);
    return 0;
}
