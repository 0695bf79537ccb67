#include "services/editor/RevisionSnapshotStore.h"

#include "platform/Settings.h"
#include "platform/preferences/EditorPreferences.h"
#include "platform/Uuid.h"
#include "support/QtWarningGuard.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QMutex>

#include <plist/plist.h>

#include <gtest/gtest.h>

using namespace mirefell;
using Store = RevisionSnapshotStore;

namespace revision_snapshot_store_tests {

template <class T>
T wait(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

QDateTime at(int minutes)
{
    return QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC).addSecs(minutes * 60);
}

// The names of the files in a folder, sorted as text, as one readable string.
std::string fileNames(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    std::sort(names.begin(), names.end());
    return names.join(' ').toStdString();
}

std::string names(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list.join(' ').toStdString();
}

int fileCount(const QString& folder) { return int(QDir(folder).entryList(QDir::Files | QDir::Hidden).size()); }

Store::Snapshot snapshotOf(const QString& documentID, const QString& text, int minute,
                           std::optional<QString> previousID = std::nullopt)
{
    Store::Snapshot s;
    s.id = Uuid::make();
    s.previousID = previousID;
    s.documentID = documentID;
    s.modifiedAt = at(minute);
    s.format = QStringLiteral("plainText");
    s.content = text.toUtf8();
    s.text = text;
    return s;
}

void writeSnapshotFile(const QString& folder, std::uint64_t number, const Store::Snapshot& snapshot)
{
    QDir().mkpath(folder);
    ASSERT_TRUE(test::writeFile(QDir(folder).filePath(Store::fileName(number)), *snapshot.encode()));
}

class RevisionStoreTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString document = Uuid::make();

    std::unique_ptr<Store> makeStore(int count = 10, qint64 bytes = Store::defaultMaximumBytes)
    {
        return std::make_unique<Store>(root.filePath("RevisionSnapshots"), count, bytes, false);
    }
    QString folder() const { return root.filePath("RevisionSnapshots/" + document); }

    void record(Store& store, const QString& text, int minute,
                const std::optional<Store::EditorPayload>& payload = std::nullopt)
    {
        store.record(document, at(minute), "plainText", text.toUtf8(), text, payload);
        store.drain().waitForFinished();
    }
};

} // namespace revision_snapshot_store_tests

using namespace revision_snapshot_store_tests;

TEST_F(RevisionStoreTest, CountLimitFromArgumentOrDevicePreference)
{
    EXPECT_EQ(makeStore(0)->maximumCount(), 1);
    EXPECT_EQ(makeStore(-3)->maximumCount(), 1);
    EXPECT_EQ(makeStore(7)->maximumCount(), 7);
    EXPECT_EQ(makeStore(10, 0)->maximumBytes(), 1);

    test::TemporaryDataFolder xdg;   // the suite is a settings file of its own
    Store preferred(root.filePath("p"), 3, 1000, true, QStringLiteral("revision-tests"));
    auto suite = Settings::suite(QStringLiteral("revision-tests"));
    EXPECT_EQ(preferred.maximumCount(), 10);   // absent: the default, not the argument
    const std::vector<std::pair<QVariant, int>> cases{
        {0, 10}, {7, 10}, {51, 10}, {-5, 10}, {5, 5}, {20, 20}, {50, 50}, {QStringLiteral("oops"), 10}};
    for (const auto& [stored, expected] : cases) {
        suite->setValue(EditorPreferences::revisionHistoryMaximumCount.key(), stored);
        ASSERT_TRUE(suite->sync());
        EXPECT_EQ(preferred.maximumCount(), expected) << stored.toString().toStdString();
    }
}

TEST_F(RevisionStoreTest, RecordsChainsAndKeepsTheNewestWithinTheCount)
{
    auto store = makeStore(10);
    for (int i = 1; i <= 12; ++i)
        record(*store, QStringLiteral("Draft number %1").arg(i), i);

    QStringList expected;
    for (int i = 3; i <= 12; ++i)
        expected << Store::fileName(i);
    EXPECT_EQ(fileNames(folder()), names(expected));

    auto snapshots = wait(store->snapshots(document));
    ASSERT_TRUE(snapshots);
    ASSERT_EQ(snapshots->size(), 10u);
    EXPECT_EQ(snapshots->front().text, "Draft number 3");
    EXPECT_EQ(snapshots->back().text, "Draft number 12");
    for (size_t i = 1; i < snapshots->size(); ++i) {
        EXPECT_EQ((*snapshots)[i].previousID, (*snapshots)[i - 1].id);
        EXPECT_EQ((*snapshots)[i].documentID, document);
    }
    // "Draft number 11" -> "Draft number 12": one unit replaced at 14.
    EXPECT_EQ(snapshots->back().change, (Store::TextChange{14, 1, 1}));

    auto entries = wait(store->entries(document));
    ASSERT_TRUE(entries && entries->size() == 10u);
    EXPECT_EQ(entries->front(), Store::Entry::from(snapshots->back()));   // newest first
    auto latest = wait(store->latestSnapshot(document));
    ASSERT_TRUE(latest && latest->has_value());
    EXPECT_EQ((*latest)->id, snapshots->back().id);

    // A revision that retention deleted is unavailable.
    record(*store, "Draft number 13", 13);
    auto gone = wait(store->snapshot(snapshots->front().id, document));
    ASSERT_FALSE(gone);
    EXPECT_TRUE(gone.error().is(Store::HistoryError::unavailable));
    EXPECT_EQ(gone.error().description(), "The selected revision is unavailable.");
    EXPECT_TRUE(wait(store->snapshot(snapshots->back().id, document)));

    // Count 1: every record leaves only its own file.
    auto single = std::make_unique<Store>(root.filePath("single"), 0, Store::defaultMaximumBytes, false);
    single->record(document, at(1), "rtf", "a", "a", std::nullopt);
    single->record(document, at(2), "rtf", "b", "b", std::nullopt);
    single->drain().waitForFinished();
    EXPECT_EQ(fileNames(root.filePath("single/" + document)), names({Store::fileName(2)}));
}

TEST_F(RevisionStoreTest, RecordSkipsOlderEqualAndOversizedStates)
{
    auto store = makeStore();
    record(*store, "Saved", 10);
    record(*store, "Older", 9);                 // earlier than the newest: nothing
    record(*store, "Saved", 20);                // same state, later time: nothing
    EXPECT_EQ(fileCount(folder()), 1);
    record(*store, "Saved", 21, Store::EditorPayload{QByteArray("{\\rtf1 Saved}"), std::nullopt});
    EXPECT_EQ(fileCount(folder()), 2);   // differs in its payload only
    record(*store, "Saved", 22, Store::EditorPayload{});
    EXPECT_EQ(fileCount(folder()), 3);   // an empty payload is not an absent one

    // Larger than the byte limit after encoding: never written, the history stays as it was.
    const std::string before = fileNames(folder());
    auto small = std::make_unique<Store>(root.filePath("RevisionSnapshots"), 10, 2000, false);
    small->record(document, at(30), "plainText", QByteArray(3000, 'x'), "big", std::nullopt);
    small->drain().waitForFinished();
    EXPECT_EQ(fileNames(folder()), before);
    EXPECT_EQ(wait(small->snapshots(document))->back().text, "Saved");

    // A byte limit of 1 writes nothing at all.
    auto none = std::make_unique<Store>(root.filePath("none"), 10, 0, false);
    none->record(document, at(1), "rtf", "a", "a", std::nullopt);
    none->drain().waitForFinished();
    EXPECT_FALSE(QFileInfo::exists(root.filePath("none/" + document)));
}

TEST_F(RevisionStoreTest, ByteRetentionKeepsOlderSmallerFilesAfterDeletingLargerOnes)
{
    // Existing revisions oldest to newest of about 30, 50 and 20 units, a new one of 40, and a
    // limit of their total (100): it holds the new one, the 20 and the 30 but not the 50 besides.
    const Store::Snapshot a = snapshotOf(document, QString(300, 'a'), 1);
    const Store::Snapshot b = snapshotOf(document, QString(500, 'b'), 2, a.id);
    const Store::Snapshot c = snapshotOf(document, QString(200, 'c'), 3, b.id);
    const QString text(400, 'n');
    Store::Snapshot probe = snapshotOf(document, text, 50, c.id);
    probe.change = Store::TextChange::from(c.text, text);
    const qint64 n = probe.encode()->size();
    writeSnapshotFile(folder(), 1, a);
    writeSnapshotFile(folder(), 2, b);
    writeSnapshotFile(folder(), 3, c);
    const auto size = [&](int number) { return QFileInfo(QDir(folder()).filePath(Store::fileName(number))).size(); };

    ASSERT_TRUE(size(1) < n && n < size(2));
    auto store = makeStore(10, size(1) + size(2) + size(3));
    record(*store, text, 50);

    EXPECT_EQ(fileNames(folder()), names({Store::fileName(1), Store::fileName(3), Store::fileName(4)}));
    EXPECT_EQ(size(4), n);
}

TEST_F(RevisionStoreTest, ReadsSkipBadFilesAndPruneThemOnlyOverTheByteLimit)
{
    auto store = makeStore(10, 100000);
    record(*store, "First", 1);
    record(*store, "Second", 2);

    // Files the history ignores, files it cannot read, and a snapshot of another document.
    const QString other = Uuid::make();
    writeSnapshotFile(folder(), 3, snapshotOf(other, "Not mine", 3));
    test::writeFile(QDir(folder()).filePath(Store::fileName(4)), QByteArray("bplist00garbage"));
    test::writeFile(QDir(folder()).filePath("00000000000000000005.PLIST"), "ignored");
    test::writeFile(QDir(folder()).filePath("notes.txt"), "ignored");
    QDir(folder()).mkpath("00000000000000000006.plist");

    auto entries = wait(store->entries(document));
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 2u);
    EXPECT_EQ(fileCount(folder()), 6);   // within the limit: nothing deleted

    // A new record numbers after the last snapshot file, readable or not.
    record(*store, "Third", 5);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder()).filePath(Store::fileName(5))));
    EXPECT_EQ(wait(store->latestSnapshot(document))->value().text, "Third");

    // Over the limit, the next read prunes: undecodable and foreign files go, the newest stay.
    test::writeFile(QDir(folder()).filePath(Store::fileName(7)), QByteArray(100000, 'x'));
    auto usage = wait(store->usage(document));
    ASSERT_TRUE(usage);
    EXPECT_EQ(fileNames(folder()), names({"00000000000000000005.PLIST", Store::fileName(1), Store::fileName(2),
                                          Store::fileName(5), "notes.txt"}));
    qint64 expected = 0;
    for (int i : {1, 2, 5})
        expected += QFileInfo(QDir(folder()).filePath(Store::fileName(i))).size();
    EXPECT_EQ(*usage, expected);
    EXPECT_TRUE(QFileInfo(QDir(folder()).filePath("00000000000000000006.plist")).isDir());

    EXPECT_EQ(*wait(store->usage(Uuid::make())), 0);
}

TEST_F(RevisionStoreTest, RemoveDeletesTheFolderUnlessARestoreHoldsIt)
{
    auto store = makeStore();
    store->remove(Uuid::make());   // never had history: silent
    record(*store, "Text", 1);
    store->remove(document);
    store->drain().waitForFinished();
    EXPECT_FALSE(QFileInfo::exists(folder()));

    // Removed while a restore runs: nothing happens, then or when the restore ends; the folder
    // and every file in it stay.
    record(*store, "Before restore", 2);
    auto latest = wait(store->latestSnapshot(document))->value();
    Store::Snapshot restored = snapshotOf(document, "Restored", 3, latest.id);
    ASSERT_TRUE(wait(store->prepareRestore(latest, restored, false)));
    store->remove(document);
    ASSERT_TRUE(wait(store->finishRestore(restored)));
    EXPECT_EQ(fileCount(folder()), 2);
    store->endRestore(document).waitForFinished();
    EXPECT_EQ(fileCount(folder()), 2);
    EXPECT_EQ(wait(store->entries(document))->size(), 2u);

    // Once the restore has ended, a removal goes through.
    store->remove(document);
    store->drain().waitForFinished();
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(RevisionStoreTest, BadDocumentIdsAndUnreadableFoldersFailWithoutTouchingAnything)
{
    auto store = makeStore();
    for (const QString& id : {QStringLiteral("../escape"), QStringLiteral(""), QStringLiteral("/tmp")}) {
        store->record(id, at(1), "rtf", "x", "x", std::nullopt);
        store->remove(id);
        auto read = wait(store->entries(id));
        ASSERT_FALSE(read);
        EXPECT_TRUE(read.error().is(Store::HistoryError::unavailable));
    }
    store->drain().waitForFinished();
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});

    // The document's folder is a file: reads and restore steps report the failure.
    QDir().mkpath(root.filePath("RevisionSnapshots"));
    test::writeFile(folder(), "not a folder");
    auto entries = wait(store->entries(document));
    ASSERT_FALSE(entries);
    EXPECT_EQ(entries.error().domain, Store::Error::fileDomain);
    auto recovery = snapshotOf(document, "Current", 1);
    EXPECT_FALSE(wait(store->prepareRestore(recovery, snapshotOf(document, "Old", 2, recovery.id), true)));
    EXPECT_FALSE(wait(store->finishRestore(snapshotOf(document, "Old", 2, recovery.id))));
    EXPECT_EQ(test::readFile(folder()), "not a folder");
}

// Which thread wrote each message, for as long as the value lives.
struct LoggingThreads {
    LoggingThreads() { s_previous = qInstallMessageHandler(&LoggingThreads::handle); }
    ~LoggingThreads() { qInstallMessageHandler(s_previous); }
    static QStringList names()
    {
        QMutexLocker lock(&s_mutex);
        return s_names;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            QMutexLocker lock(&s_mutex);
            s_names << QThread::currentThread()->objectName();
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_names;
};

// A record refused while a restore holds the history is logged with its code, from the store's
// own named thread.
TEST_F(RevisionStoreTest, RecordFailuresAreLoggedWithTheirCode)
{
    test::QtWarningGuard guard;
    LoggingThreads threads;
    auto store = makeStore();
    record(*store, "Current", 1);
    auto latest = wait(store->latestSnapshot(document))->value();
    ASSERT_TRUE(wait(store->prepareRestore(latest, snapshotOf(document, "Old", 2, latest.id), false)));

    const qsizetype before = guard.warnings().size();
    record(*store, "Typed during the restore", 3);
    EXPECT_EQ(fileCount(folder()), 1);
    const QStringList logged = guard.warnings().mid(before);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.front(), "Could not record a local revision snapshot. Error code: 2");
    ASSERT_FALSE(LoggingThreads::names().isEmpty());
    EXPECT_EQ(LoggingThreads::names().back(), QStringLiteral("com.korvath.Lorvane.revision-snapshots"));
    store->endRestore(document).waitForFinished();
}

// Bytes changed on disk: the damaged revision is listed as damaged and never handed out as a
// good one; truncated and garbage files stay hidden. Retention on write counts every snapshot
// file by its size alone, readable or not, so the oldest files go first.
TEST_F(RevisionStoreTest, DamagedAndUnreadableFilesNeverPassForGoodAndCountLikeAnyOther)
{
    auto store = makeStore(10);
    const auto textOf = [](int i) { return QStringLiteral("The lantern by the river, draft %1. ").arg(i).repeated(80); };
    for (int i = 1; i <= 10; ++i)
        record(*store, textOf(i), i);
    const QString newest = QDir(folder()).filePath(Store::fileName(10));
    QByteArray bytes = test::readFile(newest);
    for (qsizetype at = 500; at < bytes.size(); at += 997)
        bytes[at] = char(bytes[at] ^ 0x20);
    ASSERT_TRUE(test::writeFile(newest, bytes));
    const QString truncated = QDir(folder()).filePath(Store::fileName(4));
    ASSERT_TRUE(test::writeFile(truncated, test::readFile(truncated).left(300)));
    const QString garbage = QDir(folder()).filePath(Store::fileName(7));
    ASSERT_TRUE(test::writeFile(garbage, QByteArray(2000, 'g')));

    auto entries = wait(store->entries(document)).value();
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_TRUE(entries.front().damaged);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const Store::Entry& e) { return e.damaged; }), 1);
    auto read = wait(store->snapshot(entries.front().id, document));
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is(Store::HistoryError::unavailable));
    EXPECT_EQ(read.error(), Store::damagedRevision());
    EXPECT_EQ(wait(store->latestSnapshot(document))->value().text, textOf(9));
    EXPECT_EQ(wait(store->snapshots(document))->size(), 7u);

    // The next saves follow on from the newest good revision; the count takes the oldest files.
    for (int i = 11; i <= 13; ++i)
        record(*store, textOf(i), i);
    QStringList kept;
    const std::vector<Store::Snapshot> after = wait(store->snapshots(document)).value();
    for (const Store::Snapshot& s : after)
        kept << s.text.left(40);
    QStringList expected;
    for (int i : {5, 6, 8, 9, 11, 12, 13})
        expected << textOf(i).left(40);
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(fileCount(folder()), 10);
    EXPECT_TRUE(QFileInfo::exists(newest) && QFileInfo::exists(truncated) && QFileInfo::exists(garbage));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath(Store::fileName(3))));
    ASSERT_EQ(after.size(), 7u);
    EXPECT_EQ(after[4].previousID, after[3].id);   // draft 11 follows draft 9, not the damaged 10
    EXPECT_EQ(wait(store->entries(document))->size(), 8u);   // 13 to 5 without the garbage and the cut file
}

// Over the byte limit, a read keeps, newest first, what fits and decodes: a damaged revision
// still decodes, so it stays (listed as damaged); what does not decode goes.
TEST_F(RevisionStoreTest, PruningOnReadKeepsDamagedRevisionsThatStillDecode)
{
    const auto textOf = [](int i) { return QStringLiteral("Harbour lights, take %1. ").arg(i).repeated(20); };
    auto store = makeStore(10);
    for (int i = 1; i <= 3; ++i)
        record(*store, textOf(i), i);
    const QString second = QDir(folder()).filePath(Store::fileName(2));
    QByteArray bytes = test::readFile(second);
    const qsizetype at = bytes.indexOf("take 2");
    ASSERT_GT(at, 0);
    bytes[at + 5] = '7';
    ASSERT_TRUE(test::writeFile(second, bytes));
    const QString garbage = QDir(folder()).filePath(Store::fileName(4));
    ASSERT_TRUE(test::writeFile(garbage, QByteArray(300, 'g')));

    // A store whose byte limit the four files exceed, but the three revisions fit.
    qint64 revisions = 0;
    for (int i = 1; i <= 3; ++i)
        revisions += QFileInfo(QDir(folder()).filePath(Store::fileName(i))).size();
    store = makeStore(10, revisions + 100);
    const std::vector<Store::Entry> entries = wait(store->entries(document)).value();
    EXPECT_FALSE(QFileInfo::exists(garbage));
    EXPECT_TRUE(QFileInfo::exists(second));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[1].damaged);
    EXPECT_FALSE(entries[0].damaged || entries[2].damaged);
    EXPECT_EQ(*wait(store->usage(document)), revisions);
}

// Files the author or another program put into the folder by hand: a revision copied under a
// newer number is listed for each file; a name whose number is above the unsigned 64-bit range
// is no snapshot file, so it is never read, listed, counted or deleted.
TEST_F(RevisionStoreTest, CopiedFilesAreListedEachAndOutOfRangeNamesAreInvisible)
{
    auto store = makeStore(4);
    for (int i = 1; i <= 3; ++i)
        record(*store, QStringLiteral("Draft %1").arg(i), i);
    const QDir dir(folder());
    const QString tooLarge = dir.filePath("99999999999999999999.plist");
    ASSERT_TRUE(QFile::rename(dir.filePath(Store::fileName(3)), tooLarge));
    ASSERT_TRUE(QFile::copy(dir.filePath(Store::fileName(1)), dir.filePath(Store::fileName(3))));
    const QByteArray outOfRange = test::readFile(tooLarge);

    const std::vector<Store::Entry> entries = wait(store->entries(document)).value();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, entries[2].id);   // file 3 is a copy of file 1
    EXPECT_NE(entries[0].id, entries[1].id);
    for (const Store::Entry& e : entries)
        EXPECT_FALSE(e.damaged);
    EXPECT_EQ(wait(store->snapshots(document))->size(), 3u);
    qint64 total = 0;
    for (int i = 1; i <= 3; ++i)
        total += QFileInfo(dir.filePath(Store::fileName(i))).size();
    EXPECT_EQ(*wait(store->usage(document)), total);   // the out-of-range file does not count

    // Numbers follow file 3; retention over the count takes file 1 and leaves the
    // out-of-range file alone.
    record(*store, "Draft 4", 4);
    record(*store, "Draft 5", 5);
    EXPECT_EQ(fileNames(folder()), names({Store::fileName(2), Store::fileName(3), Store::fileName(4),
                                          Store::fileName(5), "99999999999999999999.plist"}));
    EXPECT_EQ(test::readFile(tooLarge), outOfRange);
    EXPECT_EQ(wait(store->latestSnapshot(document))->value().text, "Draft 5");
}

// A file without a digest or a version key (written before digests, or by another program)
// reads as it is, wherever it lies among the files; one that kept its version key but lost
// its digest is damaged.
TEST_F(RevisionStoreTest, OnlyAFileThatSaysItHasADigestIsDamagedWithoutOne)
{
    auto store = makeStore(10);
    // The older history: two files as they were written before digests.
    const auto preDigest = [](const Store::Snapshot& s) {
        plist_t root = nullptr;
        const QByteArray bytes = *s.encode();
        plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
        plist_dict_remove_item(root, "digest");
        plist_dict_remove_item(root, "formatVersion");
        char* out = nullptr;
        uint32_t length = 0;
        plist_to_bin(root, &out, &length);
        plist_free(root);
        QByteArray data(out, qsizetype(length));
        plist_to_bin_free(out);
        return data;
    };
    QDir().mkpath(folder());
    const Store::Snapshot one = snapshotOf(document, "Old one", 1);
    const Store::Snapshot two = snapshotOf(document, "Old two", 2, one.id);
    ASSERT_TRUE(test::writeFile(QDir(folder()).filePath(Store::fileName(1)), preDigest(one)));
    ASSERT_TRUE(test::writeFile(QDir(folder()).filePath(Store::fileName(2)), preDigest(two)));
    record(*store, "New three", 3);
    record(*store, "New four", 4);
    auto entries = wait(store->entries(document)).value();
    ASSERT_EQ(entries.size(), 4u);
    for (const Store::Entry& e : entries)
        EXPECT_FALSE(e.damaged);
    EXPECT_EQ(wait(store->snapshot(two.id, document))->text, "Old two");

    // A file another program wrote after them, without either key: a revision like any other.
    const Store::Snapshot foreign = snapshotOf(document, "Written elsewhere", 5);
    ASSERT_TRUE(test::writeFile(QDir(folder()).filePath(Store::fileName(5)), preDigest(foreign)));
    entries = wait(store->entries(document)).value();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_FALSE(entries.front().damaged);
    EXPECT_EQ(wait(store->latestSnapshot(document))->value().text, "Written elsewhere");

    // The newest file that lost its digest but kept the version key, its text changed.
    const QString newest = QDir(folder()).filePath(Store::fileName(5));
    plist_t root = nullptr;
    const QByteArray bytes = *snapshotOf(document, "Written elsewhere, changed", 5).encode();
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    plist_dict_remove_item(root, "digest");
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &out, &length);
    plist_free(root);
    ASSERT_TRUE(test::writeFile(newest, QByteArray(out, qsizetype(length))));
    plist_to_bin_free(out);
    entries = wait(store->entries(document)).value();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_TRUE(entries.front().damaged);
    const auto refused = wait(store->snapshot(entries.front().id, document));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), Store::damagedRevision());
    EXPECT_EQ(wait(store->latestSnapshot(document))->value().text, "New four");
}
