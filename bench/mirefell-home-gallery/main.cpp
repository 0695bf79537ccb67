// Screenshots of the home screen and the library screen over a seeded library (twelve drafts,
// three series, three weeks of writing history), in the light and the dark appearance, plus
// the empty library and home while its word counts are still being made:
//   mirefell-home-gallery [FOLDER]
// or shows one screen in a window for a person or xdotool to drive, printing what it asks for:
//   mirefell-home-gallery --show home|library light|dark [SECONDS]
#include "models/ModelSchema.h"
#include "models/editor/DailyWritingHistory.h"
#include "models/story/EntityProfile.h"
#include "models/worldbuilding/Culture.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentManagerOptions.h"
#include "services/library/LibraryCatalogStore.h"
#include "support/AppearanceShots.h"
#include "theme/Appearance.h"
#include "viewmodels/OnboardingManager.h"
#include "views/home/HomeView.h"
#include "views/library/LibraryView.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

using namespace mirefell;

namespace {

// Seeds a sample library and either photographs the screens over it or opens one of them in a live
// window. Both paths share the same setup in main and the same fill, which writes documents to the
// catalog and the linked manuscripts, profiles and history to the model store. The gallery path
// first shoots a separate, empty library, then fills the main one and shoots the rest. settled
// stands between building a view and shooting it, giving background counts time to arrive; the
// loading shot leaves it out on purpose.
const char* const passage =
    "The tide had gone out farther than anyone in Saltmere could remember, and the harbour floor lay bare "
    "under a sky the colour of pewter. Mirela walked out past the last mooring post with her boots in her "
    "hand, counting the wrecks as she went. ";

// Everything is dated back from the current time, so the screens show the same ages whenever this
// runs. Documents go into the catalog one by one, while the model objects wait for the single save
// at the end.
void fill(DocumentManager& library, store::ModelContext& context)
{
    const QDateTime now = QDateTime::currentDateTime();
    auto* saga = context.create<WritingSeries>(QStringLiteral("The Saltmere Cycle"));
    saga->subtitle = QStringLiteral("A tidal fantasy in four books");
    auto* noir = context.create<WritingSeries>(QStringLiteral("Harbour Lights"));
    noir->subtitle = QStringLiteral("Detective novellas");
    context.create<WritingSeries>(QStringLiteral("Untitled Anthology"));
    // A null series means the document gets no manuscript and stands alone. A repeat of 0 gives an
    // empty document, as for "Untitled".
    const struct {
        const char* title;
        int hoursAgo;
        WritingSeries* series;
        int repeat;
    } books[] = {{"The Salt Road", 2, saga, 40},        {"Tidewright", 30, saga, 25},
                 {"The Drowned Bell", 80, saga, 12},    {"Low Water", 200, saga, 3},
                 {"A Lantern for Mr. Quill", 5, noir, 18}, {"The Fog Ledger", 140, noir, 9},
                 {"Letters to the Lighthouse", 1, nullptr, 6}, {"Notes on Saltmere", 26, nullptr, 2},
                 {"Short Story: The Ferryman", 400, nullptr, 4}, {"Untitled", 700, nullptr, 0},
                 {"Workshop Exercises", 50, nullptr, 1}, {"Query Letter Draft", 900, nullptr, 1}};
    // The counter runs on across series: the saga's books get 1 to 4 and the noir ones 5 and 6.
    // Within a series the order still follows the table.
    int order = 0;
    for (const auto& b : books) {
        QString text;
        for (int i = 0; i < b.repeat; ++i)
            text += QString::fromLatin1(passage);
        WritingDocument d(AttributedString(text), QString::fromLatin1(b.title));
        d.lastModified = now.addSecs(-3600 * b.hoursAgo);
        library.catalogStore().upsertDocumentCatalog(d, false);
        if (b.series) {
            auto* m = context.create<Manuscript>(d.title);
            // The canonical form of the document's id is what ties this manuscript to its catalog
            // entry.
            m->documentId = Uuid::canonical(d.id);
            m->series = b.series;
            m->seriesId = QString(b.series->id());
            m->seriesOrder = ++order;
            m->lastEditedAt = d.lastModified;
            // Worked out from repeat, not counted from the text: 40 repeats give 1,600.
            m->currentWordCount = b.repeat * 40;
        }
    }
    for (int i = 0; i < 7; ++i) {
        auto* p = context.create<EntityProfile>(EntityType::character, QStringLiteral("Character %1").arg(i));
        p->series = saga;
    }
    context.create<Culture>()->series = saga;
    // A running total, not a day's own count: what was written on a day is the difference from the
    // record before it.
    qint64 words = 2600;
    // Goes from the oldest day to yesterday so that the total grows with the date. Today gets no
    // record.
    for (int back = 21; back >= 1; --back) {
        // Leaves out the days 17, 12, 7 and 2 back, so 17 of the 21 days have a record and the
        // history has gaps.
        if (back % 5 == 2)
            continue;
        const QDateTime day = QDate::currentDate().addDays(-back).startOfDay();
        // Adds between 40 and 219 words, varied but the same on each run. For 21 days back, 1113 %
        // 180 is 33, plus 40 makes 73, and the total becomes 2,673.
        words += (back * 53) % 180 + 40;
        context.insert(std::make_unique<DailyWritingHistory>(day, dayKey(day), day.addSecs(3600 * 18), words, words * 6,
                                                             12, (back % 3) + 1, (back % 5) + 2, QStringList{}));
    }
    (void)context.save();
}

// Handles events until the view is ready to shoot, then returns the same pointer so that a call
// can wrap a new view. A home view is given up to about 5 seconds for its summaries; if they don't
// come, it is returned as it stands.
template <class View>
View* settled(View* view)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Decided at compile time from the pointer's static type, so refresher() need not exist on
        // other views. A HomeView passed as a plain QWidget pointer would take the other branch
        // and not wait for its counts.
        if constexpr (std::is_same_v<View, HomeView>) {
            if (view->refresher().summaries())
                break;
        } else {
            break;
        }
    }
    // Lets the view act on whatever was queued when the summaries arrived, such as repaints.
    QApplication::processEvents();
    return view;
}

} // namespace

// With --show it opens one window and returns from the event loop; otherwise it goes through the
// gallery shots in order. The objects are declared so that whatever is pointed to outlives its
// users: settings before the library and onboarding, the temporary folder before the store file
// inside it.
int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("home-gallery");
    QTemporaryDir temporary;
    auto settings = Settings::inMemory();
    DocumentManager::Options options;
    options.userDefaults = settings.get();
    options.iCloudStorageEnabled = false;
    options.localDocumentsDirectoryOverride = temporary.filePath(QStringLiteral("documents"));
    DocumentManager library(std::move(options));
    auto container = store::ModelContainer::open(modelSchema(),
                                                 store::ModelConfiguration::file(temporary.filePath("gallery.store")));
    if (!container)
        return 1;
    auto& context = (*container)->mainContext();
    OnboardingManager onboarding(*settings);
    WorkspaceAssetStore assetStore(WorkspaceAssetStore::Config{temporary.filePath(QStringLiteral("assets"))});

    // The count is tested first, so argv[1] to argv[3] are there to read inside this branch.
    if (argc > 3 && QString::fromLocal8Bit(argv[1]) == u"--show") {
        test::useStandardLook();
        QApplication::setPalette(
            Appearance::palette(QString::fromLocal8Bit(argv[3]) == u"dark" ? ColorScheme::dark : ColorScheme::light));
        // Filled before the window is built and before the catalog signal is connected below, so
        // the view starts with the whole library.
        fill(library, context);
        onboarding.completeOnboarding();
        // Static, so the lambda can use it without capturing it and the copies held by the
        // connections stay valid. Qt::endl flushes, so a script reading through a pipe sees each
        // line at once.
        static QTextStream out(stdout);
        const auto say = [](const QString& line) {
            out << line << Qt::endl;
        };
        // Owns either kind of view. It is declared after the library, store and settings, so the
        // view is destroyed before the things it points to.
        std::unique_ptr<QWidget> window;
        if (QString::fromLocal8Bit(argv[2]) == u"library") {
            auto* view = new LibraryView(&library, &context, assetStore);
            QObject::connect(view, &LibraryView::openDocument, [say](const WritingDocument& d) { say("openDocument " + d.title); });
            QObject::connect(view, &LibraryView::newDocument, [say] { say("newDocument"); });
            QObject::connect(view, &LibraryView::openExternalDocument, [say] { say("openExternalDocument"); });
            window.reset(view);
        } else {
            auto* view = new HomeView(&library, &context, assetStore, settings.get(), &onboarding);
            QObject::connect(view, &HomeView::openRecentDocument,
                             [say](const WritingDocument& d) { say("openRecentDocument " + d.title); });
            QObject::connect(view, &HomeView::newDocument, [say] { say("newDocument"); });
            QObject::connect(view, &HomeView::openDocument, [say] { say("openDocument"); });
            // The kind is printed as its enum number, followed by the id.
            QObject::connect(view, &HomeView::navigate, [say](const NavigationDestination& n) {
                say(QStringLiteral("navigate %1 %2").arg(int(n.kind)).arg(n.id));
            });
            window.reset(view);
        }
        // Connected for both screens: prints the new size of the catalog each time it changes
        // while the window is open.
        QObject::connect(&library, &DocumentManager::documentCatalogChanged,
                         [&library, say] { say(QStringLiteral("catalog %1").arg(library.documentCatalog().size())); });
        window->setWindowTitle(QStringLiteral("Mirefell gallery"));
        window->resize(1100, 900);
        window->show();
        // Closes by itself after the given seconds, or 60 without the argument. Text that isn't a
        // number reads as 0 and quits as soon as the loop starts.
        QTimer::singleShot((argc > 4 ? QString::fromLocal8Bit(argv[4]).toInt() : 60) * 1000, &app, &QApplication::quit);
        return app.exec();
    }

    // The empty library has its own settings, folder and store, so nothing from fill can reach it.
    // The asset store and onboarding are shared with the full one.
    auto emptySettings = Settings::inMemory();
    DocumentManager::Options emptyOptions;
    emptyOptions.userDefaults = emptySettings.get();
    emptyOptions.iCloudStorageEnabled = false;
    emptyOptions.localDocumentsDirectoryOverride = temporary.filePath(QStringLiteral("empty"));
    DocumentManager emptyLibrary(std::move(emptyOptions));
    auto emptyStore = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!emptyStore)
        return 1;

    // The lambda builds a new view on each call. These shots come before completeOnboarding, which
    // acts on the same onboarding object.
    bool ok = test::saveShots(test::shootInAppearances(
                                  [&] {
                                      auto* view = new HomeView(&emptyLibrary, &(*emptyStore)->mainContext(), assetStore,
                                                                emptySettings.get(), &onboarding);
                                      view->setWritingActivityExpanded(true);
                                      return settled(view);
                                  },
                                  QSize(1000, 1700)),
                              folder, QStringLiteral("home-empty"));
    // From here on ok short-circuits: after one failed save no later screen is built or shot, and
    // the program returns 1.
    ok = ok && test::saveShots(test::shootInAppearances(
                                   [&] { return settled(new LibraryView(&emptyLibrary, &(*emptyStore)->mainContext(), assetStore)); },
                                   QSize(1000, 600)),
                               folder, QStringLiteral("library-empty"));

    fill(library, context);
    onboarding.completeOnboarding();
    ok = ok && test::saveShots(test::shootInAppearances(
                                   [&] {
                                       auto* view = new HomeView(&library, &context, assetStore, settings.get(), &onboarding);
                                       // Settled before the sections are opened, unlike the empty
                                       // home above, so they open on figures that have already
                                       // arrived.
                                       settled(view);
                                       view->setWritingActivityExpanded(true);
                                       view->setShowingDetailedInsights(true);
                                       return view;
                                   },
                                   QSize(1100, 3000)),
                               folder, QStringLiteral("home"));
    ok = ok && test::saveShots(test::shootInAppearances(
                                   [&] {
                                       auto* view = new HomeView(&library, &context, assetStore, settings.get(), &onboarding);
                                       // Set before settling, so that events raised by the search
                                       // are handled before the shot. "The Salt Road" and "Notes
                                       // on Saltmere" are among the titles holding these letters.
                                       view->setSearchQuery(QStringLiteral("salt"));
                                       return settled(view);
                                   },
                                   QSize(700, 1600)),
                               folder, QStringLiteral("home-search-narrow"));
    ok = ok && test::saveShots(test::shootInAppearances(
                                   [&] {
                                       // Before the first count: the figures say they are being counted.
                                       auto* view = new HomeView(&library, &context, assetStore, settings.get(), &onboarding);
                                       // Wrapping this view in settled would let the counts arrive
                                       // and turn this into another shot of the finished home
                                       // screen.
                                       view->setWritingActivityExpanded(true);
                                       return view;
                                   },
                                   QSize(1100, 1200)),
                               folder, QStringLiteral("home-loading"));
    ok = ok && test::saveShots(test::shootInAppearances(
                                   [&] { return settled(new LibraryView(&library, &context, assetStore)); }, QSize(1100, 800)),
                               folder, QStringLiteral("library"));
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << folder << "\n";
    // The clock started right after the application object, so this covers seeding and waiting as
    // well as the shots.
    mirefell::bench::print("shots-seconds", double(clock.nsecsElapsed()) / 1e9);
    return ok ? 0 : 1;
}
