// The Timeline screen's state: which events and eras each scope shows and how they are labelled,
// reordering that keeps the events outside the scope in place, deleting, adding an event (its
// place, its chapter number, its scope), era membership and colours, the transfer texts, and what
// a failed save leaves behind.
#include "models/story/TimelineEvent.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "support/StoreFile.h"
#include "viewmodels/story/TimelineViewState.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace timeline_state_tests {

using Filter = story::SeriesContentFilter;
using Kind = ScopeTransferController::DestinationKind;
using Mode = ScopeTransferController::Mode;
using Resolution = ScopeTransferController::Resolution;
using Creation = story::SeriesCreationScope;

// Each test gets its own store file holding a series of two books (DOC-1 and DOC-2) and a book
// outside any series (DOC-L). A test adds events and eras through the helpers, saves them, then
// drives a TimelineViewState on the same main context. Results are checked at three levels: the
// lists the state shows, a fetch of the whole timeline through that context, and a second
// container opened on the file. The helpers only create records, so a test has to save before it
// builds a state or refuses a write with a trigger.
class TimelineState : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can use the container
    // and the records without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(storePath());
        ASSERT_TRUE(container);
        // Set before the first record is created: the tests judge hasChanges() and refused saves
        // right after an explicit call, and a save at some other moment would blur what that call
        // did.
        context().setAutosaveInterval(0);
        // The series has to exist before book() is called, because book() reads its id and links
        // to it.
        saga = context().create<WritingSeries>(QStringLiteral("Saga"));
        bookOne = book(QStringLiteral("Book One"), QStringLiteral("DOC-1"), 1);
        book(QStringLiteral("Book Two"), QStringLiteral("DOC-2"), 2);
        auto* lone = context().create<Manuscript>(QStringLiteral("Lone"));
        lone->documentId = std::optional<QString>(QStringLiteral("DOC-L"));
        ASSERT_TRUE(context().save());
    }
    store::ModelContext& context() { return container->mainContext(); }
    QString storePath() const { return root.filePath(QStringLiteral("store.sqlite")); }
    // Links the book to the series both by id and by object, and needs saga to be set already. The
    // lone book in SetUp is made without this helper because it must carry neither link.
    Manuscript* book(const QString& title, const QString& documentId, qint64 order)
    {
        auto* m = context().create<Manuscript>(title);
        m->documentId = std::optional<QString>(documentId);
        m->seriesId = std::optional<QString>(saga->id());
        m->series = saga;
        m->seriesOrder = std::optional<qint64>(order);
        return m;
    }
    // The two optional arguments decide where the event belongs: a document id puts it in a book,
    // a series without a document puts it in the series bible, and neither leaves it loose,
    // visible only when the screen is opened for no book and no series.
    TimelineEvent* event(const QString& title, double position, std::optional<QString> documentId,
                         WritingSeries* series = nullptr)
    {
        auto* e = context().create<TimelineEvent>(title, StoryEventType::other, documentId);
        e->timelinePosition = position;
        e->series = series;
        return e;
    }
    // The linked ids are stored exactly as given, so a test can pass repeated ids, ids from
    // another book or ids that match no event.
    HistoricalEra* era(const QString& name, qint64 order, EraType type, const QStringList& linked,
                       std::optional<QString> documentId = std::nullopt, WritingSeries* series = nullptr)
    {
        auto* e = context().create<HistoricalEra>(name, type, documentId);
        e->timelineOrder = order;
        e->linkedEventIds = linked;
        e->series = series;
        return e;
    }
    static QStringList titles(const std::vector<TimelineEvent*>& events)
    {
        QStringList list;
        for (const TimelineEvent* e : events)
            list << e->title();
        return list;
    }
    // The order as the store file holds it.
    QStringList onDisk()
    {
        QStringList list;
        // A second container reads the file itself, so a change that lives only in the test's own
        // context cannot show up here. If the file will not open, the marker text makes the
        // comparison fail visibly instead of looking like an empty timeline.
        auto reopened = test::openModelStore(storePath());
        if (!reopened)
            return {QStringLiteral("unreadable")};
        if (auto all = reopened->mainContext().fetch<TimelineEvent>({}, {store::sortBy(&TimelineEvent::timelinePosition)}))
            for (const TimelineEvent* e : *all)
                list << QStringLiteral("%1@%2").arg(e->title()).arg(e->timelinePosition());
        return list;
    }
    QStringList storedOrder()
    {
        QStringList list;
        if (auto all = context().fetch<TimelineEvent>({}, {store::sortBy(&TimelineEvent::timelinePosition)}))
            for (const TimelineEvent* e : *all)
                list << QStringLiteral("%1@%2").arg(e->title()).arg(e->timelinePosition());
        return list;
    }

    // Declared before the container on purpose: members are destroyed in reverse order, so the
    // container is gone before the directory with its store file is removed.
    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
    WritingSeries* saga = nullptr;
    Manuscript* bookOne = nullptr;
};

} // namespace timeline_state_tests

using namespace timeline_state_tests;

TEST_F(TimelineState, EachScopeListsItsEventsAndErasInTimelineOrderWithTheirOrigin)
{
    const std::optional<QString> none;
    // Created out of position order, as are the two eras below, so the expected lists only come
    // out right if sorting goes by timelinePosition and timelineOrder and not by creation.
    event(QStringLiteral("two"), 4, QStringLiteral("DOC-2"));
    event(QStringLiteral("bible"), 1, none, saga);
    event(QStringLiteral("lone"), 2, QStringLiteral("DOC-L"));
    event(QStringLiteral("one"), 3, QStringLiteral("DOC-1"));
    event(QStringLiteral("loose"), 0, none);
    era(QStringLiteral("Bible Age"), 2, EraType::golden, {}, none, saga);
    era(QStringLiteral("Book Age"), 1, EraType::modern, {}, QStringLiteral("DOC-1"));
    ASSERT_TRUE(context().save());

    // A state opened for DOC-1 is given no series, yet it lists "bible": it finds the book's
    // series by itself. It leaves out "two", which belongs to the other book, while the series
    // window shows the bible and both books. The picker appears only where there is a series to
    // choose within, so neither the lone book nor the unscoped screen has one.
    const struct {
        std::optional<QString> document;
        std::optional<QString> series;
        std::optional<Filter> filter; // none: as the screen opens
        const char* events;
        const char* eras;
        bool picker;
    } cases[] = {
        {none, none, std::nullopt, "loose bible lone one two", "Book Age|Bible Age", false},
        {QStringLiteral("DOC-1"), none, std::nullopt, "bible one", "Book Age|Bible Age", true},
        {QStringLiteral("DOC-1"), none, Filter::shared, "bible", "Bible Age", true},
        {QStringLiteral("DOC-1"), none, Filter::thisBook, "one", "Book Age", true},
        {none, saga->id(), std::nullopt, "bible one two", "Book Age|Bible Age", true},
        {none, saga->id(), Filter::shared, "bible", "Bible Age", true},
        {QStringLiteral("DOC-L"), none, std::nullopt, "lone", "", false},
    };
    for (const auto& c : cases) {
        // A fresh state for each case, so a scope selected in one row cannot carry over into the
        // next.
        TimelineViewState state(context(), c.document, c.series);
        if (c.filter)
            state.setSelectedScope(*c.filter);
        QStringList eras;
        for (const HistoricalEra* e : state.eras())
            eras << e->name();
        const std::string where = c.document.value_or("-").toStdString() + " " + c.series.value_or("-").toStdString();
        // Event titles here are single words and can be joined with a space; the era names contain
        // spaces, hence the bar below.
        EXPECT_EQ(titles(state.events()).join(u' '), QString::fromLatin1(c.events)) << where;
        EXPECT_EQ(eras.join(u'|'), QString::fromLatin1(c.eras)) << where;
        EXPECT_EQ(state.showsScopePicker(), c.picker) << where;
    }

    // A series window never stays on "This Book" once it comes on screen again.
    TimelineViewState series(context(), none, saga->id());
    // With no book open, "This Book" matches nothing, so the list is empty until the scope is
    // corrected to the combined one.
    series.setSelectedScope(Filter::thisBook);
    EXPECT_TRUE(series.events().empty());
    series.correctScopeOnAppearing();
    EXPECT_EQ(series.selectedScope(), Filter::combined);
    EXPECT_EQ(series.defaultCreationScope(), Creation::sharedSeries);

    // Origins: the bible, another book, nothing for the open book or without a series.
    TimelineViewState inBook(context(), QStringLiteral("DOC-1"), none);
    // Opened without a book or a series, this state lists all five events and so supplies some
    // that the DOC-1 state does not show. The label therefore has to come from the event and the
    // open book, not from the shown list.
    TimelineViewState everything(context(), none, none);
    for (TimelineEvent* e : everything.events()) {
        const QString t = e->title();
        const auto label = inBook.sourceLabel(*e);
        if (t == QStringLiteral("bible"))
            EXPECT_EQ(label, QStringLiteral("Series Bible"));
        else if (t == QStringLiteral("two"))
            EXPECT_EQ(label, QStringLiteral("Book Two"));
        else if (t == QStringLiteral("lone"))
            EXPECT_EQ(label, QStringLiteral("Lone")); // any other book is named, in a series or not
        else
            EXPECT_EQ(label, std::nullopt) << t.toStdString();
        // Without an open book there is nothing to set an origin against, so even the bible event
        // gets no label.
        EXPECT_EQ(everything.sourceLabel(*e), std::nullopt);
    }
    EXPECT_EQ(inBook.defaultCreationScope(), Creation::thisBook);
    // The default place for a new event follows the selected scope: narrowing the book's screen to
    // shared content switches it from the book to the series.
    inBook.setSelectedScope(Filter::shared);
    EXPECT_EQ(inBook.defaultCreationScope(), Creation::sharedSeries);
}

// moveEvents() takes the rows to move and a destination counted before they are lifted out, saves
// by itself, and returns an error text or nothing, so ASSERT_FALSE means success. Each block but
// the last removes its events and saves, because storedOrder() looks at the whole store and
// leftovers would appear in the next block.
TEST_F(TimelineState, ReorderingNumbersTheShownEventsFromZeroAndLeavesHiddenOnesInPlace)
{
    // The whole timeline in one scope: A, B, C at 0, 1, 2, the last dragged to the top.
    {
        // The letter's distance from 'A' is the position: A is 0, B is 1 and C is 2.
        for (const char* t : {"A", "B", "C"})
            event(QString::fromLatin1(t), double(t[0] - 'A'), QStringLiteral("DOC-L"));
        ASSERT_TRUE(context().save());
        TimelineViewState state(context(), QStringLiteral("DOC-L"), std::nullopt);
        ASSERT_FALSE(state.moveEvents({2}, 0));
        EXPECT_EQ(titles(state.events()), (QStringList{"C", "A", "B"}));
        EXPECT_EQ(storedOrder(), (QStringList{"C@0", "A@1", "B@2"}));
        // The move has already been saved; nothing is left waiting for a later save.
        EXPECT_FALSE(context().hasChanges());
        for (TimelineEvent* e : state.events())
            context().remove(e);
        ASSERT_TRUE(context().save());
    }
    // A narrowed scope: shown at 3, 7 and 9, hidden (another book) at 0.5 and 8. Moving the first
    // shown event to the end numbers the shown ones 0, 1, 2; the hidden ones keep 0.5 and 8.
    {
        event(QStringLiteral("s3"), 3, QStringLiteral("DOC-L"));
        event(QStringLiteral("s7"), 7, QStringLiteral("DOC-L"));
        event(QStringLiteral("s9"), 9, QStringLiteral("DOC-L"));
        event(QStringLiteral("h0.5"), 0.5, QStringLiteral("DOC-2"));
        event(QStringLiteral("h8"), 8, QStringLiteral("DOC-2"));
        ASSERT_TRUE(context().save());
        TimelineViewState state(context(), QStringLiteral("DOC-L"), std::nullopt);
        ASSERT_EQ(titles(state.events()), (QStringList{"s3", "s7", "s9"}));
        // Destination 3 is the gap after the last of three rows. The new order s7, s9, s3 becomes
        // 0, 1, 2.
        ASSERT_FALSE(state.moveEvents({0}, 3));
        EXPECT_EQ(titles(state.events()), (QStringList{"s7", "s9", "s3"}));
        // Hidden events keep their numbers, not their neighbours: h0.5 used to come before every
        // shown event and now lies between s7 and s9, while h8 moves from between s7 and s9 to the
        // end.
        EXPECT_EQ(storedOrder(), (QStringList{"s7@0", "h0.5@0.5", "s9@1", "s3@2", "h8@8"}));
        for (TimelineEvent* e : test::fetchAll<TimelineEvent>(context()))
            context().remove(e);
        ASSERT_TRUE(context().save());
    }
    // Shown events that share a position take whole numbers in their new order.
    {
        event(QStringLiteral("x"), 1, QStringLiteral("DOC-L"));
        event(QStringLiteral("y"), 1, QStringLiteral("DOC-L"));
        event(QStringLiteral("z"), 1, QStringLiteral("DOC-L"));
        event(QStringLiteral("after"), 2, QStringLiteral("DOC-2"));
        ASSERT_TRUE(context().save());
        TimelineViewState state(context(), QStringLiteral("DOC-L"), std::nullopt);
        ASSERT_FALSE(state.moveEvents({2}, 0));
        EXPECT_EQ(titles(state.events()), (QStringList{"z", "x", "y"}));
        // "y" and the hidden "after" both end at 2, so their mutual order is open. Only the first
        // two entries are compared by place; the other two are just looked up.
        const QStringList order = storedOrder();
        EXPECT_EQ(order.mid(0, 2), (QStringList{"z@0", "x@1"}));
        EXPECT_TRUE(order.contains(QStringLiteral("y@2")) && order.contains(QStringLiteral("after@2")));
        for (TimelineEvent* e : test::fetchAll<TimelineEvent>(context()))
            context().remove(e);
        ASSERT_TRUE(context().save());
    }
    // A drop that keeps the order still numbers the shown events from zero.
    {
        event(QStringLiteral("s3"), 3, QStringLiteral("DOC-L"));
        event(QStringLiteral("s7"), 7, QStringLiteral("DOC-L"));
        event(QStringLiteral("h5"), 5, QStringLiteral("DOC-2"));
        ASSERT_TRUE(context().save());
        TimelineViewState state(context(), QStringLiteral("DOC-L"), std::nullopt);
        // Row 0 dropped into the gap before row 1 stays where it is. The positions still change
        // from 3 and 7 to 0 and 1, which puts the hidden h5 after both.
        ASSERT_FALSE(state.moveEvents({0}, 1));
        EXPECT_EQ(storedOrder(), (QStringList{"s3@0", "s7@1", "h5@5"}));
    }
}

TEST_F(TimelineState, ADeleteOrReorderThatCannotBeSavedIsTakenBack)
{
    for (const char* t : {"A", "B", "C"})
        event(QString::fromLatin1(t), double(t[0] - 'A'), QStringLiteral("DOC-L"));
    ASSERT_TRUE(context().save());
    TimelineViewState state(context(), QStringLiteral("DOC-L"), std::nullopt);

    // The trigger sits in the store file and aborts every update of an event row, so the move
    // fails at the save and its message can be recognised in the returned text.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "CREATE TRIGGER refuse BEFORE UPDATE ON TimelineEvent "
                                                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const auto moved = state.moveEvents({2}, 0);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->contains(QStringLiteral("disk full")));
    // The state must show the old order again, not the one it tried to save.
    EXPECT_EQ(titles(state.events()), (QStringList{"A", "B", "C"}));
    // The next save that goes through writes nothing of the failed move.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "DROP TRIGGER refuse"));
    // If the failed move had left changed positions in the context, this save would write them now
    // that the trigger is gone, and the file would show C at 0.
    ASSERT_TRUE(context().save());
    EXPECT_EQ(onDisk(), (QStringList{"A@0", "B@1", "C@2"}));

    ASSERT_TRUE(test::execOnStoreFile(storePath(), "CREATE TRIGGER refuseDelete BEFORE DELETE ON TimelineEvent "
                                                   "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    const auto deleted = state.deleteEvents({0, 2});
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(deleted->contains(QStringLiteral("locked")));
    // The rows have to be back in place, because the second attempt below uses the same row
    // numbers 0 and 2 to mean A and C.
    EXPECT_EQ(titles(state.events()), (QStringList{"A", "B", "C"}));
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "DROP TRIGGER refuseDelete"));

    // Two rows at once, one save; the rest keep their positions (the gap stays).
    ASSERT_FALSE(state.deleteEvents({0, 2}));
    // Unlike a reorder, a delete does not renumber: B stays at 1 although it is now the only
    // event.
    EXPECT_EQ(storedOrder(), (QStringList{"B@1"}));
    EXPECT_EQ(onDisk(), (QStringList{"B@1"}));
}

TEST_F(TimelineState, ANewEventReadsItsChapterAndGoesAfterEveryOtherEventInItsScope)
{
    // One leading sign is accepted, then digits only, with no spaces, fraction or trailing
    // letters. Zero and negative numbers pass. The largest 64-bit value is still read, while a
    // number beyond it gives nothing and is not clamped.
    const struct {
        const char* text;
        std::optional<qint64> value;
    } chapters[] = {{"12", 12}, {"+7", 7}, {"-3", -3}, {"0", 0},  {"12a", {}}, {" 12", {}},
                    {"1.5", {}}, {"+", {}},  {"", {}},  {"-", {}}, {"99999999999999999999", {}},
                    {"9223372036854775807", 9223372036854775807LL}};
    for (const auto& c : chapters)
        EXPECT_EQ(TimelineEventCreation::parseChapterNumber(QString::fromLatin1(c.text)), c.value) << c.text;

    // An empty timeline starts at 0.
    EXPECT_EQ(TimelineEventCreation::nextPosition(context()), 0.0);
    event(QStringLiteral("a"), 0, QStringLiteral("DOC-2"));
    event(QStringLiteral("b"), 4.5, std::nullopt, saga);
    event(QStringLiteral("c"), 1, QStringLiteral("DOC-L"));
    ASSERT_TRUE(context().save());
    // One more than the highest position in the whole store, 4.5 + 1 = 5.5. The function gets only
    // the context, so events of the bible and of every book count, whatever scope the new event is
    // meant for.
    EXPECT_EQ(TimelineEventCreation::nextPosition(context()), 5.5);

    // Where the event lands for each scope choice; texts are stored as typed.
    const struct {
        // Document and series are both handed over, and the draft's scope picks one: "this book"
        // keeps the document and drops the series, "shared" does the reverse. With neither given,
        // the event belongs to nothing.
        std::optional<QString> document;
        WritingSeries* series;
        Creation scope;
        std::optional<QString> expectedDocument;
        WritingSeries* expectedSeries;
    } scopes[] = {
        {QStringLiteral("DOC-1"), saga, Creation::thisBook, QStringLiteral("DOC-1"), nullptr},
        {QStringLiteral("DOC-1"), saga, Creation::sharedSeries, std::nullopt, saga},
        {std::nullopt, nullptr, Creation::thisBook, std::nullopt, nullptr},
    };
    // The three events land in different places but get 5.5, 6.5 and 7.5, since each one raises
    // the highest position for the next.
    double expectedPosition = 5.5;
    for (const auto& s : scopes) {
        TimelineEventCreation::Draft draft;
        draft.title = QStringLiteral("  Spaced  ");
        draft.type = StoryEventType::battle;
        draft.storyDate = QStringLiteral("   ");
        draft.chapterNumber = QStringLiteral("+7");
        draft.scope = s.scope;
        TimelineEvent* created = nullptr;
        ASSERT_FALSE(TimelineEventCreation::add(context(), draft, s.document, s.series, &created));
        ASSERT_TRUE(created);
        EXPECT_EQ(created->documentId(), s.expectedDocument);
        EXPECT_EQ(created->series(), s.expectedSeries);
        EXPECT_EQ(created->title(), QStringLiteral("  Spaced  "));
        EXPECT_EQ(created->storyDate(), QStringLiteral("   "));
        // The draft's description was never filled in and is stored as absent, whereas the blank
        // story date above was typed and is kept.
        EXPECT_EQ(created->eventDescription(), std::nullopt);
        EXPECT_EQ(created->chapterNumber(), 7);
        EXPECT_EQ(created->timelinePosition(), expectedPosition);
        expectedPosition += 1;
    }

    // A save that fails leaves no event behind.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "CREATE TRIGGER refuse BEFORE INSERT ON TimelineEvent "
                                                   "BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
    const auto before = test::fetchAll<TimelineEvent>(context()).size();
    TimelineEventCreation::Draft draft;
    draft.title = QStringLiteral("Lost");
    TimelineEvent* created = nullptr;
    const auto failed = TimelineEventCreation::add(context(), draft, QStringLiteral("DOC-1"), saga, &created);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->contains(QStringLiteral("read-only")));
    // The out pointer is set only for an event that was really saved, so a caller can rely on null
    // after an error.
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(test::fetchAll<TimelineEvent>(context()).size(), before);
    // The unsaved event must be withdrawn from the context as well; left there, it would be
    // inserted by the next save that succeeds.
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(TimelineState, ErasHoldTheirLinkedEventsOnceAndColourThemByTheEarliestEra)
{
    auto* e1 = event(QStringLiteral("e1"), 1, QStringLiteral("DOC-L"));
    auto* e2 = event(QStringLiteral("e2"), 2, QStringLiteral("DOC-L"));
    auto* e3 = event(QStringLiteral("e3"), 3, QStringLiteral("DOC-L"));
    auto* e4 = event(QStringLiteral("e4"), 4, QStringLiteral("DOC-L"));
    auto* elsewhere = event(QStringLiteral("elsewhere"), 0, QStringLiteral("DOC-2"));
    // The linked ids are out of order and hold a repeat, an event of another book and an id that
    // matches nothing. Reading the era's events has to reduce these five to e1 and e3, in timeline
    // order.
    auto* late = era(QStringLiteral("Late"), 5, EraType::wartime,
                     {e3->id(), e1->id(), e1->id(), elsewhere->id(), QStringLiteral("GONE")}, QStringLiteral("DOC-L"));
    auto* early = era(QStringLiteral("Early"), 1, EraType::golden, {e1->id(), e2->id()}, QStringLiteral("DOC-L"));
    auto* odd = era(QStringLiteral("Odd"), 9, EraType::other, {elsewhere->id()}, QStringLiteral("DOC-L"));
    // Overwrites the stored type with a text no era type has. Reading it back gives medieval, not
    // the "other" the era was created with.
    odd->eraTypeRaw = QStringLiteral("weird");
    ASSERT_TRUE(context().save());

    TimelineViewState state(context(), QStringLiteral("DOC-L"), std::nullopt);
    EXPECT_EQ(titles(state.eventsInEra(*late)), (QStringList{"e1", "e3"}));
    EXPECT_EQ(titles(state.eventsInEra(*early)), (QStringList{"e1", "e2"}));
    EXPECT_TRUE(state.eventsInEra(*odd).empty());
    // e1 is linked to both eras. "Early" has timeline order 1 against 5 for "Late", so it decides,
    // although "Late" was created first.
    EXPECT_EQ(state.eraKindForEvent(*e1), EraType::golden); // "Early" comes first in timeline order
    EXPECT_EQ(state.eraKindForEvent(*e3), EraType::wartime);
    EXPECT_EQ(state.eraKindForEvent(*e4), std::nullopt);
    EXPECT_EQ(odd->eraType(), EraType::medieval);
    // Hiding the eras also takes the colour from their events; the era links themselves are
    // untouched.
    state.setShowEras(false);
    EXPECT_EQ(state.eraKindForEvent(*e1), std::nullopt);
    state.setShowEras(true);

    // Deleting a linked event leaves the era's ids alone; it just matches nothing any more.
    ASSERT_FALSE(state.deleteEvents({state.rowOf(e3)}));
    EXPECT_EQ(titles(state.eventsInEra(*late)), (QStringList{"e1"}));
    // All five ids are still stored, the repeat and the deleted e3 included. Only the lookup drops
    // them.
    EXPECT_EQ(late->linkedEventIds().size(), 5);

    // Several types share a colour, for example golden and renaissance are both yellow, so a
    // colour cannot be turned back into a type.
    const std::pair<EraType, const char*> colours[] = {
        {EraType::mythological, "purple"}, {EraType::ancient, "brown"},       {EraType::classical, "orange"},
        {EraType::medieval, "gray"},       {EraType::renaissance, "yellow"},  {EraType::industrial, "darkGray"},
        {EraType::modern, "blue"},         {EraType::futuristic, "cyan"},     {EraType::apocalyptic, "red"},
        {EraType::postApocalyptic, "green"}, {EraType::golden, "yellow"},     {EraType::dark, "darkGray"},
        {EraType::wartime, "red"},         {EraType::peacetime, "green"},     {EraType::transitional, "orange"},
        {EraType::other, "gray"}};
    for (const auto& [type, name] : colours)
        EXPECT_EQ(TimelineViewState::eraColorName(type), QString::fromLatin1(name)) << toRaw(type).toStdString();

    EXPECT_EQ(fromRaw<TimelineViewMode>(u"visual"), TimelineViewMode::visual);
    // Stored names are matched by exact case; an unknown one gives nothing rather than a default
    // mode.
    EXPECT_EQ(fromRaw<TimelineViewMode>(u"Visual"), std::nullopt);
    EXPECT_EQ(displayName(TimelineViewMode::eras), QStringLiteral("Eras"));
    EXPECT_EQ(symbolName(TimelineViewMode::visual), QStringLiteral("timeline.selection"));
}

TEST_F(TimelineState, TransfersSpeakOfTimelineEventsAndABatchThatFailsStopsThere)
{
    std::vector<TimelineEvent*> batch;
    // The size is read before the event is added, so the positions run 0 to 4 and the batch order
    // is also the timeline order.
    for (const char* t : {"Ana", "Cy", "Dov", "Eve", "Fay"})
        batch.push_back(event(QString::fromLatin1(t), double(batch.size()), QStringLiteral("DOC-1")));
    // Differs from "Ana" in case and surrounding spaces, and still has to count as the same title
    // when the transfer looks for conflicts.
    auto* clash = event(QStringLiteral(" ana "), 9, std::nullopt, saga);
    ASSERT_TRUE(context().save());
    TimelineViewState state(context(), QStringLiteral("DOC-1"), std::nullopt);
    ScopeTransferController& t = state.transfers();

    // One event: the conflict dialog's title and message.
    t.beginTransfer(*batch[0], {Mode::copy, Kind::seriesBible});
    // A conflict holds the transfer back: nothing is copied until applyTransfer() is told how to
    // resolve it.
    ASSERT_TRUE(t.pendingConflict());
    // The text quotes the existing event's title unchanged, so its trailing space and the one
    // before "Already" stand side by side.
    EXPECT_EQ(t.pendingConflictTitle(), QStringLiteral(" ana  Already Exists"));
    EXPECT_EQ(t.pendingConflict()->message,
              QStringLiteral("A timeline event titled \" ana \" already exists in Series Bible. You can keep the existing "
                             "event or continue with a duplicate."));
    EXPECT_EQ(t.pendingConflict()->proceedButtonTitle, QStringLiteral("Create Duplicate"));
    t.applyTransfer(Resolution::keepExisting);
    EXPECT_EQ(batch[0]->documentId(), QStringLiteral("DOC-1"));
    // Keeping the existing event makes no copy: the five events of the book and the one in the
    // bible are all there is.
    EXPECT_EQ(test::fetchAll<TimelineEvent>(context()).size(), 6u);

    // A batch: its texts, then a failure on the third event: the two before it stay moved.
    t.startBatchSelection();
    EXPECT_EQ(t.batchBarText(), QStringLiteral("Select timeline events to batch transfer"));
    t.toggleSelection(batch[0]->id());
    EXPECT_EQ(t.batchActionsTitle(), QStringLiteral("Transfer Selected Event"));
    // Starts at 1 because the first event is already ticked, and toggling it again would untick
    // it.
    for (std::size_t i = 1; i < batch.size(); ++i)
        t.toggleSelection(batch[i]->id());
    EXPECT_EQ(t.batchBarText(), QStringLiteral("5 selected"));
    EXPECT_EQ(t.batchActionsTitle(), QStringLiteral("Transfer Selected Events"));
    EXPECT_EQ(t.batchActionsMessage(), QStringLiteral("Choose where the selected timeline events should be copied or moved."));
    // Built by hand to test the wording alone: of seven names the first three are quoted and the
    // remaining 7 - 3 = 4 are only counted.
    std::vector<ScopeTransferController::Conflict> conflicts;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"})
        conflicts.push_back({QString(), QString::fromLatin1(name), QStringLiteral("Series Bible")});
    EXPECT_EQ(t.batchConflictMessage(conflicts, QStringLiteral("Series Bible")),
              QStringLiteral("\"A\", \"B\", \"C\" and 4 more already exist in Series Bible. You can keep the existing "
                             "events for those conflicts or continue with duplicates."));
    t.beginBatchTransfer({Mode::move, Kind::seriesBible});
    ASSERT_TRUE(t.pendingBatchConflict());
    EXPECT_EQ(t.pendingBatchConflictTitle(), QStringLiteral("1 Conflict Detected"));
    // The button names the action: a move offers "Move Anyway", where the copy above offered
    // "Create Duplicate".
    EXPECT_EQ(t.pendingBatchConflict()->proceedButtonTitle, QStringLiteral("Move Anyway"));
    // Refuses only Dov, the third in the batch, so the first two saves go through and the failure
    // comes in the middle.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "CREATE TRIGGER refuse BEFORE UPDATE ON TimelineEvent "
                                                   "WHEN NEW.title = 'Dov' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    t.applyBatchTransfer(Resolution::createDuplicate);
    ASSERT_TRUE(t.errorMessage());
    EXPECT_TRUE(t.errorMessage()->contains(QStringLiteral("refused")));
    // A moved event loses its document and gains the series. That holds for indexes 0 and 1; Dov
    // is taken back, and Eve and Fay after it are not moved either.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        TimelineEvent* e = batch[i];
        EXPECT_EQ(e->documentId().has_value(), i >= 2) << e->title().toStdString();
        EXPECT_EQ(e->series() == saga, i < 2) << e->title().toStdString();
    }
    // After a failure the selection stays open with all five ticked, including the two already
    // moved.
    EXPECT_TRUE(t.isBatchSelecting());
    EXPECT_EQ(t.selectedIds().size(), 5);
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "DROP TRIGGER refuse"));
    // With the trigger gone, this save would also write Dov's move if any of it were still
    // pending, and the count below would be 4.
    ASSERT_TRUE(context().save());
    int inBible = 0;
    {
        auto reopened = test::openModelStore(storePath());
        ASSERT_TRUE(reopened);
        // Events of a book are created here without a series, so having one marks an event as part
        // of the bible.
        for (TimelineEvent* e : test::fetchAll<TimelineEvent>(reopened->mainContext()))
            inBible += e->series() ? 1 : 0;
    }
    EXPECT_EQ(inBible, 3); // " ana " was there before; Ana and Cy were saved on their own
    EXPECT_EQ(clash->series(), saga);

    // Leaving the list ends batch selection and forgets the ticks.
    state.setViewMode(TimelineViewMode::visual);
    EXPECT_FALSE(t.isBatchSelecting());
    EXPECT_TRUE(t.selectedIds().isEmpty());
}
