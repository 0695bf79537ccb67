// The AI spelling and grammar checks and the refinement parser on the 200,000-word model
// manuscript, against a local server that answers at once. Prints "name seconds" lines:
//   chunk-200k                   cutting the manuscript into chunks of whole sentences
//   grammar-200k, spelling-200k  each whole check, less the time the server spent answering
//                                (the spelling reply reports 20 words per chunk)
//   grammar-parse                one reply of 200 suggestions checked against its chunk (median)
//   refine-parse                 500 suggestions only the loose reading understands (median)
//   keystroke-p99-during-check   a keystroke in the editor screen while a grammar check of the
//                                manuscript runs, from the key's arrival to its handling

#include "platform/JsonCoding.h"
#include "platform/Settings.h"
#include "services/CommandCenter.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/OpenAICompatibleLocalService.h"
#include "services/proofreading/AIGrammarService.h"
#include "services/proofreading/AISpellingService.h"
#include "services/proofreading/RefinementService.h"
#include "support/BenchFigures.h"
#include "support/LocalHttpServer.h"
#include "support/ModelManuscript.h"
#include "views/editor/DocumentEditorView.h"
#include "services/library/EditableDocument.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QRegularExpression>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <vector>

using namespace mirefell;
using mirefell::bench::percentile;
using mirefell::bench::print;

namespace {

// The answer is JSON inside JSON: `content` is itself a JSON text and travels as an escaped string
// in the first choice of a chat completion.
QByteArray completion(const QString& content)
{
    const QJsonObject choice{{"message", QJsonObject{{"content", content}}}, {"finish_reason", "stop"}};
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{choice}}}).toJson(QJsonDocument::Compact);
}

// Reads the second message, on the assumption that the first is the system prompt. A request with
// fewer than two messages, or without plain text content, breaks this.
QString userMessage(const QByteArray& body)
{
    const auto j = json::Json::parse(body.toStdString());
    return QString::fromStdString(j["messages"][1]["content"].get<std::string>());
}

// Grammar: the second word of sentence 1 as an agreement fix. Spelling: 20 words of the chunk.
test::ScriptedResponse answer(const test::RecordedRequest& request, double& serverSeconds)
{
    // Covers reading the request and building the reply. main subtracts the sum from the check's
    // time, so work done outside this timer counts towards the check.
    QElapsedTimer t;
    t.start();
    const QString user = userMessage(request.body);
    QString reply = QStringLiteral(R"({"issues":[]})");
    // The two checks are told apart by the opening words of the grammar prompt. If that wording
    // changes, grammar requests fall through to the spelling branch.
    if (user.startsWith(QStringLiteral("Analyze these numbered sentences"))) {
        static const QRegularExpression first(QStringLiteral("\\[1\\] \\S+ (\\w+)"));
        const auto m = first.match(user);
        // The one arg() call fills both places: for "[1] The harbour was" the source is "harbour"
        // and the replacement "harbours". Without a match the empty list of issues stands.
        if (m.hasMatch())
            reply = QStringLiteral(R"({"issues":[{"sentence_id":1,"source":"%1","replacement":"%1s","category":"agreement","description":"Agreement."}]})")
                        .arg(m.captured(1));
    } else {
        // Drops everything before the first blank line, which is the instruction, and keeps the
        // chunk's text.
        const QStringList words = user.section(QStringLiteral("\n\n"), 1).split(u' ', Qt::SkipEmptyParts);
        QJsonArray issues;
        // Takes every seventh word, at 0, 7, 14 and so on up to 133. A chunk of 50 words gives
        // only 8 issues; all 20 need at least 134 words.
        for (int i = 0; i < 20 && i * 7 < words.size(); ++i)
            issues.append(QJsonObject{{"text", words[i * 7]}, {"description", "Typo"}, {"suggestions", QJsonArray{"x"}}});
        reply = QString::fromUtf8(QJsonDocument(QJsonObject{{"issues", issues}}).toJson(QJsonDocument::Compact));
    }
    auto response = test::ScriptedResponse::json(completion(reply));
    serverSeconds += t.nsecsElapsed() / 1e9;
    return response;
}

struct BenchDocument : EditableDocument {
    explicit BenchDocument(AttributedString& text) : text(text) {}
    // Refers to the book in main, so the keystrokes edit that text in place and it must outlive
    // the document.
    AttributedString& text;
    quint64 revision = 0;
    AttributedString content() const override { return text; }
    std::optional<WritingDocument> snapshot() const override { return WritingDocument(text, QStringLiteral("Bench")); }
    quint64 contentRevision() const override { return revision; }
    bool acceptsEdits(const QString&) const override { return true; }
    void commitEdit(const AttributedString& edited, const QObject* origin) override
    {
        // Text and revision change before the signal goes out, so a listener that reads them back
        // finds the new state.
        text = edited;
        ++revision;
        emit contentsChanged(origin, revision);
    }
    void save() override {}
    void saveAs() override {}
};

template <class F>
double median(int runs, F&& f)
{
    // A smoke run checks only that the work goes through, so one round is enough.
    if (mirefell::bench::smoke())
        runs = 1;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    return percentile(times, 0.5);
}

// Counts the key presses the editor has handled.
struct KeySeen : QObject {
    int seen = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++seen;
        // Returning false lets the key travel on to the editor; true would swallow it and nothing
        // would be typed.
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    // Offscreen is only the default, so a platform set by the caller is kept. It must be decided
    // before the application object exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::unique_ptr<Settings> settings = Settings::inMemory();
    // The provider chosen here, the key in the model map and the provider overridden below must
    // all agree, or the checks would not reach the local server.
    settings->setValue(QStringLiteral("AISettings.selectedProvider"), QStringLiteral("openai_compatible_local"));
    settings->setValue(QStringLiteral("AISettings.selectedModelsData"), QByteArray(R"({"openai_compatible_local":"bench"})"));
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
    AttributedString book = test::manuscript(200000);
    // The checks work on this string, which later edits to the book don't touch.
    const QString text = book.string();

    test::LocalHttpServer server;
    double serverSeconds = 0;
    server.setFallback([&](const test::RecordedRequest& r) { return answer(r, serverSeconds); });
    ai::AIServiceManager manager(ai::AppVariant::direct);
    manager.overrideService(ai::OpenAICompatibleLocalService::create(server.baseAddress()),
                            AIProviderType::openAICompatibleLocal);

    QElapsedTimer t;
    t.start();
    const auto chunks = AIGrammarService::chunkTextPreservingPositions(text, AIGrammarService::maxWordsPerChunk);
    print("chunk-200k", t.nsecsElapsed() / 1e9);
    std::printf("# chunks %zu\n", chunks.size());

    AIGrammarService grammar(manager, *settings);
    // Reset before each check, so that only this check's server time is subtracted from it.
    serverSeconds = 0;
    t.restart();
    const auto grammarIssues = QCoro::waitFor(grammar.checkGrammar(text));
    print("grammar-200k", t.nsecsElapsed() / 1e9 - serverSeconds);
    std::printf("# grammar issues %zu, error %s\n", grammarIssues.size(),
                qPrintable(grammar.errorMessage().value_or(QStringLiteral("none"))));

    AISpellingService spelling(manager, *settings, [] { return QStringList{QStringLiteral("Mara")}; });
    serverSeconds = 0;
    t.restart();
    const auto spellingIssues = QCoro::waitFor(spelling.checkSpelling(text));
    print("spelling-200k", t.nsecsElapsed() / 1e9 - serverSeconds);
    std::printf("# spelling issues %zu, error %s\n", spellingIssues.size(),
                qPrintable(spelling.errorMessage().value_or(QStringLiteral("none"))));

    // One chunk of 200 sentences, and a reply with a suggestion for each.
    QStringList sentences;
    QJsonArray suggestions;
    // Ids count from 1, so sentence 0 gets id 1. "walk" occurs once in each sentence, which leaves
    // no doubt about the place a suggestion means.
    for (int i = 0; i < bench::sized(200, 20); ++i) {
        sentences << QStringLiteral("Captain%1 of the harbour walk slowly home.").arg(i);
        suggestions.append(QJsonObject{{"sentence_id", i + 1}, {"source", "walk"}, {"replacement", "walks"},
                                       {"category", "agreement"}, {"description", "Agreement."}});
    }
    // Numbered once, outside the timing: the figure covers the parser alone.
    const auto numbered = AIGrammarService::makeGrammarSentences(sentences.join(u' '), 0);
    // The reply is wrapped in a code fence, so the parser has to find the JSON inside it.
    const QString grammarReply =
        QStringLiteral("```json\n") + QString::fromUtf8(QJsonDocument(QJsonObject{{"issues", suggestions}}).toJson()) + QStringLiteral("```");
    std::size_t parsed = 0;
    // The odd number of runs gives a true middle value. The count is kept so that the line below
    // shows how many suggestions were accepted.
    print("grammar-parse", median(21, [&] { parsed = GrammarSuggestionParser::parse(grammarReply, numbered).size(); }));
    std::printf("# grammar suggestions kept %zu\n", parsed);

    QJsonArray edits;
    for (int i = 0; i < bench::sized(500, 50); ++i)
        edits.append(QJsonObject{{"from", QStringLiteral("old words %1").arg(i)}, {"to", QStringLiteral("new words %1").arg(i)},
                                 {"description", "Tighter."}});
    // Prose before and after the object means the reply as a whole is not valid JSON.
    const QString refineReply = QStringLiteral("Here are my edits:\n") +
        QString::fromUtf8(QJsonDocument(QJsonObject{{"edits", edits}, {"overview", "Fine."}}).toJson()) + QStringLiteral("\nThanks.");
    std::size_t refined = 0;
    print("refine-parse", median(21, [&] {
              refined = RefinementService::parseResponse(refineReply, text.left(5000), RefinementType::conciseness).suggestions.size();
          }));
    std::printf("# refine suggestions %zu\n", refined);

    // Keystrokes in the middle of the book while a grammar check of it runs.
    CommandCenter commands;
    DocumentEditorInputs inputs;
    inputs.documentID = QStringLiteral("BENCH");
    inputs.documentTitle = QStringLiteral("The Harbour Wall");
    inputs.editorScopeID = QStringLiteral("main-document-editor-BENCH");
    // Declared before the screen, which holds a plain pointer to it, so the screen is destroyed
    // first.
    BenchDocument document(book);
    inputs.document = &document;
    DocumentEditorView screen(std::move(inputs), nullptr, settings.get(), &commands);
    screen.resize(1400, 900);
    screen.show();
    QWidget* view = screen.editor()->textView();
    view->setFocus();
    // A range of length 0 is a caret. In the middle of the book, half the text lies behind each
    // insertion.
    screen.editor()->setSelectedRange({book.length() / 2, 0});
    KeySeen seen;
    view->installEventFilter(&seen);
    bool checking = true;
    // The lambda needs a name of its own: the suspended coroutine reaches its captures through the
    // lambda object, which a temporary would take away too early.
    auto check = [&]() -> QCoro::Task<void> {
        co_await grammar.checkGrammar(text);
        checking = false;
    };
    // Starts the check without waiting for it; it goes on whenever the loop below processes
    // events.
    auto running = check();
    std::vector<double> keys;
    // Ends with the check or after 2,000 keys, whichever comes first; the last line printed tells
    // which.
    while (checking && keys.size() < size_t(bench::sized(2000, 20))) {
        const int before = seen.seen;
        QElapsedTimer k;
        k.start();
        // Posted rather than sent, so the key waits in the queue behind other work, and that wait
        // is part of the figure. Qt takes ownership of the events.
        QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        // The filter counts a key just before the editor gets it, but processEvents() returns only
        // once the editor has handled it, so the time includes the handling.
        while (seen.seen == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        keys.push_back(k.nsecsElapsed() / 1e9);
        // Runs what the key left behind, outside its timing, so the next key starts with less
        // queued.
        QCoreApplication::processEvents();
    }
    print("keystroke-p99-during-check", percentile(keys, 0.99));
    std::printf("# keystrokes %zu, check %s\n", keys.size(), checking ? "still running" : "finished");
    return 0;
}
