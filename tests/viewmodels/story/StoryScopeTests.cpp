// Where a story-bible screen stands (the scope table every screen shares) and the move-and-copy
// flow between a book and its series bible: what is offered, the texts of every dialog, and what
// a failure leaves behind.
#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "support/StoreFile.h"
#include "viewmodels/story/ProfilesViewState.h"
#include "viewmodels/story/RelationshipsViewState.h"
#include "viewmodels/story/StoryBibleSaves.h"
#include "viewmodels/story/ScopeContext.h"
#include "viewmodels/story/ScopeTransferController.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace story_scope_tests {

using Filter = story::SeriesContentFilter;
using Kind = ScopeTransferController::DestinationKind;
using Mode = ScopeTransferController::Mode;
using Resolution = ScopeTransferController::Resolution;

// Every test starts with one series of two books and a third book that belongs to no series, all
// saved. Profiles and relationships are added by the tests themselves.
class StoryScope : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(storePath());
        ASSERT_TRUE(container);
        // Must exist before the two books, because book() reads its id and links them to it.
        saga = context().create<WritingSeries>(QStringLiteral("Saga"));
        bookOne = book(QStringLiteral("Book One"), QStringLiteral("DOC-1"), 1);
        bookTwo = book(QStringLiteral("Book Two"), QStringLiteral("DOC-2"), 2);
        lone = context().create<Manuscript>(QStringLiteral("Lone"));
        lone->documentId = std::optional<QString>(QStringLiteral("DOC-L"));
        ASSERT_TRUE(context().save());
    }
    store::ModelContext& context() { return container->mainContext(); }
    QString storePath() const { return root.filePath(QStringLiteral("store.sqlite")); }
    // Ties the book to the series both by id and by object, so the two always agree. The order
    // gives its place in the reading sequence; a test can clear it or the document id afterwards.
    Manuscript* book(const QString& title, const QString& documentId, qint64 order)
    {
        auto* m = context().create<Manuscript>(title);
        m->documentId = std::optional<QString>(documentId);
        m->seriesId = std::optional<QString>(saga->id());
        m->series = saga;
        m->seriesOrder = std::optional<qint64>(order);
        return m;
    }
    // The document and the series are independent arguments, so a test can make a profile of a
    // book, of the bible, of both or of neither.
    EntityProfile* profile(const QString& name, std::optional<QString> documentId, WritingSeries* series = nullptr)
    {
        auto* p = context().create<EntityProfile>(EntityType::character, name, documentId);
        p->series = series;
        return p;
    }
    // Builds the context from the store at the moment of the call. Tests that alter books first
    // and want the change reflected ask for a new one.
    ScopeContext scope(std::optional<QString> documentId, std::optional<QString> seriesId)
    {
        return ScopeContext::build(context(), documentId, seriesId);
    }

    // Destroyed after the container, which is declared below it, so the store is released before
    // its directory is removed.
    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
    // These point to records of the container's context. The fixture does not own them, and they
    // must not be used once the container is gone.
    WritingSeries* saga = nullptr;
    Manuscript* bookOne = nullptr;
    Manuscript* bookTwo = nullptr;
    Manuscript* lone = nullptr;
};

} // namespace story_scope_tests

using namespace story_scope_tests;

TEST_F(StoryScope, ScopeKeysGiveTheWindowsDocumentAndSeries)
{
    // The parts of a key are separated by bars and may come in either order; empty parts are
    // skipped. A text without a known prefix is taken as a document id, while "__all_documents__"
    // gives neither id.
    const struct {
        const char* key;
        std::optional<QString> document;
        std::optional<QString> series;
    } cases[] = {
        {"__all_documents__", std::nullopt, std::nullopt},
        {"document:D", QStringLiteral("D"), std::nullopt},
        {"series:S", std::nullopt, QStringLiteral("S")},
        {"document:D|series:S", QStringLiteral("D"), QStringLiteral("S")},
        {"series:S|document:D", QStringLiteral("D"), QStringLiteral("S")},
        {"ABC-123", QStringLiteral("ABC-123"), std::nullopt}, // a bare id is a document id
        {"||document:D||", QStringLiteral("D"), std::nullopt},
    };
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // Both readers run on every key, so a part of one kind must not turn up as the other:
        // "series:S" has to give no document.
        EXPECT_EQ(ScopeContext::documentIdOfScopeKey(key), c.document) << c.key;
        EXPECT_EQ(ScopeContext::seriesIdOfScopeKey(key), c.series) << c.key;
    }
}

TEST_F(StoryScope, TheVisibilityTableDecidesWhatEveryScreenLists)
{
    const QString S = saga->id();
    const std::optional<QString> none;
    // Records: (document, series): the bible's, book one's, book two's, the lone book's, one with
    // both book one and the bible, and one with neither.
    const struct {
        const char* name;
        std::optional<QString> document;
        std::optional<QString> series;
    } records[] = {{"bible", none, S},
                   {"one", QStringLiteral("DOC-1"), none},
                   {"two", QStringLiteral("DOC-2"), none},
                   {"lone", QStringLiteral("DOC-L"), none},
                   {"both", QStringLiteral("DOC-1"), S},
                   {"loose", none, none}};
    // The first column pair is where the window stands, then comes the chosen filter. With neither
    // a document nor a series everything is visible whatever the filter, and an unknown series id
    // behaves the same way.
    const struct {
        std::optional<QString> document;
        std::optional<QString> series;
        Filter filter;
        // One mark for each record, with a dot for a hidden one. For book one with the filter
        // thisBook, ". o . . b ." means that "one" and "both" are visible and the other four are
        // not.
        const char* visible; // initials of the visible records, in table order
    } cases[] = {
        {none, none, Filter::combined, "b o t l b l"},
        {none, none, Filter::thisBook, "b o t l b l"},
        {QStringLiteral("DOC-L"), none, Filter::shared, ". . . l . ."},   // a book outside any series
        {QStringLiteral("DOC-1"), none, Filter::shared, "b . . . b ."},   // book one, its series found by itself
        {QStringLiteral("DOC-1"), none, Filter::thisBook, ". o . . b ."},
        {QStringLiteral("DOC-1"), none, Filter::combined, "b o . . b ."},
        {none, S, Filter::shared, "b . . . b ."},
        {none, S, Filter::thisBook, ". . . . . ."},
        {none, S, Filter::combined, "b o t . b ."},                     // every book of the series
        {QStringLiteral("DOC-L"), S, Filter::combined, "b . . l b ."},  // the given series wins
        {none, QStringLiteral("NO-SUCH-SERIES"), Filter::combined, "b o t l b l"},
    };
    for (const auto& c : cases) {
        const ScopeContext s = scope(c.document, c.series);
        // The marks are kept in table order because initials repeat: "bible" and "both" share b,
        // "lone" and "loose" share l. The position tells them apart, so reordering the records
        // means rewriting every expected row.
        QStringList seen;
        for (const auto& r : records)
            seen << (s.isVisible(r.document, r.series, c.filter) ? QString(QChar::fromLatin1(r.name[0])) : QStringLiteral("."));
        EXPECT_EQ(seen.join(u' '), QString::fromLatin1(c.visible))
            << c.document.value_or("-").toStdString() << " " << c.series.value_or("-").toStdString() << " "
            << int(c.filter);
    }
}

TEST_F(StoryScope, LabelsPickerAndCreationScopeFollowTheWindow)
{
    const QString S = saga->id();
    const ScopeContext library = scope(std::nullopt, std::nullopt);
    const ScopeContext inBook = scope(QStringLiteral("DOC-1"), std::nullopt);
    const ScopeContext seriesWindow = scope(std::nullopt, S);
    const ScopeContext loneBook = scope(QStringLiteral("DOC-L"), std::nullopt);

    EXPECT_EQ(library.availableFilters().size(), 3u);
    // A series window has no book of its own, so it does not offer This Book. A filter of that
    // kind brought in from elsewhere is turned into the combined one instead of leaving the screen
    // empty.
    EXPECT_EQ(seriesWindow.availableFilters(), (std::vector<Filter>{Filter::shared, Filter::combined}));
    EXPECT_EQ(seriesWindow.normalizedFilter(Filter::thisBook), Filter::combined);
    EXPECT_EQ(inBook.normalizedFilter(Filter::thisBook), Filter::thisBook);
    EXPECT_EQ(inBook.filterLabel(Filter::thisBook), QStringLiteral("This Book"));
    // The wording depends on whether the book is part of a series: outside one it is called a
    // document.
    EXPECT_EQ(loneBook.filterLabel(Filter::thisBook), QStringLiteral("This Document"));

    // Rows: the bible's, the window's own book, another book seen from a series window.
    EXPECT_EQ(inBook.scopeLabel(std::nullopt, S), QStringLiteral("Series Bible"));
    EXPECT_EQ(inBook.scopeLabel(QStringLiteral("DOC-1"), std::nullopt), QStringLiteral("This Book"));
    EXPECT_EQ(loneBook.scopeLabel(QStringLiteral("DOC-L"), std::nullopt), QStringLiteral("This Document"));
    // A row of a book other than the window's own is named by that book's title, which is what
    // tells the rows of a series window apart.
    EXPECT_EQ(seriesWindow.scopeLabel(QStringLiteral("DOC-2"), std::nullopt), QStringLiteral("Book Two"));
    EXPECT_EQ(inBook.sourceLabel(QStringLiteral("DOC-2"), std::nullopt), QStringLiteral("Book Two"));
    // sourceLabel() gives text just for records that come from elsewhere, so the window's own book
    // has none, whereas scopeLabel() above does name it.
    EXPECT_EQ(inBook.sourceLabel(QStringLiteral("DOC-1"), std::nullopt), std::nullopt);
    EXPECT_EQ(loneBook.sourceLabel(std::nullopt, S), std::nullopt); // no series in force

    using CS = story::SeriesCreationScope;
    // Where a new record goes follows the window and the filter: a series window creates in the
    // bible, and so does a book window showing shared records. With the combined filter a book
    // window creates in the book.
    EXPECT_EQ(seriesWindow.defaultCreationScope(Filter::combined), CS::sharedSeries);
    EXPECT_EQ(inBook.defaultCreationScope(Filter::shared), CS::sharedSeries);
    EXPECT_EQ(inBook.defaultCreationScope(Filter::combined), CS::thisBook);

    // Books in reading order; only those with a document id can receive records.
    bookTwo->seriesOrder = std::optional<qint64>(0);
    auto* unnumbered = book(QStringLiteral("Appendix"), QStringLiteral("DOC-3"), 0);
    unnumbered->seriesOrder = std::nullopt;
    auto* draft = book(QStringLiteral("Draft"), QString(), 5);
    // The draft still belongs to the series and is listed with its books, but without a document
    // id nothing can be filed under it, so 3 of the 4 books can be picked.
    draft->documentId = std::nullopt;
    // A new context is needed here; seriesWindow was built before the books were changed and
    // added.
    const ScopeContext again = scope(std::nullopt, S);
    QStringList titles;
    for (Manuscript* m : again.seriesManuscripts())
        titles << m->title();
    EXPECT_EQ(titles, (QStringList{"Book Two", "Book One", "Draft", "Appendix"}));
    EXPECT_EQ(again.pickableBooks().size(), 3u);
}

namespace story_scope_tests {

// Adds what the transfer tests share: a controller for profiles set up the way a screen would do
// it, and a way to compare offered actions.
class TransferFlow : public StoryScope {
protected:
    // The scope decides which destinations exist and the visible records are those a batch can
    // select. Neither is followed automatically by this helper, so a test that changes the books
    // builds another controller if it wants the new situation.
    std::unique_ptr<ScopeTransferController> controller(std::optional<QString> documentId, std::optional<QString> seriesId,
                                                        const std::vector<EntityProfile*>& visible)
    {
        auto c = std::make_unique<ScopeTransferController>(StoryTransferAdapters::profiles(context()),
                                                           ScopeTransferController::profileTexts());
        c->setScope(scope(documentId, seriesId));
        c->setVisibleRecords(std::vector<store::Record*>(visible.begin(), visible.end()));
        return c;
    }
    // Reduces actions to mode and kind, in the order offered, so a comparison also checks that
    // copying is listed before moving.
    static std::vector<std::pair<Mode, Kind>> pairs(const std::vector<ScopeTransferController::Action>& actions)
    {
        std::vector<std::pair<Mode, Kind>> result;
        for (const auto& a : actions)
            result.emplace_back(a.mode, a.kind);
        return result;
    }
};

} // namespace story_scope_tests

using namespace story_scope_tests;

TEST_F(TransferFlow, OfferedActionsDependOnWhereTheRecordAndTheWindowStand)
{
    auto* bookHero = profile(QStringLiteral("Ada"), QStringLiteral("DOC-1"));
    auto* bibleHero = profile(QStringLiteral("Bo"), std::nullopt, saga);
    auto* mixed = profile(QStringLiteral("Cy"), QStringLiteral("DOC-1"), saga); // counts as the bible's
    // The visible list is empty because transferActions() is handed the record itself and judges
    // it by where it stands.
    const auto inBook = controller(QStringLiteral("DOC-1"), std::nullopt, {});
    EXPECT_EQ(pairs(inBook->transferActions(*bookHero)),
              (std::vector<std::pair<Mode, Kind>>{{Mode::copy, Kind::seriesBible}, {Mode::move, Kind::seriesBible}}));
    // A record with both a document and the series is treated as the bible's, so it is offered the
    // way into the book rather than the way into the bible.
    EXPECT_EQ(pairs(inBook->transferActions(*mixed)),
              (std::vector<std::pair<Mode, Kind>>{{Mode::copy, Kind::currentBook}, {Mode::move, Kind::currentBook}}));
    // No single book is current in a series window, so the destination becomes a picker over the
    // series' books.
    const auto seriesWindow = controller(std::nullopt, saga->id(), {});
    EXPECT_EQ(pairs(seriesWindow->transferActions(*bibleHero)),
              (std::vector<std::pair<Mode, Kind>>{{Mode::copy, Kind::bookPicker}, {Mode::move, Kind::bookPicker}}));
    // Without a series there is no bible to send anything to and none to fetch from, so nothing is
    // offered.
    EXPECT_TRUE(controller(QStringLiteral("DOC-L"), std::nullopt, {})->transferActions(*bookHero).empty());
    // A series window whose books have no document id has nowhere to send a bible profile.
    bookOne->documentId = std::nullopt;
    bookTwo->documentId = std::nullopt;
    EXPECT_TRUE(controller(std::nullopt, saga->id(), {})->transferActions(*bibleHero).empty());

    EXPECT_EQ(ScopeTransferController::actionLabel({Mode::copy, Kind::bookPicker}), QStringLiteral("Copy to Book..."));
    EXPECT_EQ(ScopeTransferController::actionIcon({Mode::move, Kind::seriesBible}), QStringLiteral("arrow.up.right.square"));
    EXPECT_EQ(ScopeTransferController::batchActionLabel({Mode::move, Kind::currentBook}),
              QStringLiteral("Move Selected to This Book"));
}

TEST_F(TransferFlow, ASingleMoveAsksAboutANameConflictAndKeepsOrMoves)
{
    auto* moving = profile(QStringLiteral("Mira"), QStringLiteral("DOC-1"));
    // Differs from "Mira" in case and in the spaces around it, and still counts as the same name.
    auto* existing = profile(QStringLiteral("  MIRA "), std::nullopt, saga);
    ASSERT_TRUE(context().save());
    const auto c = controller(QStringLiteral("DOC-1"), std::nullopt, {moving, existing});
    // On a conflict the call stops and waits: the record is not touched until applyTransfer()
    // brings the answer.
    c->beginTransfer(*moving, {Mode::move, Kind::seriesBible});
    ASSERT_TRUE(c->pendingConflict());
    // The existing entry's name is shown as stored, spaces included, which is why there are two
    // spaces before "Already Exists": one from the name and one from the text.
    EXPECT_EQ(c->pendingConflictTitle(), QStringLiteral("  MIRA  Already Exists"));
    EXPECT_EQ(c->pendingConflict()->message,
              QStringLiteral("A profile named \"  MIRA \" already exists in Series Bible. You can keep the existing "
                             "entry or continue with a duplicate."));
    EXPECT_EQ(c->pendingConflict()->proceedButtonTitle, QStringLiteral("Move Anyway"));

    // Keeping the existing entry is a normal outcome, not an error: the question closes, no alert
    // appears and the profile stays in its book.
    c->applyTransfer(Resolution::keepExisting);
    EXPECT_FALSE(c->pendingConflict());
    EXPECT_FALSE(c->errorMessage());
    EXPECT_EQ(moving->documentId(), QStringLiteral("DOC-1"));

    // The earlier answer is not remembered, so the same move has to raise the conflict again
    // before it can be answered differently.
    c->beginTransfer(*moving, {Mode::move, Kind::seriesBible});
    c->applyTransfer(Resolution::createDuplicate);
    // A move into the bible swaps one owner for the other: the document id is cleared and the
    // series is set. With the document id left in place the profile would still be visible as the
    // book's.
    EXPECT_EQ(moving->documentId(), std::nullopt);
    EXPECT_EQ(moving->series(), saga);
    EXPECT_FALSE(context().hasChanges()); // the service saved
}

// On the Relationships screen a link of the same two profiles and type is the same link, whatever
// custom text its type does not show; for the custom type that text is the link's name.
TEST_F(TransferFlow, ARelationshipConflictComparesTheCustomTextOfCustomLinksOnly)
{
    auto* ada = profile(QStringLiteral("Ada"), QStringLiteral("DOC-1"));
    auto* bo = profile(QStringLiteral("Bo"), QStringLiteral("DOC-1"));
    // The bible's links run from Bo to Ada and the book's from Ada to Bo, so a match in this test
    // also shows that the direction makes no difference for friends.
    const auto link = [&](RelationshipType type, std::optional<QString> custom, bool inBible) {
        auto* r = context().create<EntityRelationship>(inBible ? bo : ada, inBible ? ada : bo, type, custom, std::nullopt,
                                                       false, 1.0,
                                                       inBible ? std::nullopt : std::optional<QString>(QStringLiteral("DOC-1")));
        r->series = inBible ? saga : nullptr;
        return r;
    };
    auto* friends = link(RelationshipType::friend_, QStringLiteral("Mentor-of-sorts"), false);
    link(RelationshipType::friend_, QStringLiteral("old pal"), true);
    auto* oath = link(RelationshipType::custom, QStringLiteral("Oath"), false);
    link(RelationshipType::custom, QStringLiteral("Vow"), true);
    ASSERT_TRUE(context().save());
    // Here the controller is the screen's own, so the test covers the adapters and visible records
    // the screen gives it rather than a hand-made setup.
    RelationshipsViewState screen(context(), QStringLiteral("DOC-1"), std::nullopt);
    ScopeTransferController& c = screen.transfers();

    // The two friend links have different custom texts, but their type does not show them, so the
    // move is stopped by a conflict. The title names the link already in the bible, hence Bo
    // before Ada.
    c.beginTransfer(*friends, {Mode::move, Kind::seriesBible});
    ASSERT_TRUE(c.pendingConflict());
    EXPECT_EQ(c.pendingConflictTitle(), QStringLiteral("Bo → Ada Already Exists"));
    EXPECT_EQ(c.pendingConflict()->message,
              QStringLiteral("A matching relationship already exists in Series Bible. You can keep the existing "
                             "relationship or continue with a duplicate."));
    c.applyTransfer(Resolution::keepExisting);
    EXPECT_EQ(friends->documentId(), QStringLiteral("DOC-1"));

    // "Oath" and "Vow" are the names of the two custom links, so they are different links and the
    // move goes through without asking.
    c.beginTransfer(*oath, {Mode::move, Kind::seriesBible});
    EXPECT_FALSE(c.pendingConflict());
    EXPECT_FALSE(c.errorMessage());
    EXPECT_EQ(oath->series(), saga);
}

TEST_F(TransferFlow, UnresolvedDestinationsEndInTheAlert)
{
    auto* bible = profile(QStringLiteral("Bo"), std::nullopt, saga);
    // A window on a document no book carries, with the series given.
    const auto c = controller(QStringLiteral("DOC-X"), saga->id(), {bible});
    // The window has a document id, but no manuscript carries it, so the current book cannot be
    // found and the transfer ends in an alert.
    c->beginTransfer(*bible, {Mode::move, Kind::currentBook});
    EXPECT_EQ(c->errorMessage(), QStringLiteral("Open a book in the series to send profiles into a specific manuscript."));
    // Cleared after each check, so that the next message is known to come from the next call.
    c->clearError();
    // Asked for a destination without a batch having been started, so there is no mode to carry
    // out.
    c->prepareBatchTransfer(ScopeTransferController::Destination::manuscript(*bookOne));
    EXPECT_EQ(c->errorMessage(), QStringLiteral("The batch transfer request could not be resolved."));
    c->clearError();
    c->startBatchSelection();
    // Selection is switched on but nothing is selected. The controller reports that instead of
    // treating an empty batch as done.
    c->beginBatchTransfer({Mode::copy, Kind::seriesBible});
    EXPECT_EQ(c->errorMessage(), QStringLiteral("Select at least one profile to transfer."));
    c->clearError();
    // The id is removed after the controller received its scope, so the picker still opens. The
    // check has to happen when a book is picked, not just when the choices are listed.
    bookTwo->documentId = std::nullopt;
    c->beginTransfer(*bible, {Mode::copy, Kind::bookPicker});
    EXPECT_EQ(c->pendingBookDestinationTitle(), QStringLiteral("Copy to Book"));
    c->pickBook(*bookTwo);
    EXPECT_EQ(c->errorMessage(), QStringLiteral("The selected book is missing its document identifier."));
    // The picker is closed even though the pick failed; the alert takes its place and the user
    // starts again from the record.
    EXPECT_FALSE(c->pendingBookDestination());
}

TEST_F(TransferFlow, BatchTextsCountTheConflicts)
{
    const auto c = controller(QStringLiteral("DOC-1"), std::nullopt, {});
    std::vector<story::WorldbuildingScopeTransferConflict> conflicts;
    // Captures the list by reference, so each resize below is seen by the next call.
    const auto message = [&] { return c->batchConflictMessage(conflicts, QStringLiteral("Series Bible")); };
    // At most three names are spelled out and the rest are counted: five conflicts give three
    // names and "2 more", four give "1 more", three give no count.
    for (const char* name : {"Ana", "Bo", "Cy", "Di", "Ed"})
        conflicts.push_back({QString(), QString::fromLatin1(name), QStringLiteral("Series Bible")});
    EXPECT_EQ(message(), QStringLiteral("\"Ana\", \"Bo\", \"Cy\" and 2 more already exist in Series Bible. You can keep "
                                        "the existing entries for those conflicts or continue with duplicates."));
    conflicts.resize(4);
    EXPECT_TRUE(message().startsWith(QStringLiteral("\"Ana\", \"Bo\", \"Cy\" and 1 more already exist")));
    conflicts.resize(3);
    EXPECT_TRUE(message().startsWith(QStringLiteral("\"Ana\", \"Bo\", \"Cy\" already exist")));
    conflicts.resize(1);
    EXPECT_TRUE(message().startsWith(QStringLiteral("\"Ana\" already exist in Series Bible.")));
    // No batch is waiting for an answer here, so the titles fall back to wordings without a number
    // or a mode.
    EXPECT_EQ(c->pendingBatchConflictTitle(), QStringLiteral("Conflicts Detected"));
    EXPECT_EQ(c->pendingBatchBookDestinationTitle(), QStringLiteral("Choose a Book"));
    EXPECT_EQ(c->batchBarText(), QStringLiteral("Need to move several profiles at once? Select multiple rows and transfer "
                                                 "them together."));
    // Relationships have a message of their own, which names the destination but leaves out the
    // link's name passed to it.
    const auto relationships = ScopeTransferController::relationshipTexts();
    EXPECT_EQ(relationships.conflictMessage(QStringLiteral("A → B"), QStringLiteral("Book One")),
              QStringLiteral("A matching relationship already exists in Book One. You can keep the existing relationship "
                             "or continue with a duplicate."));
}

TEST_F(TransferFlow, ABatchNeedsOneCommonDestinationAndSkipsKeptConflicts)
{
    auto* ada = profile(QStringLiteral("Ada"), QStringLiteral("DOC-1"));
    auto* bo = profile(QStringLiteral("Bo"), QStringLiteral("DOC-2"));
    auto* cy = profile(QStringLiteral("Cy"), QStringLiteral("DOC-1"));
    auto* bible = profile(QStringLiteral("Bea"), std::nullopt, saga);
    // Matches "Cy" without regard to case and makes one conflict in the batch below.
    profile(QStringLiteral("cy"), std::nullopt, saga); // a name already in the bible
    ASSERT_TRUE(context().save());
    const auto c = controller(std::nullopt, saga->id(), {ada, bo, cy, bible});
    c->startBatchSelection();
    c->toggleSelection(ada->id());
    c->toggleSelection(bible->id());
    // Ada can go to the bible and Bea can go to a book, so the two share no destination. The bar
    // warns and the transfer is blocked until the selection changes.
    EXPECT_TRUE(c->batchTransferActions().empty());
    EXPECT_TRUE(c->batchBarWarns());
    EXPECT_FALSE(c->canTransferSelected());
    // Toggling a second time takes Bea out again. What remains are three book profiles, and
    // although they come from two different books they all can go to the bible.
    c->toggleSelection(bible->id());
    c->toggleSelection(bo->id());
    c->toggleSelection(cy->id());
    EXPECT_EQ(c->batchBarText(), QStringLiteral("3 selected"));
    EXPECT_EQ(pairs(c->batchTransferActions()),
              (std::vector<std::pair<Mode, Kind>>{{Mode::copy, Kind::seriesBible}, {Mode::move, Kind::seriesBible}}));
    c->requestBatchActions();
    EXPECT_EQ(c->batchActionsTitle(), QStringLiteral("Transfer Selected Profiles"));
    // Conflicts are collected for the whole batch and asked about once. Nothing is moved before
    // the answer, not even the two profiles without a conflict.
    c->beginBatchTransfer({Mode::move, Kind::seriesBible});
    ASSERT_TRUE(c->pendingBatchConflict());
    EXPECT_EQ(c->pendingBatchConflictTitle(), QStringLiteral("1 Conflict Detected"));
    EXPECT_EQ(c->pendingBatchConflict()->proceedButtonTitle, QStringLiteral("Move Anyway"));
    // The answer applies to the conflicting records alone: Ada and Bo are moved and Cy is skipped.
    // Since nothing failed, selection mode ends and the selection is emptied.
    c->applyBatchTransfer(Resolution::keepExisting);
    EXPECT_EQ(ada->series(), saga);
    EXPECT_EQ(bo->series(), saga);
    EXPECT_EQ(cy->documentId(), QStringLiteral("DOC-1")); // kept where it was
    EXPECT_FALSE(c->isBatchSelecting());
    EXPECT_TRUE(c->selectedIds().isEmpty());
}

TEST_F(TransferFlow, AFailedBatchKeepsWhatWasTransferredShowsTheAlertAndKeepsTheSelection)
{
    std::vector<EntityProfile*> batch;
    // Cy is put last, so two transfers have gone through by the time one is refused.
    for (const char* name : {"Ada", "Bo", "Cy"})
        batch.push_back(profile(QString::fromLatin1(name), QStringLiteral("DOC-1")));
    ASSERT_TRUE(context().save());
    // The condition on the name makes a single record fail while updates of the others succeed,
    // which a trigger on the whole table could not do.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "CREATE TRIGGER refuse BEFORE UPDATE ON EntityProfile "
                                                   "WHEN NEW.name = 'Cy' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto c = controller(QStringLiteral("DOC-1"), std::nullopt, batch);
    int reloads = 0;
    QObject::connect(c.get(), &ScopeTransferController::transferred, [&] { ++reloads; });
    c->startBatchSelection();
    for (EntityProfile* p : batch)
        c->toggleSelection(p->id());
    // None of the names exist in the bible, so the batch runs at once without a question.
    c->beginBatchTransfer({Mode::move, Kind::seriesBible});
    ASSERT_TRUE(c->errorMessage());
    // The text raised by the trigger has to reach the alert, so the user sees the reason given by
    // the store.
    EXPECT_TRUE(c->errorMessage()->contains(QStringLiteral("refused")));
    // Each record is its own transfer: the two before the refused one stay moved.
    for (EntityProfile* p : batch) {
        const bool moved = p->name() != QStringLiteral("Cy");
        // A moved profile has a series and no document id; the refused one must have both as
        // before. A half-applied move, with one of them changed, would fail one of these two
        // lines.
        EXPECT_EQ(p->documentId().has_value(), !moved) << p->name().toStdString();
        EXPECT_EQ(p->series() != nullptr, moved) << p->name().toStdString();
    }
    EXPECT_EQ(reloads, 1); // the lists show the moved records where they are now
    EXPECT_TRUE(c->isBatchSelecting());
    // All three stay selected, including the two already moved, so the user still sees what the
    // batch was.
    EXPECT_EQ(c->selectedIds().size(), 3);
}

TEST_F(StoryScope, APinThatCannotBeSavedIsTakenBack)
{
    auto* ada = profile(QStringLiteral("Ada"), QStringLiteral("DOC-1"));
    ASSERT_TRUE(context().save());
    ProfilesViewState state(context(), QStringLiteral("DOC-1"), std::nullopt);
    // Reads the list once before writes are refused, so the profile is known to be on the screen
    // when the pin fails.
    ASSERT_EQ(state.filteredProfiles().size(), 1u);
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "CREATE TRIGGER refuse BEFORE UPDATE ON EntityProfile "
                                                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // The result is an error text that is empty on success, so a value here means that the save
    // failed.
    const auto failed = state.togglePin(*ada);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->contains(QStringLiteral("disk full")));
    EXPECT_FALSE(ada->isPinned());
    // The next save that goes through writes the profile as it was, not the failed pin.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "DROP TRIGGER refuse"));
    // Saving succeeds now and would write any change still pending. If the pin had been taken back
    // on the screen but left in the context, this is where it would reach the file.
    ASSERT_TRUE(context().save());
    {
        // Opens the file a second time, because the first context would answer from the records it
        // already holds. The block ends the second container before the test goes on writing.
        auto reopened = test::openModelStore(storePath());
        ASSERT_TRUE(reopened);
        const auto stored = test::fetchAll<EntityProfile>(reopened->mainContext());
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_FALSE(stored.front()->isPinned());
    }

    // A delete that cannot be saved brings the profile and its relationships back.
    auto* bo = profile(QStringLiteral("Bo"), QStringLiteral("DOC-1"));
    auto* link = context().create<EntityRelationship>(ada, bo, RelationshipType::friend_);
    ASSERT_TRUE(context().save());
    // Refuses the removal of profiles only; nothing stops relationships from being deleted. That
    // makes the link a real check, as it has to come back together with the profile.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "CREATE TRIGGER refuseDelete BEFORE DELETE ON EntityProfile "
                                                   "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    // A value means the delete failed, as with togglePin().
    ASSERT_TRUE(state.deleteProfile(*ada));
    EXPECT_FALSE(ada->isDeleted());
    EXPECT_FALSE(link->isDeleted());
    EXPECT_EQ(state.filteredProfiles().size(), 2u);
}

TEST_F(StoryScope, TheCharacterListFiltersByScopeTypeAndSearch)
{
    profile(QStringLiteral("Anna"), QStringLiteral("DOC-1"));
    auto* bible = profile(QStringLiteral("Joanne"), std::nullopt, saga);
    // The search word below is in this alias and not in the name, so a hit proves that aliases are
    // searched.
    bible->setAliases({QStringLiteral("The Hand")});
    auto* place = context().create<EntityProfile>(EntityType::location, QStringLiteral("Harbour Inn"), QStringLiteral("DOC-1"));
    // Belongs to the other book of the series and must not appear under any filter in this window.
    profile(QStringLiteral("Other"), QStringLiteral("DOC-2"));
    ASSERT_TRUE(context().save());
    ProfilesViewState state(context(), QStringLiteral("DOC-1"), std::nullopt);
    // Asks the state again at each call, so every check sees the list as the latest filter or save
    // left it.
    const auto names = [&] {
        QStringList n;
        for (EntityProfile* p : state.filteredProfiles())
            n << p->name();
        return n;
    };
    // Without any filter set, the window shows its own book's profiles and the bible's together,
    // of all types and ordered by name.
    EXPECT_EQ(names(), (QStringList{"Anna", "Harbour Inn", "Joanne"}));
    state.setSelectedScope(Filter::thisBook);
    EXPECT_EQ(names(), (QStringList{"Anna", "Harbour Inn"}));
    state.setSelectedScope(Filter::combined);
    state.setSearchText(QStringLiteral("HAND"));
    EXPECT_EQ(names(), (QStringList{"Joanne"})); // through an alias
    state.setSearchText(QStringLiteral(" "));
    EXPECT_EQ(names(), (QStringList{"Harbour Inn", "Joanne"})); // spaces in a name or alias
    // Filters add up, so the search is cleared first; with the blank still in place the type check
    // would not stand on its own.
    state.setSearchText(QString());
    state.setSelectedType(EntityType::location);
    EXPECT_EQ(names(), (QStringList{"Harbour Inn"}));
    // A save elsewhere shows at once.
    state.setSelectedType(std::nullopt);
    // Removed through the context and not through the state, which gets no call to reload. The
    // list must notice the save by itself and must not hand out the deleted profile.
    context().remove(place);
    ASSERT_TRUE(context().save());
    EXPECT_EQ(names(), (QStringList{"Anna", "Joanne"}));
}
