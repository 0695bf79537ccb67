/*
 * Drives a restore against a real history folder, judging the outcome by the returned errors and
 * by the files left on disk. A restore runs in three steps: prepareRestore reserves the document's
 * history and, if asked, writes the recovery draft; finishRestore writes the restored draft;
 * endRestore releases the reservation. While the reservation stands, competing writes are refused
 * and reads do not prune. The other tests cover retention limits that cannot hold both drafts, and
 * the snapshot preserved before a document is cleared. The fixture gives each test its own
 * temporary root and document ID, so sequence numbers start at 1.
 */
#include "services/editor/RevisionSnapshotStore.h"

#include "platform/Settings.h"
#include "platform/preferences/EditorPreferences.h"
#include "platform/Uuid.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;
using Store = RevisionSnapshotStore;
using HistoryError = Store::HistoryError;

namespace revision_restore_protocol_tests {

// Blocks the test thread until the store's work is done, so each step sees the files the previous
// one left.
template <class T>
T waitFor(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

// A fixed UTC clock: atMinute(30) is 09:30 on the same day, so times compare exactly and do not
// depend on when the test runs.
QDateTime atMinute(int minutes)
{
    return QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC).addSecs(minutes * 60);
}

class RestoreProtocolTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString document = Uuid::make();

    // Every store made here opens the same folder under root, so a second store with other limits
    // sees the snapshots the first one wrote.
    std::unique_ptr<Store> makeStore(int count = 10, qint64 bytes = Store::defaultMaximumBytes)
    {
        return std::make_unique<Store>(root.filePath("history"), count, bytes, false);
    }
    QString folder() const { return root.filePath("history/" + document); }
    int fileCount() const { return int(QDir(folder()).entryList(QDir::Files).size()); }

    // Builds a snapshot without storing it. previousID is what links a draft to the one it
    // follows, and the protocol checks that link; change and editorPayload stay unset.
    Store::Snapshot snapshotOf(const QString& text, int minute, std::optional<QString> previousID = std::nullopt)
    {
        Store::Snapshot s;
        s.id = Uuid::make();
        s.previousID = previousID;
        s.documentID = document;
        s.modifiedAt = atMinute(minute);
        s.format = QStringLiteral("rtf");
        s.content = ("{\\rtf1 " + text + "}").toUtf8();
        s.text = text;
        return s;
    }
    // record hands back no result here, so a refused recording shows only as an unchanged
    // fileCount. The drain makes that count meaningful by waiting for the queued write.
    void record(Store& store, const QString& text, int minute)
    {
        store.record(document, atMinute(minute), "rtf", ("{\\rtf1 " + text + "}").toUtf8(), text, std::nullopt);
        store.drain().waitForFinished();
    }
    // ASSERT_FALSE leaves only this helper, which keeps error() from being read on a success; the
    // calling test carries on after the failure.
    static void expectHistoryError(const Store::Result<void>& result, HistoryError expected)
    {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().historyError(), expected) << result.error().message.toStdString();
    }
};

} // namespace revision_restore_protocol_tests

using namespace revision_restore_protocol_tests;

TEST_F(RestoreProtocolTest, RestoreKeepsTheReplacedDraftAndRecordsTheRestoredOne)
{
    auto store = makeStore();
    record(*store, "Chapter one, first draft.", 1);
    record(*store, "Chapter one, second draft.", 2);
    auto entries = *waitFor(store->entries(document));
    // Entries run from newest to oldest, so back() is the first draft. The snapshots() list
    // further down runs the other way.
    const QString firstID = entries.back().id;

    // The author typed more since the last snapshot: the recovery must be written.
    Store::Snapshot newest = waitFor(store->latestSnapshot(document))->value();
    Store::Snapshot recovery = snapshotOf("Chapter one, unsaved third draft.", 3, newest.id);
    Store::Snapshot old = waitFor(store->snapshot(firstID, document)).value();
    // The chain is newest, recovery, restored: the restored draft names the recovery as its
    // predecessor, although its text comes from the first snapshot.
    Store::Snapshot restored = snapshotOf(old.text, 4, recovery.id);
    ASSERT_TRUE(waitFor(store->prepareRestore(recovery, restored, true)));

    // While reserved: a second restore, a clearing, a record are all refused; reads still work.
    expectHistoryError(waitFor(store->prepareRestore(recovery, restored, false)), HistoryError::changed);
    expectHistoryError(waitFor(store->preserveBeforeClearing(document, atMinute(5), "rtf", "x", "x", "")),
                       HistoryError::changed);
    // The count stays at 3, two recorded drafts plus the recovery, because this recording is
    // dropped.
    record(*store, "Typed meanwhile", 5);
    EXPECT_EQ(fileCount(), 3);
    // A restored snapshot that does not follow the reserved recovery is refused.
    expectHistoryError(waitFor(store->finishRestore(snapshotOf("Other", 4, newest.id))), HistoryError::changed);
    EXPECT_EQ(fileCount(), 3);

    // The refused attempt above did not use up the reservation, so the proper draft can still be
    // finished.
    ASSERT_TRUE(waitFor(store->finishRestore(restored)));
    store->endRestore(document).waitForFinished();
    expectHistoryError(waitFor(store->finishRestore(restored)), HistoryError::changed);   // reservation gone
    store->endRestore(document).waitForFinished();   // ending twice does nothing

    auto all = *waitFor(store->snapshots(document));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2].text, "Chapter one, unsaved third draft.");
    EXPECT_EQ(all[3].text, "Chapter one, first draft.");
    EXPECT_EQ(all[3].previousID, all[2].id);

    // Once ended, recording works again.
    record(*store, "After the restore", 6);
    EXPECT_EQ(fileCount(), 5);
}

TEST_F(RestoreProtocolTest, NoRecoveryFileWhenTheNewestSnapshotIsTheCurrentDraft)
{
    auto store = makeStore();
    record(*store, "Current", 1);
    // The result holds an optional snapshot; value() throws if the history is empty, which fails
    // the test at this point.
    Store::Snapshot newest = waitFor(store->latestSnapshot(document))->value();
    Store::Snapshot restored = snapshotOf("Older", 2, newest.id);
    ASSERT_TRUE(waitFor(store->prepareRestore(newest, restored, false)));
    ASSERT_TRUE(waitFor(store->finishRestore(restored)));
    store->endRestore(document).waitForFinished();
    // Names are zero-padded, so the folder's name order is also sequence order. Two files mean
    // that no separate recovery was written.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), (QStringList{Store::fileName(1), Store::fileName(2)}));

    // A recovery that is not the newest snapshot and is not written: unavailable, no reservation.
    Store::Snapshot stranger = snapshotOf("Not stored", 3, restored.id);
    expectHistoryError(waitFor(store->prepareRestore(stranger, snapshotOf("x", 4, stranger.id), false)),
                       HistoryError::unavailable);
    record(*store, "Recording still works", 5);
    EXPECT_EQ(fileCount(), 3);
}

TEST_F(RestoreProtocolTest, RetentionRefusesWhenBothDraftsCannotBeKept)
{
    // Count limit 1.
    auto single = makeStore(1);
    record(*single, "Saved", 1);
    Store::Snapshot newest = waitFor(single->latestSnapshot(document))->value();
    // The saved draft and the restored one need two places, and the limit leaves one.
    expectHistoryError(waitFor(single->prepareRestore(newest, snapshotOf("Old", 2, newest.id), false)),
                       HistoryError::retention);
    expectHistoryError(waitFor(single->preserveBeforeClearing(document, atMinute(3), "rtf", "{\\rtf1 Other}", "Other", "")),
                       HistoryError::retention);
    EXPECT_EQ(fileCount(), 1);

    // Byte limit below recovery + restored: refused before anything is written.
    Store::Snapshot recovery = snapshotOf(QString(300, 'r'), 3, newest.id);
    Store::Snapshot restored = snapshotOf(QString(300, 'o'), 4, recovery.id);
    const qint64 both = recovery.encode()->size() + restored.encode()->size();
    // One byte short of the two encoded drafts, with a count limit of 10 so that only the bytes
    // can cause the refusal.
    auto tight = std::make_unique<Store>(root.filePath("history"), 10, both - 1, false);
    auto refused = waitFor(tight->prepareRestore(recovery, restored, true));
    expectHistoryError(refused, HistoryError::retention);
    EXPECT_EQ(refused.error().description(), "History cannot retain both drafts. The manuscript was left unchanged.");
    EXPECT_EQ(fileCount(), 1);
    // And no reservation was taken.
    tight->record(document, atMinute(9), "rtf", "{\\rtf1 z}", "z", std::nullopt);
    tight->drain().waitForFinished();
    EXPECT_EQ(fileCount(), 2);
}

TEST_F(RestoreProtocolTest, FinishRestoreUsesTheCountReservedAtPrepare)
{
    // Declared first, so it is destroyed last and outlives the settings suite and the store that
    // use it.
    test::TemporaryDataFolder xdg;
    auto suite = Settings::suite(QStringLiteral("restore-count"));
    EditorPreferences::revisionHistoryMaximumCount.setValue(*suite, 5);
    ASSERT_TRUE(suite->sync());
    // The limit of 1 passed here gives way to the preference of 5, read from the named suite;
    // otherwise the five drafts below would not all remain.
    Store store(root.filePath("history"), 1, Store::defaultMaximumBytes, true, QStringLiteral("restore-count"));
    for (int i = 1; i <= 5; ++i)
        record(store, QStringLiteral("Draft %1").arg(i), i);
    Store::Snapshot newest = waitFor(store.latestSnapshot(document))->value();
    Store::Snapshot restored = snapshotOf("Draft 1", 10, newest.id);
    ASSERT_TRUE(waitFor(store.prepareRestore(newest, restored, false)));

    EditorPreferences::revisionHistoryMaximumCount.setValue(*suite, 50);
    ASSERT_TRUE(suite->sync());
    ASSERT_TRUE(waitFor(store.finishRestore(restored)));
    store.endRestore(document).waitForFinished();
    // The restored draft is the sixth, so one old file is pruned to get back to 5. Under the new
    // preference of 50 all six would have stayed.
    EXPECT_EQ(fileCount(), 5);   // the count of the reservation, not the new preference
}

TEST_F(RestoreProtocolTest, ReadsDoNotPruneWhileARestoreHoldsTheHistory)
{
    auto store = makeStore(10, 4000);
    record(*store, "Saved", 1);
    Store::Snapshot newest = waitFor(store->latestSnapshot(document))->value();
    ASSERT_TRUE(waitFor(store->prepareRestore(newest, snapshotOf("Old", 2, newest.id), false)));
    // 5000 bytes alone exceed the 4000 byte limit. The file has a valid snapshot name but
    // unreadable content, so it takes up room without appearing among the entries.
    test::writeFile(QDir(folder()).filePath(Store::fileName(7)), QByteArray(5000, 'x'));
    EXPECT_EQ(waitFor(store->entries(document))->size(), 1u);
    EXPECT_EQ(fileCount(), 2);   // over the limit, but nothing deleted under the reservation
    store->endRestore(document).waitForFinished();
    // With the reservation gone, the same read now prunes, and the file count drops from 2 to 1.
    EXPECT_EQ(waitFor(store->entries(document))->size(), 1u);
    EXPECT_EQ(fileCount(), 1);
}

TEST_F(RestoreProtocolTest, PreserveBeforeClearing)
{
    auto store = makeStore();

    // No history yet: the saved content becomes the first snapshot.
    ASSERT_TRUE(waitFor(store->preserveBeforeClearing(document, atMinute(1), "rtf", "{\\rtf1 Saved}", "Saved", "{\\rtf1 }")));
    EXPECT_EQ(fileCount(), 1);
    // Saved content equal to the newest snapshot: nothing written.
    ASSERT_TRUE(waitFor(store->preserveBeforeClearing(document, atMinute(2), "rtf", "{\\rtf1 Saved}", "Saved", "{\\rtf1 }")));
    EXPECT_EQ(fileCount(), 1);

    // A newest snapshot later than the document: the preserved one carries the later time.
    record(*store, "Later", 30);
    ASSERT_TRUE(waitFor(store->preserveBeforeClearing(document, atMinute(10), "rtf", "{\\rtf1 Changed}", "Changed", "")));
    Store::Snapshot preserved = waitFor(store->latestSnapshot(document))->value();
    EXPECT_EQ(preserved.text, "Changed");
    // The document's own time is minute 10, but the snapshot before it is from minute 30; taking
    // the later one keeps times from running backwards along the history.
    EXPECT_EQ(preserved.modifiedAt, atMinute(30));
    // "Later" and "Changed" share no first or last letter, so the change spans everything: from 0,
    // 5 units replaced by 7.
    EXPECT_EQ(preserved.change, (Store::TextChange{0, 5, 7}));
    EXPECT_FALSE(preserved.editorPayload);

    // The cleared state must fit beside the preserved one.
    auto tight = std::make_unique<Store>(root.filePath("history"), 10, preserved.encode()->size() + 10, false);
    // The saved content is already the newest snapshot and needs no new file, yet the call is
    // refused: the limit leaves 10 bytes beside it and the cleared content alone has 200.
    expectHistoryError(waitFor(tight->preserveBeforeClearing(document, atMinute(40), "rtf", "{\\rtf1 Changed}", "Changed",
                                                          QByteArray(200, 'c'))),
                       HistoryError::retention);
}
