// The connections screen over a large series: 10 books and their bible with 1,500 records of
// all thirteen kinds and 4,000 connections, and an era with 200 events and 100 conflicts.
// Prints "name seconds" lines (offscreen; never run by ctest):
//   graph-build             buildGraph(): scope, order, nodes, edges, rings
//   graph-frame-p99         a pan or zoom repaint of the whole graph
//   graph-sharp-median      a pan or zoom until the edges of the new view, drawn off the GUI
//                           thread, are shown (median)
//   edge-hit-test           a click resolved to an edge or node (median)
//   connection-search-p99   a keystroke in the list's search
//   node-sheet              the node sheet of a node with 200 connections, shown
//   era-edit                "Edit" on the era with its events tab shown
#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldSetting.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "theme/ControlStyle.h"
#include "views/components/ZoomPanCanvas.h"
#include "views/worldbuilding/detail/HistoricalEraDetailSheet.h"
#include "views/worldbuilding/graph/WorldbuildingGraphView.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLineEdit>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace mirefell;

namespace {

// Flushed after each line, because output to a pipe or file is buffered and a later crash would
// lose the figures already measured.
void print(const char* name, double value)
{
    std::printf("%s %.4f\n", name, value);
    std::fflush(stdout);
}

// Returns a measured value, never one between two: the rank is rounded to the nearest index. For
// 60 values and p = 0.99 that is 0.99 x 59 + 0.5 = 58.91, index 58, the second slowest; for 5
// values and p = 0.5 it is index 2, the middle one. The list must not be empty. It is sorted as a
// copy, so the caller's order stays.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// What a connection needs to know of each end, kept beside the store so that ends can be picked by
// index whatever the record's class.
struct Placed {
    WorldbuildingNodeType type;
    QString id;
    QString name;
};

// Creates one record and gives it an owner by its number: the remainders 0 to 9 of i / 11 go to
// DOC-1 to DOC-10 and 10 goes to the series itself. Record 13 lands in DOC-3 and record 21 in the
// series. As 11 and 13 share no factor, each kind meets each owner once in every 143 records.
template <class T, class... Args>
void add(store::ModelContext& context, WritingSeries* series, int i, WorldbuildingNodeType type,
         std::vector<Placed>& out, Args&&... args)
{
    auto* record = context.create<T>(std::forward<Args>(args)...);
    if (i % 11 == 10)
        record->series = series;
    else
        record->documentId = std::optional<QString>(QStringLiteral("DOC-%1").arg(i % 11 + 1));
    // The name is built again from i, so it has to stay the same text as the name main passes to
    // the constructor.
    out.push_back({type, record->id(), QStringLiteral("Record %1").arg(i)});
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MirefellStyle::install();
    QIcon::setThemeName(QStringLiteral("breeze"));
    auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!opened)
        return 1;
    auto container = std::move(*opened);
    store::ModelContext& context = container->mainContext();
    context.setAutosaveInterval(0);
    auto* series = context.create<WritingSeries>(QStringLiteral("The Mire Chronicles"));
    // These ids have to match the DOC-1 to DOC-10 that add() writes, since the document id is what
    // ties a record to its book.
    for (int b = 1; b <= 10; ++b) {
        auto* book = context.create<Manuscript>(QStringLiteral("Book %1").arg(b));
        book->documentId = std::optional<QString>(QStringLiteral("DOC-%1").arg(b));
        book->series = series;
        book->seriesId = std::optional<QString>(series->id());
        book->seriesOrder = std::optional<qint64>(b);
    }
    std::vector<Placed> records;
    using T = WorldbuildingNodeType;
    for (int i = 0; i < bench::sized(1500, 75); ++i) {
        const QString name = QStringLiteral("Record %1").arg(i);
        // 1,500 = 13 x 115 + 5, so the first five kinds get 116 records each and the others 115.
        switch (i % 13) {
        case 0: add<WorldSetting>(context, series, i, T::worldSetting, records, name); break;
        case 1: add<MagicSystem>(context, series, i, T::magicSystem, records, name); break;
        case 2: add<Culture>(context, series, i, T::culture, records, name); break;
        case 3: add<Religion>(context, series, i, T::religion, records, name); break;
        case 4: add<Faction>(context, series, i, T::faction, records, name); break;
        case 5: add<GeographicRegion>(context, series, i, T::region, records, name); break;
        case 6: add<HistoricalEra>(context, series, i, T::era, records, name); break;
        case 7: add<Technology>(context, series, i, T::technology, records, name); break;
        case 8: add<WorldLore>(context, series, i, T::lore, records, name); break;
        case 9: add<Language>(context, series, i, T::language, records, name); break;
        case 10: add<Species>(context, series, i, T::species, records, name); break;
        // EntityProfile takes its entity type before the name; add() passes its trailing arguments
        // on unchanged, so kinds with different constructors can share it.
        case 11: add<EntityProfile>(context, series, i, T::character, records, EntityType::character, name); break;
        default: add<TimelineEvent>(context, series, i, T::timeline, records, name); break;
        }
    }
    // The fixed seed gives the same draws on every run, so runs can be compared. The click points
    // further down come from the same generator, so one more draw in between would move them too.
    QRandomGenerator random(48);
    // The node that the node sheet opens later. It is a copy of the first record, a world setting
    // in DOC-1.
    const Placed hub = records[0];
    for (int i = 0; i < bench::sized(4000, 200); ++i) {
        // The first 200 connections all start at the hub, so its sheet has at least that many;
        // random draws can add more. Nothing keeps the two ends apart, so a record may be joined
        // to itself, or the same pair more than once.
        const Placed& a = i < bench::sized(200, 10) ? hub : records[random.bounded(int(records.size()))];
        const Placed& b = records[random.bounded(int(records.size()))];
        auto* c = context.create<WorldbuildingConnection>(a.type, a.id, a.name, b.type, b.id, b.name,
                                                          ConnectionType(random.bounded(27)),
                                                          ConnectionStrength(random.bounded(4)));
        c->series = series;
    }
    auto* era = context.create<HistoricalEra>(QStringLiteral("Age of Ash"));
    era->series = series;
    std::vector<MajorEraEvent> events(200);
    for (int i = 0; i < bench::sized(200, 10); ++i)
        events[i].name = QStringLiteral("Event %1").arg(i);
    era->majorEvents = events;
    std::vector<EraConflict> conflicts(100);
    for (int i = 0; i < bench::sized(100, 5); ++i)
        conflicts[i].name = QStringLiteral("Conflict %1").arg(i);
    era->conflicts = conflicts;
    if (!context.save())
        return 1;

    // The series bible's screen sees every book's records and its own.
    WorldbuildingGraphView view(context, std::nullopt, std::optional<QString>(series->id()));
    view.resize(1400, 900);
    view.setMode(WorldbuildingGraphView::Mode::graph);
    view.show();
    // Lets the first layout and paint happen before anything is timed.
    QApplication::processEvents();
    std::vector<double> builds;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        view.buildGraph();
        builds.push_back(seconds(t));
    }
    print("graph-build", percentile(builds, 0.5));

    ZoomPanCanvas* canvas = view.canvas();
    std::vector<double> frames;
    // Odd steps pan and even steps zoom. Among the even ones, multiples of 4 zoom out and the rest
    // zoom in, so the zooms alternate and the scale does not run off to one side over the 60
    // frames.
    for (int i = 0; i < 60; ++i) {
        if (i % 2)
            canvas->setOffset(QPointF(i * 3, -i * 2));
        else
            i % 4 ? canvas->zoomIn() : canvas->zoomOut();
        // The view has already been changed here, so only the repaint is timed; repaint() paints
        // before it returns.
        QElapsedTimer t;
        t.start();
        canvas->repaint();
        frames.push_back(seconds(t));
    }
    print("graph-frame-p99", percentile(frames, 0.99));
    // A pan or zoom shows the kept edges moved at once; the sharp edges of the new view are
    // drawn off the GUI thread. This is the time until they are shown.
    std::vector<double> sharp;
    for (int i = 0; i < 10; ++i) {
        // Drawing left over from the step before has to end first, or its time would be counted in
        // this one.
        while (view.isDrawingEdges())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer t;
        t.start();
        // Unlike in the frame figure, the change itself is inside the timed part, because the
        // figure runs from the pan or zoom to the sharp edges.
        i % 2 ? canvas->setOffset(QPointF(i * 5, i * 3)) : canvas->zoomIn();
        canvas->repaint();
        while (view.isDrawingEdges())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        // The first repaint shows the moved view; this one paints the edges that were finished
        // during the wait, so the time ends when they are on screen.
        canvas->repaint();
        sharp.push_back(seconds(t));
    }
    print("graph-sharp-median", percentile(sharp, 0.5));

    std::vector<double> hits;
    for (int i = 0; i < bench::sized(200, 10); ++i) {
        // Drawn before the timer starts. The points have x from 0 to 999 and y from 0 to 799,
        // within the 1,400 by 900 of the view.
        const QPointF p(random.bounded(1000), random.bounded(800));
        QElapsedTimer t;
        t.start();
        const auto item = view.itemAt(p);
        hits.push_back(seconds(t));
        Q_UNUSED(item);
    }
    print("edge-hit-test", percentile(hits, 0.5));

    view.setMode(WorldbuildingGraphView::Mode::list);
    // Finishes the switch to the list here, so that the first keystroke is not charged for it.
    QApplication::processEvents();
    std::vector<double> keys;
    const QString typed = QStringLiteral("record 12");
    for (int round = 0; round < 3; ++round) {
        view.searchField()->clear();
        // One character at a time, so the search runs on "r", "re" and so on up to "record 12".
        // Three rounds of 9 keys give 27 times, and with so few the 99th percentile is index 26,
        // the slowest key.
        for (const QChar ch : typed) {
            QElapsedTimer t;
            t.start();
            view.searchField()->insert(QString(ch));
            QApplication::processEvents();
            keys.push_back(seconds(t));
        }
    }
    print("connection-search-p99", percentile(keys, 0.99));

    {
        WorldbuildingNode node(hub.id, hub.name, hub.type);
        // The list is fetched before the timer, while picking out the hub's connections counts, as
        // it is part of opening the sheet.
        const auto all = view.connections();
        QElapsedTimer t;
        t.start();
        NodeDetailSheet sheet(context, node, WorldbuildingGraphModel::connectionsFor(all, hub.id));
        sheet.show();
        QApplication::processEvents();
        print("node-sheet", seconds(t));
    }
    {
        HistoricalEraDetailSheet sheet(context, *era);
        sheet.resize(700, 600);
        // The tab is found by its label, so renaming it to something without "Events" would leave
        // the sheet on its first choice of tab and change what is measured. It is selected before
        // the sheet is shown, which keeps building it out of the figure.
        for (int tab = 0; tab < int(sheet.descriptor().tabs.size()); ++tab)
            if (sheet.descriptor().tabs[tab].label.contains(QStringLiteral("Events")))
                sheet.selectTab(tab);
        sheet.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        sheet.toggleEdit();
        // Runs the layout and painting that the switch to editing has queued, so the figure covers
        // the form as shown.
        QApplication::processEvents();
        print("era-edit", seconds(t));
    }
    return 0;
}
