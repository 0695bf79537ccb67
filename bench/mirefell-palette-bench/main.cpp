// Search palette speed on a large store: 10,000 records across the palette's sources (entity
// profiles with aliases, timeline events, chapters in parts, scenes, books) and a library of
// 500 documents. Queries are typed character by character into the palette as it stands over a
// window (offscreen), so each keystroke costs the search, the grouping, and building, laying out and painting the
// new rows.
// Prints
//   index-build    seconds to read the 10,000 records into the palette's index
//   search-median  median seconds of the search alone per keystroke
//   search-p99     99th percentile of the same
//   query-median   median seconds per keystroke, rows on screen included
//   query-p99      99th percentile of the same

#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "models/writing/Chapter.h"
#include "models/writing/Manuscript.h"
#include "models/writing/ManuscriptPart.h"
#include "models/writing/ManuscriptScene.h"
#include "models/writing/WritingDocument.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/search/SearchPaletteIndex.h"
#include "viewmodels/SearchPaletteState.h"
#include "views/palette/SearchPaletteView.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

using namespace mirefell;

namespace {

// The three lists hold 16 entries each, and the calls to pick() pass that 16 as a literal. A
// shorter list would be read past its end, and entries added beyond 16 would not be drawn.
const char* const firstNames[] = {"Eleanor", "Tobias", "Marguerite", "Osric", "Wenna", "Caspian", "Ida", "Florian",
                                  "Rowena", "Anselm", "Briony", "Dorian", "Hester", "Lucan", "Maud", "Perrin"};
const char* const lastNames[] = {"Marsh", "Fenwick", "Reed", "Alder", "Mire", "Coldwater", "Rushmore", "Heron",
                                 "Bracken", "Moss", "Sedge", "Willow", "Tarn", "Peat", "Sluice", "Osier"};
const char* const words[] = {"storm", "mill", "flood", "lantern", "ferry", "harvest", "wedding", "fever", "quarrel",
                             "letter", "drowning", "bargain", "return", "secret", "bridge", "bell"};

// bounded(size) yields 0 to size - 1, so size must be positive and no larger than the list. Each
// call advances the shared generator, so an extra draw changes the data made after it.
QString pick(QRandomGenerator& random, const char* const* list, int size)
{
    return QString::fromLatin1(list[random.bounded(size)]);
}

} // namespace

// Fills the store, then runs the same query prefixes twice: first through the search field, then
// straight through the index. The gap between the query and search figures is therefore roughly
// the cost of the palette around the search.
int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    // Has to precede the QApplication constructor, which picks the platform plugin. A platform
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error().description()));
        return 1;
    }
    auto container = std::move(*opened);
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    // The fixed seed keeps names and titles alike from run to run, so timings can be compared.
    QRandomGenerator random(11);

    // These documents are plain values outside the store, so they do not count towards its 10,000
    // records. The index at the end of each title keeps the titles distinct.
    std::vector<WritingDocument> library(500);
    for (std::size_t i = 0; i < library.size(); ++i)
        library[i].title = QStringLiteral("%1 %2 draft %3").arg(pick(random, words, 16), pick(random, lastNames, 16)).arg(i);
    // Wraps around the library, so a counter beyond 499 still gives a real document: 507 gives
    // document 7.
    const auto documentId = [&](int i) { return Uuid::canonical(library[std::size_t(i) % library.size()].id); };

    // 4,000 profiles, 2,500 events, 200 parts, 1,300 chapters, 1,800 scenes, 200 books.
    for (int i = 0; i < bench::sized(4000, 200); ++i) {
        // Draws from the first eight cases only; the enum must have at least that many.
        const auto type = allCases<EntityType>()[std::size_t(random.bounded(8))];
        // Every fifth profile, 800 of the full 4,000, belongs to no document. As 500 is a multiple
        // of 5, the wrapped indexes 0, 5, 10 and so on coincide with those, so these documents get
        // no profile at all, the palette's current document 0 among them.
        auto* p = context.create<EntityProfile>(type, pick(random, firstNames, 16) + u' ' + pick(random, lastNames, 16),
                                                i % 5 == 0 ? std::nullopt : std::optional<QString>(documentId(i)));
        // The first alias is built from three letters of a newly drawn name, so it need not
        // resemble the profile's own: "Eleanor" gives "Eledie".
        p->setAliases({pick(random, firstNames, 16).left(3) + QStringLiteral("die"), QStringLiteral("the ") + pick(random, words, 16)});
    }
    for (int i = 0; i < bench::sized(2500, 125); ++i) {
        auto* e = context.create<TimelineEvent>();
        e->title = QStringLiteral("The %1 at %2").arg(pick(random, words, 16), pick(random, lastNames, 16));
        e->eventDescription = QStringLiteral("%1 and %2 meet after the %3").arg(pick(random, firstNames, 16),
                                                                              pick(random, firstNames, 16), pick(random, words, 16));
        e->documentId = documentId(i);
    }
    // Kept so that chapters can be dealt out in turn; it must not be empty, since its size is a
    // divisor below. With 1,300 chapters over 200 parts, the first 100 parts get seven and the
    // others six.
    std::vector<ManuscriptPart*> parts;
    for (int i = 0; i < bench::sized(200, 10); ++i) {
        auto* part = context.create<ManuscriptPart>();
        part->title = QStringLiteral("Part %1").arg(i + 1);
        parts.push_back(part);
    }
    std::vector<Chapter*> chapters;
    for (int i = 0; i < bench::sized(1300, 65); ++i) {
        auto* c = context.create<Chapter>();
        c->title = QStringLiteral("The %1").arg(pick(random, words, 16));
        // Runs from 1 to 30 and starts again: i = 29 gives 30, i = 30 gives 1.
        c->number = i % 30 + 1;
        c->part = parts[std::size_t(i) % parts.size()];
        chapters.push_back(c);
    }
    for (int i = 0; i < bench::sized(1800, 90); ++i) {
        auto* s = context.create<ManuscriptScene>();
        s->summary = QStringLiteral("%1 finds the %2").arg(pick(random, firstNames, 16), pick(random, words, 16));
        s->typeRaw = toRaw(allCases<ManuscriptSceneType>()[std::size_t(random.bounded(8))]);
        // With 1,800 scenes over 1,300 chapters, the first 500 chapters get two scenes and the
        // others one.
        s->chapter = chapters[std::size_t(i) % chapters.size()];
    }
    for (int i = 0; i < bench::sized(200, 10); ++i) {
        auto* m = context.create<Manuscript>();
        m->title = QStringLiteral("%1 of %2").arg(pick(random, words, 16), pick(random, lastNames, 16));
        m->documentId = documentId(i + 7);
    }
    if (auto saved = context.save(); !saved) {
        std::fprintf(stderr, "%s\n", qPrintable(saved.error().description()));
        return 1;
    }

    SearchPaletteIndex index(context);
    QElapsedTimer build;
    // The clock covers refresh() alone, not the construction of the index.
    build.start();
    index.refresh();
    const double buildSeconds = double(build.nsecsElapsed()) / 1e9;

    // Declared after the index and so destroyed before it, while the index that the palette
    // searches still exists.
    QMainWindow window;
    window.resize(1200, 800);
    window.show();
    QHash<QString, QString> names;
    for (const auto& d : library)
        names.insert(Uuid::canonical(d.id), d.title);
    auto* state = new SearchPaletteState(index, library, Uuid::canonical(library[0].id), names, {});
    auto* view = new SearchPaletteView(state, &window);
    // Handles the events of the first showing now, so that the first keystroke's time does not
    // include them.
    QApplication::processEvents();

    // Common and rare words, a word found nowhere, and a sentence typed in full.
    const QStringList queries = {QStringLiteral("eleanor marsh"), QStringLiteral("flashback"), QStringLiteral("storm at the mill"),
                                 QStringLiteral("qzx qzx"), QStringLiteral("the lantern"), QStringLiteral("osric"),
                                 QStringLiteral("part 12"), QStringLiteral("home")};
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        for (const QString& query : queries) {
            // Each prefix is one sample: "osric" gives "o", "os", "osr", "osri" and "osric". The
            // eight queries have 73 characters, so five rounds give 365 samples.
            for (int n = 1; n <= query.size(); ++n) {
                QElapsedTimer timer;
                timer.start();
                view->searchField()->setText(query.left(n));
                // Must stay inside the timed span. It handles only what is due now: work put
                // behind a timer would drop out of this sample.
                QApplication::processEvents(); // layout and painting of the new rows
                times.push_back(double(timer.nsecsElapsed()) / 1e9);
            }
            // Clearing is untimed, and each query starts from an empty field.
            view->searchField()->clear();
            QApplication::processEvents();
        }
    }
    // The search alone, without the rows on screen.
    std::vector<double> searchTimes;
    // Carries the same documents and names as the palette's state, so both passes search the same
    // material.
    SearchPaletteSources sources;
    for (const auto& d : library)
        sources.recentDocuments.push_back({Uuid::canonical(d.id), d.title});
    sources.documentNameMap = names;
    for (int round = 0; round < 5; ++round) {
        for (const QString& query : queries) {
            for (int n = 1; n <= query.size(); ++n) {
                QElapsedTimer timer;
                timer.start();
                const auto results = index.search(query.left(n), sources);
                // Read while the results are still alive, so freeing them is not counted.
                searchTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
            }
        }
    }
    // Sorts its own copy, so the caller's list keeps its order. The list must not be empty. For
    // 365 samples, 0.5 picks index 182, the exact middle, and 0.99 picks index 361, with three
    // samples above it; the min() keeps p = 1 on the last entry.
    const auto percentile = [](std::vector<double> list, double p) {
        std::sort(list.begin(), list.end());
        return list[std::min(list.size() - 1, std::size_t(double(list.size()) * p))];
    };
    std::printf("index-build %.6f\n", buildSeconds);
    std::printf("search-median %.6f\n", percentile(searchTimes, 0.5));
    std::printf("search-p99 %.6f\n", percentile(searchTimes, 0.99));
    std::printf("query-median %.6f\n", percentile(times, 0.5));
    std::printf("query-p99 %.6f\n", percentile(times, 0.99));
    return 0;
}
