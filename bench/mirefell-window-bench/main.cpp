// mirefell-window-bench DIR: builds a library of 500 documents (one of 200,000 words) and 20
// series of 5 books each in DIR when DIR is empty, then builds the main window offscreen over it
// and prints one "name seconds" line per figure:
//   library-opened the library alone (part of window-shown);
//   window-shown   the library and the main window, from construction to its first paint;
//   home-figures   from the window shown to home's figures shown: the words of every document
//                  counted off the GUI thread, applied to the home screen and painted;
//   switch-library home to the library, painted;
//   switch-home    the library back to home, painted;
//   open-big-book  the 200,000-word book from home to its editor's first painted page.
#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/preferences/OnboardingPreferences.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentManagerOptions.h"
#include "services/library/LibraryCatalogStore.h"
#include "services/story/ManuscriptLinkingService.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/home/HomeView.h"
#include "viewmodels/MainWindowState.h"
#include "views/main/MainContentView.h"
#include "views/main/MainShellView.h"
#include "views/main/ManuscriptWorkspaceView.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace mirefell;
using Kind = NavigationDestination::Kind;
using bench::pumpUntil;

namespace {

void figure(const char* name, qint64 nanoseconds)
{
    std::printf("%s %.6f\n", name, double(nanoseconds) / 1e9);
    std::fflush(stdout);
}

std::unique_ptr<DocumentManager> open(const QString& dir, Settings& settings, bool inBackground = false)
{
    DocumentManager::Options options;
    options.loadCatalogInBackground = inBackground; // as the application's library does
    options.userDefaults = &settings;
    options.iCloudStorageEnabled = false;
    options.localDocumentsDirectoryOverride = QDir(dir).filePath(QStringLiteral("documents"));
    return std::make_unique<DocumentManager>(std::move(options));
}

// Counts paints of one widget.
struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Waits until `widget` is current and has painted since `before`.
bool painted(QWidget* widget, Paints& paints, int before)
{
    return pumpUntil([&] { return widget && widget->isVisible() && paints.count > before; });
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QTemporaryDir smokeFolder; // a smoke run's library, when no DIR is named
    if (argc < 2 && !bench::smoke()) {
        std::fprintf(stderr, "usage: mirefell-window-bench DIR\n");
        return 2;
    }
    const QString dir = QDir(argc < 2 ? smokeFolder.path() : QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(dir);
    // The window's own settings (sidebar, geometry) go to DIR, never to the author's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(dir).filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(dir).filePath(QStringLiteral("data"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Settings settings(QDir(dir).filePath(QStringLiteral("settings.json")));
    const QString largeTitle = QStringLiteral("The Long Book");
    const QString storePath = QDir(dir).filePath(QStringLiteral("store.sqlite"));

    if (!QFile::exists(storePath)) {
        auto library = open(dir, settings);
        library->setAutoSaveEnabled(false);
        const QString paragraph = QStringLiteral("The wind moved over the fell and the author wrote on. ").repeated(20) + u'\n';
        std::vector<WritingDocument> made;
        for (int i = 0; i < bench::sized(500, 20); ++i) {
            library->createDocument(i == 0 ? largeTitle : QStringLiteral("Draft %1").arg(i), true);
            const QString text = i == 0 ? paragraph.repeated(bench::sized(1000, 50)) /* 200,000 words */ : paragraph.repeated(3);
            library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
            library->markDocumentModified();
            if (!QCoro::waitFor(library->saveCurrentDocument(false))) {
                std::fprintf(stderr, "could not build the library\n");
                return 1;
            }
            made.push_back(*library->currentDocument());
        }
        library->catalogStore().flushPendingStores();
        settings.sync();
        auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(storePath));
        if (!container)
            return 1;
        store::ModelContext& context = (*container)->mainContext();
        for (int s = 0; s < bench::sized(20, 2); ++s) {
            auto* series = context.create<WritingSeries>(QStringLiteral("Series %1").arg(s + 1));
            for (int b = 0; b < 5; ++b)
                if (!story::ManuscriptLinkingService::attach(made[size_t(1 + s * 5 + b)], *series, context, false))
                    return 1;
        }
        if (!context.save())
            return 1;
    }

    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(storePath));
    if (!container)
        return 1;
    // An author with 500 documents has been through the onboarding pages: the window opens
    // as it does on every launch after the first.
    OnboardingPreferences::completed.setValue(Settings::standard(), true);

    Paints windowPaints;
    QElapsedTimer timer;
    timer.start();
    auto library = open(dir, settings, true);
    library->setAutoSaveEnabled(false);
    figure("library-opened", timer.nsecsElapsed());
    ApplicationWindow shell(*library, **container);
    MainWindow& window = shell.window();
    window.installEventFilter(&windowPaints);
    window.resize(1400, 900);
    window.show();
    if (!pumpUntil([&] { return windowPaints.count > 0; }))
        return 1;
    figure("window-shown", timer.nsecsElapsed());

    MainWindowState& state = *window.appState();
    MainShellView& view = *window.shell();
    // Home's figures: the refresher's pass over every document of the catalog, applied to the
    // screen (its rebuild is a deferred call, so a call queued after the result runs after it)
    // and painted.
    timer.restart();
    auto* home = qobject_cast<HomeView*>(view.content()->homeScreen());
    if (!home)
        return 1;
    Paints homePaints;
    home->installEventFilter(&homePaints);
    const auto complete = [&] {
        const auto& summaries = home->data().summaries;
        return summaries && !library->documentCatalog().empty()
               && size_t(summaries->documents.size()) == library->documentCatalog().size();
    };
    bool applied = false;
    int paintsBeforeApplied = 0;
    const auto markApplied = [&] {
        QTimer::singleShot(0, home, [&] {
            applied = true;
            paintsBeforeApplied = homePaints.count;
            home->update();
        });
    };
    const QMetaObject::Connection arrived =
        QObject::connect(&home->refresher(), &HomeSummaryRefresher::summariesChanged, home, [&] {
            if (complete())
                markApplied();
        });
    if (complete())
        markApplied();
    if (!pumpUntil([&] { return applied && homePaints.count > paintsBeforeApplied; }))
        return 1;
    QObject::disconnect(arrived);
    figure("home-figures", timer.nsecsElapsed());
    const DocumentLibraryCatalog catalog = state.libraryCatalog();
    if (catalog.seriesSections.size() != size_t(bench::sized(20, 2)))
        std::fprintf(stderr, "expected %d series, found %zu\n", bench::sized(20, 2), catalog.seriesSections.size());

    Paints contentPaints;
    view.content()->installEventFilter(&contentPaints);
    // The repaints the home figures asked for go out before the switches are timed.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    int before = contentPaints.count;
    timer.restart();
    state.handleNavigation(NavigationDestination::of(Kind::library));
    if (!pumpUntil([&] { return view.content()->libraryScreen() && view.content()->currentWidget() == view.content()->libraryScreen(); }))
        return 1;
    painted(view.content(), contentPaints, before);
    figure("switch-library", timer.nsecsElapsed());

    before = contentPaints.count;
    timer.restart();
    state.handleNavigation(NavigationDestination::of(Kind::home));
    if (!pumpUntil([&] { return view.content()->currentWidget() == view.content()->homeScreen(); }))
        return 1;
    painted(view.content(), contentPaints, before);
    figure("switch-home", timer.nsecsElapsed());

    QString largeId;
    for (const WritingDocument& d : library->documentCatalog())
        if (d.title == largeTitle)
            largeId = Uuid::canonical(d.id);
    if (largeId.isEmpty())
        return 1;
    Paints editorPaints;
    window.documentEditor()->installEventFilter(&editorPaints);
    before = editorPaints.count;
    timer.restart();
    state.openManuscriptWorkspace(largeId, largeTitle);
    if (!pumpUntil([&] {
            return state.selectedDestination().kind == Kind::manuscriptWorkspace
                && view.content()->manuscriptWorkspace()
                && view.content()->currentWidget() == view.content()->manuscriptWorkspace();
        }))
        return 1;
    painted(window.documentEditor(), editorPaints, before);
    figure("open-big-book", timer.nsecsElapsed());
    return 0;
}
