#include "support/TestFolders.h"
#include "support/TestRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimeZone>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <csignal>
#include <limits>

using namespace mirefell;
using namespace mirefell::test;
using store::ModelConfiguration;
using store::ModelContainer;

namespace {

std::unique_ptr<ModelContainer> openStore(const QString& path)
{
    auto container = ModelContainer::open(testSchema(), ModelConfiguration::file(path));
    EXPECT_TRUE(container) << (container ? "" : container.error().description().toStdString());
    if (!container)
        return nullptr;
    (*container)->mainContext().setAutosaveInterval(0);
    return std::move(*container);
}

template <class T>
std::vector<T*> all(store::ModelContext& context)
{
    auto result = context.fetch<T>();
    EXPECT_TRUE(result);
    return result ? *result : std::vector<T*>{};
}

// Runs SQL on the file through a connection of its own, as another program would.
bool execOutside(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

// Every field kind, present and absent, survives a save and a fresh open of the file.
TEST(StoreEngine, EveryFieldKindRoundTripsThroughTheFile)
{
    TemporaryDataFolder folder;
    const QString path = folder.filePath("books.store");
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
    QString firstId;
    {
        auto store = openStore(path);
        auto& context = store->mainContext();
        auto* full = context.create<TestBook>();
        full->title = QStringLiteral("Mirefell — «quoted» \"text\"");
        full->subtitle = QStringLiteral("");
        full->order = std::numeric_limits<qint64>::min();
        full->target = std::numeric_limits<qint64>::max();
        full->confidence = 0.125;
        full->rating = -3.5;
        full->isPinned = true;
        full->createdAt = created;
        full->finishedAt = created.addDays(3);
        full->cover = QByteArray("\x00\x01\xff", 3);
        full->tagsData = QByteArray("[]");
        firstId = full->id();

        auto* empty = context.create<TestBook>();
        empty->cover = QByteArray(); // present and empty, unlike an absent optional
        empty->tagsData = QByteArray("");
        ASSERT_TRUE(context.save());
    }
    auto store = openStore(path);
    auto books = all<TestBook>(store->mainContext());
    ASSERT_EQ(books.size(), 2u);
    const TestBook* full = books[0];
    EXPECT_EQ(full->id(), firstId);
    EXPECT_TRUE(Uuid::isCanonical(full->id()));
    EXPECT_EQ(full->title(), QStringLiteral("Mirefell — «quoted» \"text\""));
    EXPECT_EQ(full->subtitle(), std::optional<QString>(QString()));
    EXPECT_EQ(full->order(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(full->target(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(full->confidence(), 0.125);
    EXPECT_EQ(full->rating(), -3.5);
    EXPECT_TRUE(full->isPinned());
    EXPECT_EQ(full->createdAt(), created);
    EXPECT_EQ(full->finishedAt(), created.addDays(3));
    EXPECT_EQ(full->cover(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(full->tagsData(), std::optional<QByteArray>(QByteArray("[]")));

    const TestBook* empty = books[1];
    EXPECT_EQ(empty->subtitle(), std::nullopt);
    EXPECT_EQ(empty->target(), std::nullopt);
    EXPECT_EQ(empty->rating(), std::nullopt);
    EXPECT_EQ(empty->finishedAt(), std::nullopt);
    EXPECT_TRUE(empty->cover().isEmpty());
    ASSERT_TRUE(empty->tagsData().has_value());
    EXPECT_TRUE(empty->tagsData()->isEmpty());
    EXPECT_EQ(empty->title(), QStringLiteral("Untitled"));
}

// One live object per row: repeated fetches and links lead to the same objects, and two
// records with the same id stay two records.
TEST(StoreEngine, KeepsOneObjectPerRowAndLinksBothWays)
{
    TemporaryDataFolder folder;
    const QString path = folder.filePath("books.store");
    {
        auto store = openStore(path);
        auto& context = store->mainContext();
        auto* shelf = context.create<TestShelf>();
        auto* a = context.create<TestBook>();
        auto* b = context.create<TestBook>();
        b->id = a->id(); // ids are not unique keys
        a->shelf = shelf;
        shelf->books.append(b);
        auto* p1 = a->addPage(1);
        a->addPage(2);
        // Moving a page to another book moves it between the two lists.
        p1->book = b;
        EXPECT_EQ(a->pages().size(), 1u);
        ASSERT_EQ(b->pages().size(), 1u);
        EXPECT_EQ(b->pages()[0], p1);
        ASSERT_TRUE(context.save());
    }
    auto store = openStore(path);
    auto& context = store->mainContext();
    auto pages = context.fetch<TestPage>({}, {store::sortBy(&TestPage::number)});
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->size(), 2u);
    auto books = all<TestBook>(context);
    ASSERT_EQ(books.size(), 2u);
    EXPECT_NE(books[0], books[1]);
    EXPECT_EQ(books[0]->id(), books[1]->id());
    EXPECT_EQ((*pages)[0]->book(), books[1]);
    EXPECT_EQ((*pages)[1]->book(), books[0]);
    EXPECT_EQ(all<TestBook>(context), books);
    auto shelves = all<TestShelf>(context);
    ASSERT_EQ(shelves.size(), 1u);
    EXPECT_EQ(shelves[0]->books(), books);
    EXPECT_EQ(books[0]->shelf(), shelves[0]);
}

// Cascade deletes what a record owns; nullify only clears the link; a deleted child leaves
// its owner's list. All of it holds after the file is opened again.
TEST(StoreEngine, AppliesDeleteRules)
{
    TemporaryDataFolder folder;
    const QString path = folder.filePath("books.store");
    {
        auto store = openStore(path);
        auto& context = store->mainContext();
        auto* shelf = context.create<TestShelf>();
        for (int i = 0; i < 3; ++i) {
            auto* book = context.create<TestBook>();
            book->order = i;
            book->shelf = shelf;
            book->addPage(1);
            book->addPage(2);
        }
        ASSERT_TRUE(context.save());
    }
    {
        auto store = openStore(path);
        auto& context = store->mainContext();
        auto books = all<TestBook>(context);
        auto* shelf = all<TestShelf>(context).at(0);
        context.remove(books[0]); // cascade: its two pages go
        auto* page = books[1]->pages()[0];
        context.remove(page);     // the book stays, one page left
        EXPECT_TRUE(page->isDeleted());
        EXPECT_EQ(books[1]->pages().size(), 1u);
        EXPECT_EQ(shelf->books().size(), 2u);
        context.remove(shelf);    // nullify: the books stay, unshelved
        EXPECT_EQ(books[1]->shelf(), nullptr);
        EXPECT_EQ(all<TestPage>(context).size(), 3u);
        ASSERT_TRUE(context.save());
    }
    auto store = openStore(path);
    auto& context = store->mainContext();
    auto books = all<TestBook>(context);
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0]->order(), 1);
    EXPECT_EQ(books[0]->pages().size(), 1u);
    EXPECT_EQ(books[1]->pages().size(), 2u);
    EXPECT_EQ(books[0]->shelf(), nullptr);
    EXPECT_EQ(all<TestShelf>(context).size(), 0u);
    EXPECT_EQ(all<TestPage>(context).size(), 3u);
}

// A removal whose save failed is taken back whole: the record, its cascade and the links its
// nullify rule cleared are live again, in memory and through the next save; a record inserted
// and removed before any save comes back as a pending insert.
TEST(StoreEngine, AnUnsavedRemovalCanBeTakenBack)
{
    TemporaryDataFolder folder;
    const QString path = folder.filePath("books.store");
    {
        auto store = openStore(path);
        auto& context = store->mainContext();
        auto* shelf = context.create<TestShelf>();
        for (int i = 0; i < 2; ++i) {
            auto* book = context.create<TestBook>();
            book->order = i;
            book->shelf = shelf;
            book->addPage(1);
            book->addPage(2);
        }
        ASSERT_TRUE(context.save());
    }
    auto store = openStore(path);
    auto& context = store->mainContext();
    auto books = all<TestBook>(context);
    auto* shelf = all<TestShelf>(context).at(0);
    ASSERT_TRUE(execOutside(path, "CREATE TRIGGER refuse BEFORE DELETE ON TestBook "
                                  "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));

    auto bookRemoval = context.removeNoting(books[0]);
    auto shelfRemoval = context.removeNoting(shelf);
    EXPECT_EQ(all<TestBook>(context).size(), 1u); // the fetch has dropped it from its list
    EXPECT_EQ(books[1]->shelf(), nullptr);
    ASSERT_FALSE(context.save());
    context.undoRemoval(shelfRemoval);
    context.undoRemoval(bookRemoval);
    EXPECT_FALSE(books[0]->isDeleted());
    EXPECT_EQ(books[0]->pages().size(), 2u);
    EXPECT_FALSE(books[0]->pages()[0]->isDeleted());
    EXPECT_EQ(books[0]->shelf(), shelf);
    EXPECT_EQ(books[1]->shelf(), shelf);
    EXPECT_EQ(shelf->books().size(), 2u);
    EXPECT_EQ(all<TestBook>(context), books); // back in its place
    EXPECT_EQ(all<TestPage>(context).size(), 4u);

    auto* fresh = context.create<TestBook>();
    fresh->shelf = shelf;
    auto freshRemoval = context.removeNoting(fresh);
    context.undoRemoval(freshRemoval);
    EXPECT_FALSE(fresh->isDeleted());
    ASSERT_TRUE(execOutside(path, "DROP TRIGGER refuse"));
    ASSERT_TRUE(context.save());

    auto reopened = openStore(path);
    auto& again = reopened->mainContext();
    ASSERT_EQ(all<TestBook>(again).size(), 3u);
    EXPECT_EQ(all<TestPage>(again).size(), 4u);
    EXPECT_EQ(all<TestShelf>(again).at(0)->books().size(), 3u);
}

// Predicates filter, sort keys chain, ties keep insertion order; count agrees; unsaved inserts
// are included and deleted records are not.
TEST(StoreEngine, FetchesWithPredicateAndStableSort)
{
    auto container = ModelContainer::open(testSchema(), ModelConfiguration::memory());
    ASSERT_TRUE(container);
    auto& context = (*container)->mainContext();
    context.setAutosaveInterval(0);
    const std::vector<std::pair<qint64, QString>> rows{{2, "b"}, {1, "x"}, {2, "a"}, {1, "y"}, {3, "z"}};
    std::vector<TestBook*> made;
    for (const auto& [order, title] : rows) {
        auto* book = context.create<TestBook>();
        book->order = order;
        book->title = title;
        made.push_back(book);
    }
    context.remove(made[4]);
    auto byOrder = context.fetch<TestBook>({}, {store::sortBy(&TestBook::order)});
    ASSERT_TRUE(byOrder);
    EXPECT_EQ(*byOrder, (std::vector<TestBook*>{made[1], made[3], made[0], made[2]}));
    auto reverse = context.fetch<TestBook>([](const TestBook& b) { return b.order() == 2; },
                                           {store::sortBy(&TestBook::title, store::SortOrder::Reverse)});
    ASSERT_TRUE(reverse);
    EXPECT_EQ(*reverse, (std::vector<TestBook*>{made[0], made[2]}));
    EXPECT_EQ(context.count<TestBook>().valueOr(-1), 4);
    EXPECT_EQ(context.count<TestBook>([](const TestBook& b) { return b.order() == 1; }).valueOr(-1), 2);
}

// A save writes everything or nothing: a failure inside the transaction leaves the file as it
// was and the changes pending, and the next save after the cause is gone writes them.
TEST(StoreEngine, FailedSaveWritesNothingAndKeepsChangesPending)
{
    TemporaryDataFolder folder;
    const QString path = folder.filePath("books.store");
    auto store = openStore(path);
    auto& context = store->mainContext();
    auto* book = context.create<TestBook>();
    book->title = QStringLiteral("Before");
    ASSERT_TRUE(context.save());

    // Another program makes page inserts fail, after the book update in the same save.
    ASSERT_TRUE(execOutside(path, "CREATE TRIGGER refuse BEFORE INSERT ON TestPage "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QSignalSpy saved(&context, &store::ModelContext::didSave);
    book->title = QStringLiteral("After");
    book->addPage(1);
    auto result = context.save();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, store::StoreError::Code::WriteFailed);
    EXPECT_TRUE(result.error().description().contains(QStringLiteral("refused")));
    EXPECT_TRUE(context.hasChanges());
    EXPECT_TRUE(book->hasChanges());
    EXPECT_EQ(saved.count(), 0);
    {
        auto other = openStore(path);
        auto books = all<TestBook>(other->mainContext());
        ASSERT_EQ(books.size(), 1u);
        EXPECT_EQ(books[0]->title(), QStringLiteral("Before"));
        EXPECT_TRUE(all<TestPage>(other->mainContext()).empty());
    }

    ASSERT_TRUE(execOutside(path, "DROP TRIGGER refuse"));
    ASSERT_TRUE(context.save());
    EXPECT_FALSE(context.hasChanges());
    auto other = openStore(path);
    auto books = all<TestBook>(other->mainContext());
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0]->title(), QStringLiteral("After"));
    EXPECT_EQ(books[0]->pages().size(), 1u);
}

// After a save one signal names the changed types and rows; only changed rows are listed.
TEST(StoreEngine, SignalsEachSaveWithWhatChanged)
{
    TemporaryDataFolder folder;
    auto store = openStore(folder.filePath("books.store"));
    auto& context = store->mainContext();
    std::vector<TestBook*> books;
    for (int i = 0; i < 50; ++i)
        books.push_back(context.create<TestBook>());
    ASSERT_TRUE(context.save());

    QSignalSpy saved(&context, &store::ModelContext::didSave);
    books[7]->order = 7;
    books[7]->order = 8;
    books[9]->title = books[9]->title(); // an equal value is no change
    auto* page = books[3]->addPage(1);
    context.remove(books[4]);
    ASSERT_TRUE(context.save());
    ASSERT_EQ(saved.count(), 1);
    const auto changes = saved.at(0).at(0).value<store::SavedChanges>();
    EXPECT_EQ(changes.types, (QStringList{"TestPage", "TestBook"}));
    ASSERT_EQ(changes.rows.size(), 3u);
    EXPECT_EQ(changes.rows[0].kind, store::SavedChanges::Kind::Inserted);
    EXPECT_EQ(changes.rows[0].id, page->id());
    EXPECT_EQ(changes.rows[1].kind, store::SavedChanges::Kind::Updated);
    EXPECT_EQ(changes.rows[1].key, books[7]->storeKey());
    EXPECT_EQ(changes.rows[2].kind, store::SavedChanges::Kind::Deleted);
    EXPECT_EQ(changes.rows[2].id, books[4]->id());

    ASSERT_TRUE(context.save()); // nothing pending: no signal
    EXPECT_EQ(saved.count(), 1);
}

// Changes are saved shortly after they are made, without a call to save.
TEST(StoreEngine, AutosavesPendingChanges)
{
    TemporaryDataFolder folder;
    const QString path = folder.filePath("books.store");
    auto store = openStore(path);
    auto& context = store->mainContext();
    context.setAutosaveInterval(20);
    QSignalSpy saved(&context, &store::ModelContext::didSave);
    context.create<TestBook>()->title = QStringLiteral("Autosaved");
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1; }, 5000));
    EXPECT_FALSE(context.hasChanges());
    auto other = openStore(path);
    EXPECT_EQ(all<TestBook>(other->mainContext()).at(0)->title(), QStringLiteral("Autosaved"));
}

// Records made by another record's operation before it joined a store join with it; a link to
// a record that never joined is refused at save time.
TEST(StoreEngine, InsertsWhatDetachedRecordsCreatedAndRefusesDanglingLinks)
{
    auto container = ModelContainer::open(testSchema(), ModelConfiguration::memory());
    ASSERT_TRUE(container);
    auto& context = (*container)->mainContext();
    context.setAutosaveInterval(0);
    auto detached = std::make_unique<TestBook>();
    TestPage* page = detached->addPage(5);
    EXPECT_EQ(page->modelContext(), nullptr);
    auto* book = context.insert(std::move(detached));
    EXPECT_EQ(page->modelContext(), &context);
    EXPECT_EQ(all<TestPage>(context), std::vector<TestPage*>{page});
    ASSERT_TRUE(context.save());

    TestShelf outside;
    book->shelf = &outside;
    auto result = context.save();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, store::StoreError::Code::UnsavedLink);
    book->shelf = nullptr;
    EXPECT_TRUE(context.save());
}

// Copies and JSON exports are driven by the same field declarations.
TEST(StoreEngine, CopiesAndExportsRecordsFromTheirFields)
{
    TestBook book;
    book.title = QStringLiteral("Copy me");
    book.target = 90000;
    book.tagsData = QByteArray("[\"a\"]");
    book.createdAt = QDateTime::fromSecsSinceEpoch(978307200 + 86400, QTimeZone::utc());
    TestShelf shelf;
    book.shelf = &shelf;

    auto copy = store::copyOf(book);
    EXPECT_EQ(copy->id(), book.id());
    EXPECT_EQ(copy->title(), book.title());
    EXPECT_EQ(copy->target(), book.target());
    EXPECT_EQ(copy->tagsData(), book.tagsData());
    EXPECT_EQ(copy->shelf(), nullptr);

    const auto j = book.toJson();
    EXPECT_EQ(j.begin().key(), "id");
    EXPECT_EQ(j["title"], "Copy me");
    EXPECT_EQ(j["subtitle"], nullptr);
    EXPECT_EQ(j["target"], 90000);
    EXPECT_EQ(j["createdAt"], 86400.0);
    EXPECT_EQ(j["tagsData"], "WyJhIl0=");
    EXPECT_EQ(j["shelf"], shelf.id().toStdString());
    EXPECT_EQ(j["pages"], json::OrderedJson::array());
}

// A file that is not a store of ours, or is newer, is refused and left byte for byte as it was.
TEST(StoreEngine, RefusesForeignDamagedOrNewerFilesWithoutTouchingThem)
{
    TemporaryDataFolder folder;
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        store::StoreError::Code code;
    };
    const std::vector<Case> cases{
        {"random bytes",
         [](const QString& p) {
             QByteArray bytes;
             for (int i = 0; i < 8192; ++i)
                 bytes.append(char((i * 7919 + 13) % 251));
             writeFile(p, bytes);
         },
         store::StoreError::Code::NotAStore},
        {"text file", [](const QString& p) { writeFile(p, "chapter one\nit was a dark night\n"); },
         store::StoreError::Code::NotAStore},
        {"damaged store",
         [](const QString& p) {
             { auto s = openStore(p); s->mainContext().create<TestBook>(); ASSERT_TRUE(s->mainContext().save()); }
             QByteArray bytes = readFile(p);
             bytes.replace(0, 16, "NOT SQLITE AT AL");
             writeFile(p, bytes);
         },
         store::StoreError::Code::NotAStore},
        {"another program's database",
         [](const QString& p) { ASSERT_TRUE(execOutside(p, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('x');")); },
         store::StoreError::Code::NotAStore},
        {"newer store",
         [](const QString& p) {
             { auto s = openStore(p); }
             ASSERT_TRUE(execOutside(p, "PRAGMA user_version = 20000"));
         },
         store::StoreError::Code::NewerVersion},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("case%1.store").arg(++n));
        c.make(path);
        const QByteArray before = readFile(path);
        ASSERT_FALSE(before.isEmpty());
        auto opened = ModelContainer::open(testSchema(), ModelConfiguration::file(path));
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().code, c.code);
        EXPECT_TRUE(opened.error().description().contains(path));
        EXPECT_EQ(readFile(path), before);
        EXPECT_EQ(QFileInfo(path + "-wal").size(), 0);
    }
}

// A healthy store on a disk with no room left is not called damaged (an author might move it
// aside): the message names the full disk and what to do, and the file is left as it is. The
// disk is a tiny file system of its own, mounted for the test (skipped where that is not allowed).
TEST(StoreEngine, AFullDiskIsNamedAsSuchNotAsADamagedStore)
{
    TemporaryDataFolder folder;
    const QString mountPoint = folder.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=512k"), QStringLiteral("tmpfs"), mountPoint});
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        GTEST_SKIP() << "no permission to mount a small file system here";
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mountPoint}); });

    const QString path = QDir(mountPoint).filePath(QStringLiteral("default.store"));
    {
        auto store = openStore(path);
        ASSERT_TRUE(store);
        store->mainContext().create<TestBook>();
        ASSERT_TRUE(store->mainContext().save());
    }
    const QByteArray before = readFile(path);
    // Everything else the disk can take goes to one file.
    {
        QFile filler(QDir(mountPoint).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

    auto opened = ModelContainer::open(testSchema(), ModelConfiguration::file(path));
    ASSERT_FALSE(opened);
    const QString text = opened.error().description();
    EXPECT_NE(opened.error().code, store::StoreError::Code::NotAStore) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("disk that holds the store is full"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("damaged"))) << text.toStdString();
    EXPECT_EQ(readFile(path), before);
}

// An older layout of our own (a table without a newer column, a type without a table) opens
// with its data kept; the missing field reads its default.
TEST(StoreEngine, MigratesAnOlderLayoutAndKeepsItsData)
{
    TemporaryDataFolder folder;
    const QString path = folder.filePath("old.store");
    ASSERT_TRUE(execOutside(path,
        "PRAGMA application_id = 1297237580; PRAGMA user_version = 1;"
        "CREATE TABLE TestBook (_pk INTEGER PRIMARY KEY, id TEXT, title TEXT, \"order\" INTEGER, extra TEXT);"
        "INSERT INTO TestBook VALUES (4, 'B0D1E5A2-0000-4000-8000-000000000001', 'Kept', 12, 'unknown column');"));
    {
        auto store = openStore(path);
        ASSERT_TRUE(store);
        auto& context = store->mainContext();
        auto books = all<TestBook>(context);
        ASSERT_EQ(books.size(), 1u);
        EXPECT_EQ(books[0]->title(), QStringLiteral("Kept"));
        EXPECT_EQ(books[0]->order(), 12);
        EXPECT_EQ(books[0]->confidence(), 1.0); // column added: the default
        EXPECT_EQ(books[0]->tagsData(), std::nullopt);
        books[0]->confidence = 0.5;
        context.create<TestBook>();
        ASSERT_TRUE(context.save());
    }
    auto store = openStore(path);
    auto books = all<TestBook>(store->mainContext());
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0]->confidence(), 0.5);
    EXPECT_EQ(books[1]->storeKey(), 5);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT extra FROM TestBook WHERE _pk = 4", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "unknown column");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Killing a process in the middle of its saves never damages the file: it opens, passes
// SQLite's integrity check and holds exactly one whole save.
TEST(StoreEngine, KillingAWriterMidSaveKeepsTheFileWhole)
{
    TemporaryDataFolder folder;
    const QString path = folder.filePath("killed.store");
    {
        auto store = openStore(path);
        auto* book = store->mainContext().create<TestBook>();
        for (int i = 0; i < 300; ++i)
            book->addPage(0);
        ASSERT_TRUE(store->mainContext().save());
    }
    for (int round = 0; round < 3; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(MIREFELL_STORE_WRITER), {path});
        ASSERT_TRUE(writer.waitForReadyRead(15000));
        EXPECT_EQ(writer.readLine().trimmed(), "started");
        QThread::msleep(30 + 40 * round); // killed at a later moment of its writes each round
        ::kill(pid_t(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(5000));

        auto store = openStore(path);
        ASSERT_TRUE(store);
        auto pages = all<TestPage>(store->mainContext());
        ASSERT_EQ(pages.size(), 300u);
        const qint64 generation = pages[0]->number();
        EXPECT_GE(generation, 1);
        for (auto* page : pages) {
            ASSERT_EQ(page->number(), generation);
            ASSERT_EQ(page->text(), QString(2000, QChar(u'a' + int(generation % 26))));
        }
        store.reset();
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}
