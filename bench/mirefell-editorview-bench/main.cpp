// The simple editor (EditorView) on the 200,000-word model manuscript, offscreen, with the AI
// panel open: opening the dialog with its counts and AI context; keystrokes in the middle of the
// text with the live counts, the coalesced AI context and the automatic-check debounce, on the
// whole book and on 20,000 words; the assistant sheet over a chat of 2,000 messages; and what one
// automatic run prepares (text, word count, this book's profiles among 2,000 stored) before any
// provider is asked. Prints "name seconds" lines; never run by ctest.

#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "models/story/EntityProfile.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/library/DocumentManager.h"
#include "services/ai/checks/AutoStoryChecks.h"
#include "services/library/DocumentManagerOptions.h"
#include "support/BenchFigures.h"
#include "support/ModelManuscript.h"
#include "viewmodels/OnboardingManager.h"
#include "views/ai/AIAssistantSheet.h"
#include "views/editor/EditorView.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace mirefell;
using mirefell::bench::percentile;
using mirefell::bench::print;

namespace {

// Reading the timer does not stop it, so one timer can give several running totals, as in main.
// 2,500,000 ns comes out as 0.0025.
double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// sendEvent runs the handlers before it returns, and repaint paints at once where update would
// only queue a paint. The result therefore covers the edit and its painting, but not work the key
// posted or left to a timer. typeMidText drops this result and times the key together with the
// event loop's turn.
double keystroke(QWidget* view)
{
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(view, &press);
    QApplication::sendEvent(view, &release);
    view->repaint();
    return seconds(t);
}

// Members are destroyed in reverse order, so the order here matters: the library goes before the
// container, the settings and the temporary folder it was set up with. A view built from inputs()
// points into this struct and must be declared after it, so that it is destroyed first.
struct Bench {
    QTemporaryDir root;
    std::unique_ptr<Settings> defaults = Settings::inMemory();
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<DocumentManager> library;
    ai::AIServiceManager manager{ai::AppVariant::direct};
    CommandCenter commands;

    Bench()
    {
        // The store is in memory, so each Bench starts with no records from an earlier one.
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        container = std::move(opened.value());
        DocumentManager::Options options;
        options.userDefaults = defaults.get();
        options.iCloudStorageEnabled = false;
        // The documents folder lies inside the temporary directory, which QTemporaryDir removes
        // with its contents when the Bench is destroyed.
        options.localDocumentsDirectoryOverride = root.filePath(QStringLiteral("local"));
        library = std::make_unique<DocumentManager>(std::move(options));
        // With auto-save on, a save could fall inside a timed key and show up in the slowest
        // figures.
        library->setAutoSaveEnabled(false);
        // The library gets the same context that inputs() hands to the view, so both see the same
        // records.
        library->configure(&container->mainContext());
        auto* settings = container->mainContext().create<AISettings>();
        settings->autoExtractEntities = true;
        settings->autoContinuityCheck = true;
        (void)container->mainContext().save();
    }
    store::ModelContext& context() { return container->mainContext(); }
    // Makes a document, fills it with a manuscript of the given length and returns its id as text.
    // main needs the id to tie stored profiles to this book; the other scenarios ignore it.
    QString open(int words)
    {
        const WritingDocument created = library->createDocument(QStringLiteral("The Harbour Wall"), true);
        AttributedString book = test::manuscript(words);
        // The edit goes to whichever document is current, so it relies on createDocument having
        // just made the new one current.
        library->editCurrentDocument([&](WritingDocument& d) { d.content = book; });
        return Uuid::canonical(created.id);
    }
    // The pointers are borrowed from this Bench and nothing is handed over.
    EditorViewInputs inputs()
    {
        EditorViewInputs in;
        in.library = library.get();
        in.context = &context();
        in.commands = &commands;
        in.settings = defaults.get();
        in.aiServices = &manager;
        AIAssistantViewModel::Dependencies deps;
        deps.serviceManager = &manager;
        // Keeps provider checks out of the time it takes to open the assistant.
        deps.checkProvidersOnConfigure = false;
        in.sheetDependencies = deps;
        return in;
    }
};

// The event loop's turn after each key of the last typeMidText (what the key left for it to do).
std::vector<double> turns;

// Puts the caret in the middle of the text and returns one time per key, each including the event
// loop's turn after it. The turn alone goes into the shared turns list, so keys[i] is at least
// turns[i]. The next call clears that list, so read it before typing again.
std::vector<double> typeMidText(EditorView& view, int count)
{
    turns.clear();
    QWidget* text = view.editor()->textView();
    text->setFocus();
    // A range of length 0 is a bare caret, so typing inserts and replaces nothing. With 1,000,001
    // characters it stands at 500,000.
    view.editor()->setSelectedRange({int(view.editor()->plainText().size() / 2), 0});
    // One key goes unrecorded, and its event loop turn is run too, so one-time work after moving
    // the caret does not count against the first sample.
    keystroke(text);
    QCoreApplication::processEvents();
    std::vector<double> keys;
    for (int i = 0; i < count; ++i) {
        // The turn of the event loop after the key is part of its cost: the next key waits for
        // it. (The edit itself reaches the document within the key.)
        QElapsedTimer t;
        t.start();
        keystroke(text);
        QElapsedTimer turn;
        turn.start();
        // This handles what is pending and returns without waiting for timers that are not due, so
        // a debounce still running adds nothing to the figure.
        QCoreApplication::processEvents();
        turns.push_back(seconds(turn));
        keys.push_back(seconds(t));
    }
    return keys;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    // A platform chosen by the caller is kept. The variable has to be set before QApplication is
    // constructed, because that is when Qt loads its platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OnboardingManager::shared().completeOnboarding();
    OnboardingManager::shared().completeAISetup();

    {
        // Each scenario has its own block, so its view and store are gone before the next one
        // starts.
        Bench bench;
        const QString id = bench.open(bench::sized(200000, 10000));
        QElapsedTimer t;
        t.start();
        EditorView view(bench.inputs());
        // built, shown and panel are running totals from one timer: 0.2 built and 0.5 shown mean
        // that showing took 0.3.
        const double built = seconds(t);
        view.resize(1400, 900);
        view.show();
        const double shown = seconds(t);
        view.setShowingAIAssistant(true);
        QCoreApplication::processEvents();
        std::printf("# built %.4f shown %.4f panel %.4f\n", built, shown, seconds(t));
        // The count and the AI context are asked for before the open figure is taken, so whatever
        // they still have to compute counts as part of opening.
        const qint64 words = view.wordCount();
        const qsizetype context = view.contextForAI().size();
        view.repaint();
        print("open", seconds(t));
        std::printf("# words %lld characters %lld context %lld\n", qlonglong(words), qlonglong(view.characterCount()),
                    qlonglong(context));

        const auto keys = typeMidText(view, bench::sized(500, 20));
        std::printf("# auto-check pending %s words %lld\n", view.isAutoCheckPending() ? "yes" : "no",
                    qlonglong(view.wordCount()));
        print("keystroke-median", percentile(keys, 0.5));
        print("keystroke-p99", percentile(keys, 0.99));
        std::printf("# turn after a key: median %.6f p99 %.6f\n", percentile(turns, 0.5), percentile(turns, 0.99));

        // What one automatic run prepares, with 2,000 profiles of this and other books stored.
        for (int i = 0; i < bench::sized(2000, 100); ++i) {
            // Every tenth profile belongs to this book and the others each get a fresh id, so
            // 2,000 profiles hold 200 of this book.
            auto* profile = bench.context().create<EntityProfile>(EntityType::character, QStringLiteral("Person %1").arg(i));
            profile->documentId = std::optional<QString>(i % 10 == 0 ? id : Uuid::make());
        }
        (void)bench.context().save();
        std::vector<double> prepares;
        size_t scoped = 0;
        for (int run = 0; run < bench::sized(5, 1); ++run) {
            QElapsedTimer p;
            p.start();
            // The text, its word count and the profiles in scope, as a run takes them.
            const QString text = view.editor()->plainText();
            const qint64 counted = view.wordCount();
            const auto profiles = story::profilesInScope(bench.context(), view.documentID());
            // The sample ends here; the check of the results below is not timed.
            prepares.push_back(seconds(p));
            // Stays 0 if the lookup failed, the text is empty or no words were counted, so the
            // printed number also shows that the timed work had real input.
            scoped = profiles && !text.isEmpty() && counted > 0 ? profiles->size() : 0;
        }
        print("autocheck-prepare", percentile(prepares, 0.5));
        std::printf("# scoped profiles %zu of 2000\n", scoped);
    }

    // Setting the variable is enough, even to an empty value.
    if (qEnvironmentVariableIsSet("MIREFELL_EDITORVIEW_BASELINE")) {
        // The bare continuous editor on the same book, for comparison.
        CommandCenter commands;
        RichTextEditor editor(nullptr, &commands);
        QElapsedTimer t;
        t.start();
        editor.setAttributedText(test::manuscript(200000));
        editor.resize(1000, 900);
        editor.show();
        QCoreApplication::processEvents();
        editor.repaint();
        std::printf("# bare editor open %.4f\n", seconds(t));
        QWidget* text = editor.textView();
        text->setFocus();
        editor.setSelectedRange({int(editor.plainText().size() / 2), 0});
        std::vector<double> keys;
        for (int i = 0; i < bench::sized(500, 25); ++i) {
            // Only the key and its painting are timed here, with the event loop's turn left
            // outside. The keystroke-median figure includes that turn, so take the printed turn
            // figures into account when comparing the two.
            keys.push_back(keystroke(text));
            QCoreApplication::processEvents();
        }
        std::printf("# bare editor keystroke median %.4f p99 %.4f\n", percentile(keys, 0.5), percentile(keys, 0.99));
    }

    {
        Bench bench;
        bench.open(bench::sized(20000, 2000));
        EditorView view(bench.inputs());
        view.resize(1400, 900);
        view.show();
        view.setShowingAIAssistant(true);
        QCoreApplication::processEvents();
        // The same typing on a shorter book: set against keystroke-median, it shows how far the
        // cost of a key grows with the length of the text.
        const auto keys = typeMidText(view, bench::sized(500, 20));
        print("keystroke-median-20k", percentile(keys, 0.5));
    }

    {
        Bench bench;
        bench.open(bench::sized(20000, 2000));
        // A chat of 2,000 messages about the document.
        auto* session = bench.context().create<ChatSession>(QStringLiteral("Harbor notes"));
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        for (int index = 0; index < bench::sized(2000, 100); ++index) {
            auto message = index % 2 ? std::make_unique<ChatMessage>(MessageRole::assistant,
                                                                     QStringLiteral("The harbor wall held. **Again** it held."))
                                     : std::make_unique<ChatMessage>(MessageRole::user,
                                                                     QStringLiteral("Question %1 about the harbor").arg(index));
            // Messages are one second apart, so no two share a time and their order is fixed:
            // index 1999 falls 33 minutes 19 seconds after the start.
            message->timestamp = start.addSecs(index);
            session->appendMessage(bench.context().insert(std::move(message)));
        }
        (void)bench.context().save();
        EditorView view(bench.inputs());
        view.resize(520, 800);
        view.show();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        view.setShowingAIAssistant(true);
        auto* sheet = view.findChild<AIAssistantSheet*>();
        if (!sheet)
            return 1;
        // The sheet may appear only after further turns of the event loop, so that wait is part of
        // sheet-open. Each pass handles events for about a millisecond at most.
        while (!sheet->isVisible())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        sheet->repaint();
        print("sheet-open", seconds(t));
    }
    return 0;
}
