// Chat surface figures (offscreen, a local server answering at once):
//   panel-open         the AI panel on a chat of 2,000 messages (40 rendered), built and shown
//   send-overhead      Return in the message field to the first streamed character painted, minus
//                      the server's time for the same requests made by the client alone
//   stream-chunk-p99   GUI time per chunk of a 50,000-character Markdown reply in 2,000 chunks
//                      (99th percentile)
//   markdown-100kb     parsing and laying out a 100 KB reply with every block kind, painted
//   copy-text-100kb    the copy text of that reply
//   chat-window-open   the AI chat window popped out on the same chat, a 200,000-word
//                      manuscript as the document's context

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
#include "services/library/DocumentManager.h"
#include "services/library/DocumentManagerOptions.h"
#include "support/AppearanceShots.h"
#include "support/BenchFigures.h"
#include "support/LocalHttpServer.h"
#include "support/ModelManuscript.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/chat/AIAssistantWindowContextStore.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "views/ai/AIActionOutcomeBanner.h"
#include "app/ai/ChatSurfacePeers.h"
#include "views/ai/AIChatWindowView.h"
#include "views/ai/AISidePanelContent.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/ai/MessageBubble.h"
#include "views/ai/SessionRow.h"
#include "views/ai/StreamingBubble.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace mirefell;
using namespace mirefell::ai;
using mirefell::test::LocalHttpServer;
using mirefell::test::ScriptedResponse;

namespace {

// Whole copies of the unit are joined until the text is long enough, then cut to exactly the asked
// length. The cut can fall inside a table, a code block or a marker, so the last block may be
// unfinished. Zero characters give an empty text.
QString sampleMarkdown(qsizetype characters)
{
    // The unit ends in a blank line, so the heading of the next copy starts a block of its own
    // rather than running on from the rule above it.
    const QString unit = QStringLiteral(
        "## Chapter notes\n\nMara walks the **harbor** at dawn, *listening* for the `bell` and the ***tide***.\n"
        "- The lighthouse keeper owes her a favour\n1. Find the ledger\n2. Burn the map\n"
        "> Salt keeps what the sea forgets.\n> Old saying\n\n"
        "| Name | Role |\n|---|---|\n| Mara | Pilot |\n| Ivo | Cook |\n\n"
        "```text\n  indented code line\n```\n\n---\n\n");
    QString text;
    while (text.size() < characters)
        text += unit;
    return text.left(characters);
}

// Nanoseconds as seconds: 1,500,000 ns on the timer come back as 0.0015.
double seconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e9; }

// Runs events until `done`; false after 30 seconds without it.
bool spin(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // running an event. The limit is looked at between passes only, so a single slow handler can
    // overrun the 30 seconds.
    while (!done()) {
        if (limit.elapsed() > 30'000)
            return false;
        // This call does not sleep when the queue is empty; it returns and `done` is asked again.
        // The wait therefore adds little to the figures timed around it, at the price of a busy
        // processor.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// One server-sent event in the chat completions shape; "is quiet." becomes data:
// {"choices":[{"delta":{"content":"is quiet."}}]}. The JSON has to be compact because a line break
// would end the data line, and the blank line after it ends the event.
QByteArray chatDelta(const QString& content)
{
    const QJsonObject choice{{QStringLiteral("delta"), QJsonObject{{QStringLiteral("content"), content}}}};
    return "data: " + QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson(QJsonDocument::Compact)
        + "\n\n";
}

// Every request answered at once: a plain request (the routing decision) with "writing", a
// streamed one with a short Markdown reply.
ScriptedResponse answer(const test::RecordedRequest& request)
{
    // A plain byte search, not a JSON parse: it relies on the client writing its body without
    // spaces. With a space after the colon a streamed request would get the plain answer.
    if (!request.body.contains("\"stream\":true")) {
        const QJsonObject choice{
            {QStringLiteral("message"),
             QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), QStringLiteral("writing")}}},
            {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
        return ScriptedResponse::json(QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson());
    }
    // The two pieces join to "The **harbor** is quiet." The first already holds visible text,
    // which is what the send-overhead wait looks for, and [DONE] ends the stream.
    return ScriptedResponse::events({chatDelta(QStringLiteral("The **harbor** ")), chatDelta(QStringLiteral("is quiet.")),
                                     "data: [DONE]\n\n"});
}

} // namespace

// With MIREFELL_CHAT_SHOTS set to a folder: pictures of the chat pieces in light and dark.
int writeShots(const QString& folder)
{
    test::useStandardLook();
    // The messages and the session are locals of this function, and the bubbles and the row get
    // bare pointers to them, so they have to be declared outside `build` and outlive the widgets
    // it makes.
    auto question = ChatMessage::userMessage(QStringLiteral("Can you sum up the harbor chapter as notes?"));
    auto reply = ChatMessage::assistantMessage(QStringLiteral(
        "# Harbor notes\n\nMara walks the **harbor** at dawn, *listening* for the `bell`.\n\n"
        "- The keeper owes her a favour\n- ***Nobody*** trusts the tide tables\n1. Find the ledger\n2. Burn the map\n\n"
        "> Salt keeps what the sea forgets.\n\n| Name | Role |\n|---|---|\n| Mara | Pilot |\n| Ivo | Cook |\n\n"
        "```\nlet tide = \"high\"\n```\n\n---\n\nThat is all for now."));
    reply->setUsage(812, 240, 0.0123);
    auto stopped = ChatMessage::assistantMessage(QStringLiteral("The lighthouse keeper"));
    stopped->markCancelled();
    ChatSession session(QStringLiteral("Harbor chapter notes"));
    session.isPinned = true;
    // Handed to shootIn for each scheme, so it makes a new column on each call instead of sharing
    // widgets between the light and dark pictures. The layout makes the column the parent of what
    // is added, so deleting the column deletes them too.
    const auto build = [&]() -> QWidget* {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setSpacing(16);
        layout->addWidget(new AIActionOutcomeBanner(
            {QStringLiteral("Suggestion added"), QStringLiteral("Mara was added to your story notes."),
             QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success},
            [] {}));
        layout->addWidget(new SessionRow(&session, true, {}, {}, {}));
        layout->addWidget(new MessageBubble(question.get(), false, {}, {}));
        layout->addWidget(new MessageBubble(reply.get(), false, [](const QString&) {}, {}));
        layout->addWidget(new MessageBubble(stopped.get(), false, {}, {}));
        layout->addWidget(new StreamingBubble(QStringLiteral("Looking through the **draft**"), true));
        return column;
    };
    for (const auto& [name, scheme] : {std::pair{"light", ColorScheme::light}, std::pair{"dark", ColorScheme::dark}}) {
        const QImage image = test::shootIn(scheme, build, QSize(400, 1500));
        // The pictures are chat-bubbles-light.png and chat-bubbles-dark.png. The folder has to
        // exist already, since saving an image does not create it; the first failed save ends the
        // run with exit code 1.
        if (!image.save(folder + QStringLiteral("/chat-bubbles-%1.png").arg(QLatin1String(name))))
            return 1;
    }
    return 0;
}

// The figures run in a fixed order on one shared chat, library and server, so a figure must leave
// these usable for the next. Exit code 1 means that the store did not open, a checked wait ran out
// or a result failed its check.
int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    // It also replaces any value set outside.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const QString shots = qEnvironmentVariable("MIREFELL_CHAT_SHOTS"); !shots.isEmpty())
        return writeShots(shots);
    // Figures named on the command line run alone (for a profiler); none named runs them all.
    const QStringList named = app.arguments().mid(1);
    // Names are matched whole. An argument that is no figure's name still makes the list
    // non-empty, so given alone it skips every figure and the run ends with 0.
    const auto wanted = [&](const char* name) { return named.isEmpty() || named.contains(QLatin1String(name)); };

    // The library gets a bare pointer to these settings and the cache a reference, so they are
    // declared first and destroyed last.
    auto defaults = Settings::inMemory();
    // The library the panels work on: an empty one in a folder of the bench's own.
    QTemporaryDir libraryFolder;
    DocumentManager::Options libraryOptions;
    libraryOptions.userDefaults = defaults.get();
    libraryOptions.iCloudStorageEnabled = false;
    // The documents go below the temporary folder, which QTemporaryDir removes when it is
    // destroyed. The library is declared after it and so is gone by then.
    libraryOptions.localDocumentsDirectoryOverride = libraryFolder.filePath(QStringLiteral("documents"));
    DocumentManager library(std::move(libraryOptions));
    ModelCache cache(*defaults, [] { return QDateTime::currentDateTimeUtc(); });
    ModelCache::setShared(&cache);
    KeychainService::setSharedStore(std::make_shared<InMemorySecretStore>());
    LocalHttpServer server;
    // The id listed here has to be the model name set in the settings and in the direct requests
    // below. Paths without a route of their own fall through to `answer`.
    server.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"data":[{"id":"local-model"}]})"));
    server.setFallback(answer);

    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!container)
        return 1;
    store::ModelContext& context = (*container)->mainContext();
    context.setAutosaveInterval(0);
    auto* settings = context.create<AISettings>();
    settings->setProvider(AIProviderType::openAICompatibleLocal);
    settings->openAICompatibleLocalEndpoint = server.baseAddress();
    settings->setModel(QStringLiteral("local-model"), AIProviderType::openAICompatibleLocal);
    // Send-overhead subtracts server time for each request recorded between Return and the painted
    // text, so requests for titles have to stay out of the count.
    settings->autoGenerateTitles = false;
    (void)context.save();

    AIServiceManager manager(AppVariant::direct);
    AIAssistantViewModel::Dependencies deps;
    deps.serviceManager = &manager;
    deps.checkProvidersOnConfigure = false;
    AIAssistantViewModel assistant(deps);
    AIChatCoordinator chat(&assistant);
    chat.configure(&context);
    // The model list loads through the event loop. Waiting here keeps that work out of the first
    // figure.
    spin([&] { return !assistant.isLoadingModels() && !assistant.availableModels().empty(); });

    // A chat of 2,000 messages: questions and Markdown replies.
    assistant.createNewSession();
    ChatSession* big = assistant.currentSession();
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    const QString replyText = sampleMarkdown(1200);
    // Even numbers are questions and odd ones replies, so message 0 is "Question 0 about the
    // harbor" and message 1 the first reply. The times rise by one second from this time
    // yesterday, which keeps the order clear and every message in the past.
    for (int index = 0; index < bench::sized(2000, 100); ++index) {
        auto message = index % 2 ? std::make_unique<ChatMessage>(MessageRole::assistant, replyText)
                                 : std::make_unique<ChatMessage>(MessageRole::user,
                                                                 QStringLiteral("Question %1 about the harbor").arg(index));
        message->timestamp = start.addSecs(index);
        big->appendMessage(context.insert(std::move(message)));
    }
    (void)context.save();
    chat.selectSession(big);

    if (wanted("panel-open")) {
        QElapsedTimer timer;
        timer.start();
        AISidePanelInputs inputs;
        inputs.coordinator = &chat;
        AISidePanelContent panel(std::move(inputs), library, &context, nullptr);
        panel.resize(380, 900);
        if (qEnvironmentVariableIsSet("MIREFELL_CHAT_BENCH_STEPS"))
            std::fprintf(stderr, "panel-built %.4f\n", seconds(timer));
        panel.show();
        if (qEnvironmentVariableIsSet("MIREFELL_CHAT_BENCH_STEPS"))
            std::fprintf(stderr, "panel-shown %.4f\n", seconds(timer));
        // The test is for exactly 40 bubbles, and the smaller chat of 100 messages is still long
        // enough to reach it. If the panel's number of rendered messages changes, this and the
        // same test under chat-window-open have to change with it, or the wait runs out and the
        // bench ends with 1.
        if (!spin([&] { return parts(panel).messageBubbles().size() == 40; }))
            return 1;
        // One more pass runs the layout and paint events still queued when the last bubble
        // appeared, so they count in the figure.
        QApplication::processEvents();
        bench::print("panel-open", seconds(timer));
    }

    if (wanted("send-overhead")) {
        // The server's own time for one request, as the client alone sees it.
        auto client = OpenAICompatibleLocalService::create(server.baseAddress());
        const int rounds = 20;
        QElapsedTimer raw;
        raw.start();
        for (int round = 0; round < rounds; ++round) {
            AIChatRequest request({ChatMessageData(MessageRole::user, QStringLiteral("Describe the harbor."))},
                                  QStringLiteral("local-model"));
            auto stream = QCoro::waitFor(client->stream(request));
            // Reads the stream to its end, so the time per request covers the whole answer and not
            // just its first piece.
            QCoro::waitFor(AIStream::collect(stream));
        }
        const double perRequest = seconds(raw) / rounds;

        AISidePanelInputs inputs;
        inputs.coordinator = &chat;
        AISidePanelContent panel(std::move(inputs), library, &context, nullptr);
        panel.resize(380, 900);
        panel.show();
        QApplication::processEvents();
        std::vector<double> overheads;
        for (int round = 0; round < 10; ++round) {
            // Each round sends from a new chat, so the history in the request does not grow from
            // one round to the next.
            chat.newChat();
            spin([&] { return !chat.isBusy(); });
            QApplication::processEvents();
            parts(panel).inputField()->setPlainText(QStringLiteral("Describe the harbor."));
            // Taken before Return, so that the difference afterwards is the number of requests
            // this one message caused.
            const auto before = server.requests().size();
            QElapsedTimer timer;
            timer.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            // sendEvent delivers the key at once and returns after the handler, so the handler's
            // time is measured. It does not take ownership of the event, which is why one on the
            // stack will do.
            QApplication::sendEvent(parts(panel).inputField(), &press);
            // Trimmed, so a bubble that holds only white space does not pass for the first painted
            // character.
            if (!spin([&] { return !parts(panel).streamingBubble()->renderedContent().trimmed().isEmpty(); }))
                return 1;
            // repaint() paints before it returns, where update() would only queue it and leave
            // painting out of `whole`.
            parts(panel).streamingBubble()->repaint();
            const double whole = seconds(timer);
            // If 12 ms passed, two requests were made and one takes the client 2 ms alone, the
            // overhead is 12 - 2 x 2 = 8 ms. The time per request is a mean over whole replies, so
            // the difference can fall below zero; it is then held at 0.
            overheads.push_back(std::max(0.0, whole - perRequest * double(server.requests().size() - before)));
            // The reply is still streaming when its first text is painted. Letting it finish keeps
            // its remaining work out of the next round.
            spin([&] { return !chat.isBusy() && !assistant.isStreaming(); });
        }
        bench::print("send-overhead", bench::percentile(overheads, 0.5));
    }

    if (wanted("stream-chunk-p99")) {
        StreamingBubble* bubble = nullptr;
        QScrollArea area;
        area.resize(380, 800);
        area.setWidgetResizable(true);
        bubble = new StreamingBubble;
        area.setWidget(bubble);
        area.show();
        QApplication::processEvents();
        const QString reply = sampleMarkdown(bench::sized(50'000, 5'000));
        // 50,000 characters in 2,000 chunks make 25 each, and the small run makes 5,000 / 100 =
        // 50. Both divide evenly, so the last chunk ends exactly at the end of the reply.
        const qsizetype chunk = reply.size() / bench::sized(2000, 100);
        std::vector<double> times;
        for (int index = 1; index <= bench::sized(2000, 100); ++index) {
            // The bubble renders at most once per frame: wait out the frame (not GUI time), so
            // that every chunk is rendered and painted, the worst case.
            QThread::msleep(StreamingBubble::frameMs);
            QElapsedTimer timer;
            timer.start();
            // The bubble is given the whole reply so far and not just the new piece: with chunks
            // of 25, step 3 passes 75 characters. Later steps therefore carry more text than early
            // ones.
            bubble->setContent(reply.left(chunk * index));
            QApplication::processEvents();
            times.push_back(seconds(timer));
            // Proves that this chunk was rendered inside the timed part. Had the bubble put it off
            // to a later frame, the time would be too small, so the bench stops.
            if (bubble->renderedContent().size() != chunk * index)
                return 1;
        }
        bench::print("stream-chunk-p99", bench::percentile(times, 0.99));
    }

    // Built ahead of both figures that use it, so that making the text is not part of either time.
    const QString big100 = sampleMarkdown(bench::sized(100'000, 10'000));
    if (wanted("markdown-100kb")) {
        // As in a chat: inside a scroll area, so only what is in view is painted.
        QScrollArea host;
        host.resize(380, 800);
        host.setWidgetResizable(true);
        host.show();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        // Constructed after the timer starts, because work done in the constructor belongs to the
        // figure. The empty host was shown and painted before that. setWidget then gives the view
        // to the scroll area, which deletes it.
        auto* view = new MarkdownMessageView(big100, false);
        host.setWidget(view);
        QApplication::processEvents();
        bench::print("markdown-100kb", seconds(timer));
    }
    if (wanted("copy-text-100kb")) {
        QElapsedTimer timer;
        timer.start();
        const QString copy = MarkdownMessageView::plainText(big100);
        bench::print("copy-text-100kb", seconds(timer));
        if (copy.isEmpty())
            return 1;
    }

    if (wanted("chat-window-open")) {
        const QString manuscript = test::manuscript(200000).string();
        chat.updateContext(QStringLiteral("bench-document"), std::nullopt, manuscript);
        // Send-overhead leaves the coordinator on one of its new chats, so the long chat has to be
        // selected again or the wait for 40 bubbles would fail.
        chat.selectSession(big);
        auto& store = AIAssistantWindowContextStore::shared();
        // The store is shared by the whole process but gets a pointer to a local coordinator. The
        // reset at the end of this block lets go of it while the coordinator still exists.
        store.setCoordinator(&chat);
        store.update(QStringLiteral("bench-document"), std::nullopt, manuscript, std::nullopt, nullptr, {}, {});
        // The manuscript and both context updates are done by now, so the time covers building and
        // showing the window only.
        QElapsedTimer timer;
        timer.start();
        AIChatWindowView window(&context, library, nullptr, *defaults);
        window.show();
        if (!spin([&] { return parts(window.panel()).messageBubbles().size() == 40; }))
            return 1;
        QApplication::processEvents();
        bench::print("chat-window-open", seconds(timer));
        window.hide();
        store.reset();
    }

    // Both shared slots are emptied before main's locals are destroyed; the cache is one of those
    // locals, and the slot would otherwise point to a dead object.
    ModelCache::setShared(nullptr);
    KeychainService::setSharedStore(nullptr);
    return 0;
}
