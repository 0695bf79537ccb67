// The editor's assistant sheet (offscreen, no provider is asked):
//   sheet-open   the sheet on a chat of 2,000 messages (40 rendered), built, shown and laid out,
//                its own assistant configured on the store and the chat's window loaded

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
#include "services/ai/providers/ModelCache.h"
#include "app/ai/ChatSurfacePeers.h"
#include "support/BenchFigures.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "views/ai/AIAssistantSheet.h"
#include "views/ai/MessageBubble.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

using namespace mirefell;
using namespace mirefell::ai;

namespace {

// Repeats a block of mixed markdown until the text is long enough, then cuts it to exactly the
// wanted length. The cut can fall inside a mark or a word. Headings, emphasis, code, lists, a
// quote and a rule all occur, so a bubble has every one of these to render.
QString sheetBenchMarkdown(qsizetype characters)
{
    const QString unit = QStringLiteral(
        "## Chapter notes\n\nMara walks the **harbor** at dawn, *listening* for the `bell` and the ***tide***.\n"
        "- The lighthouse keeper owes her a favour\n1. Find the ledger\n2. Burn the map\n"
        "> Salt keeps what the sea forgets.\n\n---\n\n");
    QString text;
    while (text.size() < characters)
        text += unit;
    return text.left(characters);
}

// Runs the event loop until done() holds and returns true, or returns false after 30 seconds, so a
// sheet that never gets its bubbles ends the bench instead of hanging it. The condition is tested
// first: if it already holds, no events are processed and the time limit does not matter.
bool sheetBenchSpin(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 30'000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    // Qt chooses its platform plugin while QApplication is constructed, so this has to be set
    // before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto defaults = Settings::inMemory();
    ModelCache cache(*defaults, [] { return QDateTime::currentDateTimeUtc(); });
    ModelCache::setShared(&cache);
    KeychainService::setSharedStore(std::make_shared<InMemorySecretStore>());

    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!container)
        return 1;
    store::ModelContext& context = (*container)->mainContext();
    context.setAutosaveInterval(0);
    auto* settings = context.create<AISettings>();
    settings->setProvider(AIProviderType::openAICompatibleLocal);
    // The bench starts no server; the endpoint only completes the settings.
    settings->openAICompatibleLocalEndpoint = QStringLiteral("http://127.0.0.1:9/v1");
    settings->setModel(QStringLiteral("local-model"), AIProviderType::openAICompatibleLocal);
    settings->autoGenerateTitles = false;
    (void)context.save();

    AIServiceManager manager(AppVariant::direct);
    AIAssistantViewModel::Dependencies deps;
    deps.serviceManager = &manager;
    // Without this, configuring an assistant could go on to check the provider, which would add
    // waiting to the figure.
    deps.checkProvidersOnConfigure = false;

    // A chat of 2,000 messages of the document, made current the way the author leaves it.
    const QString documentId = QStringLiteral("6F1C2A34-0000-4000-8000-00000000BEEF");
    {
        // This assistant exists only to fill the store and is gone before the first timed run. The
        // sheet configures its own and finds the chat through the store.
        AIAssistantViewModel maker(deps);
        maker.configure(&context);
        // The document is set before the chat is created, so that the chat belongs to it. The
        // sheet is later opened with the same id.
        maker.setCurrentDocumentId(documentId);
        maker.createNewSession();
        ChatSession* big = maker.currentSession();
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        const QString replyText = sheetBenchMarkdown(1200);
        for (int index = 0; index < 2000; ++index) {
            // Even indexes are short questions and odd ones long markdown replies, 1,000 of each.
            // The reply text is built once and used for all.
            auto message = index % 2 ? std::make_unique<ChatMessage>(MessageRole::assistant, replyText)
                                     : std::make_unique<ChatMessage>(MessageRole::user,
                                                                     QStringLiteral("Question %1 about the harbor").arg(index));
            message->timestamp = start.addSecs(index);
            big->appendMessage(context.insert(std::move(message)));
        }
        (void)context.save();
    }

    // The host is declared outside the loop and shown before any timing, so it outlives every
    // sheet placed on it and its own first show is not counted.
    QWidget host;
    host.resize(560, 800);
    host.show();
    std::vector<double> runs;
    // Each round builds a new sheet and destroys it at the end of the round, so no round starts
    // with widgets left from the one before.
    for (int round = 0; round < bench::sized(5, 1); ++round) {
        QElapsedTimer timer;
        timer.start();
        AIAssistantSheet sheet(documentId, std::nullopt, nullptr, {}, nullptr, QStringLiteral("The harbor at dawn."),
                               std::nullopt, [](const QString&) {}, {}, &context, nullptr, &host, deps);
        // The optional step times go to stderr, which leaves stdout with the figure alone. They
        // all count from the same start, so each includes the steps before it.
        const bool steps = qEnvironmentVariableIsSet("MIREFELL_SHEET_BENCH_STEPS");
        if (steps)
            std::fprintf(stderr, "built %.4f\n", timer.nsecsElapsed() / 1e9);
        sheet.show();
        if (steps)
            std::fprintf(stderr, "shown %.4f bubbles=%zu\n", timer.nsecsElapsed() / 1e9, parts(sheet).messageBubbles().size());
        // 40 is the number of messages the sheet renders of the 2,000. The wait needs exactly that
        // many bubbles; any other number runs into the time limit and ends the bench without a
        // figure.
        if (!sheetBenchSpin([&] { return parts(sheet).messageBubbles().size() == 40; }))
            return 1;
        // One more pass handles layout and paint events still queued by the last bubbles, so they
        // are part of the time.
        QApplication::processEvents();
        if (steps)
            std::fprintf(stderr, "settled %.4f\n", timer.nsecsElapsed() / 1e9);
        runs.push_back(timer.nsecsElapsed() / 1e9);
    }
    // The median keeps one slow round, such as a cold first one, from setting the figure.
    bench::print("sheet-open", bench::percentile(runs, 0.5));
    return 0;
}
