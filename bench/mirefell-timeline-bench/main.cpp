// Speed of the Timeline window on a large series: 10 books, 5,000 events and 200 eras in one
// in-memory store, widgets on the offscreen platform. Prints one "name value" line per figure,
// in seconds:
//   timeline-window              the window built and shown in list mode (book and bible in scope)
//   scope-switch                 a new "Show" choice, the list redrawn
//   visual-mode                  the switch to the visual timeline with era bands, first paint
//   eras-mode                    the switch to the era cards, first paint
//   visual-scroll-frame-p99      one frame of scrolling the visual timeline, p99 (and its median)
//   reorder                      the bottom event dragged to the top and saved
//   event-batch-transfer         100 events moved into the series bible in one batch
// Never run by CTest. With --shots DIR it instead writes light and dark pictures of the three
// modes, compact and regular, on a small story, into DIR.

#include "models/ModelSchema.h"
#include "models/story/TimelineEvent.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/story/ScopeTransferService.h"
#include "theme/Appearance.h"
#include "theme/ControlStyle.h"
#include "views/story/TimelineRows.h"
#include "views/story/TimelineView.h"
#include "support/BenchFigures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QListView>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace mirefell;

namespace {

void print(const char* name, double value)
{
    std::printf("%s %.4f\n", name, value);
    std::fflush(stdout);
}

// Picks the nearest rank and does not interpolate. The values are taken by copy, so sorting leaves
// the caller's samples in the order they were measured.
double percentile(std::vector<double> values, double p)
{
    // Without this, size() - 1 would wrap around for an empty list and the index would run past
    // the end.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Adding 0.5 before the cast rounds to the nearest index. For 120 frames p = 0.99 gives
    // 118.31, so index 118, the second slowest; for six samples p = 0.5 gives index 3, the upper
    // of the two middle values.
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// Keeps the event loop running for a span of wall time, so timers and delayed work can finish,
// which a single processEvents() call would not wait for. The short sleep avoids a busy loop; the
// span can overrun a little.
void pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Lets posted layouts and paints run, then paints the widget's window now.
void settle(QWidget* widget)
{
    QApplication::processEvents();
    // repaint() draws before it returns, where update() would only queue the work, so a timer read
    // after settle() includes the painting.
    widget->repaint();
}

const char* const words[] = {"siege", "treaty", "storm", "crowning", "exile", "flood", "oath", "fire",
                             "return", "harvest", "duel", "omen", "council", "escape", "wedding", "ruin"};

// A small story for the pictures: a book of a series, its events and the bible's, two eras.
int writeShots(const QString& folder)
{
    auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!opened)
        return 1;
    auto container = std::move(*opened);
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    auto* series = context.create<WritingSeries>(QStringLiteral("The Mire Chronicles"));
    auto* book = context.create<Manuscript>(QStringLiteral("Book One: Fen Light"));
    book->documentId = std::optional<QString>(QStringLiteral("DOC-1"));
    book->series = series;
    book->seriesId = std::optional<QString>(series->id());
    // One row for each event. A null date or description leaves that field unset, and a chapter of
    // -1 means no chapter, since 0 is a chapter number that gets stored.
    const struct {
        const char* title;
        StoryEventType type;
        bool bible;
        const char* date;
        const char* description;
        bool flashback;
        int chapter;
    } events[] = {
        {"The founding of Fenhold", StoryEventType::founding, true, "Year 1", "Settlers raise the first stilt-houses.", false, 0},
        {"Mira meets the ferryman", StoryEventType::meeting, false, "Day 3, Year 412", "A bargain struck at the black water.", false, 2},
        {"The drowned bell rings", StoryEventType::discovery, false, "Day 9, Year 412", nullptr, true, 5},
        {"Battle of the Reedline", StoryEventType::battle, true, "Year 398", "The marsh wardens hold the causeway for three nights against the river lords.", false, -1},
        {"Harrow's betrayal", StoryEventType::betrayal, false, nullptr, "He opens the sluice gates.", false, 11},
    };
    std::vector<TimelineEvent*> made;
    double position = 0;
    for (const auto& e : events) {
        // An event belongs either to the bible, with no document id and the series set, or to the
        // book, with its document id and no series. The eras below and the large data set in
        // main() follow the same rule.
        auto* event = context.create<TimelineEvent>(QString::fromUtf8(e.title), e.type,
                                                    e.bible ? std::nullopt : std::optional<QString>(QStringLiteral("DOC-1")));
        event->series = e.bible ? series : nullptr;
        // Positions follow the rows of the table, and so do the indexes of `made`, which the eras
        // use to link events. Reordering the table therefore changes the links too.
        event->timelinePosition = position++;
        if (e.date)
            event->storyDate = std::optional<QString>(QString::fromUtf8(e.date));
        if (e.description)
            event->eventDescription = std::optional<QString>(QString::fromUtf8(e.description));
        event->isFlashback = e.flashback;
        if (e.chapter >= 0)
            event->chapterNumber = std::optional<qint64>(e.chapter);
        if (e.type == StoryEventType::meeting)
            event->setParticipantIds({QStringLiteral("A"), QStringLiteral("B")});
        made.push_back(event);
    }
    auto* old = context.create<HistoricalEra>(QStringLiteral("Age of Stilts"), EraType::ancient, std::nullopt);
    old->series = series;
    old->timelineOrder = 0;
    old->startDate = std::optional<QString>(QStringLiteral("Year 1"));
    old->endDate = std::optional<QString>(QStringLiteral("Year 400"));
    old->eraDescription = std::optional<QString>(QStringLiteral("When the fen was first settled and the causeways laid."));
    // The bible's era links rows 0 and 3, the two bible events.
    old->linkedEventIds = QStringList{made[0]->id(), made[3]->id()};
    auto* war = context.create<HistoricalEra>(QStringLiteral("The Drowning War"), EraType::wartime, QStringLiteral("DOC-1"));
    war->timelineOrder = 1;
    war->startDate = std::optional<QString>(QStringLiteral("Year 410"));
    // The book's era mixes its own events, rows 1, 2 and 4, with the bible's row 3, which the
    // older era also links. The ids are not in position order, and this era has no end date.
    war->linkedEventIds = QStringList{made[1]->id(), made[2]->id(), made[4]->id(), made[3]->id()};
    if (!context.save())
        return 1;

    MirefellStyle::install();
    QIcon::setThemeName(QStringLiteral("breeze"));
    for (const auto& [scheme, label] : {std::pair{ColorScheme::light, "light"}, std::pair{ColorScheme::dark, "dark"}}) {
        // The palette is set before the views of this scheme are built, so they start out in its
        // colours.
        QApplication::setPalette(Appearance::palette(scheme));
        for (const auto& [size, form] : {std::pair{QSize(900, 640), "regular"}, std::pair{QSize(440, 640), "compact"}}) {
            for (TimelineViewMode mode : allCases<TimelineViewMode>()) {
                // Each picture gets a new view, so no scroll position, selection or mode carries
                // over from the one before.
                TimelineView view(context, QStringLiteral("DOC-1"), std::nullopt);
                view.resize(size);
                view.show();
                view.modeButton(mode)->click();
                // Gives the mode switch and any delayed layout time to finish before the window is
                // grabbed.
                pump(300);
                view.grab().save(QDir(folder).filePath(QStringLiteral("timeline-%1-%2-%3.png")
                                                           .arg(toRaw(mode), QString::fromLatin1(form),
                                                                QString::fromLatin1(label))));
            }
        }
        // No record carries this document id, so the view has no book content to show. One such
        // picture is taken for each colour scheme, at the regular size only.
        TimelineView empty(context, QStringLiteral("DOC-EMPTY"), std::nullopt);
        empty.resize(900, 640);
        empty.show();
        pump(300);
        empty.grab().save(QDir(folder).filePath(QStringLiteral("timeline-empty-%1.png").arg(QString::fromLatin1(label))));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    // Must come before QApplication is constructed, because Qt picks its platform plugin there. It
    // also replaces a value already set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Position 0 is the program itself and -1 means the option is absent. If no folder follows the
    // option, the benchmark runs as usual.
    if (const int at = app.arguments().indexOf(QStringLiteral("--shots")); at > 0 && at + 1 < app.arguments().size())
        return writeShots(app.arguments().at(at + 1));
    auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error().description()));
        return 1;
    }
    auto container = std::move(*opened);
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    MirefellStyle::install();

    // A series of 10 books; events spread over the books and the bible, eras linking runs of them.
    QRandomGenerator random(45);
    auto* series = context.create<WritingSeries>(QStringLiteral("Saga"));
    std::vector<QString> documents;
    for (int b = 0; b < 10; ++b) {
        auto* book = context.create<Manuscript>(QStringLiteral("Book %1").arg(b + 1));
        documents.push_back(QStringLiteral("DOC-%1").arg(b + 1));
        book->documentId = std::optional<QString>(documents.back());
        book->series = series;
        book->seriesId = std::optional<QString>(series->id());
        book->seriesOrder = std::optional<qint64>(b + 1);
    }
    std::vector<TimelineEvent*> events;
    const auto kinds = allCases<StoryEventType>();
    for (int i = 0; i < bench::sized(5000, 250); ++i) {
        // Event 0 goes to the bible, 1 to DOC-1, 10 to DOC-10 and 11 to the bible again. Of 5,000
        // events the bible gets 455 and the books 4,545.
        const int where = i % 11; // 0: the bible; 1-10: a book
        // The words come from a generator with a fixed seed, so each run works on the same kind of
        // data. The number at the end keeps every title unique, even when the same two words are
        // drawn again.
        QString title = QString::fromLatin1(words[random.bounded(int(std::size(words)))]) + u' '
                        + QString::fromLatin1(words[random.bounded(int(std::size(words)))]) + u' ' + QString::number(i);
        title[0] = title[0].toUpper();
        auto* e = context.create<TimelineEvent>(title, kinds[std::size_t(i) % kinds.size()],
                                                where == 0 ? std::nullopt : std::optional<QString>(documents[std::size_t(where - 1)]));
        e->series = where == 0 ? series : nullptr;
        e->timelinePosition = double(i);
        // Only some events get the optional fields, so rows differ in content. Event 333, for
        // example, is dated "Day 4, Year 403".
        if (i % 3 == 0)
            e->storyDate = std::optional<QString>(QStringLiteral("Day %1, Year %2").arg(i % 30 + 1).arg(400 + i / 100));
        if (i % 4 == 0)
            e->eventDescription = std::optional<QString>(QStringLiteral("Something happens that changes the course of the story a little."));
        e->isFlashback = i % 17 == 0;
        if (i % 5 == 0)
            e->chapterNumber = std::optional<qint64>(i / 50);
        events.push_back(e);
    }
    // 200 eras of 25 links use up 5,000 events, and 10 eras use up 250. The two pairs of sizes
    // must keep this ratio, or the index into `events` would run past the end.
    for (int i = 0; i < bench::sized(200, 10); ++i) {
        const int where = i % 11;
        // The cast takes the values 0 to 15 in turn, so the enum must keep an enumerator for each
        // of them.
        auto* era = context.create<HistoricalEra>(QStringLiteral("Era %1").arg(i + 1), EraType(i % 16),
                                                  where == 0 ? std::nullopt : std::optional<QString>(documents[std::size_t(where - 1)]));
        era->series = where == 0 ? series : nullptr;
        era->timelineOrder = i;
        era->startDate = std::optional<QString>(QStringLiteral("Year %1").arg(400 + i));
        QStringList linked;
        // Era index 3 links events 75 to 99. A run of 25 is longer than the cycle of 11 owners, so
        // each era links events of the bible and of all ten books.
        for (int k = 0; k < 25; ++k)
            linked << events[std::size_t(i * 25 + k)]->id();
        era->linkedEventIds = linked;
    }
    if (auto saved = context.save(); !saved) {
        std::fprintf(stderr, "%s\n", qPrintable(saved.error().description()));
        return 1;
    }

    QElapsedTimer timer;
    // ---- The window, list mode ------------------------------------------------------------------
    timer.start();
    // Kept on the heap so that it can be deleted before the batch transfer, whose time then
    // includes no updates to an open window.
    auto* view = new TimelineView(context, documents.front(), std::nullopt);
    view->resize(900, 700);
    view->show();
    settle(view);
    print("timeline-window", seconds(timer));
    // Lets leftover work from showing the window finish here, so that it does not count towards
    // the next figure.
    pump(200);

    // ---- A new "Show" choice ---------------------------------------------------------------------
    {
        std::vector<double> times;
        for (int round = 0; round < 6; ++round) {
            timer.restart();
            // Six rounds go through choices 0, 1 and 2 twice. The figure is the median, so one
            // slow first switch does not decide it.
            view->scopePicker()->setCurrentIndex(round % 3);
            settle(view);
            times.push_back(seconds(timer));
        }
        print("scope-switch", percentile(times, 0.5));
        // The loop already ends on choice 2, but setting it here keeps the scope of the later
        // figures fixed if the number of rounds changes.
        view->scopePicker()->setCurrentIndex(2);
        settle(view);
    }

    // ---- Modes ----------------------------------------------------------------------------------
    timer.restart();
    view->modeButton(TimelineViewMode::visual)->click();
    settle(view);
    print("visual-mode", seconds(timer));
    pump(200);
    {
        QListView* visual = view->visualView();
        std::vector<double> times;
        for (int frame = 0; frame < bench::sized(120, 6); ++frame) {
            timer.restart();
            // Each frame moves on by 40 units of the scroll bar, 4,800 over 120 frames. Qt clamps
            // the value at the maximum, so the list must be long enough, or the last frames would
            // repaint without scrolling.
            visual->verticalScrollBar()->setValue(visual->verticalScrollBar()->value() + 40);
            // Painting at once keeps each frame's cost inside its own sample; queued updates could
            // be merged and fall outside the timer.
            visual->viewport()->repaint();
            times.push_back(seconds(timer));
        }
        print("visual-scroll-frame-p99", percentile(times, 0.99));
        print("visual-scroll-frame-median", percentile(times, 0.5));
    }
    timer.restart();
    view->modeButton(TimelineViewMode::eras)->click();
    settle(view);
    print("eras-mode", seconds(timer));
    // Back to list mode, outside any timing, so the reorder is measured with the list on screen.
    view->modeButton(TimelineViewMode::list)->click();
    settle(view);

    // ---- Reorder: the bottom row dragged to the top, saved ----------------------------------------
    {
        // The index is a position in the events of the current scope, not in the `events` vector
        // above. The scope must not be empty, or this would be -1.
        const int last = int(view->state().events().size()) - 1;
        timer.restart();
        // The result is empty on success and holds the error text otherwise. The redraw that
        // follows counts towards the figure.
        const auto failed = view->state().moveEvents({last}, 0);
        settle(view);
        print("reorder", seconds(timer));
        if (failed) {
            std::fprintf(stderr, "%s\n", qPrintable(*failed));
            return 1;
        }
    }
    delete view;

    // ---- Batch transfer: 100 book events into the bible ------------------------------------------
    {
        std::vector<TimelineEvent*> batch;
        // Takes the first 100 events that have a document id: numbers 1 to 109 without the
        // multiples of 11, which already belong to the bible. The batch holds plain pointers to
        // records made by the context, and nothing here deletes them.
        for (TimelineEvent* e : events)
            if (e->documentId() && batch.size() < 100)
                batch.push_back(e);
        timer.restart();
        const auto moved = story::ScopeTransferService(context).transferAll(
            batch, story::WorldbuildingScopeTransferMode::move, story::WorldbuildingScopeTransferDestination::seriesBible(*series),
            story::WorldbuildingScopeTransferConflictResolution::createDuplicate);
        print("event-batch-transfer", seconds(timer));
        if (!moved) {
            std::fprintf(stderr, "%s\n", qPrintable(moved.error().description()));
            return 1;
        }
    }
    return 0;
}
