// Applying reviewed library actions to a real library folder and a real SQLite store: the
// snapshot they are checked against, each kind's result, the refusals, and that a failure after
// a change leaves that change in place, passes its error on as it came, and makes the same action
// stale.
#include "models/ModelSchema.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/ai/actions/LibraryActionService.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentManagerOptions.h"
#include "services/library/LibraryStorageFolders.h"
#include "support/StoreFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::ai;

namespace library_action_apply_tests {

using Kind = LibraryAction::Kind;

// Gives each test a temporary folder holding both the library's files and the SQLite store, with
// settings kept in memory. A test stores documents, creates series and manuscript records, saves,
// and then sends an action through `snapshot()`, `prepared()` and `apply()`. The review stamps a
// fingerprint of the library on the action, so whatever changes between preparing and applying
// decides whether the action is accepted. Results are read back through `orderIn()`, `records()`
// or a fresh fetch, often after `reopen()` so that they come from the store file.
class LibraryActionApply : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so tests can rely on `library`
    // being set.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DocumentManager::Options options;
        // The manager gets a plain pointer; the fixture keeps ownership of the settings.
        options.userDefaults = settings.get();
        options.iCloudStorageEnabled = false;
        options.localDocumentsDirectoryOverride = root.filePath(QStringLiteral("library"));
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveEnabled(false);
        reopen();
    }

    // Replaces the container with a new one on the same file, so later reads show what was really
    // stored. Model pointers obtained earlier belong to the replaced container: fetch them again
    // afterwards.
    void reopen()
    {
        container = test::openModelStore(storePath());
        ASSERT_TRUE(container);
    }
    QString storePath() const { return root.filePath(QStringLiteral("store.sqlite")); }
    // The reference is good until the next `reopen()`, which replaces the container behind it.
    store::ModelContext& context() { return container->mainContext(); }

    // Writes only through the document library. No manuscript record comes with it, so a document
    // is standalone until `place()` creates one. Use the returned document's id, as the library is
    // what hands it back.
    WritingDocument document(const QString& title, const QString& text = QStringLiteral("Words here."))
    {
        WritingDocument made(AttributedString(text), title);
        const auto stored = library->storeImportedDocument(made, *made.serializeContent());
        EXPECT_TRUE(stored);
        return *stored;
    }
    // The series exists only in the context until the test calls `context().save()`.
    WritingSeries* series(const QString& title)
    {
        return context().create<WritingSeries>(title);
    }
    // Ties a record to its document by the canonical form of the id, and sets the relation and the
    // `seriesId` field together so that both name the same series. The order is taken as given:
    // callers pass consecutive numbers from 1.
    Manuscript* place(const WritingDocument& doc, WritingSeries* in, qint64 order)
    {
        auto* m = context().create<Manuscript>(doc.title);
        m->documentId = std::optional<QString>(Uuid::canonical(doc.id));
        m->series = in;
        m->seriesId = std::optional<QString>(in->id());
        m->seriesOrder = std::optional<qint64>(order);
        return m;
    }

    // Reads the library afresh on each call. On failure it records the failure and returns an
    // empty snapshot, so the caller can go on without dereferencing an error.
    LibraryActionSnapshot snapshot()
    {
        auto taken = LibraryActionService::snapshot(*library, context());
        EXPECT_TRUE(taken);
        return taken ? *taken : LibraryActionSnapshot{};
    }
    // The action as the review card prepares it before Apply.
    LibraryAction reviewed(LibraryAction action) { return snapshot().prepared(std::move(action)); }
    // Sets the kind alone; each test then names its target by id or by title before the review.
    static LibraryAction action(Kind kind)
    {
        LibraryAction a;
        a.kind = kind;
        return a;
    }

    LibraryActionService::ApplyResult apply(const LibraryAction& a)
    {
        return LibraryActionService::apply(a, *library, context());
    }
    // Gives nullopt for a success and also for an error that carries no action error, so comparing
    // with a specific value fails in both cases.
    static std::optional<LibraryActionError> errorOf(const LibraryActionService::ApplyResult& result)
    {
        return result ? std::nullopt : result.error().actionError();
    }

    // Pairs title and position, as in "One@1", so a gap or a duplicate position shows up as well
    // as a wrong sequence. A missing order prints as 0, which is no valid position.
    std::vector<QString> orderIn(WritingSeries* s)
    {
        std::vector<QString> titles;
        for (const Manuscript* m : s->orderedManuscripts())
            titles.push_back(m->title() + u'@' + QString::number(m->seriesOrder().value_or(0)));
        return titles;
    }

    // Every series and manuscript as stored fields.
    std::vector<std::string> records()
    {
        // Series come before manuscripts, so with a series present the front entry is a series.
        // The refusal test relies on this.
        std::vector<std::string> all;
        for (const auto* s : test::fetchAll<WritingSeries>(context()))
            all.push_back(s->toJson().dump());
        for (const auto* m : test::fetchAll<Manuscript>(context()))
            all.push_back(m->toJson().dump());
        return all;
    }

    // Members are destroyed from the last to the first: the store closes and the manager goes
    // before the settings they may use and before the folder is removed. Keep this declaration
    // order.
    QTemporaryDir root;
    std::unique_ptr<Settings> settings = Settings::inMemory();
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
};

TEST_F(LibraryActionApply, SnapshotListsSeriesThenBooksWithTheirPlace)
{
    auto* saga = series(QStringLiteral("Saga"));
    const auto one = document(QStringLiteral("One"));
    // Never placed, so its item has no series id, series title or order.
    const auto loose = document(QStringLiteral("Loose"));
    place(one, saga, 1);
    ASSERT_TRUE(context().save());

    const auto taken = snapshot();
    ASSERT_EQ(taken.items.size(), 3u);
    EXPECT_EQ(taken.items[0], (LibraryActionSnapshot::Item{saga->id(), QStringLiteral("Saga"), true, {}, {}, {}}));
    EXPECT_EQ(taken.items[1], (LibraryActionSnapshot::Item{Uuid::canonical(one.id), QStringLiteral("One"), false,
                                                           saga->id(), QStringLiteral("Saga"), 1}));
    EXPECT_EQ(taken.items[2],
              (LibraryActionSnapshot::Item{Uuid::canonical(loose.id), QStringLiteral("Loose"), false, {}, {}, {}}));
}

TEST_F(LibraryActionApply, CreateDocumentStoresTheFileAndAppendsItToTheSeries)
{
    auto* saga = series(QStringLiteral("Saga"));
    place(document(QStringLiteral("One")), saga, 1);
    ASSERT_TRUE(context().save());

    auto create = action(Kind::createDocument);
    // The padded title and the lower-case series name check the matching: the result must read
    // “Two”, and the document must land in "Saga".
    create.title = QStringLiteral("  Two  ");
    create.seriesTitle = QStringLiteral("saga");
    create.content = QStringLiteral("It began.");
    create = reviewed(create);
    const auto result = apply(create);
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_EQ(*result, QStringLiteral("Created document “Two”."));

    // The id is already in the reviewed action before it is applied, which is how the test can
    // find the file.
    const QUuid id(create.createdID);
    const auto stored = library->storageFolders().findDocumentFile(id);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(QFileInfo::exists(*stored));
    reopen();
    auto reopenedSeries = test::fetchAll<WritingSeries>(context());
    ASSERT_EQ(reopenedSeries.size(), 1u);
    // One book stood at position 1, so the new one is appended at 2.
    EXPECT_EQ(orderIn(reopenedSeries[0]), (std::vector<QString>{QStringLiteral("One@1"), QStringLiteral("Two@2")}));

    // The same reviewed action again: the new title is now in the library, so the review is stale.
    EXPECT_EQ(errorOf(apply(create)), LibraryActionError::staleReview);
    // Reviewed afresh, it reuses what the first attempt created.
    const auto again = apply(reviewed(create));
    ASSERT_TRUE(again);
    // Still One and Two: the second run added no further record.
    EXPECT_EQ(test::fetchAll<Manuscript>(context()).size(), 2u);
}

TEST_F(LibraryActionApply, RefusalsComeBeforeAnyChange)
{
    auto* saga = series(QStringLiteral("Saga"));
    const auto one = document(QStringLiteral("One"));
    place(one, saga, 1);
    ASSERT_TRUE(context().save());
    const auto filesBefore = QDir(library->storageFolders().documentsDirectory()).entryList(QDir::Files).size();
    const auto recordsBefore = records();

    // The title is set before the review, so the fingerprint is taken for the finished action.
    auto named = [&](Kind kind, const QString& title) {
        auto a = action(kind);
        a.title = title;
        return reviewed(a);
    };
    // This action and the next two are reviewed first and then altered in a single field, so that
    // field alone explains the refusal.
    auto applied = named(Kind::createSeries, QStringLiteral("New"));
    applied.state = LibraryAction::State::applied;
    auto versionTwo = named(Kind::createSeries, QStringLiteral("New"));
    versionTwo.version = 2;
    auto unreviewed = named(Kind::createSeries, QStringLiteral("New"));
    unreviewed.reviewedFingerprint.reset();
    // Opening is refused by `apply()` even when reviewed; it goes through `openReviewed()`.
    auto open = action(Kind::openDocument);
    open.targetTitle = QStringLiteral("One");
    auto nowhere = action(Kind::createDocument);
    nowhere.title = QStringLiteral("Two");
    nowhere.seriesTitle = QStringLiteral("No such series");
    auto badId = named(Kind::createDocument, QStringLiteral("Two"));
    badId.createdID = QStringLiteral("not-a-uuid");
    // Reviewed again after the id was spoilt, so the refusal is about the id and not about a stale
    // fingerprint.
    badId = reviewed(badId);
    auto reorder = [&](std::optional<qint64> position) {
        auto a = action(Kind::reorderDocument);
        a.targetID = Uuid::canonical(one.id);
        a.position = position;
        return reviewed(a);
    };

    // The title limit is tested from just above, with 513 characters, and from below with blanks,
    // which count as no title.
    const std::vector<std::pair<LibraryAction, LibraryActionError>> cases = {
        {applied, LibraryActionError::invalidResponse},
        {versionTwo, LibraryActionError::invalidResponse},
        {unreviewed, LibraryActionError::staleReview},
        {reviewed(open), LibraryActionError::invalidResponse},
        {named(Kind::createSeries, QString(513, u'x')), LibraryActionError::missingTitle},
        {named(Kind::createSeries, QStringLiteral("   ")), LibraryActionError::missingTitle},
        {reviewed(nowhere), LibraryActionError::chooseTarget},
        {badId, LibraryActionError::invalidResponse},
    };
    for (const auto& [a, expected] : cases)
        EXPECT_EQ(errorOf(apply(a)), expected) << toRaw(a.kind).toStdString() << " " << a.title.value_or("").toStdString();

    EXPECT_EQ(QDir(library->storageFolders().documentsDirectory()).entryList(QDir::Files).size(), filesBefore);
    EXPECT_EQ(records(), recordsBefore);
    // A reorder refreshes the book's record before it checks the position: only that record
    // may change.
    for (const auto& position : {std::optional<qint64>(0), std::optional<qint64>(2), std::optional<qint64>()})
        EXPECT_EQ(errorOf(apply(reorder(position))), LibraryActionError::invalidPosition);
    EXPECT_EQ(QDir(library->storageFolders().documentsDirectory()).entryList(QDir::Files).size(), filesBefore);
    EXPECT_EQ(records().size(), recordsBefore.size());
    // The front entry is the series "Saga", which must stay as it was even if the book's record is
    // refreshed.
    EXPECT_EQ(records().front(), recordsBefore.front());
    // 512 user-perceived characters are accepted (each "é" here is two code units).
    const auto longest = apply(named(Kind::createSeries, QString(512, u'e') .replace(u'e', QStringLiteral("e\u0301"))));
    // The title is 1024 code units long, so a limit counted in code units would refuse it.
    EXPECT_TRUE(longest);
}

TEST_F(LibraryActionApply, ARenamedSiblingMakesTheReviewStale)
{
    auto* saga = series(QStringLiteral("Saga"));
    const auto one = document(QStringLiteral("One"));
    const auto two = document(QStringLiteral("Two"));
    place(one, saga, 1);
    place(two, saga, 2);
    ASSERT_TRUE(context().save());

    auto rename = action(Kind::renameDocument);
    rename.targetTitle = QStringLiteral("One");
    rename.title = QStringLiteral("First");
    rename = reviewed(rename);
    // "Two" is not the target, but it shares the series with "One", and the fingerprint covers the
    // target's whole series.
    library->renameDocument(two, QStringLiteral("Second"));
    EXPECT_EQ(errorOf(apply(rename)), LibraryActionError::staleReview);

    // A new review takes a new fingerprint from the library as it now stands, and the same rename
    // goes through.
    const auto result = apply(reviewed(rename));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, QStringLiteral("Renamed document to “First”."));
    reopen();
    const auto manuscripts = test::fetchAll<Manuscript>(context());
    EXPECT_TRUE(std::any_of(manuscripts.begin(), manuscripts.end(),
                            [](const Manuscript* m) { return m->title() == QStringLiteral("First"); }));
}

TEST_F(LibraryActionApply, MovesAndReordersKeepTheReadingOrderConsecutive)
{
    auto* a = series(QStringLiteral("A"));
    auto* b = series(QStringLiteral("B"));
    const auto a1 = document(QStringLiteral("A1"));
    const auto a2 = document(QStringLiteral("A2"));
    const auto a3 = document(QStringLiteral("A3"));
    const auto b1 = document(QStringLiteral("B1"));
    const auto loose = document(QStringLiteral("Loose"));
    place(a1, a, 1);
    place(a2, a, 2);
    place(a3, a, 3);
    place(b1, b, 1);
    ASSERT_TRUE(context().save());

    // Passing nullopt for `into` asks for the document to become standalone.
    auto move = [&](const WritingDocument& doc, std::optional<QString> into) {
        auto m = action(Kind::moveDocument);
        m.targetID = Uuid::canonical(doc.id);
        m.seriesTitle = into;
        return apply(reviewed(m));
    };
    const auto moved = move(a2, QStringLiteral("B"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, QStringLiteral("Moved “A2” into “B”."));
    // A2 leaves position 2, so A3 closes the gap from 3 to 2, while A2 joins B behind B1.
    EXPECT_EQ(orderIn(a), (std::vector<QString>{QStringLiteral("A1@1"), QStringLiteral("A3@2")}));
    EXPECT_EQ(orderIn(b), (std::vector<QString>{QStringLiteral("B1@1"), QStringLiteral("A2@2")}));

    // Already there: nothing moves, the answer is the same.
    EXPECT_EQ(*move(b1, QStringLiteral("B")), QStringLiteral("Moved “B1” into “B”."));
    EXPECT_EQ(orderIn(b), (std::vector<QString>{QStringLiteral("B1@1"), QStringLiteral("A2@2")}));
    // "Loose" was in no series to begin with; asking for standalone still succeeds.
    EXPECT_EQ(*move(loose, std::nullopt), QStringLiteral("“Loose” is now standalone."));

    auto reorder = action(Kind::reorderDocument);
    reorder.targetTitle = QStringLiteral("A3");
    reorder.position = 1;
    const auto reordered = apply(reviewed(reorder));
    ASSERT_TRUE(reordered);
    EXPECT_EQ(*reordered, QStringLiteral("Moved “A3” to position 1."));
    reopen();
    for (WritingSeries* s : test::fetchAll<WritingSeries>(context()))
        if (s->title() == QStringLiteral("A")) {
            // A3 goes from 2 to 1 and pushes A1 from 1 to 2.
            EXPECT_EQ(orderIn(s), (std::vector<QString>{QStringLiteral("A3@1"), QStringLiteral("A1@2")}));
        }
}

TEST_F(LibraryActionApply, AFailureAfterAChangeLeavesItInPlaceAndTheActionStale)
{
    auto* a = series(QStringLiteral("A"));
    auto* b = series(QStringLiteral("B"));
    // Copied while `b` is still usable, because the id is needed after `reopen()`.
    const QString bID = b->id();
    const auto a1 = document(QStringLiteral("A1"));
    const auto a2 = document(QStringLiteral("A2"));
    document(QStringLiteral("Loose"));
    place(a1, a, 1);
    place(a2, a, 2);
    ASSERT_TRUE(context().save());
    // True only for a failure whose cause is the store's own error, as opposed to an action error.
    const auto storeError = [](const LibraryActionService::ApplyResult& result) {
        return !result && std::holds_alternative<store::StoreError>(result.error().cause);
    };

    // A reorder makes the book record before it checks the position; the record stays.
    auto reorder = action(Kind::reorderDocument);
    // Position 1 would suit a book in a series, but "Loose" is in none, so no position is valid.
    reorder.targetTitle = QStringLiteral("Loose");
    reorder.position = 1;
    EXPECT_EQ(errorOf(apply(reviewed(reorder))), LibraryActionError::invalidPosition);
    reopen();
    // A1 and A2 had records from `place()`; the third is the one made for "Loose" by the refused
    // reorder.
    EXPECT_EQ(test::fetchAll<Manuscript>(context()).size(), 3u);

    // Taken out of A (saved), then refused by B: A1 stays out of A, and the store's own error
    // comes back as it is.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), ("CREATE TRIGGER refuseB BEFORE UPDATE ON Manuscript WHEN NEW.seriesId = '"
                                                    + bID.toStdString() + "' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                                       .c_str()));
    // The trigger aborts only updates that give a row B's id. Taking A1 out of A therefore
    // succeeds, and the later step into B fails.
    reopen();
    auto move = action(Kind::moveDocument);
    move.targetTitle = QStringLiteral("A1");
    move.seriesTitle = QStringLiteral("B");
    move = reviewed(move);
    const auto moved = apply(move);
    ASSERT_TRUE(storeError(moved));
    EXPECT_TRUE(moved.error().description().contains(QStringLiteral("refused"))) << moved.error().description().toStdString();
    EXPECT_FALSE(moved.error().description().contains(QStringLiteral("A1")));
    reopen();
    // A2 has moved up from 2 to 1 in A, and B is still empty: the first half of the move was kept
    // in full.
    for (WritingSeries* s : test::fetchAll<WritingSeries>(context()))
        EXPECT_EQ(orderIn(s), s->title() == QStringLiteral("A") ? std::vector<QString>{QStringLiteral("A2@1")}
                                                                : std::vector<QString>{});
    // A1 no longer has the place it had when reviewed, so the old fingerprint does not match.
    EXPECT_EQ(errorOf(apply(move)), LibraryActionError::staleReview);

    // A created document whose placing fails stays created; the same action is then stale.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "CREATE TRIGGER refuseNew BEFORE INSERT ON Manuscript "
                                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // With inserts refused, the document's file can be written but its manuscript record cannot,
    // which splits the creation in two.
    reopen();
    auto create = action(Kind::createDocument);
    create.title = QStringLiteral("A3");
    create.seriesTitle = QStringLiteral("A");
    create = reviewed(create);
    const auto created = apply(create);
    ASSERT_TRUE(storeError(created));
    EXPECT_FALSE(created.error().description().contains(QStringLiteral("A3")));
    EXPECT_TRUE(library->storageFolders().findDocumentFile(QUuid(create.createdID)));
    reopen();
    EXPECT_EQ(errorOf(apply(create)), LibraryActionError::staleReview);
}

TEST_F(LibraryActionApply, OpeningRunsTheOpenerOnlyForAnUnchangedReview)
{
    const auto one = document(QStringLiteral("One"));
    auto open = action(Kind::openDocument);
    open.targetTitle = QStringLiteral("one");
    open = reviewed(open);
    QString openedId;
    // `answer` is captured by copy because it is a parameter of the outer call, which has returned
    // by the time the opener runs. `openedId` is captured by reference so the test can see which
    // id was passed.
    auto opener = [&](bool answer) {
        return [&, answer](Kind, QString id) -> QCoro::Task<bool> {
            openedId = id;
            co_return answer;
        };
    };
    // Blocks until the coroutine ends and carries its result out through the optional, as the task
    // itself returns nothing. A new snapshot is taken on every run, so the action is checked
    // against the present library.
    auto run = [&](const LibraryAction& a, bool answer) {
        std::optional<Expected<LibraryAction, LibraryActionError>> result;
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            result.emplace(co_await LibraryActionService::openReviewed(a, snapshot(), opener(answer)));
        }());
        return std::move(*result);
    };

    // An opener that answers false gives `unavailable`. The action passed in is left unchanged, so
    // the same review can be opened next.
    const auto refused = run(open, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), LibraryActionError::unavailable);
    const auto opened = run(open, true);
    ASSERT_TRUE(opened);
    EXPECT_EQ(openedId, Uuid::canonical(one.id));
    // The applied state and the outcome are in the returned action; `open` itself keeps its
    // earlier state.
    EXPECT_EQ(opened->state, LibraryAction::State::applied);
    EXPECT_EQ(opened->outcome, QStringLiteral("Opened “One”."));
    // An action already applied counts as stale here, whereas `apply()` answers `invalidResponse`
    // for one.
    EXPECT_EQ(run(*opened, true).error(), LibraryActionError::staleReview);
    // Renaming the target changes its fingerprint, so even an opener that would succeed gets a
    // refusal.
    library->renameDocument(one, QStringLiteral("Uno"));
    EXPECT_EQ(run(open, true).error(), LibraryActionError::staleReview);
}

} // namespace library_action_apply_tests

using namespace library_action_apply_tests;
