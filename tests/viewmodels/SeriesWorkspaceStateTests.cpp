// The series workspace's state over a real store file and a real library: the derived values,
// the book operations with their messages, and a failed save that must leave nothing pending.

#include "viewmodels/SeriesWorkspaceState.h"

#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/NavigationDestination.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "viewmodels/LibraryViewState.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace series_workspace_state_tests {

// Works on a store in a real file, so that a test can make SQLite refuse writes and can open the
// file a second time to see what was really saved. The library, its folder and the manual clock
// build on the base fixture.
class SeriesWorkspaceStateTest : public test::LibraryTest {
protected:
    void SetUp() override
    {
        storePath = root.filePath(QStringLiteral("store.sqlite"));
        container = test::openModelStore(storePath);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // container without checking it.
        ASSERT_TRUE(container);
        library = make();
        // With autosave off, a draft is saved when draft() asks for it and not at some moment in
        // between.
        library->setAutoSaveEnabled(false);
        // The pointer is not kept; the test of importing a draft gets the object back through
        // LibraryViewState::of.
        new LibraryViewState(*library); // the screens' shared state, as the application attaches it
        saga = context().create<WritingSeries>(QStringLiteral("Saga"));
        // Saved at once, so that a later check for pending changes sees the test's own changes
        // alone.
        ASSERT_TRUE(context().save());
    }
    store::ModelContext& context() { return container->mainContext(); }

    // The state works on the fixture's library, context and command center, so it must go before
    // they do. Requests for a new book are counted in created.
    std::unique_ptr<SeriesWorkspaceState> makeState(const QString& id, std::function<void()> onShowDocumentPicker = {})
    {
        return std::make_unique<SeriesWorkspaceState>(id, *library, &context(), commands, [this] { ++created; },
                                                      std::move(onShowDocumentPicker));
    }
    // A saved draft of the library (left open).
    WritingDocument draft(const QString& title, const QString& text = QStringLiteral("Some words here."))
    {
        library->createDocument(title, true);
        library->editCurrentDocument([&](WritingDocument& d) {
            d.title = title;
            d.content = AttributedString(text);
        });
        library->markDocumentModified();
        // Runs the event loop until the save has finished, so the document is stored when the
        // caller goes on.
        EXPECT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
        // Returned as a copy, which stays usable after a later draft() makes another document the
        // open one.
        return *library->currentDocument();
    }
    // Without a series the book joins saga. The place is stored as given, so gaps can be set up on
    // purpose. Nothing is saved here; the caller saves once its books are in place.
    Manuscript* book(const QString& title, std::optional<qint64> order, WritingSeries* series = nullptr,
                     std::optional<QString> documentId = std::nullopt)
    {
        auto* m = context().create<Manuscript>(title);
        WritingSeries* s = series ? series : saga;
        m->series = s;
        m->seriesId = std::optional<QString>(s->id());
        m->seriesOrder = order;
        m->documentId = documentId;
        return m;
    }
    // Joins title and stored place, as in "One@1", so that one comparison checks both the order
    // shown and the numbers behind it. A book without a place reads as 0.
    std::vector<QString> readingOrder(SeriesWorkspaceState& state)
    {
        std::vector<QString> titles;
        for (const auto& row : state.books())
            titles.push_back(row.title + u'@' + QString::number(row.book->seriesOrder().value_or(0)));
        return titles;
    }
    QString message(const SeriesWorkspaceState& state) { return state.attachmentMessage().value_or(QStringLiteral("<none>")); }

    QString storePath;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<DocumentManager> library;
    CommandCenter commands;
    // Belongs to the context, not to the fixture. Once a test removes the record, this pointer
    // must not be used again.
    WritingSeries* saga = nullptr;
    int created = 0;
};

TEST_F(SeriesWorkspaceStateTest, AttachTakesThePlaceAfterTheHighestAndNamesThatPlace)
{
    // The message names the stored place, gap and all: after 1, 2, 5 the new book is book 6,
    // though it stands fourth in the reading order. A title holding "%1" or "%2" stays as typed.
    struct Case {
        std::vector<qint64> places;
        qint64 stored;
        QString title;
        QString expected;
    };
    // Filling a template in two steps would damage these titles: with "Saga %2" put in first, a
    // second step for the place 4 would give "Attached Saga 4 as book 4.".
    const Case cases[] = {
        {{}, 1, QStringLiteral("New One"), QStringLiteral("Attached New One as book 1.")},
        {{1, 2, 5}, 6, QStringLiteral("Saga %1"), QStringLiteral("Attached Saga %1 as book 6.")},
        {{3}, 4, QStringLiteral("Saga %2"), QStringLiteral("Attached Saga %2 as book 4.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // A new series for each case, so that the places of an earlier case do not raise the
        // highest one.
        auto* series = context().create<WritingSeries>(QStringLiteral("S"));
        for (qint64 place : c.places)
            book(QStringLiteral("B%1").arg(place), place, series);
        ASSERT_TRUE(context().save());
        const WritingDocument doc = draft(c.title);
        auto state = makeState(series->id());
        state->attach(doc);
        Manuscript* attached = nullptr;
        for (const auto& row : state->books())
            if (row.title == c.title)
                attached = row.book;
        ASSERT_TRUE(attached);
        // For 1, 2, 5 this is 5 + 1 = 6. Counting the books would give 4.
        EXPECT_EQ(attached->seriesOrder(), c.stored);
        EXPECT_EQ(message(*state), c.expected);
    }
}

TEST_F(SeriesWorkspaceStateTest, MovesClampTheTargetAndRenumberTheSeries)
{
    struct Case {
        int from;
        int to;
        std::vector<QString> expected;
    };
    // Positions count from 0, and the target is the position in the finished order: A moved from 0
    // to 4 ends up last, and B to E each move up one.
    const Case cases[] = {
        {2, 1, {"A@1", "C@2", "B@3", "D@4", "E@5"}},
        {0, 4, {"B@1", "C@2", "D@3", "E@4", "A@5"}},
        {4, 7, {"A@1", "B@2", "C@3", "D@4", "E@5"}},  // clamped to its own place: nothing saved
        {1, -3, {"B@1", "A@2", "C@3", "D@4", "E@5"}}, // clamped to the first place
    };
    for (const Case& c : cases) {
        auto* series = context().create<WritingSeries>(QStringLiteral("S"));
        int place = 0;
        // Places start as 10, 20, 30, 40, 50, so a series that was renumbered can be told from one
        // left alone.
        for (const char* title : {"A", "B", "C", "D", "E"})
            book(QString::fromLatin1(title), ++place * 10, series); // gaps close on the first move
        ASSERT_TRUE(context().save());
        auto state = makeState(series->id());
        Manuscript* moving = state->books()[std::size_t(c.from)].book;
        const QString title = moving->title();
        // Read before the move; for the move that changes nothing, an equal time afterwards shows
        // that the series was not touched.
        const QDateTime before = series->updatedAt();
        state->move(*moving, c.to);
        if (c.to == 7) {
            EXPECT_EQ(series->updatedAt(), before);
            std::vector<QString> untouched;
            // Dividing by 10 turns the untouched 10 to 50 into the expected 1 to 5. Had the books
            // been renumbered, the division would give 0 for each of them.
            for (const auto& row : state->books())
                untouched.push_back(row.title + u'@' + QString::number(row.book->seriesOrder().value_or(0) / 10));
            EXPECT_EQ(untouched, c.expected);
        } else {
            EXPECT_EQ(readingOrder(*state), c.expected);
            // No pending changes, so the move has saved its own work.
            EXPECT_FALSE(context().hasChanges());
        }
        // Holds for the move that changed nothing as well: the message is set whether or not there
        // was something to save.
        EXPECT_EQ(message(*state), QStringLiteral("Updated reading order for %1.").arg(title));
    }
}

TEST_F(SeriesWorkspaceStateTest, RemovalAsksFirstRenumbersAndOffersTheDraftAgain)
{
    const WritingDocument second = draft(QStringLiteral("Two"));
    // Closed, so the checks below concern a draft that is in the library but not open.
    library->closeDocument();
    book(QStringLiteral("One"), 1);
    Manuscript* two = book(QStringLiteral("Two"), 2, nullptr, Uuid::canonical(second.id));
    // A status other than the initial one, so that the check after the removal can tell whether it
    // was kept.
    two->setStatus(ManuscriptStatus::revising);
    book(QStringLiteral("Three"), 3);
    ASSERT_TRUE(context().save());
    auto state = makeState(saga->id());
    // A draft linked to a book of a series is not offered for attaching.
    EXPECT_TRUE(state->availableDraftsToAttach().empty());

    state->confirmRemoval(); // nothing pending: nothing happens
    EXPECT_EQ(saga->bookCount(), 3);
    // Asking just marks the book. The series changes on confirmation, and cancelling clears the
    // mark.
    state->requestRemoval(two);
    state->cancelRemoval();
    EXPECT_EQ(saga->bookCount(), 3);
    EXPECT_FALSE(state->pendingRemovalManuscript());

    state->requestRemoval(two);
    state->confirmRemoval();
    EXPECT_FALSE(state->pendingRemovalManuscript());
    EXPECT_EQ(message(*state), QStringLiteral("Removed Two from the series."));
    const std::vector<QString> expected{"One@1", "Three@2"};
    EXPECT_EQ(readingOrder(*state), expected);
    // The book leaves the series but stays as a record: its series and place are cleared and its
    // status is kept. Since the link to a series is gone, its draft is offered again.
    EXPECT_FALSE(two->series());
    EXPECT_FALSE(two->seriesOrder());
    EXPECT_EQ(two->status(), ManuscriptStatus::revising);
    ASSERT_EQ(state->availableDraftsToAttach().size(), 1u);
    EXPECT_EQ(state->availableDraftsToAttach().front().id, second.id);
}

TEST_F(SeriesWorkspaceStateTest, AFailedSaveLeavesNothingPendingAndSaysSo)
{
    // Created while saving still works, because the attach case needs a draft without a book.
    const WritingDocument loose = draft(QStringLiteral("Loose"));
    book(QStringLiteral("One"), 1);
    book(QStringLiteral("Two"), 2);
    ASSERT_TRUE(context().save());
    auto state = makeState(saga->id());
    // The triggers make SQLite refuse changes to the books from inside the file. Moving, changing
    // a status and removing update rows, and attaching inserts one, so both kinds are blocked.
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON Manuscript "
                                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                                                 "CREATE TRIGGER refuseInsert BEFORE INSERT ON Manuscript "
                                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const std::vector<QString> order{"One@1", "Two@2"};
    struct Case {
        const char* name;
        std::function<void()> run;
        QString expected;
    };
    // The cases share one state and run in turn, so a change left behind by one failed save would
    // also show in the checks of the next.
    const Case cases[] = {
        {"move", [&] { state->move(*state->books()[1].book, 0); }, QStringLiteral("Could not update reading order.")},
        {"status", [&] { state->updateStatus(ManuscriptStatus::complete, *state->books()[0].book); },
         QStringLiteral("Could not update book status.")},
        {"remove", [&] { state->requestRemoval(state->books()[0].book); state->confirmRemoval(); },
         QStringLiteral("Could not remove book from series.")},
        {"attach", [&] { state->attach(loose); }, QStringLiteral("Could not attach that draft.")},
    };
    for (const Case& c : cases) {
        c.run();
        EXPECT_EQ(message(*state), c.expected) << c.name;
        // The values in memory must be back as well, not just the file unchanged: order, number of
        // books and status are read from the live objects.
        EXPECT_EQ(readingOrder(*state), order) << c.name;
        EXPECT_EQ(saga->bookCount(), 2) << c.name;
        EXPECT_EQ(state->books()[0].book->status(), ManuscriptStatus::drafting) << c.name;
    }
    // The book that the refused attach would have added must not remain in the context.
    EXPECT_EQ(context().fetch<Manuscript>()->size(), 2u);
    // Once the store takes saves again, the next save writes none of the refused changes.
    ASSERT_TRUE(test::execOnStoreFile(storePath, "DROP TRIGGER refuseUpdate; DROP TRIGGER refuseInsert;"));
    // A refused change that was still pending would be written by this save.
    ASSERT_TRUE(context().save());
    // A second container reads the file itself, so the comparison does not depend on objects the
    // first one holds in memory.
    auto reopened = test::openModelStore(storePath);
    ASSERT_TRUE(reopened);
    const auto stored = reopened->mainContext().fetch<WritingSeries>();
    ASSERT_TRUE(stored);
    WritingSeries* again = nullptr;
    for (WritingSeries* s : *stored)
        if (s->id() == saga->id())
            again = s;
    ASSERT_TRUE(again);
    std::vector<QString> storedOrder;
    for (const Manuscript* m : again->orderedManuscripts())
        storedOrder.push_back(m->title() + u'@' + QString::number(m->seriesOrder().value_or(0)) + u':' + m->statusRaw());
    const std::vector<QString> expected{"One@1:drafting", "Two@2:drafting"};
    EXPECT_EQ(storedOrder, expected);
}

TEST_F(SeriesWorkspaceStateTest, StatusChangesWriteOnceAndTheBreakdownFollowsStatusOrder)
{
    Manuscript* a = book(QStringLiteral("A"), 1);
    book(QStringLiteral("B"), 2)->setStatus(ManuscriptStatus::complete);
    book(QStringLiteral("C"), 3)->statusRaw = QStringLiteral("lost"); // reads as drafting
    book(QStringLiteral("D"), 4);
    ASSERT_TRUE(context().save());
    auto state = makeState(saga->id());
    // A, C and D count as drafting, C because its stored text is no known status. Statuses without
    // books are left out.
    const std::vector<SeriesStatusCount> breakdown{{ManuscriptStatus::drafting, 3}, {ManuscriptStatus::complete, 1}};
    EXPECT_EQ(state->statusBreakdown(), breakdown);
    EXPECT_EQ(state->statusBreakdown().front().title(), "Drafting");

    // Setting the status a book already has is dropped early; the empty message shows that no
    // update was announced.
    state->updateStatus(ManuscriptStatus::drafting, *a); // already: nothing, no message
    EXPECT_FALSE(state->attachmentMessage());
    state->updateStatus(ManuscriptStatus::revising, *a);
    EXPECT_EQ(message(*state), QStringLiteral("Updated A to Revising."));
    // The order is that of the statuses and not of the counts: revising stands between the other
    // two.
    const std::vector<SeriesStatusCount> after{
        {ManuscriptStatus::drafting, 2}, {ManuscriptStatus::revising, 1}, {ManuscriptStatus::complete, 1}};
    EXPECT_EQ(state->statusBreakdown(), after);
    EXPECT_FALSE(context().hasChanges());

    auto empty = context().create<WritingSeries>(QStringLiteral("Empty"));
    ASSERT_TRUE(context().save());
    EXPECT_TRUE(makeState(empty->id())->statusBreakdown().empty());
}

TEST_F(SeriesWorkspaceStateTest, TheFourCountsTakeRecordsOfTheBibleAndOfTheSeriesBooks)
{
    auto* other = context().create<WritingSeries>(QStringLiteral("Other"));
    // A series reaches records through the document ids of its books, so this book brings OWN-DOC
    // into the count for saga.
    book(QStringLiteral("Own"), 1, saga, QStringLiteral("OWN-DOC"));
    book(QStringLiteral("Unplaced"), 2, saga); // no draft: adds no document id
    book(QStringLiteral("Theirs"), 1, other, QStringLiteral("THEIR-DOC"));
    ASSERT_TRUE(context().save());
    const auto baseline = makeState(saga->id())->bibleCounts();
    // The books alone count for nothing here; the four figures begin at zero.
    EXPECT_EQ(baseline, SeriesBibleCounts{});

    struct Case {
        const char* name;
        WritingSeries* series;
        std::optional<QString> documentId;
        bool counts;
    };
    // A record counts if it belongs to the series itself or carries the document id of one of its
    // books. The id is enough even when the record belongs to another series.
    const Case cases[] = {
        {"bible", saga, std::nullopt, true},
        {"own book", nullptr, QStringLiteral("OWN-DOC"), true},
        {"other series, own book's id", other, QStringLiteral("OWN-DOC"), true},
        {"other series' book", nullptr, QStringLiteral("THEIR-DOC"), false},
        {"other series' bible", other, std::nullopt, false},
        {"neither", nullptr, std::nullopt, false},
    };
    for (const Case& c : cases) {
        auto* character = context().create<EntityProfile>(EntityType::character, QStringLiteral("P"));
        auto* place = context().create<EntityProfile>(EntityType::location, QStringLiteral("L"));
        auto* culture = context().create<Culture>(QStringLiteral("C"));
        auto* event = context().create<TimelineEvent>(QStringLiteral("E"));
        auto* link = context().create<EntityRelationship>();
        character->series = c.series;
        character->documentId = c.documentId;
        place->series = c.series;
        place->documentId = c.documentId;
        culture->series = c.series;
        culture->documentId = c.documentId;
        event->series = c.series;
        event->documentId = c.documentId;
        link->series = c.series;
        link->documentId = c.documentId;
        ASSERT_TRUE(context().save());
        const SeriesBibleCounts counts = makeState(saga->id())->bibleCounts();
        const qint64 n = c.counts ? 1 : 0;
        // The culture, the event and the relationship all feed the worldbuilding figure.
        EXPECT_EQ(counts, (SeriesBibleCounts{n, 3 * n, n, n})) << c.name;
        // Taken out again so that the next case starts from zero. The list needs its type spelled
        // out because the pointers have different classes.
        for (store::Record* record : std::initializer_list<store::Record*>{character, place, culture, event, link})
            context().remove(record);
        ASSERT_TRUE(context().save());
    }
    // A profile whose stored type names no kind counts as a character.
    auto* odd = context().create<EntityProfile>(EntityType::character, QStringLiteral("Odd"));
    odd->typeRaw = QStringLiteral("wizard");
    odd->series = saga;
    ASSERT_TRUE(context().save());
    EXPECT_EQ(makeState(saga->id())->bibleCounts().characters, 1);
}

TEST_F(SeriesWorkspaceStateTest, OffersUngroupedDraftsAndNamesTheActiveDraft)
{
    const WritingDocument older = draft(QStringLiteral("Older"));
    // The clock stands still by itself, so without these steps the drafts would have equal times
    // and newest first could not be checked.
    clock.advance(std::chrono::seconds(5));
    const WritingDocument grouped = draft(QStringLiteral("Grouped"));
    clock.advance(std::chrono::seconds(5));
    const WritingDocument newer = draft(QStringLiteral("Newer"));
    auto* other = context().create<WritingSeries>(QStringLiteral("Other"));
    // Belongs to another series, which is enough to keep the draft from being offered here.
    book(QStringLiteral("Grouped"), 1, other, Uuid::canonical(grouped.id));
    ASSERT_TRUE(context().save());
    auto state = makeState(saga->id());
    std::vector<QString> offered;
    for (const auto& d : state->availableDraftsToAttach())
        offered.push_back(d.title);
    const std::vector<QString> expected{"Newer", "Older"};
    EXPECT_EQ(offered, expected);
    ASSERT_TRUE(state->attachableCurrentDraft());
    // The draft made last is the one still open, and it has no series yet.
    EXPECT_EQ(state->attachableCurrentDraft()->id, newer.id);
    // A draft is open, but no book of this series holds it, and that reads differently from no
    // open draft at the end.
    EXPECT_EQ(state->currentDraftTitle(), "No draft from this series open");

    state->attach(*state->attachableCurrentDraft());
    EXPECT_EQ(state->currentDraftTitle(), "Newer");
    // Once attached, the open draft has a series and cannot be attached again.
    EXPECT_FALSE(state->attachableCurrentDraft());
    library->closeDocument();
    EXPECT_EQ(state->currentDraftTitle(), "No draft open");
    (void)older;
}

TEST_F(SeriesWorkspaceStateTest, OpeningPostsTheBooksWorkspaceOrSaysTheDraftIsMissing)
{
    const WritingDocument doc = draft(QStringLiteral("Here"));
    Manuscript* here = book(QStringLiteral("Here"), 1, nullptr, Uuid::canonical(doc.id));
    // A valid id that no document in the library has, as opposed to the next book, which has no id
    // at all.
    Manuscript* gone = book(QStringLiteral("Gone"), 2, nullptr, Uuid::canonical(QUuid::createUuid()));
    Manuscript* none = book(QStringLiteral("None"), 3);
    ASSERT_TRUE(context().save());
    auto state = makeState(saga->id());
    std::vector<NavigationDestination> posted;
    commands.observe(QString(CommandNames::navigateTo), &commands, [&](const CommandNotification& n) {
        // The target travels in the named value "destination", and the notification's object stays
        // unset.
        EXPECT_FALSE(n.object.isValid());
        if (auto d = NavigationDestination::fromVariant(n.value(QStringLiteral("destination"))))
            posted.push_back(*d);
    });
    EXPECT_TRUE(state->books()[0].canOpen);
    ASSERT_TRUE(state->books()[0].linkedDocument);
    EXPECT_FALSE(state->books()[1].canOpen);
    EXPECT_FALSE(state->books()[2].canOpen);
    state->open(*here);
    ASSERT_EQ(posted.size(), 1u);
    // The destination carries the id of the draft, not the id of the book.
    EXPECT_EQ(posted[0], NavigationDestination::manuscriptWorkspace(Uuid::canonical(doc.id)));
    EXPECT_FALSE(state->attachmentMessage());
    // Both kinds of missing draft end in the same message, and neither posts a destination.
    for (Manuscript* missing : {gone, none}) {
        state->open(*missing);
        EXPECT_EQ(message(*state), QStringLiteral("Could not find that draft in the library."));
    }
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(SeriesWorkspaceStateTest, ANewBookStartsOnceAfterTheSheetHasGoneAndAMissingSeriesComesBack)
{
    int pickerRequests = 0;
    auto state = makeState(saga->id(), [&] { ++pickerRequests; });
    state->setShowingAddBookSheet(true);
    // Closing the sheet without a choice must not start a book.
    state->addBookSheetDismissed(); // "Done"
    EXPECT_EQ(created, 0);
    state->setShowingAddBookSheet(true);
    state->chooseCreateNewBook();
    EXPECT_FALSE(state->showingAddBookSheet());
    // The choice closes the sheet and is remembered. The book starts when the sheet reports that
    // it has gone.
    EXPECT_EQ(created, 0); // the sheet has not gone yet
    state->addBookSheetDismissed();
    // The second report finds no remembered choice, so the count stays at 1.
    state->addBookSheetDismissed();
    EXPECT_EQ(created, 1);

    state->importExistingDraft();
    // The series waits in the view state shared through the library, so that whoever handles the
    // picked draft can tell where it belongs.
    EXPECT_EQ(LibraryViewState::of(*library)->pendingSeriesAttachmentID, saga->id());
    EXPECT_EQ(pickerRequests, 1);

    // Copied now, because the record cannot be asked for its id after it has been removed.
    const QString id = saga->id();
    context().remove(saga);
    ASSERT_TRUE(context().save());
    // The state knows its series by id, so after the removal it reports none instead of a dead
    // pointer.
    EXPECT_FALSE(state->series());
    auto* back = context().create<WritingSeries>(QStringLiteral("Back"));
    // With the old id, the new record is found by the same state, without building another one.
    back->id = id;
    ASSERT_TRUE(context().save());
    EXPECT_EQ(state->series(), back);
    EXPECT_FALSE(makeState(QStringLiteral("no-such-series"))->series());
}

} // namespace series_workspace_state_tests

using namespace series_workspace_state_tests;
