// Times the home and library screens on a library of 500 documents (one of 200,000 words) in 20
// series, offscreen. Prints "name seconds" lines:
//   home-shown     building the home screen and painting it once (figures still counting)
//   home-figures   until the background count of every document's words has arrived
//   home-gui-max   the longest the GUI thread went without handling events meanwhile
//   library-shown  building the library screen and painting it once
#include "models/ModelSchema.h"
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

// Seeds a document catalog on disk and an in-memory model store, then builds the home screen and
// the library screen over them and prints how long each took. Seeding is finished and saved before
// the clock starts, so its cost is in no figure. Both screens run on this thread, and the waiting
// loop pumps events by hand because there is no app.exec() here. The home screen stays open while
// the library screen is timed.
int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    auto settings = Settings::inMemory();
    DocumentManager::Options options;
    // Options holds a raw pointer into settings, so settings is declared before the manager and
    // destroyed after it.
    options.userDefaults = settings.get();
    options.iCloudStorageEnabled = false;
    options.localDocumentsDirectoryOverride = temporary.filePath(QStringLiteral("documents"));
    DocumentManager library(std::move(options));
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!container)
        return 1;
    auto& context = (*container)->mainContext();
    OnboardingManager onboarding(*settings);
    WorkspaceAssetStore assetStore(WorkspaceAssetStore::Config{temporary.filePath(QStringLiteral("assets"))});

    const QString paragraph = QStringLiteral("The tide went out and the harbour floor lay bare under a pewter sky while "
                                             "Mirela counted the wrecks one by one. ");
    QString big;
    big.reserve(paragraph.size() * 10000);
    for (int i = 0; i < bench::sized(10000, 500); ++i) // 20 words a paragraph: 200,000 words
        big += paragraph;
    std::vector<WritingSeries*> series;
    for (int s = 0; s < 20; ++s)
        series.push_back(context.create<WritingSeries>(QStringLiteral("Series %1").arg(s + 1)));
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < bench::sized(500, 25); ++i) {
        // Document 0 gets the big text; the others get 40 to 89 paragraphs, for example 41 for
        // document 1 and 40 again for document 50.
        WritingDocument d(AttributedString(i == 0 ? big : paragraph.repeated(40 + i % 50)), QStringLiteral("Draft %1").arg(i));
        d.lastModified = now.addSecs(-600 * i);
        library.catalogStore().upsertDocumentCatalog(d, false);
        if (i % 2 == 0) {
            auto* m = context.create<Manuscript>(d.title);
            m->documentId = Uuid::canonical(d.id);
            // Even documents go round the 20 series: document 0 to series 0, 38 to series 19, 40
            // back to series 0.
            m->series = series[std::size_t(i / 2 % 20)];
            m->seriesId = QString(series[std::size_t(i / 2 % 20)]->id());
            m->seriesOrder = i;
        }
    }
    (void)context.save();

    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    HomeView home(&library, &context, assetStore, settings.get(), &onboarding);
    home.resize(1200, 900);
    home.setWritingActivityExpanded(true);
    home.show();
    (void)home.grab();
    // The timer runs on from here, so home-figures includes home-shown.
    out << "home-shown " << timer.nsecsElapsed() / 1e9 << "\n";

    qint64 longest = 0;
    QElapsedTimer beat;
    beat.start();
    QTimer pulse;
    pulse.setInterval(1);
    // A tick can't fire while a handler is running, so a handler that blocks for 40 ms shows up as
    // a gap of about 40 ms between ticks.
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        longest = std::max(longest, beat.nsecsElapsed());
        beat.restart();
    });
    pulse.start();
    while (!home.data().summariesReady())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // One more pass, so that a tick held up by the last handler can still be counted in longest.
    QApplication::processEvents();
    out << "home-figures " << timer.nsecsElapsed() / 1e9 << "\n";
    out << "home-gui-max " << longest / 1e9 << "\n";
    pulse.stop();

    timer.restart();
    LibraryView libraryView(&library, &context, assetStore);
    libraryView.resize(1200, 900);
    libraryView.show();
    (void)libraryView.grab();
    out << "library-shown " << timer.nsecsElapsed() / 1e9 << "\n";
    return 0;
}
