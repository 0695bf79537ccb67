// mirefell-rest-bench [--smoke]: the main window at rest. The window is built as the application
// builds it (offscreen) over a temporary library holding a 200,000-word book with a cast of
// twelve, and shows each destination in turn: home, the library, the book in the continuous and
// in the paged editor, the editor with the AI panel open, the Characters window, insights, and
// the Timeline, Relationships (list, then graph) and Worldbuilding windows. After 2 s of
// settling it watches 5 s of rest and prints one line per destination:
//   rest-<destination> cpu=<percent of one core> layouts=<n> paints=<n> goal met|goal missed
// cpu is the process's processor time (every thread) over the wall time of the rest; layouts
// and paints count QEvent::LayoutRequest and QEvent::Paint on every widget of the application,
// less the caret's blink (paints that lie within the caret's rectangle). The goal is under 1%
// of a core, no layout and no paint. The widget classes that laid out or painted follow on
// indented lines. --smoke: a 20,000-word book and short waits, for ctest (no goal checks).
// MIREFELL_REST_WIDTH sets another window width; MIREFELL_REST_DEBUG also prints the animations
// running when the rest begins, the timers that fire and each counted paint, on stderr.
#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/preferences/OnboardingPreferences.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentManagerOptions.h"
#include "services/library/LibraryCatalogStore.h"
#include "services/windows/WindowScenes.h"
#include "support/BenchFigures.h"
#include "viewmodels/MainWindowState.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/main/MainContentView.h"
#include "views/main/MainShellView.h"
#include "views/story/RelationshipsView.h"
#include "views/main/ManuscriptWorkspaceView.h"

#include <QAbstractAnimation>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QMap>
#include <QPaintEvent>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

using namespace mirefell;
using Kind = NavigationDestination::Kind;
using bench::pumpUntil;

namespace {

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for a while, sleeping whenever nothing is due, as the application does.
void pumpFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts layout requests and paints of every widget, per class, except the caret's blink.
struct RestCounter : QObject {
    QMap<QString, int> layouts;
    QMap<QString, int> paints;

    // The caret's rectangle on screen, when a text widget has the focus.
    static QRect caretOnScreen()
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !focus->testAttribute(Qt::WA_InputMethodEnabled))
            return {};
        const QRect local = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (local.height() <= 0)
            return {};
        QRect onScreen(focus->mapToGlobal(local.topLeft()), local.size());
        // A text view answers in the coordinates of its viewport, where the caret is drawn.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(focus))
            onScreen |= QRect(area->viewport()->mapToGlobal(local.topLeft()), local.size());
        // The blink repaints the caret with a few pixels around it.
        return onScreen.adjusted(-6, -6, 6, 6);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && qEnvironmentVariableIsSet("MIREFELL_REST_DEBUG")) {
            QObject* owner = object->parent() ? object->parent() : object;
            std::fprintf(stderr, "timer %s in %s (%s)\n", object->metaObject()->className(), owner->metaObject()->className(), qPrintable(owner->objectName()));
        }
        if (event->type() != QEvent::LayoutRequest && event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget)
            return false;
        const QString name = QString::fromLatin1(widget->metaObject()->className());
        if (event->type() == QEvent::LayoutRequest) {
            ++layouts[name];
            return false;
        }
        const QRect painted = static_cast<QPaintEvent*>(event)->region().boundingRect();
        const QRect onScreen(widget->mapToGlobal(painted.topLeft()), painted.size());
        const QRect caret = caretOnScreen();
        if (!caret.isNull() && caret.contains(onScreen))
            return false;
        ++paints[name];
        if (qEnvironmentVariableIsSet("MIREFELL_REST_DEBUG"))
            std::fprintf(stderr, "paint %s %d,%d %dx%d caret %d,%d %dx%d focus %s\n", qPrintable(name), onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height(), caret.x(), caret.y(), caret.width(), caret.height(), QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        return false;
    }

    static int total(const QMap<QString, int>& counts)
    {
        int sum = 0;
        for (int n : counts)
            sum += n;
        return sum;
    }
    static QString list(const QMap<QString, int>& counts)
    {
        QStringList parts;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            parts << QStringLiteral("%1x%2").arg(it.key()).arg(it.value());
        return parts.join(u' ');
    }
};

std::unique_ptr<DocumentManager> openLibrary(const QString& dir, Settings& settings, bool inBackground)
{
    DocumentManager::Options options;
    options.loadCatalogInBackground = inBackground;
    options.userDefaults = &settings;
    options.iCloudStorageEnabled = false;
    options.localDocumentsDirectoryOverride = QDir(dir).filePath(QStringLiteral("documents"));
    return std::make_unique<DocumentManager>(std::move(options));
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = bench::takeSmokeFlag(argc, argv);
    const int settleMs = smoke ? 300 : 2000;
    const int restMs = smoke ? 500 : 5000;
    const int paragraphs = smoke ? 100 : 1000; // 200 words each

    QTemporaryDir temporary;
    if (!temporary.isValid())
        return 1;
    const QString dir = temporary.path();
    // The window's own settings and data go to the temporary folder, never to the author's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(dir).filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(dir).filePath(QStringLiteral("data"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Settings settings(QDir(dir).filePath(QStringLiteral("settings.json")));
    const QString title = QStringLiteral("The Long Book");
    QString bookId;
    {
        auto library = openLibrary(dir, settings, false);
        library->setAutoSaveEnabled(false);
        const QString paragraph = QStringLiteral("The wind moved over the fell and the author wrote on. ").repeated(20) + u'\n';
        for (int i = 0; i < 6; ++i) {
            library->createDocument(i == 0 ? title : QStringLiteral("Draft %1").arg(i), true);
            const QString text = i == 0 ? paragraph.repeated(paragraphs) : paragraph.repeated(3);
            library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
            library->markDocumentModified();
            if (!QCoro::waitFor(library->saveCurrentDocument(false))) {
                std::fprintf(stderr, "could not build the library\n");
                return 1;
            }
            if (i == 0)
                bookId = Uuid::canonical(library->currentDocument()->id);
        }
        library->catalogStore().flushPendingStores();
        settings.sync();
    }
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(QDir(dir).filePath(QStringLiteral("store.sqlite"))));
    if (!container)
        return 1;
    // The book's cast: a dozen characters and the ties between them, for the story-bible windows.
    {
        store::ModelContext& context = (*container)->mainContext();
        std::vector<EntityProfile*> cast;
        for (int i = 0; i < 12; ++i)
            cast.push_back(context.create<EntityProfile>(EntityType::character, QStringLiteral("Person %1").arg(i + 1), bookId));
        for (int i = 0; i < 20; ++i)
            context.create<EntityRelationship>(cast[size_t(i % 12)], cast[size_t((i * 5 + 1) % 12)],
                                               i % 2 ? RelationshipType::friend_ : RelationshipType::rival);
        if (!context.save())
            return 1;
    }
    OnboardingPreferences::completed.setValue(Settings::standard(), true);
    Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));

    auto library = openLibrary(dir, settings, true);
    library->setAutoSaveEnabled(false);
    ApplicationWindow shell(*library, **container);
    MainWindow& window = shell.window();
    // MIREFELL_REST_WIDTH: another window width, for layouts that settle at some widths only.
    const int width = qEnvironmentVariableIntValue("MIREFELL_REST_WIDTH");
    window.resize(width > 0 ? width : 1400, 900);
    window.show();
    MainWindowState& state = *window.appState();
    MainContentView& content = *window.shell()->content();
    if (!pumpUntil([&] { return !library->documentCatalog().empty(); }))
        return 1;

    const auto onEditor = [&] {
        return content.manuscriptWorkspace() && content.currentWidget() == content.manuscriptWorkspace()
            && library->currentDocument() && Uuid::canonical(library->currentDocument()->id) == bookId;
    };
    // A story-bible window opens beside the main window.
    const auto openWindow = [&](const QString& scene) {
        const auto visibleWindows = [] {
            int n = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                n += w->isVisible() && w->windowType() == Qt::Window;
            return n;
        };
        const int before = visibleWindows();
        state.openMirefellWindow(scene);
        return pumpUntil([&] { return visibleWindows() > before; });
    };
    const struct {
        const char* name;
        std::function<bool()> show;
    } destinations[] = {
        {"home", [&] {
             state.handleNavigation(NavigationDestination::of(Kind::home));
             return pumpUntil([&] { return content.homeScreen() && content.currentWidget() == content.homeScreen(); });
         }},
        {"library", [&] {
             state.handleNavigation(NavigationDestination::of(Kind::library));
             return pumpUntil([&] { return content.libraryScreen() && content.currentWidget() == content.libraryScreen(); });
         }},
        {"continuous-editor", [&] {
             state.openManuscriptWorkspace(bookId, title);
             return pumpUntil(onEditor);
         }},
        {"paged-editor", [&] {
             Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
             return pumpUntil(onEditor);
         }},
        {"ai-panel", [&] {
             CommandCenter::shared().post(CommandNames::toggleAIPanel);
             return onEditor();
         }},
        {"characters", [&] { return openWindow(WindowScenes::profiles); }},
        {"insights", [&] {
             state.handleNavigation(NavigationDestination::of(Kind::insights));
             return pumpUntil([&] { return content.insightsScreen() && content.currentWidget() == content.insightsScreen(); });
         }},
        {"timeline", [&] { return openWindow(WindowScenes::timeline); }},
        {"relationships", [&] { return openWindow(WindowScenes::relationships); }},
        {"relationship-graph", [&] {
             bool found = false;
             for (QWidget* top : QApplication::topLevelWidgets()) {
                 QList<RelationshipsView*> views = top->findChildren<RelationshipsView*>();
                 if (auto* itself = qobject_cast<RelationshipsView*>(top))
                     views << itself;
                 for (auto* view : views) {
                     view->setViewMode(RelationshipsView::ViewMode::graph);
                     found = true;
                 }
             }
             return found;
         }},
        {"worldbuilding", [&] { return openWindow(WindowScenes::worldbuilding); }},
    };

    for (const auto& d : destinations) {
        if (!d.show()) {
            std::fprintf(stderr, "could not show %s\n", d.name);
            return 1;
        }
        pumpFor(settleMs);
        if (qEnvironmentVariableIsSet("MIREFELL_REST_DEBUG"))
            for (QWidget* top : QApplication::topLevelWidgets())
                for (auto* a : top->findChildren<QAbstractAnimation*>())
                    if (a->state() == QAbstractAnimation::Running)
                        std::fprintf(stderr, "%s: running %s in %s (%s) loops=%d\n", d.name, a->metaObject()->className(),
                                     a->parent()->metaObject()->className(), qPrintable(a->parent()->objectName()), a->loopCount());
        RestCounter counter;
        app.installEventFilter(&counter);
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = processorSeconds();
        pumpFor(restMs);
        const double cpu = processorSeconds() - cpuBefore;
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        app.removeEventFilter(&counter);
        const double percent = 100.0 * cpu / seconds;
        const int layouts = RestCounter::total(counter.layouts);
        const int paints = RestCounter::total(counter.paints);
        const bool met = percent < 1.0 && layouts == 0 && paints == 0;
        std::printf("rest-%s cpu=%.2f layouts=%d paints=%d%s\n", d.name, percent, layouts, paints,
                    smoke ? "" : (met ? " goal met" : " goal missed"));
        if (layouts > 0)
            std::printf("  layouts: %s\n", qPrintable(RestCounter::list(counter.layouts)));
        if (paints > 0)
            std::printf("  paints: %s\n", qPrintable(RestCounter::list(counter.paints)));
        std::fflush(stdout);
    }
    return 0;
}
