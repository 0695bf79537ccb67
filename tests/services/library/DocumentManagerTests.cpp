/*
 * Drives DocumentManager and the stores beneath it over folders under a test root and a shared
 * settings object, then compares files on disk, stored lists and the reported save and sync
 * states. A common path is make(), then savedDocument() for a first text on disk, then
 * editCurrentDocument() followed by markDocumentModified(), and last a save or a step of the
 * clock. A restart is played by destroying one manager and making another over the same settings
 * and folders. Autosave and the saved status follow the hand-moved clock, while saves finish
 * asynchronously, so tests wait with pumpUntil, awaitResult or QCoro::waitFor. Tests that block
 * the global thread pool have to free it and put its thread count back.
 */
#include "models/ModelSchema.h"
#include "models/editor/EditorScoreHistory.h"
#include "models/story/EntityProfile.h"
#include "models/workspace/WorkspaceAsset.h"
#include "models/workspace/WorkspaceNote.h"
#include "models/worldbuilding/Culture.h"
#include "models/writing/Manuscript.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "platform/text/RtfReader.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/library/BookRecordsDeletion.h"
#include "services/library/DocumentManager.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibraryCatalogStore.h"
#include "services/library/LibraryCloudFolder.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/LibraryFolderScan.h"
#include "support/TestFolders.h"

#include <QSignalSpy>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTemporaryDir>

#include <QSemaphore>
#include <QThreadPool>

#include "support/LibraryTestSupport.h"

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include <csignal>

using namespace mirefell;
using mirefell::test::awaitResult;
using mirefell::test::pumpUntil;
using namespace std::chrono_literals;

namespace {

using test::LibraryTest;

// Both managers use the same settings and the same root, so what differs between them comes from
// the flag given to make().
TEST_F(LibraryTest, StartUpPreparesLocalOrCloudFoldersAndReadsRememberedDeletions)
{
    const QString valid = Uuid::make();
    // Four stored ids, one acceptable. The plain words, the UUID in braces and the one with a
    // leading blank are dropped on reading, so the set of remembered deletions compared below
    // holds just the first.
    settings->setValue(QStringLiteral("iCloudDeletedDocumentIDs"), QStringList{valid, QStringLiteral("not-a-uuid"), u'{' + Uuid::make() + u'}', u' ' + Uuid::make()});
    auto localOnly = make(false);
    EXPECT_EQ(localOnly->documentSyncState().kind, DocumentSyncState::Kind::localOnly);
    EXPECT_FALSE(localOnly->cloudFolder().isWatching());
    EXPECT_TRUE(QDir(local()).exists());
    EXPECT_FALSE(localOnly->storageFolders().cloudDocumentsDirectory());
    EXPECT_EQ(localOnly->documentEntries().idsWhere([](const DocumentEntry& e) { return e.cloudDeleted; }), QSet<QUuid>{*Uuid::parse(valid)});
    EXPECT_TRUE(localOnly->autoSaveEnabled());
    // The interval is in seconds. Tests further down that move the clock by 2000ms to set off an
    // autosave count on this default.
    EXPECT_DOUBLE_EQ(localOnly->autoSaveInterval(), 2.0);

    auto withCloud = make(true);
    EXPECT_EQ(withCloud->documentSyncState().kind, DocumentSyncState::Kind::ready);
    EXPECT_TRUE(withCloud->cloudFolder().isWatching());
    EXPECT_TRUE(QDir(cloudDocuments()).exists());
    EXPECT_TRUE(QDir(cloudMetadata()).exists());
    EXPECT_TRUE(withCloud->editorSyncFallbackScopeID().startsWith(QStringLiteral("document-manager-")));
    // The prefix is the same for both managers and the rest is not, so two managers over one
    // settings object still get separate scopes.
    EXPECT_NE(withCloud->editorSyncFallbackScopeID(), localOnly->editorSyncFallbackScopeID());
}

// A folder that cannot be made leaves the library running, its cloud state the error naming the
// folder; the lists still load from whatever storage there is.
TEST_F(LibraryTest, AFolderThatCannotBeMadeIsTheCloudStatesError)
{
    struct Case {
        const char* name;
        QString blocked; // a plain file stands where this folder should be
        bool withCloud;
    };
    // The local folder is needed with or without a cloud folder, so that case runs without one.
    // The metadata folder comes into play with the cloud alone, hence the true.
    for (const Case& c : {Case{"local documents", local(), false}, Case{"cloud metadata", cloudMetadata(), true}}) {
        SCOPED_TRACE(c.name);
        // The case before leaves a plain file in the tree, so the root is emptied. Then just the
        // parent of the blocked path is made again: the file needs it, and the folder itself must
        // not exist.
        QDir(root.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.blocked).path()));
        ASSERT_TRUE(test::writeFile(c.blocked, "not a folder"));
        auto library = make(c.withCloud);
        EXPECT_EQ(library->documentSyncState().kind, DocumentSyncState::Kind::error);
        EXPECT_TRUE(library->documentSyncState().message.contains(c.blocked)) << library->documentSyncState().message.toStdString();
        EXPECT_FALSE(library->cloudFolder().isWatching());
        EXPECT_TRUE(library->isCatalogLoaded());
        // A folder problem at start-up is told through the sync state and leaves alone the error
        // flag that failed saves and deletions raise.
        EXPECT_FALSE(library->showError());
    }
}

// A synced metadata file that cannot be written does not undo the save: the text is on disk and
// saved, and the cloud state carries the failure.
TEST_F(LibraryTest, ASaveWhoseSyncedMetadataCannotBeWrittenStillCounts)
{
    auto library = make(true);
    // The state has to be ready before the folder is broken. Otherwise the error seen at the end
    // could date from start-up and say nothing about the save.
    ASSERT_EQ(library->documentSyncState().kind, DocumentSyncState::Kind::ready);
    ASSERT_TRUE(QDir(cloudMetadata()).removeRecursively());
    // A plain file under the folder's name makes writes below it fail for root as well, which
    // removing write permission would not.
    ASSERT_TRUE(test::writeFile(cloudMetadata(), "not a folder"));
    // The spy is attached after start-up, so the changes it counts come from the save.
    QSignalSpy syncStateChanged(library.get(), &DocumentManager::documentSyncStateChanged);

    const auto saved = savedDocument(*library, QStringLiteral("The queen rode north."));
    EXPECT_FALSE(library->hasUnsavedChanges());
    EXPECT_EQ(library->saveStatus(), SaveStatus::saved);
    EXPECT_EQ(fileText(cloudDocuments() + u'/' + Uuid::canonical(saved.id) + QStringLiteral(".rtf")),
              QStringLiteral("The queen rode north."));
    EXPECT_EQ(library->documentSyncState().kind, DocumentSyncState::Kind::error);
    EXPECT_FALSE(library->documentSyncState().message.isEmpty());
    // Whoever shows the state hears of the change.
    EXPECT_GE(syncStateChanged.size(), 1);
}

// Three files share one id and differ in format and folder, so each lookup shows which of the two
// has more weight.
TEST_F(LibraryTest, FindsTheRecordsOwnFormatBeforeAStrayFileOfAnotherFormat)
{
    auto library = make(true);
    const QUuid id = QUuid::createUuid();
    const QString name = Uuid::canonical(id);
    QDir().mkpath(local());
    test::writeFile(cloudDocuments() + u'/' + name + QStringLiteral(".docx"), "x");
    test::writeFile(cloudDocuments() + u'/' + name + QStringLiteral(".rtf"), "{\\rtf1 stray}");
    test::writeFile(local() + u'/' + name + QStringLiteral(".txt"), "local");
    // With no format asked for, the RTF file wins over the .docx beside it.
    EXPECT_TRUE(library->storageFolders().findDocumentFile(id)->endsWith(QStringLiteral(".rtf")));
    EXPECT_TRUE(library->storageFolders().findDocumentFile(id, DocumentFormat::docx)->endsWith(QStringLiteral(".docx")));
    // A preferred format that exists only in the local folder loses to the cloud copy.
    EXPECT_TRUE(library->storageFolders().findDocumentFile(id, DocumentFormat::plainText)->startsWith(cloudDocuments()));

    // The record's own Markdown file loads even with a stray RTF beside it.
    test::writeFile(cloudDocuments() + u'/' + name + QStringLiteral(".md"), "Chapter text");
    // The record says Markdown and the RTF beside it holds the word "stray", so the text that
    // comes back tells which file was read.
    DocumentCatalogMetadata record{id, QStringLiteral("Book"), QDateTime::currentDateTimeUtc(), {}, DocumentFormat::markdown, {}, false};
    auto loaded = library->catalogStore().loader().loadDocumentFromDisk(id, record, false);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->content.string().trimmed(), QStringLiteral("Chapter text"));
}

TEST(LibraryRecordsTest, StoredListsDecodeEntryByEntry)
{
    const QUuid id = QUuid::createUuid();
    // Six entries, two survivors: "Kept" and "Lower case". The others fail on a format name that
    // does not decode, an id that is no UUID, an id in braces and an id between blanks. The last
    // two share the UUID put in for %3, which does no harm as neither is read.
    const QByteArray stored = QStringLiteral(
        R"([{"id":"%1","title":"Kept","lastModified":10,"previewText":"p"},
            {"id":"%2","title":"Bad","lastModified":10,"previewText":"p","originalFormat":"pdf"},
            {"id":"nope","title":"Bad","lastModified":10,"previewText":"p"},
            {"id":"{%3}","title":"Braced","lastModified":10,"previewText":"p"},
            {"id":" %3 ","title":"Padded","lastModified":10,"previewText":"p"},
            {"id":"%4","title":"Lower case","lastModified":10,"previewText":"p"}])")
                                  .arg(Uuid::canonical(id), Uuid::make(), Uuid::make(), Uuid::make().toLower())
                                  .toUtf8();
    const auto decoded = decodeCatalogRecords(stored);
    // Only the 36-character form is an id: braces or blanks around it fail the record.
    ASSERT_EQ(decoded.records.size(), 2u);
    // Skipped entries are counted and not just dropped, so a caller can tell a short list from a
    // damaged one.
    EXPECT_EQ(decoded.skipped, 4);
    EXPECT_EQ(decoded.records[1].title, QStringLiteral("Lower case"));
    EXPECT_EQ(decoded.records[0].id, id);
    // The stored entry names neither a format nor the fallback flag. Missing fields are no damage:
    // they read as RTF and false.
    EXPECT_EQ(decoded.records[0].originalFormat, DocumentFormat::rtf);
    EXPECT_FALSE(decoded.records[0].titleIsGeneratedStorageFallback);

    DocumentCatalogMetadata withBookmark = decoded.records[0];
    // The length is spelled out because the first byte is zero and a plain C string would end
    // there. Two control bytes and the five of "/path" make 7. The round trip below shows that the
    // zero byte survives the encoding.
    withBookmark.originalFileBookmark = QByteArray("\x00\x01/path", 7);
    const auto again = decodeCatalogRecords(encodeCatalogRecords({decoded.records[0], withBookmark}));
    EXPECT_EQ(again.records[1].originalFileBookmark, withBookmark.originalFileBookmark);
    // A record without a bookmark leaves the key out instead of storing an empty value.
    EXPECT_FALSE(encodeCatalogRecords({decoded.records[0]}).contains("originalFileBookmark"));
    // The signature tells whether a bookmark is there and not what it holds. Other bytes give an
    // equal signature, and no bookmark gives a different one.
    EXPECT_EQ(CatalogMetadataSignature::of(withBookmark),
              CatalogMetadataSignature::of([&] { auto r = withBookmark; r.originalFileBookmark = "other"; return r; }()));
    EXPECT_NE(CatalogMetadataSignature::of(withBookmark), CatalogMetadataSignature::of(decoded.records[0]));

    // Previews count user-perceived characters.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    EXPECT_EQ(libraryPreviewText(family.repeated(201)), family.repeated(200));
    // A text of exactly 200 characters is not shortened and nothing is added to it.
    EXPECT_EQ(libraryPreviewText(QStringLiteral("a").repeated(200)).size(), 200);
    // A long text: the 200th character ends where it does in the whole text, also when it is
    // one long cluster (a letter with a thousand combining marks) or the text ends in one.
    const QString marks = QString(QChar(0x0301)).repeated(1000);
    // The 200th character is the "e" with its 1,000 marks, so the right preview is 199 + 1 + 1,000
    // = 1,200 units long. Cutting by units, or after looking at too short a beginning, would split
    // that character.
    const QString longBook = QStringLiteral("a").repeated(199) + u'e' + marks + QStringLiteral("z").repeated(100000);
    EXPECT_EQ(libraryPreviewText(longBook), QStringLiteral("a").repeated(199) + u'e' + marks);
    EXPECT_EQ(libraryPreviewText(QStringLiteral("b").repeated(500000)), QStringLiteral("b").repeated(200));
    // 151 characters in 1,151 units: far over 200 by units but under it by characters, so the text
    // comes back whole.
    const QString shortWithMarks = QStringLiteral("a").repeated(150) + u'e' + marks;
    EXPECT_EQ(libraryPreviewText(shortWithMarks), shortWithMarks);
}

TEST_F(LibraryTest, OneDamagedStoredEntryKeepsTheRestOfTheCatalog)
{
    QUuid keptId;
    {
        auto library = make();
        keptId = savedDocument(*library, QStringLiteral("Kept text")).id;
        // Copies that still wait for a pause are written out now, so the bytes read back below are
        // the finished catalog.
        library->catalogStore().flushPendingStores();
    }
    auto stored = json::parse(settings->value<QByteArray>(QStringLiteral("documentCatalog"), {}));
    ASSERT_TRUE(stored);
    // The array stays valid JSON and just this record is bad, its id being no UUID and its other
    // fields absent. The loss must therefore stop at one entry.
    stored->push_back({{"id", "broken"}});
    settings->setValue(QStringLiteral("documentCatalog"), json::dump(*stored));
    auto library = make();
    ASSERT_EQ(library->documentCatalog().size(), 1u);
    EXPECT_EQ(library->documentCatalog()[0].id, keptId);
    EXPECT_EQ(library->documentCatalog()[0].content.string(), QStringLiteral("Kept text"));
}

// A file found in the documents folder joins the catalog as it is read, but loading the catalog
// does not rewrite the stored list for it: the folder lists it again at every start.
TEST_F(LibraryTest, AnEntryTheLoaderAddsIsListedWithoutRewritingTheStoredCatalog)
{
    // No manager has run yet to make the folder, and the file has to lie there before the first
    // one starts.
    QDir().mkpath(local());
    const QUuid dropped = QUuid::createUuid();
    // The file name is the id and the extension gives the format. These are the two facts the
    // loader has for a document it finds this way.
    test::writeFile(local() + u'/' + Uuid::canonical(dropped) + QStringLiteral(".txt"), "Dropped in by hand.");
    {
        auto library = make();
        ASSERT_EQ(library->documentCatalog().size(), 1u);
        EXPECT_EQ(library->documentCatalog()[0].id, dropped);
        EXPECT_EQ(library->documentCatalog()[0].originalFormat, DocumentFormat::plainText);
        EXPECT_FALSE(settings->contains(QStringLiteral("documentCatalog")));
    }
    auto again = make();
    ASSERT_EQ(again->documentCatalog().size(), 1u);
    // The id holds across starts because it is read from the file name and not made up at loading
    // time.
    EXPECT_EQ(again->documentCatalog()[0].id, dropped);
}

// A change of a list is stored as it is made; only the copies typing refreshes wait for a pause.
TEST_F(LibraryTest, ListChangesAreStoredAtOnceAndTypingAfterAPause)
{
    auto library = make();
    // With autosave off, the preview that reaches the stored catalog at the end comes from the
    // delayed store and not from a save of the file.
    library->setAutoSaveEnabled(false);
    const auto storedCatalog = [&] {
        return decodeCatalogRecords(settings->value<QByteArray>(QStringLiteral("documentCatalog"), {})).records;
    };
    // The true makes the new document the open one, which the edit below needs. With false a
    // document is listed and the open one stays as it is.
    library->createDocument(QStringLiteral("Harbor"), true);
    ASSERT_EQ(storedCatalog().size(), 1u);
    EXPECT_EQ(storedCatalog()[0].title, QStringLiteral("Harbor"));
    EXPECT_EQ(decodeRecentRecords(settings->value<QByteArray>(QStringLiteral("recentDocuments"), {})).records.size(), 1u);
    // A document handed to the lists (a recovered copy is) is stored with them at once too.
    const WritingDocument recovered(AttributedString(QStringLiteral("Recovered words")), QStringLiteral("Recovered"));
    library->catalogStore().addRecentDocument(recovered);
    EXPECT_EQ(storedCatalog().size(), 2u);
    const auto storedRecents = decodeRecentRecords(settings->value<QByteArray>(QStringLiteral("recentDocuments"), {})).records;
    ASSERT_EQ(storedRecents.size(), 2u);
    // The newest addition stands first, ahead of "Harbor".
    EXPECT_EQ(storedRecents[0].id, recovered.id);

    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Typed words")); });
    library->markDocumentModified();
    const auto previewOfOpen = [&] {
        for (const auto& record : storedCatalog())
            if (record.id == library->currentDocument()->id)
                return record.previewText;
        // A record that is missing must not look like one with an empty preview, because empty is
        // the value expected right after the edit.
        return QStringLiteral("<missing>");
    };
    // The typed words are in memory, while the stored record still has the empty preview from its
    // creation. The event loop has not been run since the edit, so a delayed store cannot have
    // happened yet.
    EXPECT_EQ(previewOfOpen(), QString());
    EXPECT_TRUE(pumpUntil([&] { return previewOfOpen() == QStringLiteral("Typed words"); }));
}

TEST_F(LibraryTest, UnreadableFileKeepsAPlaceholderInLocalOnlyMode)
{
    WritingDocument saved;
    {
        auto library = make();
        saved = savedDocument(*library, QStringLiteral("On the other drive"));
        library->catalogStore().flushPendingStores();
    }
    const QString file = local() + u'/' + Uuid::canonical(saved.id) + QStringLiteral(".rtf");
    const QString away = root.filePath(QStringLiteral("away.rtf"));
    ASSERT_TRUE(QFile::rename(file, away)); // the drive is unmounted
    {
        auto library = make();
        ASSERT_EQ(library->documentCatalog().size(), 1u);
        // The stored record outlives its file. The document stays on the list, marked unavailable,
        // instead of vanishing while its drive is away.
        EXPECT_TRUE(library->documentEntries()[saved.id].unavailable);
        // The lists are stored with the placeholder in them, so the last start reads a catalog
        // written while the file was gone.
        library->catalogStore().flushPendingStores();
        // A placeholder is never saved over the real file.
        auto write = awaitResult(library->writer().persistDocumentSnapshot(library->documentCatalog()[0]));
        EXPECT_FALSE(write);
    }
    // QFile::rename does not replace an existing file, so its success also shows that nothing was
    // written at this path in the meantime.
    ASSERT_TRUE(QFile::rename(away, file)); // mounted again
    auto library = make();
    ASSERT_EQ(library->documentCatalog().size(), 1u);
    EXPECT_EQ(library->documentCatalog()[0].content.string(), QStringLiteral("On the other drive"));
    EXPECT_FALSE(library->documentEntries()[saved.id].unavailable);
}

// Reading the stored recent list again: an empty array empties the list; nothing readable
// (bytes that are no array, or an array none of whose entries reads) leaves it as it is.
TEST_F(LibraryTest, ReloadedRecentsFollowTheStoredArrayAndKeepTheListWhenNothingReads)
{
    struct Case {
        const char* stored;
        bool keeps;
    };
    // The cases cover an empty array, bytes that are no JSON, JSON that is an object and not an
    // array, and an array whose one entry has a bad id. Just the first is a readable answer of "no
    // recents".
    for (const Case c : {Case{"[]", false}, Case{"not json", true}, Case{"{\"id\":1}", true},
                         Case{"[{\"id\":\"broken\"}]", true}}) {
        SCOPED_TRACE(c.stored);
        auto library = make();
        const WritingDocument document = library->createDocument(QStringLiteral("Recent one"), false);
        // What an earlier case left in the settings yields no recents at start, so the one entry
        // counted here is the document just made.
        ASSERT_EQ(library->recentDocuments().size(), 1u);
        // Waiting stores go out before the test bytes are put in. One that came later could write
        // the list over them.
        library->catalogStore().flushPendingStores();
        settings->setValue(QStringLiteral("recentDocuments"), QByteArray(c.stored));
        library->catalogStore().loadRecentDocuments();
        if (c.keeps) {
            ASSERT_EQ(library->recentDocuments().size(), 1u);
            EXPECT_EQ(library->recentDocuments()[0].id, document.id);
        } else {
            EXPECT_TRUE(library->recentDocuments().empty());
        }
    }
}

TEST_F(LibraryTest, CatalogAndRecentsFollowTheirOrderAndLimits)
{
    auto library = make();
    std::vector<WritingDocument> created;
    // Eleven documents are one more than the recent list holds. It stays at 10 with the newest in
    // front, while the catalog keeps all 11.
    for (int i = 0; i < 11; ++i)
        created.push_back(library->createDocument(QStringLiteral("Doc %1").arg(i), false));
    ASSERT_EQ(library->recentDocuments().size(), 10u);
    EXPECT_EQ(library->recentDocuments().front().id, created.back().id);
    EXPECT_EQ(library->documentCatalog().size(), 11u);
    // Adding a document again brings it to the front, and the count stays at the limit.
    library->catalogStore().addRecentDocument(created[5]);
    EXPECT_EQ(library->recentDocuments().front().id, created[5].id);
    EXPECT_EQ(library->recentDocuments().size(), 10u);
    library->catalogStore().flushPendingStores();
    EXPECT_EQ(decodeRecentRecords(settings->value<QByteArray>(QStringLiteral("recentDocuments"), {})).records.size(), 10u);

    // Equal dates leave the order to the titles. Ignoring case puts "apple" before "Banana", where
    // plain code order would put the capital first. "draft" and "Draft" differ in case alone and
    // end with the lower-case one in front.
    const QDateTime same = QDateTime::currentDateTimeUtc();
    std::vector<WritingDocument> docs;
    for (const char* title : {"Banana", "apple", "draft", "Draft"}) {
        WritingDocument d;
        d.title = QString::fromLatin1(title);
        d.lastModified = same;
        docs.push_back(d);
    }
    LibraryCatalogStore::sortCatalog(docs);
    QStringList titles;
    for (const auto& d : docs)
        titles << d.title;
    EXPECT_EQ(titles, (QStringList{"apple", "Banana", "draft", "Draft"}));
}

TEST_F(LibraryTest, SaveWritesTheFileAndRecordsItsHash)
{
    auto library = make(true);
    const auto saved = savedDocument(*library, QStringLiteral("First words"));
    const QString path = cloudDocuments() + u'/' + Uuid::canonical(saved.id) + QStringLiteral(".rtf");
    EXPECT_EQ(fileText(path), QStringLiteral("First words"));
    // The hash is taken over the bytes on disk, RTF markup included, and not over the plain text.
    // The synced metadata read below has to carry the same value.
    EXPECT_EQ(library->documentEntries().loadedContentHash(saved.id), LibraryFiles::contentHash(test::readFile(path)));
    // The entry stops waiting for its first save once the file has been written.
    EXPECT_FALSE(library->documentEntries()[saved.id].awaitingFirstSave);
    EXPECT_EQ(library->saveStatus(), SaveStatus::saved);
    EXPECT_FALSE(library->hasUnsavedChanges());
    auto metadata = json::decode<SyncedDocumentMetadata>(
        test::readFile(cloudMetadata() + u'/' + Uuid::canonical(saved.id) + QStringLiteral(".json")));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->previewText, QStringLiteral("First words"));
    EXPECT_EQ(metadata->contentHash, library->documentEntries().loadedContentHash(saved.id));
}

// A Word document stays one: its .doc file holds RTF bytes, its records and revisions say "doc",
// it opens again after a restart, and its duplicate is a Word document too.
TEST_F(LibraryTest, DocDocumentKeepsItsFormatAndFileNameWithRtfBytes)
{
    QUuid id;
    {
        // The test needs a folder for revisions, so the manager is built from options instead of
        // through make().
        DocumentManager::Options options = libraryOptions();
        options.revisionSnapshotsDirectory = root.filePath(QStringLiteral("history"));
        auto library = std::make_unique<DocumentManager>(std::move(options));
        const auto saved = savedDocument(*library, QStringLiteral("Old Word text"), DocumentFormat::doc);
        id = saved.id;
        const QString base = local() + u'/' + Uuid::canonical(saved.id);
        EXPECT_TRUE(test::readFile(base + QStringLiteral(".doc")).startsWith("{\\rtf"));
        EXPECT_EQ(fileText(base + QStringLiteral(".doc")), QStringLiteral("Old Word text"));
        EXPECT_EQ(saved.originalFormat, DocumentFormat::doc);
        library->catalogStore().flushPendingStores();
        EXPECT_EQ(library->documentCatalog()[0].originalFormat, DocumentFormat::doc);
        if (auto* store = library->revisions().revisionSnapshots())
            store->drain().waitForFinished();
        auto history = awaitResult(library->revisions().revisionHistory(saved.id));
        ASSERT_TRUE(history);
        ASSERT_FALSE(history->empty());
        EXPECT_EQ(history->back().format, QStringLiteral("doc"));

        auto copy = QCoro::waitFor(library->duplicateDocument(saved));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->originalFormat, DocumentFormat::doc);
        EXPECT_EQ(fileText(local() + u'/' + Uuid::canonical(copy->id) + QStringLiteral(".doc")), QStringLiteral("Old Word text"));
        library->catalogStore().flushPendingStores();
    }
    // The first manager is gone by now, so the text and the "doc" format are read back from the
    // folder and the settings.
    auto again = make();
    ASSERT_TRUE(QCoro::waitFor(again->openWorkspaceDocument(Uuid::canonical(id), std::nullopt)));
    EXPECT_EQ(again->currentDocument()->content.string().trimmed(), QStringLiteral("Old Word text"));
    EXPECT_EQ(again->currentDocument()->originalFormat, DocumentFormat::doc);
}

TEST_F(LibraryTest, FailedSavesAreReportedAndKeepTheSavedText)
{
    auto library = make();
    const auto saved = savedDocument(*library, QStringLiteral("Precious chapter"));
    const QString path = local() + u'/' + Uuid::canonical(saved.id) + QStringLiteral(".rtf");

    // An empty save over text is refused while no history can keep the text.
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(); });
    library->markDocumentModified();
    EXPECT_FALSE(QCoro::waitFor(library->saveCurrentDocument(false)));
    EXPECT_EQ(fileText(path), QStringLiteral("Precious chapter"));
    // The refusal leaves the edit in memory as unsaved, and the file keeps the earlier text, so
    // neither side is lost.
    EXPECT_TRUE(library->hasUnsavedChanges());
    EXPECT_EQ(library->saveStatus(), SaveStatus::unsaved);
    EXPECT_TRUE(library->showError());
    EXPECT_TRUE(library->errorMessage().startsWith(QStringLiteral("Failed to save document: ")));

    // A folder that refuses writes: failure, never success.
    library->setShowError(false);
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("New")); });
    library->markDocumentModified();
    // On Unix the write bit of a folder governs creating and renaming entries in it. Taking it
    // away stops a save that puts a fresh file in place of the old one.
    QFile::setPermissions(local(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool writable = QFileInfo(local()).isWritable(); // root ignores permissions
    const bool result = QCoro::waitFor(library->saveCurrentDocument(false));
    // The permission comes back straight after the attempt, before the checks. The steps below
    // rename files here, and the folder has to be removable at the end.
    QFile::setPermissions(local(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!writable) {
        EXPECT_FALSE(result);
        EXPECT_TRUE(library->showError());
        EXPECT_EQ(fileText(path), QStringLiteral("Precious chapter"));
    }

    // A folder stands where the file goes: the message is "Failed to save document: " and the
    // error's own description, which names the file as it is on disk.
    library->setShowError(false);
    // The saved file moves aside because a folder cannot be made where a file stands. This
    // obstacle holds for root too, so these checks need no condition like the one above.
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
    ASSERT_TRUE(QDir().mkpath(path));
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Newer")); });
    library->markDocumentModified();
    EXPECT_FALSE(QCoro::waitFor(library->saveCurrentDocument(false)));
    EXPECT_TRUE(library->showError());
    const QString message = library->errorMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Failed to save document: "))) << message.toStdString();
    // The name in curly quotes is the file's name on disk, id and extension, and not the
    // document's title.
    EXPECT_TRUE(message.contains(QStringLiteral("“%1.rtf”").arg(Uuid::canonical(saved.id)))) << message.toStdString();
    ASSERT_TRUE(QDir(path).removeRecursively());
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
}

// The failure message is "Failed to save document: " and the error's own description, whatever
// that description is, an empty one included.
TEST_F(LibraryTest, TheSaveFailureMessageIsTheErrorsOwnDescription)
{
    for (const QString& description : {QStringLiteral("The disk is full."), QString()}) {
        SCOPED_TRACE(description.toStdString());
        DocumentManager::Options options = libraryOptions(false);
        // Takes the place of the write to disk and fails with a description known in advance. The
        // whole message can then be compared word for word, without breaking a folder.
        options.persistenceOverride = [description](WritingDocument) -> QCoro::Task<DocumentManager::SaveResult> {
            co_return Unexpected(LibraryError::other(description));
        };
        auto library = std::make_unique<DocumentManager>(std::move(options));
        // The one save attempt is the one made below, with no autosave adding a second.
        library->setAutoSaveEnabled(false);
        library->createDocument(QStringLiteral("Draft"), true);
        library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Words")); });
        library->markDocumentModified();
        EXPECT_FALSE(QCoro::waitFor(library->saveCurrentDocument(false)));
        EXPECT_TRUE(library->showError());
        EXPECT_EQ(library->errorMessage(), QStringLiteral("Failed to save document: ") + description);
        EXPECT_EQ(library->saveStatus(), SaveStatus::unsaved);
    }
}

// Two seconds after a save the status turns idle when nothing is unsaved, whatever came in
// between: a later save does not hold the earlier countdown back (its own one follows), and an
// edit still unsaved keeps "unsaved". The pop-out window's session shares this rule.
TEST_F(LibraryTest, TheStatusTurnsIdleTwoSecondsAfterEachSaveWhenNothingIsUnsaved)
{
    auto library = make();
    library->setAutoSaveEnabled(false);
    library->createDocument(QStringLiteral("Draft"), true);
    const auto edit = [&](const QString& text) {
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        library->markDocumentModified();
    };
    const auto editAndSave = [&](const QString& text) {
        edit(text);
        // manualSave() starts the save and returns before it is done, so the event loop is run
        // until the status says saved.
        library->manualSave();
        return pumpUntil([&] { return library->saveStatus() == SaveStatus::saved; });
    };
    ASSERT_TRUE(editAndSave(QStringLiteral("One two")));
    // The first save is at 0 s and the second at 1 s. At 2 s the first one's countdown ends and
    // turns the status idle, although the second save is just one second old.
    clock.advance(1000ms);
    ASSERT_TRUE(editAndSave(QStringLiteral("One two three")));
    clock.advance(1000ms); // two seconds after the first save
    EXPECT_TRUE(pumpUntil([&] { return library->saveStatus() == SaveStatus::idle; }, 1000));

    ASSERT_TRUE(editAndSave(QStringLiteral("One two three four")));
    // This edit is marked but not saved, so the countdown of the save above ends while something
    // is unsaved.
    edit(QStringLiteral("One two three four five"));
    clock.advance(2000ms);
    // Work that the countdown may have posted runs before the check. A wrong change to idle would
    // show by then.
    test::runQueuedWork();
    EXPECT_EQ(library->saveStatus(), SaveStatus::unsaved);
}

TEST_F(LibraryTest, SteadyTypingIsAutosavedWithinOneDelayAndSavedShowsForTwoSeconds)
{
    // The interval goes in as seconds and the delay comes out in milliseconds. With 100 as the
    // first argument the interval is held between 1 and 60 seconds: 0.2 gives 1000ms and 90 gives
    // 60000ms. A larger first argument lengthens a 2 s interval, to 3 s at 60,000 and 5 s at
    // 200,000.
    EXPECT_EQ(OpenDocument::autosaveDelay(100, 0.2), 1000ms);
    EXPECT_EQ(OpenDocument::autosaveDelay(100, 30), 30000ms);
    EXPECT_EQ(OpenDocument::autosaveDelay(100, 90), 60000ms);
    EXPECT_EQ(OpenDocument::autosaveDelay(60000, 2), 3000ms);
    EXPECT_EQ(OpenDocument::autosaveDelay(200000, 2), 5000ms);

    auto library = make();
    library->createDocument(QStringLiteral("Draft"), true);
    const QString path = local() + u'/' + Uuid::canonical(library->currentDocument()->id) + QStringLiteral(".rtf");
    const auto type = [&](int i) {
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(QStringLiteral("typing %1").arg(i)); });
        library->markDocumentModified();
        // The clock moves after the edit, so change i of the first round is made at i × 0.5 s.
        clock.advance(500ms);
    };
    // A change every half second never pauses for the 2 s delay; the save still comes 2 s after
    // the first change no save covers, and again 2 s after the next one.
    for (int i = 0; i < 3; ++i)
        type(i);
    // Three changes have brought the clock to 1.5 s, half a second short of the delay.
    EXPECT_EQ(library->saveStatus(), SaveStatus::unsaved);
    // Made at 1.5 s, this change moves the clock to 2 s, the deadline counted from the first
    // change. The save that follows takes the newest text with it, not the text that started the
    // count.
    type(3);
    ASSERT_TRUE(pumpUntil([&] { return library->saveStatus() == SaveStatus::saved; }));
    EXPECT_EQ(fileText(path), QStringLiteral("typing 3"));
    // The second round begins at 2 s with change 4, stands at 3.5 s after change 6 and reaches its
    // deadline at 4 s with change 7.
    for (int i = 4; i < 7; ++i)
        type(i);
    EXPECT_EQ(library->saveStatus(), SaveStatus::unsaved);
    type(7);
    ASSERT_TRUE(pumpUntil([&] { return library->saveStatus() == SaveStatus::saved; }));
    EXPECT_EQ(fileText(path), QStringLiteral("typing 7"));
    clock.advance(2000ms);
    EXPECT_EQ(library->saveStatus(), SaveStatus::idle);
}

TEST_F(LibraryTest, EditsDuringAWriteAreWrittenByASecondPass)
{
    auto library = make();
    savedDocument(*library, QStringLiteral("one"));
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("two")); });
    library->markDocumentModified();
    // Hold the encoding off the GUI thread until the author has typed on, however fast the
    // machine: the pool's only thread is busy until the edit is made.
    QThreadPool* pool = QThreadPool::globalInstance();
    // The pool belongs to the whole process, so its old size is kept and put back for whatever
    // runs later.
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore busy;
    QSemaphore started;
    // The blocker reports that it is running and then waits. Acquiring "started" before the save
    // begins makes sure the one thread is taken. Without that, the encoding might run first and
    // finish before the second edit. Both semaphores are on the test's stack, so the blocker has
    // to end before the test returns.
    pool->start([&] {
        started.release();
        busy.acquire();
    });
    started.acquire();
    // A QCoro task starts running when it is called, so the save is already under way with "two"
    // when the edit to "three" is made.
    auto task = library->saveCurrentDocument(false);
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("three")); });
    library->markDocumentModified();
    // The blocker has to go before the wait on the task. The encoding is queued behind it, and
    // waiting first would hang.
    busy.release();
    EXPECT_TRUE(QCoro::waitFor(std::move(task)));
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    EXPECT_FALSE(library->hasUnsavedChanges());
    // One call to saveCurrentDocument() was made, so "three" in the file means that the running
    // save noticed the newer text and wrote again.
    EXPECT_EQ(fileText(library->storageFolders().documentFile(*library->currentDocument())), QStringLiteral("three"));
}

// Another document opened while a save of the open one writes: the write still goes through
// with every word typed, and the next document ends saved, whether it is opened or made.
TEST_F(LibraryTest, ADocumentOpenedWhileTheLastOneIsWritingLeavesThatWriteToFinish)
{
    // Two ways to leave the open document go through the same steps: one opens a document that is
    // already listed, the other makes a new one and opens it.
    const std::vector<std::pair<const char*, std::function<void(DocumentManager&, const WritingDocument&)>>> ways{
        {"opened", [](DocumentManager& library, const WritingDocument& next) { library.openDocument(next); }},
        {"made", [](DocumentManager& library, const WritingDocument&) {
             (void)library.createDocument(QStringLiteral("Made"), true);
         }},
    };
    for (const auto& [name, moveOn] : ways) {
        SCOPED_TRACE(name);
        auto library = make();
        const WritingDocument first = savedDocument(*library, QStringLiteral("saved words"));
        // The false keeps the first document open, so the words typed next belong to it.
        const WritingDocument next = library->createDocument(QStringLiteral("Next"), false);
        library->editCurrentDocument(
            [](WritingDocument& d) { d.content = AttributedString(QStringLiteral("typed words")); });
        library->markDocumentModified();
        // The pool's only thread is busy, so the write is still under way when the next document opens.
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore busy;
        QSemaphore started;
        pool->start([&] {
            started.release();
            busy.acquire();
        });
        started.acquire();
        library->manualSave();
        // The save task still exists because its work is queued behind the blocked thread. This is
        // the overlap the test is about.
        ASSERT_TRUE(library->openDocument().hasSaveTask());
        auto loaded = library->document(Uuid::canonical(next.id));
        ASSERT_TRUE(loaded);
        moveOn(*library, *loaded);
        // The switch is complete while the pool is still blocked. Without this check the test
        // could pass with the write finished before the move.
        ASSERT_NE(library->currentDocument()->id, first.id);
        busy.release();
        // The path is taken from the first document, as the current one is another by now.
        const QString firstFile = library->storageFolders().documentFile(first);
        EXPECT_TRUE(pumpUntil([&] { return fileText(firstFile) == QStringLiteral("typed words"); }));
        // Saved and idle both count as settled here. What must not remain is an unsaved mark or a
        // save status carried over from the document that was left.
        EXPECT_TRUE(pumpUntil([&] {
            return !library->hasUnsavedChanges()
                && (library->saveStatus() == SaveStatus::saved || library->saveStatus() == SaveStatus::idle);
        }));
        pool->waitForDone();
        pool->setMaxThreadCount(threads);
    }
}

TEST_F(LibraryTest, ChangesWhileAnAutosaveWritesAreWrittenByItAndDoNotCancelIt)
{
    auto library = make();
    savedDocument(*library, QStringLiteral("one"));
    // The test rests on the autosave countdown, so autosave is switched on here whatever state the
    // set-up left it in.
    library->setAutoSaveEnabled(true);
    const QString path = library->storageFolders().documentFile(*library->currentDocument());
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("two")); });
    library->markDocumentModified();
    // The pool's only thread is busy, so the autosave's encoding waits until the author has
    // typed on.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore busy;
    QSemaphore started;
    pool->start([&] {
        started.release();
        busy.acquire();
    });
    started.acquire();
    // The pool is blocked before the clock moves. The autosave that comes due at 2 s therefore
    // starts and stays at "saving", which gives the edit below its place in the middle of the
    // write.
    clock.advance(2000ms);
    ASSERT_EQ(library->saveStatus(), SaveStatus::saving);
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("three")); });
    library->markDocumentModified();
    busy.release();
    // No further countdown is needed: the running save writes the newer text too.
    EXPECT_TRUE(pumpUntil([&] { return fileText(path) == QStringLiteral("three") && !library->hasUnsavedChanges(); }));
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    EXPECT_EQ(library->saveStatus(), SaveStatus::saved);
}

TEST_F(LibraryTest, DeletingWritesAMarkerAndRemovesFilesAndBookRecords)
{
    // The records live in a store in memory, separate from the document files, and reach the
    // library through the context handed to the deletion.
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    ASSERT_TRUE(container);
    auto& context = (*container)->mainContext();
    auto library = make(true);
    const auto saved = savedDocument(*library, QStringLiteral("Doomed"));
    const QString idText = Uuid::canonical(saved.id);
    auto* manuscript = context.create<Manuscript>(QStringLiteral("Book"));
    manuscript->documentId.set(idText);
    auto* other = context.create<Manuscript>(QStringLiteral("Other"));
    other->documentId.set(Uuid::make());
    // Records of every kind belong to the book, not only its manuscript; the series bible's
    // (no book) stay.
    auto* note = context.create<WorkspaceNote>(idText, QStringLiteral("Tide tables"));
    auto* culture = context.create<Culture>(QStringLiteral("Quay Folk"));
    culture->documentId.set(idText);
    auto* bibleCulture = context.create<Culture>(QStringLiteral("Coast Folk"));
    // The book's picture goes with it, file and record.
    QTemporaryDir assetRoot;
    ASSERT_TRUE(test::writeFile(assetRoot.filePath(QStringLiteral("cover.png")), "png"));
    auto* cover = context.create<WorkspaceAsset>(WorkspaceAssetScope::manuscript, std::optional<QString>(idText),
                                                 std::nullopt, WorkspaceAssetKind::image, QStringLiteral("Cover"),
                                                 QString(), QStringLiteral("cover.png"), QStringLiteral("public.png"),
                                                 QStringLiteral("cover.png"), std::nullopt, 3, 0);
    ASSERT_TRUE(context.save());

    const WorkspaceAssetStore assets({assetRoot.path()});
    // Deleting the picture's file comes in as a callback. The record holds just a relative name,
    // and the asset store is what knows the folder to look in.
    ASSERT_TRUE(library->removeRecentDocument(saved, context,
                                              [&assets](const WorkspaceAsset& asset) { assets.deleteFiles(asset); }));
    EXPECT_TRUE(cover->isDeleted());
    EXPECT_FALSE(QFile::exists(assetRoot.filePath(QStringLiteral("cover.png"))));
    EXPECT_TRUE(note->isDeleted());
    EXPECT_TRUE(culture->isDeleted());
    EXPECT_FALSE(bibleCulture->isDeleted());
    // The deleted document was the open one, so it is closed as well and the status returns to
    // idle.
    EXPECT_FALSE(library->currentDocument());
    EXPECT_EQ(library->saveStatus(), SaveStatus::idle);
    EXPECT_TRUE(QFile::exists(cloudMetadata() + u'/' + idText + QStringLiteral(".deleted")));
    EXPECT_FALSE(QFile::exists(library->storageFolders().documentFile(saved)));
    EXPECT_TRUE(library->documentCatalog().empty());
    EXPECT_TRUE(manuscript->isDeleted());
    EXPECT_FALSE(other->isDeleted());
    // A write that was already on its way when the document was deleted must not succeed, or it
    // would bring the file back.
    EXPECT_FALSE(awaitResult(library->writer().persistDocumentSnapshot(saved))); // refused for the run

    // A marker that cannot be written stops the deletion before anything is removed.
    auto kept = library->createDocument(QStringLiteral("Kept"), true);
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("k")); });
    library->markDocumentModified();
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    // The folder is swapped for a plain file after the save, so the document is complete on disk
    // and the marker is the step that fails.
    QDir(cloudMetadata()).removeRecursively();
    test::writeFile(cloudMetadata(), "a file where the folder was");
    EXPECT_FALSE(library->removeRecentDocument(*library->currentDocument()));
    EXPECT_TRUE(library->errorMessage().startsWith(QStringLiteral("Could not delete this document from the Cloud Folder. ")));
    // The order matters: marker first, then file and lists. The other way round, a failed marker
    // would leave the document gone here with no sign of the deletion in the cloud folder. The one
    // entry left is "Kept", as "Doomed" went before.
    EXPECT_EQ(library->documentCatalog().size(), 1u);
    EXPECT_TRUE(QFile::exists(library->storageFolders().documentFile(*library->currentDocument())));
}

// The score history names its book by UUID: any spelling of that UUID matches, and an id text
// that is no UUID still takes the book's other records but leaves the score history alone.
TEST(BookRecordsDeletionTest, TheScoreHistoryGoesByTheBooksUuid)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    ASSERT_TRUE(container);
    auto& context = (*container)->mainContext();
    const QString idText = Uuid::make();
    // The lower-case spelling differs from the id text in letter case but is the same UUID, so
    // comparing them as values finds it.
    auto* spelledLower = context.create<EditorScoreHistory>(Uuid::make(), std::optional<QString>(idText.toLower()));
    auto* otherBook = context.create<EditorScoreHistory>(Uuid::make(), std::optional<QString>(Uuid::make()));
    const QString notAnId = QStringLiteral("draft-7");
    // This history holds exactly the text passed to the second deletion. A comparison by text
    // would take it, so its survival shows that the match goes by UUID.
    auto* namedOddly = context.create<EditorScoreHistory>(Uuid::make(), std::optional<QString>(notAnId));
    auto* oddManuscript = context.create<Manuscript>(QStringLiteral("Odd"));
    oddManuscript->documentId.set(notAnId);
    ASSERT_TRUE(context.save());

    ASSERT_TRUE(deleteBookRecords(context, idText, {}));
    EXPECT_TRUE(spelledLower->isDeleted());
    EXPECT_FALSE(otherBook->isDeleted());

    // An id text that is no UUID is not an error. The call succeeds, and the manuscript, whose
    // documentId equals the text, goes.
    ASSERT_TRUE(deleteBookRecords(context, notAnId, {}));
    EXPECT_TRUE(oddManuscript->isDeleted());
    EXPECT_FALSE(namedOddly->isDeleted());
}

TEST_F(LibraryTest, DuplicateIsListedOnlyAfterItsFileIsWritten)
{
    auto library = make();
    auto source = textDocument(QStringLiteral("# Notes\n\nbody"), DocumentFormat::markdown);
    source.title = QStringLiteral("Notes");
    auto copy = QCoro::waitFor(library->duplicateDocument(source));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title, QStringLiteral("Notes Copy"));
    EXPECT_TRUE(QFile::exists(local() + u'/' + Uuid::canonical(copy->id) + QStringLiteral(".md")));
    EXPECT_EQ(library->recentDocuments().front().id, copy->id);

    // A write that fails lists nothing and says so.
    library->setShowError(false);
    test::writeFile(root.filePath(QStringLiteral("blocker")), "x");
    DocumentManager::Options options;
    options.userDefaults = settings.get();
    // The folder would have to lie below a plain file, so it cannot be made and the copy has
    // nowhere to go.
    options.localDocumentsDirectoryOverride = root.filePath(QStringLiteral("blocker/inside"));
    options.clock = &clock;
    DocumentManager blocked(std::move(options));
    // This manager reads the same settings as the first, so its catalog need not be empty. The
    // count before the call is what the failed duplicate must leave unchanged.
    const auto before = blocked.documentCatalog().size();
    EXPECT_FALSE(QCoro::waitFor(blocked.duplicateDocument(source, QStringLiteral(""))));
    EXPECT_EQ(blocked.documentCatalog().size(), before);
    EXPECT_TRUE(blocked.showError());
}

TEST_F(LibraryTest, UntrackingTheOpenDocumentSavesItsEditsFirst)
{
    auto library = make();
    const auto saved = savedDocument(*library, QStringLiteral("before"));
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("after")); });
    library->markDocumentModified();
    // Stopping the tracking closes the document and takes it off the list but leaves its file. The
    // edit is still just in memory here, so it has to be written before the document is let go.
    ASSERT_TRUE(QCoro::waitFor(library->stopTrackingDocument(*library->currentDocument())));
    EXPECT_FALSE(library->currentDocument());
    EXPECT_TRUE(library->documentCatalog().empty());
    EXPECT_EQ(fileText(library->storageFolders().documentFile(saved)), QStringLiteral("after"));
}

TEST_F(LibraryTest, ClearingRecentDocumentsKeepsTheDocuments)
{
    auto library = make();
    const auto saved = savedDocument(*library, QStringLiteral("Keep me"));
    library->clearRecentDocuments();
    EXPECT_TRUE(library->recentDocuments().empty());
    EXPECT_EQ(library->documentCatalog().size(), 1u);
    // Clearing empties the list of recents and deletes nothing, so no entry may carry the deleted
    // mark afterwards.
    EXPECT_FALSE(library->documentEntries().any([](const DocumentEntry& e) { return e.deleted; }));
    EXPECT_EQ(fileText(library->storageFolders().documentFile(saved)), QStringLiteral("Keep me"));
}

TEST_F(LibraryTest, ClosingWithAutosaveOffAsksAndHonoursTheAnswer)
{
    auto library = make();
    savedDocument(*library, QStringLiteral("v1"));
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("v2")); });
    library->markDocumentModified();
    // Cancel refuses the transition and leaves the edit unsaved, which lets the same edit be asked
    // about again with the other answer.
    prompt = [] { return DocumentManager::UnsavedChangesAnswer::cancel; };
    EXPECT_FALSE(QCoro::waitFor(library->prepareForDocumentTransition()));
    EXPECT_TRUE(library->hasUnsavedChanges());
    prompt = [] { return DocumentManager::UnsavedChangesAnswer::save; };
    EXPECT_TRUE(QCoro::waitFor(library->prepareForDocumentTransition()));
    // The transition reports success after the save, so the file already holds the new text when
    // the caller moves on.
    EXPECT_EQ(fileText(library->storageFolders().documentFile(*library->currentDocument())), QStringLiteral("v2"));
}

// Leaving for another document when none is open asks nothing, even with the unsaved mark
// standing (taken over from a document a pop-out window goes on editing).
TEST_F(LibraryTest, TheTransitionWithNoDocumentOpenAnswersAtOnce)
{
    auto library = make();
    library->setAutoSaveEnabled(false);
    int asked = 0;
    // The answer is cancel on purpose. If the prompt were shown, the transition would fail as well
    // as the count.
    prompt = [&asked] {
        ++asked;
        return DocumentManager::UnsavedChangesAnswer::cancel;
    };
    // The mark is set directly because no document is there to edit. With one open, the same mark
    // would lead to the question.
    library->openDocument().setHasUnsavedChanges(true);
    ASSERT_FALSE(library->currentDocument());
    EXPECT_TRUE(QCoro::waitFor(library->prepareForDocumentTransition()));
    EXPECT_EQ(asked, 0);
}

TEST_F(LibraryTest, OpeningFindsDocumentsAndAppliesThePreferredTitle)
{
    auto library = make();
    const auto saved = savedDocument(*library, QStringLiteral("text"));
    // Text that is not a UUID opens nothing and reports false.
    EXPECT_FALSE(library->openDocument(QStringLiteral("not a uuid"), std::nullopt));
    EXPECT_FALSE(library->documentExists(QString()));
    EXPECT_TRUE(library->documentExists(Uuid::canonical(saved.id)));

    WritingDocument fallback;
    fallback.title = QStringLiteral("Untitled Draft");
    // Three preferred titles for one document. The first is trimmed and used. The second is the
    // document's own id in lower case and the third is blank: neither counts as a title, so
    // "Untitled Draft" stays.
    for (const auto& [preferred, expected] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("  Real Title\n"), QStringLiteral("Real Title")},
             {Uuid::canonical(fallback.id).toLower(), QStringLiteral("Untitled Draft")},
             {QStringLiteral("   "), QStringLiteral("Untitled Draft")}}) {
        EXPECT_EQ(documentWithPreferredTitleIfNeeded(fallback, preferred)->title, expected);
    }
    // Plain "Untitled" is not treated like "Untitled Draft". It stays, although a usable title is
    // offered.
    WritingDocument named;
    named.title = QStringLiteral("Untitled");
    EXPECT_EQ(documentWithPreferredTitleIfNeeded(named, QStringLiteral("X"))->title, QStringLiteral("Untitled"));
}

// Kills a process that saves the document in a loop, many times, at random moments: the file
// always holds one whole generation of text.
TEST_F(LibraryTest, KilledMidSaveLeavesTheOldOrTheNewTextWhole)
{
    QString idText;
    {
        auto library = make();
        // A complete first text is on disk before a child starts, so the file can be read even
        // after a round in which the child was killed before its first write.
        idText = Uuid::canonical(savedDocument(*library, QStringLiteral("g0 end0")).id);
        library->catalogStore().flushPendingStores();
    }
    const QString path = local() + u'/' + idText + QStringLiteral(".rtf");
    // One generation, whole: "g<N> " 20,000 times and then "end<N>" (or the first text).
    const auto whole = [](const QString& text) {
        if (text == QStringLiteral("g0 end0"))
            return true;
        // Splitting at the blanks gives 20,000 tokens "g<N>" and the end mark, 20,001 in all. A
        // text cut short fails on the count or on the end mark.
        const QStringList tokens = text.split(u' ');
        if (tokens.size() != 20001 || !tokens.last().startsWith(QStringLiteral("end")))
            return false;
        // The number after "end" decides what the others must be: with "end7" last, each token
        // before it has to be "g7". A mixture of two generations fails here.
        const QString expected = QStringLiteral("g") + tokens.last().mid(3);
        return std::all_of(tokens.begin(), tokens.end() - 1, [&](const QString& t) { return t == expected; });
    };
    int lastGeneration = 0;
    // The rounds share one file, so each child starts from whatever the one killed before it left
    // behind.
    for (int round = 0; round < 25; ++round) {
        QProcess child;
        child.start(QStringLiteral(MIREFELL_LIBRARY_SAVER), {local(), idText});
        ASSERT_TRUE(child.waitForStarted());
        // Waiting for output, for up to five seconds, lets the delay below count from a child
        // already at work and not from the launch of its process.
        child.waitForReadyRead(5000);
        // The upper bound is left out, so the delay is 1 to 59 milliseconds.
        QThread::msleep(QRandomGenerator::global()->bounded(1, 60)); // killed at a different moment each round
        ::kill(pid_t(child.processId()), SIGKILL);
        // SIGKILL cannot be caught, so the child gets no chance to finish its write or tidy up.
        // Waiting for its end makes sure that no writer is left when the file is read.
        child.waitForFinished();
        const QString text = fileText(path);
        ASSERT_TRUE(whole(text)) << "round " << round << ": " << text.left(80).toStdString();
        // Takes the digits after the last "end": a text ending in "end37" gives 37, and the first
        // text gives 0.
        lastGeneration = text.section(QStringLiteral("end"), -1).toInt();
    }
    // If the children had written nothing, the first text would have passed every round and proved
    // nothing. A number above 0 shows that the file was really being replaced.
    EXPECT_GT(lastGeneration, 0);
}

} // namespace

