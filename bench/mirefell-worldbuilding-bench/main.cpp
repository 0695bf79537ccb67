// Speed of the Worldbuilding window on a large series: 10 books, 2,000 records of each of the
// eight listed kinds and 20 world settings in one in-memory store, widgets on the offscreen
// platform. Prints one "name value" line per figure, in seconds:
//   worldbuilding-window   the window built and shown with its counts and overview
//   category-switch        the cultures list shown from the overview
//   chip-change-p99        a scope chip clicked on the cultures list (filter, sort and redraw), p99
//   collated-sort          2,000 culture names read and put in collated order
//   counts-refresh         the counts after a record is saved in another window
//   form-open              an add form shown
//   wb-batch-transfer      200 cultures moved into the series bible in one batch
// Never run by CTest. With --shots DIR it instead writes light and dark pictures of the overview
// (regular and compact), every list and a form, on a small world, into DIR.

#include "models/ModelSchema.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldSetting.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "theme/Appearance.h"
#include "theme/ControlStyle.h"
#include "viewmodels/worldbuilding/ScopedRecordListState.h"
#include "views/components/FilterChip.h"
#include "views/worldbuilding/RecordFormDialog.h"
#include "views/worldbuilding/ScopedRecordListView.h"
#include "views/worldbuilding/WorldOverviewView.h"
#include "views/worldbuilding/WorldbuildingDashboard.h"
#include "views/worldbuilding/WorldbuildingForms.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QListView>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace mirefell;

namespace {

// Flushes after each figure, so a finished figure reaches a pipe or log even if a later step ends
// the process abruptly. Four decimals give a resolution of 0.1 ms.
void print(const char* name, double value)
{
    std::printf("%s %.4f\n", name, value);
    std::fflush(stdout);
}

// Picks the nearest rank from a sorted copy, with no interpolation, so the result is always a
// measured value. For 60 values and p 0.99, 0.99 * 59 + 0.5 = 58.91 gives index 58, the second
// largest. For 20 values and p 0.5, index 10 is the upper of the two middle ones.
double percentile(std::vector<double> values, double p)
{
    // Must come first: with no values, size() - 1 would wrap round to a huge unsigned index.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// Runs the event loop for at least the given time, so timers and queued repaints that come due
// meanwhile are handled. A single processEvents call would return as soon as nothing was pending.
void pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

// The timer must have been started, since an invalid QElapsedTimer has no defined elapsed time.
double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

const char* const syllables[] = {"an", "bel", "cor", "dra", "el", "fen", "gar", "hal", "ir", "jas", "kel", "lor",
                                 "mar", "nor", "or", "pel", "quin", "ros", "sar", "tor", "ul", "val", "wen", "yr"};

// Joins three of the 24 syllables, which allows at most 13,824 spellings apart from case, so 2,000
// records of a kind will almost surely share some names. Each call takes four numbers from the
// generator.
QString nameFor(QRandomGenerator& random)
{
    QString name;
    for (int i = 0; i < 3; ++i)
        name += QString::fromLatin1(syllables[random.bounded(int(std::size(syllables)))]);
    // About half the names start with a capital, so sorting has to deal with mixed case. The name
    // is never empty here, as every syllable has at least two letters.
    name[0] = random.bounded(2) ? name[0].toUpper() : name[0];
    return name;
}

// Creates the records without saving them; the caller saves once after all kinds are filled. T
// needs a constructor that takes a name alone, and the fields series and documentId.
template <class T>
void fill(store::ModelContext& context, WritingSeries* series, QRandomGenerator& random, int count)
{
    for (int i = 0; i < count; ++i) {
        auto* record = context.create<T>(nameFor(random));
        // 0 to 9 become DOC-1 to DOC-10 and 10 the bible, so each record gets either a book or the
        // series, not both. Of 2,000 records about 182 land in each place.
        const int place = random.bounded(11); // ten books and the bible
        if (place == 10)
            record->series = series;
        else
            record->documentId = std::optional<QString>(QStringLiteral("DOC-%1").arg(place + 1));
    }
}

// The container is owned here; series merely points to a record created in its main context and
// must not be used after the container is gone.
struct Store {
    std::unique_ptr<store::ModelContainer> container;
    WritingSeries* series = nullptr;
};

// Ends the process with status 1 if the store can't be opened, so callers need not test the
// container.
Store makeStore()
{
    auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!opened)
        std::exit(1);
    Store s{std::move(*opened)};
    auto& context = s.container->mainContext();
    // The counts-refresh figure is taken from didSave, so saves should come from the explicit save
    // calls and not from a timer.
    context.setAutosaveInterval(0);
    s.series = context.create<WritingSeries>(QStringLiteral("The Mire Chronicles"));
    return s;
}

// Sets both the series pointer and its id on the book. documentId must be spelled exactly as in
// the records placed in that book, for example DOC-1, because that string is what ties them
// together.
void addBook(store::ModelContext& context, WritingSeries* series, const QString& title, const QString& documentId,
             qint64 order)
{
    auto* book = context.create<Manuscript>(title);
    book->documentId = std::optional<QString>(documentId);
    book->series = series;
    book->seriesId = std::optional<QString>(series->id());
    book->seriesOrder = std::optional<qint64>(order);
}

// Draws a small hand-made world in both colour schemes and returns the exit status. The folder
// must already exist, since saving a pixmap creates no directories.
int writeShots(const QString& folder)
{
    Store s = makeStore();
    auto& context = s.container->mainContext();
    addBook(context, s.series, QStringLiteral("Book One: Fen Light"), QStringLiteral("DOC-1"), 1);
    addBook(context, s.series, QStringLiteral("Book Two: Drowned Bells"), QStringLiteral("DOC-2"), 2);
    auto* world = context.create<WorldSetting>(QStringLiteral("The Mirelands"), WorldGenre::fantasy,
                                               std::optional<QString>(QStringLiteral("DOC-1")));
    world->tagline = std::optional<QString>(QStringLiteral("Where the lanterns never go out"));
    world->worldDescription = std::optional<QString>(
        QStringLiteral("A drowned country of reed-cities and causeways, lit by the lamplighters' guild and haunted "
                       "by the bells of the sunken abbeys. Every path shifts with the tide."));
    world->scale = WorldScale::continental;
    auto* bibleWorld = context.create<WorldSetting>(QStringLiteral("The Mire (series)"));
    bibleWorld->series = s.series;
    // 0 puts a record in the first book, 1 in the series bible and any other number in the second
    // book. The calls below use just 0 and 1, so DOC-2 has no records of its own.
    const auto place = [&](auto* record, int where) {
        if (where == 0)
            record->documentId = std::optional<QString>(QStringLiteral("DOC-1"));
        else if (where == 1)
            record->series = s.series;
        else
            record->documentId = std::optional<QString>(QStringLiteral("DOC-2"));
    };
    place(context.create<MagicSystem>(QStringLiteral("Lantern Weaving"), MagicSourceType::learned), 1);
    place(context.create<MagicSystem>(QStringLiteral("Tide Calling"), MagicSourceType::natural), 0);
    place(context.create<Culture>(QStringLiteral("Reed Folk"), GovernmentType::council), 0);
    place(context.create<Culture>(QStringLiteral("Causeway Clans"), GovernmentType::tribal), 1);
    place(context.create<Religion>(QStringLiteral("Bell Abbeys"), ReligionType::monotheistic), 1);
    place(context.create<Faction>(QStringLiteral("Lamplighters' Guild"), FactionType::guild), 1);
    place(context.create<Faction>(QStringLiteral("The Drowned Court"), FactionType::noble), 0);
    place(context.create<GeographicRegion>(QStringLiteral("The Mirelands"), RegionType::country), 1);
    place(context.create<GeographicRegion>(QStringLiteral("Fenwick"), RegionType::city), 0);
    auto* era = context.create<HistoricalEra>(QStringLiteral("Age of Bells"), EraType::golden);
    era->startDate = std::optional<QString>(QStringLiteral("Year 1"));
    era->endDate = std::optional<QString>(QStringLiteral("Year 412"));
    place(era, 1);
    auto* now = context.create<HistoricalEra>(QStringLiteral("The Drowning"), EraType::dark);
    now->isCurrentEra = true;
    now->timelineOrder = 1;
    place(now, 0);
    place(context.create<Technology>(QStringLiteral("Stilt Lanterns"), TechnologyLevel::medieval,
                                     TechnologyCategory::energy), 0);
    auto* lore = context.create<WorldLore>(QStringLiteral("The Bell Beneath"), LoreType::prophecy);
    lore->isPlotRelevant = true;
    place(lore, 0);
    place(context.create<WorldLore>(QStringLiteral("Song of the Reed"), LoreType::song), 1);
    if (!context.save())
        return 1;

    MirefellStyle::install();
    QIcon::setThemeName(QStringLiteral("breeze"));
    // Shows the widget and runs events for 300 ms before grabbing it, so that delayed layout and
    // painting can finish. The scheme ends the file name, as in worldbuilding-overview-light.png.
    // The widget stays the caller's to destroy.
    const auto shoot = [&](QWidget* widget, QSize size, const QString& name, const char* scheme) {
        widget->resize(size);
        widget->show();
        pump(300);
        widget->grab().save(QDir(folder).filePath(name + u'-' + QString::fromLatin1(scheme) + QStringLiteral(".png")));
    };
    for (const auto& [scheme, label] : {std::pair{ColorScheme::light, "light"}, std::pair{ColorScheme::dark, "dark"}}) {
        QApplication::setPalette(Appearance::palette(scheme));
        // Built anew for each scheme, after the palette is set, so no widget carries over colours
        // it took from the previous one.
        WorldbuildingDashboard dashboard(context, QStringLiteral("DOC-1"), std::nullopt,
                                         {[] {}, [] {}, [] {}, [] {}});
        shoot(&dashboard, QSize(1100, 760), QStringLiteral("worldbuilding-overview"), label);
        for (WorldbuildingCategory category : WorldbuildingCategories::listed()) {
            dashboard.selectCategory(category);
            shoot(&dashboard, QSize(1100, 760), QStringLiteral("worldbuilding-") + toRaw(category), label);
        }
        dashboard.selectCategory(WorldbuildingCategory::overview);
        {
            // Declared before the view that uses it, so it is destroyed after that view.
            WorldbuildingDashboardState state(context, QStringLiteral("DOC-2"), std::nullopt);
            WorldOverviewView compact(state, {});
            shoot(&compact, QSize(460, 900), QStringLiteral("worldbuilding-overview-compact"), label);
        }
        {
            ScopedRecordListView empty(context, WorldbuildingCategory::technology, QStringLiteral("DOC-1"), std::nullopt);
            // The one technology, Stilt Lanterns, belongs to DOC-1, so the shared scope has
            // nothing to list and the picture shows the empty state.
            empty.state().setSelectedScope(story::SeriesContentFilter::shared);
            shoot(&empty, QSize(760, 560), QStringLiteral("worldbuilding-empty-scope"), label);
        }
        auto* form = RecordFormDialog::add(context, WorldbuildingForms::addSpec(WorldbuildingCategory::magic),
                                           QStringLiteral("DOC-1"), s.series->id(), story::SeriesCreationScope::thisBook,
                                           nullptr);
        shoot(form, QSize(560, 640), QStringLiteral("worldbuilding-form"), label);
        delete form;
        auto* edit = RecordFormDialog::edit(context, WorldbuildingForms::editWorldSettingSpec(), *world, nullptr);
        shoot(edit, QSize(620, 760), QStringLiteral("worldbuilding-world-edit"), label);
        delete edit;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    // Must be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Needs a folder after the flag; a bare --shots at the end falls through to the timed run. The
    // pictures are made before the large store is built, so they don't wait for it.
    if (const auto at = arguments.indexOf(QStringLiteral("--shots")); at >= 0 && at + 1 < arguments.size())
        return writeShots(arguments[at + 1]);

    Store s = makeStore();
    auto& context = s.container->mainContext();
    for (int b = 0; b < 10; ++b)
        addBook(context, s.series, QStringLiteral("Book %1").arg(b + 1), QStringLiteral("DOC-%1").arg(b + 1), b + 1);
    // The fixed seed gives the same names and places on every run, which keeps figures comparable.
    // All fills draw from this one generator, so reordering them or changing a count alters the
    // data of every later kind.
    QRandomGenerator random(46);
    fill<MagicSystem>(context, s.series, random, bench::sized(2000, 50));
    fill<Culture>(context, s.series, random, bench::sized(2000, 50));
    fill<Religion>(context, s.series, random, bench::sized(2000, 50));
    fill<Faction>(context, s.series, random, bench::sized(2000, 50));
    fill<GeographicRegion>(context, s.series, random, bench::sized(2000, 50));
    fill<HistoricalEra>(context, s.series, random, bench::sized(2000, 50));
    fill<Technology>(context, s.series, random, bench::sized(2000, 50));
    fill<WorldLore>(context, s.series, random, bench::sized(2000, 50));
    fill<WorldSetting>(context, s.series, random, 20);
    if (!context.save())
        return 1;
    MirefellStyle::install();

    // counts-refresh: the window's handlers of a save made elsewhere, between two marks.
    QElapsedTimer refresh;
    double refreshSeconds = 0;
    // Qt calls slots in the order they were connected. This one is connected before the dashboard
    // exists, so it starts the clock ahead of the handlers the dashboard connects while being
    // built.
    QObject::connect(&context, &store::ModelContext::didSave, [&] { refresh.start(); });

    QElapsedTimer timer;
    timer.start();
    auto* dashboard = new WorldbuildingDashboard(context, QStringLiteral("DOC-1"), std::nullopt, {});
    dashboard->resize(1100, 760);
    dashboard->show();
    QApplication::processEvents();
    print("worldbuilding-window", seconds(timer));
    // Connected after the dashboard, so it runs behind those handlers and stops the clock. The
    // figure thus leaves out the store's own write before didSave, and any work the handlers queue
    // for later.
    QObject::connect(&context, &store::ModelContext::didSave, [&] { refreshSeconds = seconds(refresh); });

    std::vector<double> refreshes;
    auto cultures = context.fetch<Culture>().value();
    // Indexes 0 to 19 stay in range even at the smoke size of 50 cultures.
    for (int i = 0; i < 20; ++i) {
        cultures[i]->name = nameFor(random);
        context.save();
        // Already set by now, because both marks run directly inside save(). Events are processed
        // only afterwards, so repaints stay out of the figure and don't pile up into the next
        // save.
        refreshes.push_back(refreshSeconds);
        QApplication::processEvents();
    }
    print("counts-refresh", percentile(refreshes, 0.5));

    timer.restart();
    dashboard->selectCategory(WorldbuildingCategory::cultures);
    QApplication::processEvents();
    print("category-switch", seconds(timer));

    // Has to be taken after the switch to cultures, since it is whichever list the dashboard
    // currently shows.
    ScopedRecordListView* list = dashboard->currentList();
    std::vector<double> chips;
    for (int i = 0; i < 60; ++i) {
        // Steps through the chips in turn, so that successive clicks ask for different scopes. The
        // chips are fetched again on each pass, so no pointer is kept across a click.
        FilterChip* chip = list->scopeChips()[i % list->scopeChips().size()];
        timer.restart();
        chip->click();
        // repaint() draws at once, where update() would only queue the drawing and leave it
        // outside the measured time.
        list->list()->viewport()->repaint();
        chips.push_back(seconds(timer));
    }
    print("chip-change-p99", percentile(chips, 0.99));

    std::vector<double> sorts;
    // A list state of its own with no view attached, so reload() is timed without any drawing.
    ScopedRecordListState sorted(context, WorldbuildingKinds::of(WorldbuildingCategory::cultures), std::nullopt,
                                 std::nullopt);
    for (int i = 0; i < 10; ++i) {
        timer.restart();
        sorted.reload();
        sorts.push_back(seconds(timer));
    }
    print("collated-sort", percentile(sorts, 0.5));

    std::vector<double> forms;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        auto* form = WorldbuildingForms::openAdd(dashboard, context, WorldbuildingCategory::factions,
                                                 QStringLiteral("DOC-1"), s.series->id(),
                                                 story::SeriesCreationScope::thisBook);
        QApplication::processEvents();
        forms.push_back(seconds(timer));
        // Closing the form and handling the events that follow fall outside the timed part, so the
        // next form starts from a settled window.
        form->reject();
        QApplication::processEvents();
    }
    print("form-open", percentile(forms, 0.5));

    ScopedRecordListState& state = list->state();
    // Replaces whatever scope the last chip click left behind. Only the book's own cultures can
    // still be moved into the bible.
    state.setSelectedScope(story::SeriesContentFilter::thisBook);
    ScopeTransferController& transfers = state.transfers();
    transfers.startBatchSelection();
    int picked = 0;
    for (store::Record* record : state.displayed()) {
        // Compares before counting up, so records 1 to 200 are selected and the 201st ends the
        // loop. A shorter list is selected whole.
        if (picked++ == 200)
            break;
        transfers.toggleSelection(record->id());
    }
    timer.restart();
    transfers.beginBatchTransfer({ScopeTransferController::Mode::move, ScopeTransferController::DestinationKind::seriesBible});
    // A conflict would otherwise wait for the user's choice. Creating duplicates answers it here,
    // and that work counts towards the figure.
    if (transfers.pendingBatchConflict())
        transfers.applyBatchTransfer(ScopeTransferController::Resolution::createDuplicate);
    QApplication::processEvents();
    print("wb-batch-transfer", seconds(timer));
    // The dashboard has no parent, so it is deleted by hand, while the store and the application
    // it depends on still exist. The list and state references above end with it.
    delete dashboard;
    return 0;
}
