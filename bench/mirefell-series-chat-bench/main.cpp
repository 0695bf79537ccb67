// mirefell-series-chat-bench: series chat turns over five books of 100,000 words of the model
// manuscript saved as a series in a temporary library, with the store on a temporary file and
// two local servers on 127.0.0.1 answering at once: an OpenAI-compatible provider and an
// Ollama server standing in for the on-device model (which decides the routing). Prints one
// "name value" line per figure, in seconds (medians of five where a turn repeats):
//   membership          the direct "how many books" reply
//   statistics-series   words of the five saved books counted
//   opening-warm        the saved opening of a book, index current
//   search-turn-warm    question to saved cited reply, index current, minus the servers' time
//   search-turn-cold    the same turn into an empty index file
//   gui-max-stall       longest GUI-thread gap during the cold turn (a 5 ms timer)
#include "viewmodels/AIAssistantViewModel.h"

#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/ai/ChatSession.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/keychain/KeychainService.h"
#include "platform/keychain/SecretStore.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/LocalServerOnDeviceModel.h"
#include "services/ai/providers/ModelCache.h"
#include "services/ai/providers/OpenAICompatibleLocalService.h"
#include "services/ai/series/SeriesChatRouting.h"
#include "services/ai/series/SeriesOnDeviceChat.h"
#include "services/editor/SqliteParagraphIndex.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentManagerOptions.h"
#include "support/BenchFigures.h"
#include "support/LocalHttpServer.h"
#include "support/ModelManuscript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace mirefell;
using namespace mirefell::ai;
using mirefell::test::LocalHttpServer;
using mirefell::test::ScriptedResponse;

namespace {

// Runs the event loop until done() holds. The condition is tested first, so one that already holds
// handles no events. There is no time limit, so the condition must be one that the event loop can
// bring about, such as a reply arriving from a local server.
void spin(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Nanoseconds to seconds, so 1,500,000 ns gives 0.0015. The double is made before the division,
// which keeps the fraction.
double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

// Wraps the content in a chat completion with a single choice. The content stays a string even
// when it is JSON itself: QJsonDocument escapes its quotes, so the claims travel as JSON text
// inside a JSON string.
QByteArray chatReply(const QString& content)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    const QJsonObject choice{{QStringLiteral("index"), 0}, {QStringLiteral("message"), message},
                             {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson(QJsonDocument::Compact);
}

// The Ollama form of a reply: one message at the top level instead of a list of choices. With done
// set to true, this single body is the whole answer and no further parts of a stream are expected.
QByteArray deviceReply(const QString& content)
{
    const QJsonObject body{{QStringLiteral("model"), QStringLiteral("mistral")},
                           {QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                                   {QStringLiteral("content"), content}}},
                           {QStringLiteral("done"), true}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

double median(std::vector<double> values) { return bench::percentile(std::move(values), 0.5); }

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    // Declared ahead of the library, the store and the index, so it is destroyed after them. Its
    // destructor deletes the folder, and by then the objects working on files in it are gone.
    QTemporaryDir dir;
    auto defaults = Settings::inMemory();
    ModelCache cache(*defaults, [] { return QDateTime::currentDateTimeUtc(); });
    // The shared pointer refers to a local of main, so it has to be cleared before the cache goes
    // out of scope, as the end of main does.
    ModelCache::setShared(&cache);
    // Secrets are kept in memory, so the run neither reads nor changes the keychain of the
    // machine.
    KeychainService::setSharedStore(std::make_shared<InMemorySecretStore>());

    // ---- the servers ----
    const QString answer = QStringLiteral(
        R"({"claims":[{"kind":"supported","text":"Mara walked along the harbour wall.","sources":[1]}]})");
    LocalHttpServer provider;
    // The id listed here has to be the one chosen in the settings below and named in the direct
    // request near the end.
    provider.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"data":[{"id":"local-model"}]})"));
    // Every completion request gets the same body, so the time spent on the provider does not
    // depend on the question or on the passages sent with it.
    provider.route(QStringLiteral("/v1/chat/completions"), ScriptedResponse::json(chatReply(answer)));
    LocalHttpServer device;
    device.route(QStringLiteral("/api/tags"), ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10}]})"));
    // The routing answer is fixed at "search", so a question that is put to the device model goes
    // on to the series search.
    device.route(QStringLiteral("/api/chat"), ScriptedResponse::json(deviceReply(QStringLiteral(R"({"searchSeries":true})"))));
    auto onDevice = std::make_shared<LocalServerOnDeviceModel>(LocalServerOnDeviceModel::Choice{
        LocalServerOnDeviceModel::ServerKind::ollama, device.baseAddress(), QStringLiteral("mistral")});
    OnDeviceModel::setShared(onDevice);
    // The run stops here if the probe fails: with no device model available, the later turns could
    // be routed in another way and the figures would not be comparable.
    if (QCoro::waitFor(onDevice->probeAvailability()) != OnDeviceAvailability::available) {
        std::fprintf(stderr, "the on-device server is not available\n");
        return 1;
    }

    // ---- the library: five saved books ----
    Settings librarySettings(dir.filePath(QStringLiteral("settings.json")));
    // Both options matter for a run that leaves no trace: iCloud storage is switched off and the
    // documents folder is moved into the temporary directory.
    DocumentManager::Options options;
    options.userDefaults = &librarySettings;
    options.iCloudStorageEnabled = false;
    options.localDocumentsDirectoryOverride = dir.filePath(QStringLiteral("documents"));
    DocumentManager library(std::move(options));
    // Books are then written at the explicit save in the loop, and no automatic save falls into a
    // timed turn.
    library.setAutoSaveEnabled(false);
    // One manuscript is built and used as the text of all five books, so their contents are equal
    // and their ids and titles differ.
    const AttributedString model = test::manuscript(100'000);
    std::vector<WritingDocument> books;
    for (int i = 0; i < 5; ++i) {
        // The new document becomes the current one, which the edit, the modified mark and the save
        // that follow act on. The order of these four steps therefore matters.
        library.createDocument(QStringLiteral("Book %1").arg(i + 1), true);
        library.editCurrentDocument([&](WritingDocument& d) { d.content = model; });
        library.markDocumentModified();
        if (!QCoro::waitFor(library.saveCurrentDocument(false))) {
            std::fprintf(stderr, "could not save a book\n");
            return 1;
        }
        // Copied after the save, because the next turn of the loop replaces the current document.
        // The id and title in the copy link the store's manuscript records to the saved books.
        books.push_back(*library.currentDocument());
    }
    // Makes a sixth document current, one with no manuscript record in the series. None of the
    // five books is then the open document while the turns are timed.
    library.createDocument(QStringLiteral("Elsewhere"), true);

    // ---- the store on a temporary file ----
    auto container = store::ModelContainer::open(modelSchema(),
                                                 store::ModelConfiguration::file(dir.filePath(QStringLiteral("store.sqlite"))));
    if (!container)
        return 1;
    store::ModelContext& context = (*container)->mainContext();
    context.setAutosaveInterval(0);
    auto* settings = context.create<AISettings>();
    settings->setProvider(AIProviderType::openAICompatibleLocal);
    settings->openAICompatibleLocalEndpoint = provider.baseAddress();
    settings->setModel(QStringLiteral("local-model"), AIProviderType::openAICompatibleLocal);
    // Keeps requests for chat titles out of the timed turns, since each turn starts a new session.
    settings->autoGenerateTitles = false;
    auto* series = context.create<WritingSeries>(QStringLiteral("Harbour Cycle"));
    for (std::size_t i = 0; i < books.size(); ++i) {
        auto* m = context.create<Manuscript>(books[i].title);
        // The canonical form of the document's id ties this record to the saved book of the same
        // index.
        m->documentId = Uuid::canonical(books[i].id);
        m->seriesId = series->id();
        // The order counts from one: i = 2 gives order 3, so "Book 3" in the opening question is
        // right both as a title and as a position.
        m->seriesOrder = qint64(i) + 1;
    }
    if (!context.save())
        return 1;

    AIServiceManager manager(AppVariant::direct);
    AIAssistantViewModel::Dependencies deps;
    deps.serviceManager = &manager;
    deps.checkProvidersOnConfigure = false;
    AIAssistantViewModel assistant(deps);
    assistant.configure(&context);
    // Both halves are needed. "Not loading" alone could already hold before the load has begun,
    // and the turns need a model in the list.
    spin([&] { return !assistant.isLoadingModels() && !assistant.availableModels().empty(); });
    assistant.setCurrentSeriesId(series->id());

    // The folder is new, so no index file exists yet and the first turn that searches has to fill
    // it.
    SqliteParagraphIndex index(dir.filePath(QStringLiteral("cache/ParagraphSearch.sqlite")));
    QElapsedTimer settle;
    settle.start();
    // Gives work started by configuring the assistant time to finish, so that it does not count
    // towards the first figure.
    while (settle.elapsed() < bench::sized(2000, 100))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // Runs one whole turn and waits for its reply. QCoro::waitFor keeps the event loop turning
    // meanwhile, which lets timers and the local servers work on this thread. The time is written
    // even if the turn fails; the failure is told on stderr and by the return value.
    const auto ask = [&](const QString& question, double* elapsed = nullptr) {
        assistant.createNewSession(); // each turn in a fresh chat, as the figures compare turns
        QElapsedTimer timer;
        timer.start();
        const bool saved = QCoro::waitFor(assistant.sendSeriesMessage(question, library, series->id(), false, index));
        if (elapsed)
            *elapsed = seconds(timer);
        if (!saved)
            std::fprintf(stderr, "no reply for \"%s\": %s\n", qPrintable(question),
                         qPrintable(assistant.errorMessage().value_or(QString())));
        return saved;
    };
    // The median of five keeps one slow turn from deciding the figure. The sessions are new, but
    // the index is shared by the five turns.
    const auto repeated = [&](const QString& question) {
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            double t = 0;
            ask(question, &t);
            times.push_back(t);
        }
        return median(times);
    };

    bench::print("membership", repeated(QStringLiteral("How many books are in this series?")));
    bench::print("statistics-series", repeated(QStringLiteral("How many words are in the series?")));

    // ---- the cold search turn, with a 5 ms timer on the GUI thread ----
    const QString question = QStringLiteral("Where did Mara walk along the harbour wall?");
    QElapsedTimer gap;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(5);
    // Measures the time since the previous tick. On an idle thread that is about 5 ms; if
    // something holds the thread for 40 ms, the next tick comes late and records about 40 ms.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, gap.nsecsElapsed());
        gap.restart();
    });
    gap.start();
    ticker.start();
    double cold = 0;
    // Asked once, without a median, because this turn fills the index and a second one would find
    // it current. It must also come before the opening and warm figures, which rely on a filled
    // index.
    ask(question, &cold);
    // Stopped at once, so the longest gap covers the cold turn and nothing after it.
    ticker.stop();
    bench::print("search-turn-cold", cold);

    bench::print("opening-warm", repeated(QStringLiteral("Show me the opening of Book 3")));

    // The servers' own share of a search turn: the routing question and the grounded answer
    // asked directly, without the turn around them.
    std::vector<double> servers;
    // A client of its own, so the request goes to the provider without passing through the
    // assistant or its service manager.
    auto client = OpenAICompatibleLocalService::create(provider.baseAddress());
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        (void)QCoro::waitFor(SeriesOnDeviceChat::shouldSearch(SeriesChatRouting::prompt(question, std::nullopt, false)));
        AIChatRequest request({ChatMessageData(MessageRole::system, QStringLiteral("Answer.")),
                               ChatMessageData(MessageRole::user, question)},
                              QStringLiteral("local-model"), 0.1, 768, 4096, false);
        (void)QCoro::waitFor(client->chat(request));
        servers.push_back(seconds(timer));
    }
    // The warm turns run here, with the index filled by the cold one. If they take 0.120 s and the
    // servers 0.015 s, the figure is 0.105. The two medians come from separate runs, so a
    // difference below zero is possible and is printed as 0.
    bench::print("search-turn-warm", std::max(0.0, repeated(question) - median(servers)));
    bench::print("gui-max-stall", double(longestGap) / 1e9);

    // The shared pointers are cleared while their objects still live, so nothing destroyed after
    // this can reach a dead cache through them.
    OnDeviceModel::setShared(nullptr);
    ModelCache::setShared(nullptr);
    KeychainService::setSharedStore(nullptr);
    return 0;
}
