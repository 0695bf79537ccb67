// The library's revision history and restore, its command notifications, the deletion of a
// book's records, and the paragraph-index source, against real files in temporary folders.
#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/writing/Manuscript.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ParagraphIndexDatabase.h"
#include "services/editor/SqliteParagraphIndex.h"
#include "services/library/SeriesCitationResolution.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "services/editor/PendingEditorContentSyncQuery.h"
#include "services/library/DocumentManager.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/WriteTurnGate.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QBuffer>
#include <QImage>
#include "support/LibraryTestSupport.h"
#include "services/library/SavedManuscriptSource.h"
#include "services/library/RevisionRestorer.h"

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

using namespace mirefell;
using mirefell::test::awaitResult;
using mirefell::test::pumpUntil;

namespace document_manager_revision_tests {

using Snapshot = RevisionSnapshotStore::Snapshot;



// Drives a DocumentManager built over temporary folders and, after a step, compares views of one
// draft: the document in memory, the saved file read back from disk and the entries of the
// revision store. A fixture joins the library to a scripted editor through a shared command
// center, so a save or restore can meet typed text that is handed over at once, after a pause or
// not at all. Edits change memory, an awaited save or restore moves them to disk, and the revision
// store is drained before its entries or folders are examined. Later tests put a paragraph index
// and a model store beside the same library.
QString fileText(const QString& path)
{
    auto text = RtfReader::read(test::readFile(path));
    // A marker instead of an empty string, so that a file the reader rejects cannot pass for a
    // saved empty draft, which some tests expect as QString().
    return text ? text->string() : QStringLiteral("<unreadable>");
}

// An editor of the main window as the library sees it: it answers the pending-content query
// of its own scope, holding typed text back until it is told to publish it.
struct FakeEditor {
    // Not owned. make() points it at the library it built last, so in a test with two libraries
    // the editor belongs to the second.
    DocumentManager* library = nullptr;
    // onFlush hands the text over while the query is being answered, onSettle waits for the
    // library's next pause, and never keeps it, so that each query is answered with a pending
    // report.
    enum class Publish { onFlush, onSettle, never };
    std::optional<QString> held; // typed text not yet in the document
    Publish publishes = Publish::onFlush;
    // Counts just the queries that pass the type and scope checks in answer(), so traffic meant
    // for others does not disturb the expected numbers.
    int queries = 0;

    // Moves the held text into the open document as an unsaved edit. A second call finds nothing
    // held and does nothing, so the text is handed over once.
    void publish()
    {
        if (!held)
            return;
        const QString text = *held;
        // Cleared before the library is touched: a query raised during the edit then finds nothing
        // held and cannot publish the same text twice.
        held.reset();
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        library->markDocumentModified();
    }
    void answer(const CommandNotification& notification)
    {
        // The notification can carry some other object, for which the conversion gives null. The
        // scope is a fixed prefix plus the id of the document open at this moment, so a query
        // about another document, or with none open, is left unanswered.
        auto* query = PendingEditorContentSyncQuery::from(notification.object);
        if (!query || !library->currentDocument()
            || query->scopeID() != QStringLiteral("main-document-editor-") + Uuid::canonical(library->currentDocument()->id))
            return;
        ++queries;
        // A query that merely asks, without flush, moves no text. The order matters: publishing
        // empties held, so the check below reports nothing pending after a successful flush, while
        // text kept under onSettle or never is reported.
        if (query->flush() && publishes == Publish::onFlush)
            publish();
        if (held)
            query->reportPendingSync();
    }
};

// The options passed to a library hold raw pointers to these members and a callback that captures
// the fixture, so a library has to be destroyed first. Tests ensure that by keeping it in a local
// variable of the test body.
class RevisionLibraryTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    std::unique_ptr<Settings> settings = Settings::inMemory();
    CommandCenter commands;
    FakeEditor editor;
    // Number of pauses the library asked for while waiting for an editor. It runs from the start
    // of the test unless a test sets it back to 0.
    int settles = 0;

    QString local() const { return root.filePath(QStringLiteral("local")); }
    // A sibling of the documents folder, not a child, so a test can remove the history or the
    // documents without touching the other.
    QString history() const { return root.filePath(QStringLiteral("history")); }
    // Composes the path and creates nothing, which lets tests use the folder's existence as the
    // sign that a document has a history.
    QString historyFolder(const QUuid& id) const { return history() + u'/' + Uuid::canonical(id); }

    // Builds a library on the fixture's folders. Calling it again in one test gives a second
    // library over the same files, settings and command center.
    std::unique_ptr<DocumentManager> make(const std::function<void(DocumentManager::Options&)>& adjust = {})
    {
        DocumentManager::Options options;
        options.userDefaults = settings.get();
        // Together with the folder override below this keeps the documents inside the temporary
        // folder, whatever account the machine has.
        options.iCloudStorageEnabled = false;
        options.localDocumentsDirectoryOverride = local();
        options.revisionSnapshotsDirectory = history();
        options.commandCenter = &commands;
        // Stands in for the pause that gives an editor time to hand over its text. It finishes at
        // once, so tests count pauses rather than wait for them, and an onSettle editor publishes
        // exactly here.
        options.editorSyncSettle = [this]() -> QCoro::Task<void> {
            ++settles;
            if (editor.publishes == FakeEditor::Publish::onSettle)
                editor.publish();
            co_return;
        };
        // Runs after the defaults are set and before the options are moved away, so a test can
        // replace any of them, for instance reset the snapshot folder to get a library without
        // history.
        if (adjust)
            adjust(options);
        auto library = std::make_unique<DocumentManager>(std::move(options));
        // Off by default so that revisions come from saves the test asks for. Tests of autosave
        // turn it on again after make().
        library->setAutoSaveEnabled(false);
        editor.library = library.get();
        commands.observe(CommandNames::queryPendingEditorContentSync, library.get(),
                         [this](const CommandNotification& n) { editor.answer(n); });
        return library;
    }

    // Changes the document in memory and leaves it marked as unsaved; the file and the history
    // follow with a later save. An empty string gives an empty draft.
    static void setText(DocumentManager& library, const QString& text)
    {
        library.editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        library.markDocumentModified();
    }

    // A new open document saved with `text`, then each of `later` saved in turn.
    WritingDocument savedDocument(DocumentManager& library, const QString& text, const QStringList& later = {},
                                  DocumentFormat format = DocumentFormat::rtf)
    {
        library.createDocument(QStringLiteral("Draft"), true);
        // Set before the first save, so that even the first file and its revision are written in
        // the requested format.
        library.editCurrentDocument([&](WritingDocument& d) { d.originalFormat = format; });
        // One save for each text, hence one revision each: "First" with {"Second"} saves twice and
        // leaves two entries, oldest first.
        for (const QString& each : QStringList{text} + later) {
            setText(library, each);
            // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void
            // and this one returns a document.
            EXPECT_TRUE(QCoro::waitFor(library.saveCurrentDocument(false)));
        }
        drain(library);
        // A copy taken after the last save. It does not follow later edits, so tests use it for
        // the id and the file path and ask the library for current content.
        return *library.currentDocument();
    }

    // Blocks until the store has finished its queued work. A library made without a snapshot
    // folder has no store, and then there is nothing to wait for.
    static void drain(DocumentManager& library)
    {
        if (auto* store = library.revisions().revisionSnapshots())
            store->drain().waitForFinished();
    }

    // The history of one document, oldest entry first. A failed read is recorded as a test failure
    // and gives an empty list, so callers check the size with ASSERT before they index into it.
    std::vector<Snapshot> snapshots(DocumentManager& library, const QUuid& id)
    {
        drain(library);
        auto all = awaitResult(library.revisions().revisionHistory(id));
        EXPECT_TRUE(all);
        return all ? *all : std::vector<Snapshot>{};
    }

    // Keeps the order of the list, so one comparison with the expected texts checks count, order
    // and content together.
    static QStringList texts(const std::vector<Snapshot>& list)
    {
        QStringList result;
        for (const auto& s : list)
            result << s.text;
        return result;
    }
};

// ---- recording and queries -----------------------------------------------------------------

TEST_F(RevisionLibraryTest, EverySaveIsARevisionAndTheHistoryLeavesWithTheDocument)
{
    auto library = make();
    const auto first = savedDocument(*library, QStringLiteral("First"), {QStringLiteral("Second")});
    const auto all = snapshots(*library, first.id);
    ASSERT_EQ(texts(all), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    EXPECT_EQ(all[1].format, QStringLiteral("rtf"));
    // The revision stores the bytes of the saved file, not a fresh encoding of the same text, so
    // the comparison is made byte for byte.
    EXPECT_EQ(all[1].content, test::readFile(library->storageFolders().documentFile(first)));
    EXPECT_EQ(all[1].previousID, all[0].id);

    auto entries = awaitResult(library->revisions().revisionHistoryEntries(first.id));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    // These entries come newest first, the reverse of snapshots(): front() is "Second" here, while
    // all[0] above is "First".
    EXPECT_EQ(awaitResult(library->revisions().revisionText(entries->front().id, first.id)).value(), QStringLiteral("Second"));
    EXPECT_EQ(awaitResult(library->revisions().previewRevision(entries->back().id, first.id))->string(), QStringLiteral("First"));
    EXPECT_GT(awaitResult(library->revisions().revisionHistoryUsage(first.id)).value(), 0);
    // An id that is not in the history gives an error, not an empty text that could be taken for
    // an empty revision.
    EXPECT_FALSE(awaitResult(library->revisions().revisionText(Uuid::make(), first.id)));

    // Untracking and deleting both take the history away; the untracked file stays.
    ASSERT_TRUE(QCoro::waitFor(library->stopTrackingDocument(*library->currentDocument())));
    // Removal of the history may still be queued in the store when the call returns, so the folder
    // is looked at after the drain.
    drain(*library);
    EXPECT_FALSE(QFileInfo::exists(historyFolder(first.id)));
    EXPECT_TRUE(QFile::exists(library->storageFolders().documentFile(first)));
    const auto second = savedDocument(*library, QStringLiteral("Doomed"));
    // Without this check the final one would also hold for a document whose history folder was
    // never created.
    ASSERT_TRUE(QFileInfo::exists(historyFolder(second.id)));
    ASSERT_TRUE(library->removeRecentDocument(second));
    drain(*library);
    EXPECT_FALSE(QFileInfo::exists(historyFolder(second.id)));
}

// Every save keeps a revision of its own, an autosave as much as a save the author asks for or
// a restore, and the history stays one chain from revision to revision.
TEST_F(RevisionLibraryTest, EveryAutosaveSaveAndRestoreKeepsARevisionOfItsOwn)
{
    using namespace std::chrono_literals;
    // Time moves just when the test advances it. The clock is declared before the library because
    // the library keeps a pointer to it.
    test::ManualClock clock;
    auto library = make([&](DocumentManager::Options& o) { o.clock = &clock; });
    library->setAutoSaveEnabled(true);
    const QUuid id = library->createDocument(QStringLiteral("Draft"), true).id;
    // The author types and the autosave delay passes.
    const auto autosave = [&](const QString& text) {
        // Moves on before typing, so that consecutive revisions get clearly different times.
        clock.advance(1min);
        setText(*library, text);
        // Long enough for the autosave delay to run out. The save itself is asynchronous, hence
        // the pumping that follows.
        clock.advance(3s);
        ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges(); }));
        drain(*library);
    };

    // A failed ASSERT inside the lambda returns from the lambda alone; this wrapper makes the
    // failure end the test as well.
    ASSERT_NO_FATAL_FAILURE(autosave(QStringLiteral("One")));
    ASSERT_NO_FATAL_FAILURE(autosave(QStringLiteral("One two")));
    // No time is advanced for this text, so the entry "Kept by hand" comes from the manual save
    // and not from an autosave.
    setText(*library, QStringLiteral("Kept by hand"));
    library->manualSave();
    ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges(); }));
    ASSERT_NO_FATAL_FAILURE(autosave(QStringLiteral("After the save")));
    auto all = snapshots(*library, id);
    ASSERT_EQ(texts(all), (QStringList{"One", "One two", "Kept by hand", "After the save"}));

    // Takes the second of four entries. A restore does not rewind the history: "One two" is added
    // again as a fifth entry, and the entries between stay.
    auto restored = awaitResult(library->restoreActiveRevision(all[1].id, id));
    ASSERT_TRUE(restored) << restored.error().description().toStdString();
    // The restored text stays shown as saved; it does not fall back to idle as a save does.
    EXPECT_EQ(library->saveStatus(), SaveStatus::saved);
    // Gives a delayed status change the time and the event loop turn it would need to run; without
    // both, the second status check would prove nothing.
    clock.advance(3s);
    test::runQueuedWork();
    EXPECT_EQ(library->saveStatus(), SaveStatus::saved);
    ASSERT_NO_FATAL_FAILURE(autosave(QStringLiteral("After the restore")));
    all = snapshots(*library, id);
    ASSERT_EQ(texts(all), (QStringList{"One", "One two", "Kept by hand", "After the save", "One two",
                                       "After the restore"}));
    // The first revision begins the chain, so it has neither a predecessor nor a change to
    // describe.
    EXPECT_FALSE(all[0].previousID);
    EXPECT_FALSE(all[0].change);
    // Each entry points at the one saved just before it, a restored one too: entry 4, "One two",
    // follows entry 3, "After the save", and its change is computed from that text, not from entry
    // 1 it was restored from.
    for (size_t i = 1; i < all.size(); ++i) {
        EXPECT_EQ(all[i].previousID, all[i - 1].id) << i;
        EXPECT_EQ(all[i].change, RevisionSnapshotStore::TextChange::from(all[i - 1].text, all[i].text)) << i;
    }
    // One file per revision: four saves, the restore and the save after it make six.
    EXPECT_EQ(QDir(historyFolder(id)).entryList({QStringLiteral("*.plist")}, QDir::Files).size(), 6);
}

// Emptying a draft that was autosaved with text, on each road an empty draft reaches its file:
// the text stays in the history and comes back through a restore.
TEST_F(RevisionLibraryTest, AnEmptyAutosaveOverTextKeepsTheTextInTheHistory)
{
    using namespace std::chrono_literals;
    // One way for the emptied draft to reach its file. saveEmpty returns whether the save went
    // through; the clock is passed for the road that depends on time.
    struct Road {
        const char* name;
        std::function<bool(DocumentManager&, test::ManualClock&)> saveEmpty;
    };
    const std::vector<Road> roads{
        {"autosave",
         [](DocumentManager& library, test::ManualClock& clock) {
             clock.advance(3s);
             return pumpUntil([&] { return !library.hasUnsavedChanges(); });
         }},
        {"leaving the draft",
         [](DocumentManager& library, test::ManualClock&) {
             return QCoro::waitFor(library.prepareForDocumentTransition());
         }},
        {"quitting",
         [](DocumentManager& library, test::ManualClock&) { return QCoro::waitFor(library.saveBeforeQuitting()); }},
    };
    // Each road starts with its own clock and library and, thanks to the removal at the end, with
    // empty folders, so entries of one road cannot satisfy the checks of the next.
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        test::ManualClock clock;
        auto library = make([&](DocumentManager::Options& o) { o.clock = &clock; });
        library->setAutoSaveEnabled(true);
        const auto created = library->createDocument(QStringLiteral("Draft"), true);
        setText(*library, QStringLiteral("Precious chapter"));
        clock.advance(3s);
        ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges(); }));
        drain(*library);

        // Separates the emptying from the first autosave, so that the two revisions do not share a
        // time.
        clock.advance(10s);
        setText(*library, QString());
        ASSERT_TRUE(road.saveEmpty(*library, clock));
        drain(*library);
        const QString file = library->storageFolders().documentFile(created);
        EXPECT_EQ(fileText(file), QString());
        const auto all = snapshots(*library, created.id);
        // Counted from the end because a road may leave more than two entries. What is fixed is
        // that the last one is empty and the one before it holds the text: with two entries these
        // are indexes 1 and 0.
        ASSERT_GE(all.size(), 2u);
        EXPECT_EQ(all[all.size() - 2].text, QStringLiteral("Precious chapter"));
        EXPECT_EQ(all.back().text, QString());

        auto restored = awaitResult(library->restoreActiveRevision(all[all.size() - 2].id, created.id));
        ASSERT_TRUE(restored) << restored.error().description().toStdString();
        EXPECT_EQ(fileText(file), QStringLiteral("Precious chapter"));
        // The library goes before its folders, so nothing it still has to finish can write into
        // them after the removal.
        library.reset();
        QDir(local()).removeRecursively();
        QDir(history()).removeRecursively();
    }
}

// A payload that cannot be built never stops a save: the file is written and the revision is
// kept without a payload.
TEST_F(RevisionLibraryTest, APayloadThatCannotBeBuiltStillSavesTheDocument)
{
    // The encoder replaces the one that packs the text for the revision's payload. expectPayload
    // says whether the stored revision should carry a payload at all.
    struct Case {
        const char* name;
        RevisionSnapshotStore::EditorPayload::PackageEncoder encoder;
        bool expectPayload;
    };
    const std::vector<Case> cases{
        {"failing encoder",
         [](const AttributedString&) -> Expected<std::optional<QByteArray>, FormatError> {
             return Unexpected(FormatError{QStringLiteral("Package"), 7, QStringLiteral("broken picture")});
         },
         false},
        {"working encoder",
         [](const AttributedString&) -> Expected<std::optional<QByteArray>, FormatError> {
             return std::optional<QByteArray>(QByteArray("PKG"));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The encoder is set before construction, so the very first save already goes through it.
        auto library = make([&](DocumentManager::Options& o) { o.encodePackage = c.encoder; });
        const auto saved = savedDocument(*library, QStringLiteral("# Chapter\n\nWords"), {}, DocumentFormat::markdown);
        // A failing encoder has to go unnoticed here: no unsaved state is left and no error is
        // shown, although the same failure ends a restore in the next test.
        EXPECT_FALSE(library->hasUnsavedChanges());
        EXPECT_FALSE(library->showError());
        EXPECT_TRUE(test::readFile(library->storageFolders().documentFile(saved)).contains("Words"));
        const auto all = snapshots(*library, saved.id);
        ASSERT_EQ(all.size(), 1u);
        // With the failing encoder the whole payload is absent, not just its package field; with
        // the working one it carries the package and an RTF form side by side.
        EXPECT_EQ(all[0].editorPayload.has_value(), c.expectPayload);
        if (c.expectPayload) {
            EXPECT_EQ(all[0].editorPayload->package, QByteArray("PKG"));
            EXPECT_TRUE(all[0].editorPayload->rtf.has_value());
        }
    }
}

// A restore writes both drafts' payloads into the history: when one cannot be built, the restore
// fails with that error before anything is written, and the draft and its history stay as they were.
TEST_F(RevisionLibraryTest, APayloadThatCannotBeBuiltEndsARestoreBeforeAnythingChanges)
{
    // The encoder fails from the start, so the two saves below succeed without payloads and the
    // restore is the first step that has to report the error.
    auto library = make([](DocumentManager::Options& o) {
        o.encodePackage = [](const AttributedString&) -> Expected<std::optional<QByteArray>, FormatError> {
            return Unexpected(FormatError{QStringLiteral("Package"), 7, QStringLiteral("broken picture")});
        };
    });
    const auto saved = savedDocument(*library, QStringLiteral("First draft"), {QStringLiteral("Second draft")},
                                     DocumentFormat::markdown);
    const QString file = library->storageFolders().documentFile(saved);
    // Raw bytes, so that even a rewrite with the same text but another encoding would show up
    // after the refused restore.
    const QByteArray before = test::readFile(file);
    const auto all = snapshots(*library, saved.id);
    ASSERT_EQ(all.size(), 2u);

    auto restored = awaitResult(library->restoreActiveRevision(all.front().id, saved.id));
    ASSERT_FALSE(restored);
    // The encoder's own message has to survive into the error the author gets; a general failure
    // text would not be enough.
    EXPECT_TRUE(restored.error().description().contains(QStringLiteral("broken picture")))
        << restored.error().description().toStdString();
    EXPECT_EQ(test::readFile(file), before);
    // Still two entries: the refused restore leaves neither a copy of the current draft nor a
    // half-finished entry for the old one.
    EXPECT_EQ(texts(snapshots(*library, saved.id)), (QStringList{"First draft", "Second draft"}));
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("Second draft"));
}

// The same promise for a save called directly while autosave is off: emptying the draft and saving
// must not cost the earlier text its place in the history.
TEST_F(RevisionLibraryTest, AnEmptySaveKeepsTheSavedTextInTheHistoryFirst)
{
    auto library = make();
    const auto saved = savedDocument(*library, QStringLiteral("Precious chapter"));
    setText(*library, QString());
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    EXPECT_EQ(fileText(library->storageFolders().documentFile(saved)), QString());
    const auto all = snapshots(*library, saved.id);
    // The entry before the last holds the text and the last one is empty, whether or not further
    // entries come before them.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2].text, QStringLiteral("Precious chapter"));
    EXPECT_EQ(all.back().text, QString());

    // The kept text comes back through a restore.
    auto restored = awaitResult(library->restoreActiveRevision(all[all.size() - 2].id, saved.id));
    ASSERT_TRUE(restored) << restored.error().description().toStdString();
    EXPECT_EQ(fileText(library->storageFolders().documentFile(saved)), QStringLiteral("Precious chapter"));
}

// ---- restoring -----------------------------------------------------------------------------

TEST_F(RevisionLibraryTest, RestoringIntoTheOpenDocumentSavesItsEditsAndKeepsTheReplacedDraft)
{
    auto library = make();
    const auto saved = savedDocument(*library, QStringLiteral("v1"), {QStringLiteral("v2")});
    // The editor still holds "v3" and hands it over only after one pause.
    editor.held = QStringLiteral("v3");
    // The first query finds "v3" pending, the pause publishes it, and the next query finds nothing
    // held, which is why exactly one pause is expected below.
    editor.publishes = FakeEditor::Publish::onSettle;
    const QString v1 = snapshots(*library, saved.id).front().id;
    // The counter has to grow through the restore, so that anyone who remembered the earlier
    // number can tell that the content was replaced.
    const quint64 editsBefore = library->editRevision();

    auto result = awaitResult(library->restoreActiveRevision(v1, saved.id));
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_FALSE(*result); // no warning
    EXPECT_EQ(settles, 1);
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("v1"));
    EXPECT_EQ(fileText(library->storageFolders().documentFile(saved)), QStringLiteral("v1"));
    EXPECT_EQ(library->saveStatus(), SaveStatus::saved);
    EXPECT_FALSE(library->hasUnsavedChanges());
    EXPECT_FALSE(library->isRestoringRevision());
    EXPECT_FALSE(library->revisions().isRestoreInProgress(saved.id));
    EXPECT_GT(library->editRevision(), editsBefore);
    // The remembered hash must belong to the file the restore has just written, not to the "v3"
    // file saved a moment earlier.
    EXPECT_EQ(library->documentEntries().loadedContentHash(saved.id),
              LibraryFiles::contentHash(test::readFile(library->storageFolders().documentFile(saved))));

    // "v3" was saved before the restore and is itself the draft kept: no extra recovery entry.
    const auto all = snapshots(*library, saved.id);
    ASSERT_EQ(texts(all), (QStringList{"v1", "v2", "v3", "v1"}));
    // The restored entry follows the draft it replaced, "v3", and not the "v1" entry its text
    // comes from. It also gets a later time than that draft, although its text is the oldest.
    EXPECT_EQ(all[3].previousID, all[2].id);
    EXPECT_GT(all[3].modifiedAt, all[2].modifiedAt);
}

// Calls the restore below the level of the open document: the test supplies the snapshot, the
// draft to replace and a callback that says whether the caller's document is still the same. The
// steps build on one another, each working on the file and history the previous one left.
TEST_F(RevisionLibraryTest, RestoreProtocolRecordsRecoveryAndHonoursEveryCheck)
{
    auto library = make();
    const auto saved = savedDocument(*library, QStringLiteral("Current draft"));
    const QString file = library->storageFolders().documentFile(saved);
    // savedDocument() has drained the store, so no queued write brings the folder back after this.
    QDir(historyFolder(saved.id)).removeRecursively(); // a document without history

    // Built by hand and absent from the history, which shows that a restore works from the
    // snapshot it is given.
    Snapshot plain;
    plain.id = Uuid::make();
    plain.documentID = Uuid::canonical(saved.id);
    plain.modifiedAt = saved.lastModified.addDays(-1);
    plain.format = QStringLiteral("plainText");
    plain.content = "Plain words";
    plain.text = QStringLiteral("Plain words");

    // Refusals that leave the file alone.
    Snapshot unknownFormat = plain;
    unknownFormat.format = QStringLiteral("pages");
    Snapshot otherDocument = plain;
    otherDocument.documentID = Uuid::make();
    for (const auto& [snapshot, kind] : std::vector<std::pair<Snapshot, LibraryError::Kind>>{
             {unknownFormat, LibraryError::Kind::historyUnavailable},
             {otherDocument, LibraryError::Kind::historyUnavailable}}) {
        // The callback agrees each time, so the refusal can come from the snapshot alone: a format
        // the library does not know, or the id of another document.
        auto refused = awaitResult(library->revisions().restoreRevision(snapshot, saved, [] { return true; }));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, kind);
    }
    // The caller's document changes between the two checks: the reservation is released.
    int asked = 0;
    // True on the first call (1 < 2) and false on the second (2 < 2), so the caller withdraws once
    // the restore has already reserved the document.
    auto overtaken = awaitResult(library->revisions().restoreRevision(plain, saved, [&] { return ++asked < 2; }));
    ASSERT_FALSE(overtaken);
    EXPECT_EQ(overtaken.error().kind, LibraryError::Kind::historyChanged);
    EXPECT_EQ(fileText(file), QStringLiteral("Current draft"));
    // A reservation left behind would keep the document in its restoring phase and stand in the
    // way of the restore that follows.
    EXPECT_FALSE(library->documentEntries().any([](const DocumentEntry& e) { return e.restorePhase == RestorePhase::restoring; }));

    // A revision in another format, over a draft dated in the future and without history.
    WritingDocument replacing = saved;
    // Dated tomorrow, so the current time cannot serve as the time of the restored draft: it would
    // lie before the draft being replaced.
    replacing.lastModified = QDateTime::currentDateTimeUtc().addDays(1);
    auto restored = awaitResult(library->revisions().restoreRevision(plain, replacing, [] { return true; }));
    ASSERT_TRUE(restored) << restored.error().description().toStdString();
    // One millisecond after the replaced draft: 12:00:00.000 tomorrow becomes 12:00:00.001, which
    // keeps the history in time order.
    EXPECT_EQ(restored->document.lastModified, replacing.lastModified.addMSecs(1));
    EXPECT_EQ(fileText(file), QStringLiteral("Plain words"));
    auto all = snapshots(*library, saved.id);
    // The history had been removed, so the restore first records the draft it replaces and then
    // the restored one. The recorded draft starts a new chain and has no predecessor.
    ASSERT_EQ(texts(all), (QStringList{"Current draft", "Plain words"}));
    EXPECT_FALSE(all[0].previousID);
    EXPECT_FALSE(all[0].change);
    EXPECT_EQ(all[1].previousID, all[0].id);
    // The revision came as plain text but is stored in the document's own format, since that is
    // how the file was written.
    EXPECT_EQ(all[1].format, QStringLiteral("rtf"));

    // The restored draft is written but its history entry cannot be: success with the warning.
    Snapshot again = all[0];
    // Set back so that the callback again tells the first check from the second; the history is
    // disturbed on the second.
    asked = 0;
    auto warned = awaitResult(library->revisions().restoreRevision(again, restored->document, [&] {
        if (++asked < 2)
            return true;
        // Another history entry slips in after the reservation was taken.
        const QString folder = historyFolder(saved.id);
        // Sorted by name, so an existing entry is copied in a predictable way. The copy changes
        // the history folder behind the restore's back while the callback still answers true.
        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        QFile::copy(folder + u'/' + files.first(), folder + QStringLiteral("/00000000000009999999.plist"));
        return true;
    }));
    ASSERT_TRUE(warned) << warned.error().description().toStdString();
    // The text is already in the file when the history entry fails, so the result is a success
    // that carries a warning and not an error.
    EXPECT_EQ(warned->warning, RevisionRestorer::restoredHistoryWarning);
    EXPECT_EQ(fileText(file), QStringLiteral("Current draft"));
}

// A write in progress holds a restore off; draining waits for it, or ends when cancelled.
TEST_F(RevisionLibraryTest, ARunningWriteHoldsOffTheRestoreUntilItEnds)
{
    // Its signal is what the replaced save waits for, so the test decides when the write ends.
    // Declared before the library, whose options refer to it.
    WriteTurnGate release;
    auto library = make([&](DocumentManager::Options& o) {
        o.persistenceOverride = [&release](WritingDocument d) -> QCoro::Task<DocumentManager::SaveResult> {
            co_await qCoro(&release, &WriteTurnGate::opened);
            co_return d;
        };
    });
    // Not created through the library: the writer and the restore work from the document passed to
    // them, and its id is enough to count writes.
    WritingDocument document(AttributedString(QStringLiteral("Held")), QStringLiteral("Draft"));
    Snapshot snapshot;
    snapshot.id = Uuid::make();
    snapshot.documentID = Uuid::canonical(document.id);
    snapshot.format = QStringLiteral("plainText");
    snapshot.content = "Old";
    snapshot.text = QStringLiteral("Old");

    // The write runs up to the gate and stops there, which leaves it counted as active. The task
    // is kept so that its result can be awaited at the end.
    auto write = library->writer().persistDocumentSnapshot(document);
    ASSERT_EQ(library->documentEntries()[document.id].activeWrites, 1);
    auto refused = awaitResult(library->revisions().restoreRevision(snapshot, document, [] { return true; }));
    ASSERT_FALSE(refused);
    // The callback agrees, so the running write alone causes the refusal, and the check below
    // shows that the attempt leaves no reservation.
    EXPECT_EQ(refused.error().kind, LibraryError::Kind::historyChanged);
    EXPECT_FALSE(library->documentEntries().any([](const DocumentEntry& e) { return e.restorePhase == RestorePhase::restoring; }));

    auto cancelled = std::make_shared<CancelFlag>();
    cancelled->cancelled = true;
    // The flag is already set, so this returns although the gate is closed. The count stays at 1:
    // giving up the wait does not end the write.
    QCoro::waitFor(library->writer().drainSaves(document.id, cancelled));
    EXPECT_EQ(library->documentEntries()[document.id].activeWrites, 1);
    // Lets the write continue. The drain without a flag then returns once the count is down to 0.
    emit release.opened();
    QCoro::waitFor(library->writer().drainSaves(document.id));
    EXPECT_EQ(library->documentEntries()[document.id].activeWrites, 0);
    EXPECT_TRUE(awaitResult(std::move(write)));
}

TEST_F(RevisionLibraryTest, RestoringIsRefusedWhileAnythingElseHoldsTheDocument)
{
    // Captured by reference in the options, so the test can open and close the pop-out session
    // while the library is alive.
    bool popOutOpen = false;
    auto library = make([&](DocumentManager::Options& o) { o.hasOpenPopOutSession = [&](const QUuid&) { return popOutOpen; }; });
    const auto saved = savedDocument(*library, QStringLiteral("one"), {QStringLiteral("two")});
    const QString first = snapshots(*library, saved.id).front().id;
    // Tries the same restore each time and checks that a refusal leaves nothing behind: both
    // restore flags are down and the file still says "two".
    const auto expectRefused = [&](LibraryError::Kind kind) {
        auto result = awaitResult(library->restoreActiveRevision(first, saved.id));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, kind);
        EXPECT_FALSE(library->isRestoringRevision());
        EXPECT_FALSE(library->revisions().isRestoreInProgress(saved.id));
        EXPECT_EQ(fileText(library->storageFolders().documentFile(saved)), QStringLiteral("two"));
    };

    popOutOpen = true;
    expectRefused(LibraryError::Kind::historyChanged);
    popOutOpen = false;

    // An editor that never hands its text over: three pauses, then the restore gives up.
    editor.held = QStringLiteral("typed");
    editor.publishes = FakeEditor::Publish::never;
    expectRefused(LibraryError::Kind::historyChanged);
    // Both counters run from the start of the test, so the numbers also show that the two saves
    // and the pop-out refusal asked the editor nothing. The course here is flush, pause, flush,
    // pause, flush, pause, then a plain question.
    EXPECT_EQ(settles, 3);
    EXPECT_EQ(editor.queries, 4); // three flushing queries and a last one that only asks
    // Otherwise the text that is still held would be the reason for the next refusals, and they
    // would prove nothing about their own case.
    editor.held.reset();

    // A second selection of the same document while the first is prepared.
    ASSERT_TRUE(awaitResult(library->revisions().selectRestoreRevision(first, saved.id)));
    auto second = awaitResult(library->revisions().selectRestoreRevision(first, saved.id));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, LibraryError::Kind::historyChanged);
    // A successful selection keeps the document marked until it is ended here; the refused second
    // selection has not removed the mark of the first.
    library->revisions().endRestorePreparation(saved.id);
    EXPECT_FALSE(library->revisions().isRestoreInProgress(saved.id));

    // A document that is not the open one.
    library->createDocument(QStringLiteral("Other"), true);
    expectRefused(LibraryError::Kind::historyChanged);

    // Without a history store nothing is offered.
    auto bare = make([](DocumentManager::Options& o) { o.revisionSnapshotsDirectory.reset(); });
    // A library without a store answers with an error and not with an empty list, so "no history
    // kept" stays distinct from "no revisions yet".
    EXPECT_EQ(awaitResult(bare->revisions().revisionHistoryEntries(saved.id)).error().kind, LibraryError::Kind::historyUnavailable);
    EXPECT_EQ(awaitResult(bare->revisions().selectRestoreRevision(first, saved.id)).error().kind,
              LibraryError::Kind::historyUnavailable);
    // The selection that failed has not left the document marked as being restored.
    EXPECT_FALSE(bare->revisions().isRestoreInProgress(saved.id));
}

// Covers which source a revision is read from, case by case. The snapshots are built by hand and
// belong to no document, since decoding needs nothing but the snapshot.
TEST_F(RevisionLibraryTest, RevisionsDecodeFromTheirPayloadOrTheirStoredBytes)
{
    auto library = make([](DocumentManager::Options& o) {
        // Joins both arguments with a bar, so a result such as "PKG|plain" shows that the package
        // was used and that the snapshot's plain text was passed along.
        o.decodePackage = [](const QByteArray& package, const QString& text) -> Expected<AttributedString, FormatError> {
            return AttributedString(QString::fromUtf8(package) + u'|' + text);
        };
    });
    const auto snapshotOf = [](const char* format, QByteArray content, std::optional<RevisionSnapshotStore::EditorPayload> payload,
                               QString text = QStringLiteral("plain")) {
        Snapshot s;
        s.id = Uuid::make();
        s.documentID = Uuid::make();
        s.format = QString::fromLatin1(format);
        s.content = std::move(content);
        s.text = std::move(text);
        s.editorPayload = std::move(payload);
        return s;
    };
    const QByteArray rtf = RtfWriter::write(AttributedString(QStringLiteral("From RTF")));
    // The reader's own version of the text, because a payload's RTF is accepted only if it tells
    // the same text as the snapshot.
    const QString rtfText = RtfReader::read(rtf).value().string();
    struct Case {
        const char* name;
        Snapshot snapshot;
        std::optional<QString> text; // none: unavailable
    };
    const std::vector<Case> cases{
        {"legacy Word is stored as RTF", snapshotOf("doc", rtf, std::nullopt), QStringLiteral("From RTF")},
        {"markdown bytes", snapshotOf("markdown", "Some *words*", std::nullopt), QStringLiteral("Some words")},
        {"payload RTF before the bytes",
         snapshotOf("plainText", "bytes", RevisionSnapshotStore::EditorPayload{rtf, std::nullopt}, rtfText),
         QStringLiteral("From RTF")},
        {"package with the stored content",
         snapshotOf("rtf", rtf, RevisionSnapshotStore::EditorPayload{std::nullopt, QByteArray("PKG")}), QStringLiteral("PKG|plain")},
        {"unknown format", snapshotOf("pages", rtf, std::nullopt), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = library->revisions().decodeRevision(c.snapshot);
        // A case without a text expects a refusal, and the kind of error is checked too, so
        // another failure cannot pass for it.
        if (!c.text) {
            ASSERT_FALSE(decoded);
            EXPECT_EQ(decoded.error().kind, LibraryError::Kind::historyUnavailable);
            continue;
        }
        ASSERT_TRUE(decoded) << decoded.error().description().toStdString();
        // Trimmed, so that white space at the ends does not decide a case that is about the choice
        // of source.
        EXPECT_EQ(decoded->string().trimmed(), *c.text);
    }

    // A payload's RTF takes the line breaks of the snapshot's plain text; RTF that tells another
    // text than the snapshot's is refused, never shown as that revision.
    const QByteArray lines = RtfWriter::write(AttributedString(QStringLiteral("One\nTwo")));
    // Starting from what the reader returns, just the line breaks are changed: "One\nTwo" becomes
    // "One\r\nTwo". The decoded text must equal the second form although the RTF yields the first.
    const QString linesText = RtfReader::read(lines).value().string();
    QString crlf = linesText;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    auto restored = library->revisions().decodeRevision(
        snapshotOf("plainText", "bytes", RevisionSnapshotStore::EditorPayload{lines, std::nullopt}, crlf));
    ASSERT_TRUE(restored) << restored.error().description().toStdString();
    EXPECT_EQ(restored->string(), crlf);
    EXPECT_FALSE(library->revisions().decodeRevision(
        snapshotOf("plainText", "bytes", RevisionSnapshotStore::EditorPayload{lines, std::nullopt}, QStringLiteral("Other"))));

    // Without a package decoder a revision whose package holds its pictures is not guessed at.
    auto plainLibrary = make();
    // Index 3 is the case with a package and stored RTF, so the order of the list above matters.
    // The RTF bytes are readable here, yet the library refuses to show them in place of the
    // package.
    EXPECT_FALSE(plainLibrary->revisions().decodeRevision(cases[3].snapshot));
}

// ---- commands ------------------------------------------------------------------------------

TEST_F(RevisionLibraryTest, EditorQueriesAndRenameNoticesGoThroughTheCommandCenter)
{
    auto library = make();
    const auto saved = savedDocument(*library, QStringLiteral("Saved"));
    // Collects the notices for the whole test, so the count at the end also covers the rename that
    // should do nothing.
    std::vector<CommandNotification> renames;
    commands.observe(CommandNames::documentRenamed, library.get(),
                     [&](const CommandNotification& n) { renames.push_back(n); });

    // Manual save: the editor publishes what it holds, and that is what gets written.
    editor.held = QStringLiteral("Typed just now");
    library->manualSave();
    ASSERT_TRUE(pumpUntil([&] { return library->saveStatus() == SaveStatus::saved; }));
    EXPECT_EQ(fileText(library->storageFolders().documentFile(saved)), QStringLiteral("Typed just now"));

    // The open document's rename: the title as given, one time on every copy, one notice.
    library->renameDocument(QStringLiteral("  New Title"));
    ASSERT_EQ(renames.size(), 1u);
    // The notice carries no object; the document id and the title travel as named values.
    EXPECT_FALSE(renames[0].object.isValid());
    EXPECT_EQ(renames[0].value(QStringLiteral("documentID")).toString(), Uuid::canonical(saved.id));
    EXPECT_EQ(renames[0].value(QStringLiteral("title")).toString(), QStringLiteral("  New Title"));
    // The leading spaces stay: the title is not trimmed in the open document, the recent list or
    // the catalog.
    EXPECT_EQ(library->currentDocument()->title, QStringLiteral("  New Title"));
    EXPECT_EQ(library->recentDocuments().front().title, QStringLiteral("  New Title"));
    EXPECT_EQ(library->documentCatalog().front().title, QStringLiteral("  New Title"));
    EXPECT_EQ(library->recentDocuments().front().lastModified, library->currentDocument()->lastModified);
    EXPECT_EQ(library->documentCatalog().front().lastModified, library->currentDocument()->lastModified);

    // Leaving the document: an editor that keeps its text makes the library stay.
    editor.held = QStringLiteral("Still typing");
    editor.publishes = FakeEditor::Publish::never;
    // Set back because earlier steps may have paused; the three expected below belong to leaving
    // the document.
    settles = 0;
    EXPECT_FALSE(QCoro::waitFor(library->prepareForDocumentTransition()));
    EXPECT_EQ(settles, 3);
    // The refusal to leave keeps the draft unsaved, and "Still typing" stays in the editor, ready
    // for the second attempt below.
    EXPECT_EQ(library->saveStatus(), SaveStatus::unsaved);
    editor.publishes = FakeEditor::Publish::onSettle;
    library->setAutoSaveEnabled(true); // what the editor hands over is then saved on the way out
    EXPECT_TRUE(QCoro::waitFor(library->prepareForDocumentTransition()));
    EXPECT_EQ(fileText(library->storageFolders().documentFile(saved)), QStringLiteral("Still typing"));

    // Quitting writes what the editor holds even with autosave off.
    library->setAutoSaveEnabled(false);
    editor.held = QStringLiteral("Last words");
    editor.publishes = FakeEditor::Publish::onFlush;
    EXPECT_TRUE(QCoro::waitFor(library->saveBeforeQuitting()));
    EXPECT_EQ(fileText(library->storageFolders().documentFile(saved)), QStringLiteral("Last words"));
    // The save on quitting adds to the history like any other, so the newest entry holds the last
    // words.
    EXPECT_EQ(texts(snapshots(*library, saved.id)).last(), QStringLiteral("Last words"));

    // With nothing open the open document's rename renames nothing.
    library->closeDocument();
    ASSERT_FALSE(library->currentDocument());
    library->renameDocument(QStringLiteral("Nobody"));
    // Still the one notice from the first rename, and the catalog keeps its title.
    EXPECT_EQ(renames.size(), 1u);
    EXPECT_EQ(library->documentCatalog().front().title, QStringLiteral("  New Title"));
}

// ---- deleting a book's records -------------------------------------------------------------

// A store that refuses the deletion's save (another program's trigger) keeps every record of
// the book, and the author is told.
TEST_F(RevisionLibraryTest, ARefusedRecordDeletionIsReportedAndCommitsNothing)
{
    // The records live in a store of their own, apart from the library's files, so it can be
    // opened a second time to see what was committed.
    const QString path = root.filePath(QStringLiteral("books.store"));
    auto container = test::openModelStore(path);
    ASSERT_TRUE(container);
    auto& context = container->mainContext();
    auto library = make();
    const auto saved = savedDocument(*library, QStringLiteral("Book text"));
    const QString idText = Uuid::canonical(saved.id);
    // Two kinds of record tied to the same book by its id. The trigger below guards just the
    // manuscript, so the surviving profile shows that the deletion is one unit.
    auto* profile = context.create<EntityProfile>(EntityType::character, QStringLiteral("Mira"));
    profile->documentId.set(idText);
    auto* manuscript = context.create<Manuscript>(QStringLiteral("Book"));
    manuscript->documentId.set(idText);
    ASSERT_TRUE(context.save());
    // SQLite runs the trigger before each row is deleted, and RAISE(ABORT) makes that statement
    // fail with the given message, which is later looked for in the text shown to the author.
    ASSERT_TRUE(test::execOnStoreFile(path, "CREATE TRIGGER refuse BEFORE DELETE ON Manuscript "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    // The call still returns true: the refusal of the store is reported through the error state
    // and not through the result.
    EXPECT_TRUE(library->removeRecentDocument(saved, context));
    EXPECT_TRUE(library->showError());
    EXPECT_TRUE(library->errorMessage().contains(QStringLiteral("refused")));
    auto reopened = test::openModelStore(path);
    // Read through a second container on the same file, so the counts reflect what is on disk and
    // not changes pending in the first context.
    EXPECT_EQ(test::fetchAll<EntityProfile>(reopened->mainContext()).size(), 1u);
    EXPECT_EQ(test::fetchAll<Manuscript>(reopened->mainContext()).size(), 1u);
}

// ---- paragraph-index source ----------------------------------------------------------------

// An index in memory that counts its writes.
class MemoryIndex : public ParagraphIndexDatabase {
public:
    // The fingerprint each book was last indexed with. It is compared by contains() to tell a
    // current entry from an outdated one.
    std::map<QUuid, QString> fingerprints;
    std::map<QUuid, QString> texts;
    int updates = 0;
    // Runs inside update() after the content was handed over and before the entry is stored, which
    // lets a test change the document at that exact moment.
    std::function<void()> duringUpdate;

    // An entry with another fingerprint counts as absent, so the caller is led to update it.
    QCoro::Task<Expected<bool, Error>> contains(IndexedManuscript manuscript, Cancellation) override
    {
        const auto it = fingerprints.find(manuscript.id);
        co_return it != fingerprints.end() && it->second == manuscript.fingerprint;
    }
    // Replaces the entry of the same book, so the maps hold one text per book, the latest one
    // written.
    QCoro::Task<Expected<bool, Error>> update(IndexedManuscript manuscript, ManuscriptParagraphIndex::Source content,
                                              Cancellation) override
    {
        ++updates;
        if (duringUpdate)
            duringUpdate();
        fingerprints[manuscript.id] = manuscript.fingerprint;
        texts[manuscript.id] = content.content.string();
        co_return true;
    }
};

TEST_F(RevisionLibraryTest, TheIndexSeesSavedTextOnly)
{
    auto library = make();
    MemoryIndex index;
    const auto saved = savedDocument(*library, QStringLiteral("Chapter one"));
    // Each call asks anew. The answer has two layers: an error, or a success that may hold no
    // source when there is nothing current to offer.
    const auto source = [&] { return awaitResult(library->savedManuscripts().paragraphIndexSource(saved.id, index)); };

    auto first = source();
    ASSERT_TRUE(first && *first);
    // The fingerprint is the hash of the saved file's bytes, so a book whose file changes gets a
    // new one.
    EXPECT_EQ((*first)->fingerprint, LibraryFiles::contentHash(test::readFile(library->storageFolders().documentFile(saved))));
    EXPECT_EQ((*first)->revision, library->currentDocument()->lastModified);
    EXPECT_EQ(index.texts[saved.id], QStringLiteral("Chapter one"));
    ASSERT_TRUE(source() && index.updates == 1); // current already: nothing rewritten

    // Unsaved edits: no entry and the index keeps the saved text; after the save, the new text.
    setText(*library, QStringLiteral("Chapter two"));
    auto unsaved = source();
    ASSERT_TRUE(unsaved);
    // Unsaved edits are no error: the call succeeds and offers nothing, so readers are not given a
    // text that differs from the one shown.
    EXPECT_FALSE(*unsaved);
    EXPECT_EQ(index.texts[saved.id], QStringLiteral("Chapter one"));
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    auto second = source();
    ASSERT_TRUE(second && *second);
    EXPECT_NE((*second)->fingerprint, (*first)->fingerprint);
    EXPECT_EQ(index.texts[saved.id], QStringLiteral("Chapter two"));

    // An edit made while the index is written: the index is current, the answer withheld.
    setText(*library, QStringLiteral("Chapter three"));
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    // The file already holds "Chapter three" when the edit comes, so the index stores that text.
    // The document on screen has moved on by then, which is why no source is returned.
    index.duringUpdate = [&] { setText(*library, QStringLiteral("typed meanwhile")); };
    auto overtaken = source();
    ASSERT_TRUE(overtaken);
    EXPECT_FALSE(*overtaken);
    EXPECT_EQ(index.texts[saved.id], QStringLiteral("Chapter three"));

    // An unknown id is answered like an unsaved book: success with nothing in it.
    EXPECT_FALSE(awaitResult(library->savedManuscripts().paragraphIndexSource(QUuid::createUuid(), index)).value());

    // A caller that gave up: the cancellation error, and the index is neither asked nor written.
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    // The file now says "typed meanwhile" while the index still holds "Chapter three", so a call
    // that was not cancelled would have to write. The unchanged count therefore shows that the
    // cancellation was obeyed.
    const int updates = index.updates;
    auto cancelled = std::make_shared<CancelFlag>();
    cancelled->cancelled = true;
    const auto given = awaitResult(library->savedManuscripts().paragraphIndexSource(saved.id, index, cancelled));
    ASSERT_FALSE(given);
    EXPECT_TRUE(given.error().isCancellation());
    EXPECT_EQ(index.updates, updates);
    EXPECT_EQ(index.texts[saved.id], QStringLiteral("Chapter three"));
}

// Starts from a passage that matches and then breaks one condition at a time, so each refusal can
// be traced to a single field.
TEST_F(RevisionLibraryTest, APassageMatchesOnlyTheDocumentAndFileItWasIndexedFrom)
{
    auto library = make();
    const auto saved = savedDocument(*library, QStringLiteral("First paragraph\nSecond paragraph"));
    // A copy of the document as shown. It stays the same to the end, so the last refusal can come
    // from the file alone.
    const WritingDocument shown = *library->currentDocument();
    const QString text = shown.content.string();
    const qsizetype at = text.indexOf(QStringLiteral("Second"));
    ManuscriptParagraphIndex::Passage passage;
    passage.documentID = saved.id;
    passage.revision = shown.lastModified;
    passage.title = shown.title;
    // Position, length and text of the second paragraph: it starts at 16, after 15 characters and
    // a line break, and its 16 characters reach the end of the text at 32.
    passage.paragraph = {at, text.size() - at, text.mid(at)};
    passage.fingerprint = library->documentEntries().loadedContentHash(saved.id);
    const auto matches = [&](ManuscriptParagraphIndex::Passage p) { return QCoro::waitFor(library->savedManuscripts().matchesIndexedPassage(p, shown)); };

    EXPECT_TRUE(matches(passage));
    // Each variation differs in one point: a time one second later, no fingerprint, a length of 17
    // that runs past the end, and a text that differs while its range is right.
    auto later = passage;
    later.revision = later.revision.addSecs(1);
    auto noFingerprint = passage;
    noFingerprint.fingerprint.reset();
    auto beyond = passage;
    beyond.paragraph.length += 1;
    auto otherText = passage;
    otherText.paragraph.text = QStringLiteral("Second paragraph!");
    for (const auto& stale : {later, noFingerprint, beyond, otherText})
        EXPECT_FALSE(matches(stale));

    // The file changed on another computer since it was loaded.
    test::writeFile(library->storageFolders().documentFile(saved), RtfWriter::write(AttributedString(QStringLiteral("Elsewhere"))));
    // The passage still fits the document in memory, but its fingerprint is no longer the hash of
    // the file on disk.
    EXPECT_FALSE(matches(passage));
}

// A book indexed from its saved file: its passage becomes a citation stored on a reply in a
// real store, reads back and resolves current; one character changed and saved makes it stale.
// A book deleted from the library leaves its rows in the index, but no reader is handed it.
TEST_F(RevisionLibraryTest, AnIndexedPassageIsCitedResolvedAndForgotten)
{
    auto library = make();
    SqliteParagraphIndex index(root.filePath(QStringLiteral("cache/ParagraphSearch.sqlite")));
    // From here on the library's own paragraphIndexSource() works with this index, so the calls
    // below do not pass it.
    library->setParagraphIndex(&index);

    const auto saved = savedDocument(*library, QStringLiteral("Chapter 1\nThe queen rode north.\nShe slept."));
    auto source = awaitResult(library->paragraphIndexSource(saved.id));
    ASSERT_TRUE(source && *source);
    // The capitals find "queen", so the search ignores case. The source is passed along to say
    // which indexed book to search.
    auto found = awaitResult(index.search(QStringLiteral("QUEEN"), {**source}));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->passages.size(), 1u);
    // The number given here is the one in the label; the rest of the label comes from the title
    // and the heading the passage stands under.
    const auto citation = seriesCitation(1, found->passages.front());
    ASSERT_TRUE(citation);
    EXPECT_EQ(citation->label(), QStringLiteral("[1] Draft \u00B7 Chapter 1"));

    const QString storePath = root.filePath(QStringLiteral("store.sqlite"));
    {
        // The inner block ends this store's life before it is opened again, so the citation read
        // back comes from the file and not from objects in memory.
        auto store = test::openModelStore(storePath);
        auto& context = store->mainContext();
        auto* session = context.create<ChatSession>();
        auto* reply = context.insert(ChatMessage::streamingMessage(session, QStringLiteral("local")));
        session->appendMessage(reply);
        reply->setSeriesAnswerSources(SeriesAnswerSources{1, QStringLiteral("S"), QStringLiteral("Who rode?"), {*citation}});
        ASSERT_TRUE(context.save());
    }
    auto store = test::openModelStore(storePath);
    auto messages = store->mainContext().fetch<ChatMessage>();
    ASSERT_TRUE(messages && messages->size() == 1u);
    const auto stored = messages->front()->seriesAnswerSources();
    ASSERT_TRUE(stored && stored->citations.size() == 1u);
    // Compared as a whole, so a field lost in storing would show here before it could mislead the
    // resolution below.
    EXPECT_EQ(stored->citations.front(), *citation);

    const auto resolved = awaitResult(library->savedManuscripts().resolveSeriesCitation(stored->citations.front()));
    ASSERT_EQ(resolved.kind, SeriesCitationResolution::Kind::current);
    EXPECT_EQ(resolved.passage->paragraph.text, QStringLiteral("The queen rode north."));

    // "north" and "south" have the same length, so position and size of the passage still fit; the
    // change shows in the text and in the file's hash.
    setText(*library, QStringLiteral("Chapter 1\nThe queen rode south.\nShe slept."));
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    EXPECT_EQ(awaitResult(library->savedManuscripts().resolveSeriesCitation(stored->citations.front())).kind,
              SeriesCitationResolution::Kind::stale);
    // The next read of the saved book brings its entry up to date.
    auto updated = awaitResult(library->paragraphIndexSource(saved.id));
    ASSERT_TRUE(updated && *updated);
    // The new word is found through the updated source, which shows that the row's text was
    // rewritten along with its fingerprint.
    EXPECT_EQ(awaitResult(index.search(QStringLiteral("south"), {**updated}))->passages.size(), 1u);

    ASSERT_TRUE(library->removeRecentDocument(*library->currentDocument()));
    // The index still has the row with its fingerprint. It is the library that withholds the
    // deleted book, by answering with success and no source.
    EXPECT_TRUE(*awaitResult(index.contains(**updated)));
    auto gone = awaitResult(library->paragraphIndexSource(saved.id));
    ASSERT_TRUE(gone);
    EXPECT_FALSE(*gone);
}

} // namespace document_manager_revision_tests

using namespace document_manager_revision_tests;

// With the canonical package, a revision of a text with a picture gives the picture back.
TEST_F(RevisionLibraryTest, RevisionsKeepPicturesThroughTheCanonicalPackage)
{
    auto library = make([](DocumentManager::Options& o) { DocumentManager::useCanonicalPackage(o); });
    library->createDocument(QStringLiteral("Draft"), true);
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    // QImage writes into the array through this buffer, which has to be open for writing first.
    // PNG is lossless, so the pixel can be compared exactly at the end.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    AttributedString text(QStringLiteral("Night fell."));
    TextAttributes pictured;
    pictured.attachment = TextAttachment{png, QStringLiteral("png"), QSizeF(12, 9), {}};
    // The picture hangs as an attribute on one placeholder character. With the 11 characters of
    // "Night fell." the text has 12, and the picture sits at index 11.
    text.append(QString(QChar::ObjectReplacementCharacter), pictured);
    library->editCurrentDocument([&](WritingDocument& d) { d.content = text; });
    library->markDocumentModified();
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    const auto all = snapshots(*library, library->currentDocument()->id);
    ASSERT_EQ(all.size(), 1u);
    // Makes sure the package was stored; the plain text of the revision could match without it
    // while the picture was lost.
    ASSERT_TRUE(all[0].editorPayload && all[0].editorPayload->package);
    const auto decoded = library->revisions().decodeRevision(all[0]);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->string(), text.string());
    // The last character, index 11, is where the picture was appended, so a shift of the
    // attributes in the round trip would be noticed.
    const auto& attachment = decoded->attributes(int(text.length()) - 1).attachment;
    ASSERT_TRUE(attachment);
    EXPECT_EQ(QImage::fromData(attachment->data).pixelColor(0, 0), QColor(Qt::red));
}
