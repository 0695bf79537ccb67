/*
 * Exercises the cloud side of the library on real temporary folders: deletion markers, synced
 * metadata, change filtering and the one-time copy of local drafts. A document's state is spread
 * over its file in the documents folder, a .json or .deleted file of the same id in the metadata
 * folder, the settings, and the in-memory entries. The fixture's tests set up some of these by
 * hand, call the cloud folder, and then check the others. Because the settings outlive a single
 * cloud folder object, a second object can stand for a later run of the program.
 */
#include "services/library/LibraryCloudFolder.h"

#include "models/writing/WritingDocument.h"
#include "platform/FileCoordinator.h"
#include "platform/JsonCoding.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "support/LibraryTestSupport.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace mirefell;

namespace library_cloud_folder_tests {

// Builds dates from whole seconds counted from 2001, so 1000 is a little after the start of that
// year and 2000000000 falls in about 2064.
QDateTime atSeconds(qint64 secondsSince2001)
{
    return json::fromReferenceSeconds(double(secondsSince2001));
}

// Adds the files and entries a cloud folder needs to the shared folder fixture. GoogleTest makes a
// new fixture for each test, so entries marked in one test don't reach another.
class CloudFolderTest : public test::LibraryFolderTest {
protected:
    // Both variants use the same settings object, so a deletion recorded with the cloud on can be
    // read by folders made with it off. Without the cloud, the path is nullopt rather than an
    // empty string.
    LibraryStorageFolders folders(bool withCloud)
    {
        return LibraryStorageFolders({false, local(), withCloud ? std::optional<QString>(cloud()) : std::nullopt},
                                     *settings);
    }
    // The marker's name must be the canonical id exactly, because the id is read back from the
    // name and the tests write the file empty.
    QString marker(const QUuid& id) const { return cloudMetadata() + u'/' + Uuid::canonical(id) + QStringLiteral(".deleted"); }

    LibraryFiles files{FileCoordinator::shared()};
    DocumentEntries entries;
};

} // namespace library_cloud_folder_tests

using namespace library_cloud_folder_tests;

TEST_F(CloudFolderTest, DeletionsAreMarkedRememberedAndReadBackByTheNextRun)
{
    const auto withCloud = folders(true);
    QDir().mkpath(cloudMetadata());
    const QUuid saved = QUuid::createUuid();
    const QUuid unsaved = QUuid::createUuid();
    const QUuid elsewhere = QUuid::createUuid();
    // This flag is what sets the id apart from the saved one: its deletion succeeds but writes no
    // marker, and the next run doesn't list it either.
    entries.setAwaitingFirstSave(unsaved, true);
    {
        LibraryCloudFolder cloudFolder(withCloud, files, *settings, entries);
        ASSERT_TRUE(cloudFolder.recordDeletion(saved));
        EXPECT_TRUE(QFile::exists(marker(saved)));
        EXPECT_TRUE(cloudFolder.isDeletedInCloud(saved));
        // A document never written leaves no marker behind.
        ASSERT_TRUE(cloudFolder.recordDeletion(unsaved));
        EXPECT_FALSE(QFile::exists(marker(unsaved)));
        // A marker written on another device counts before it is remembered.
        test::writeFile(marker(elsewhere), "");
        EXPECT_TRUE(cloudFolder.isDeletedInCloud(elsewhere));
        EXPECT_TRUE(cloudFolder.rememberDeletions({elsewhere}));
        // The result tells whether anything was added, not whether the ids are known: the first id
        // was remembered just above and the other by recordDeletion.
        EXPECT_FALSE(cloudFolder.rememberDeletions({elsewhere, saved})); // nothing new
    }
    // Fresh entries hold nothing, so the ids found in them below can only have been put there by
    // the new cloud folder, from the settings. With no cloud folder given, the markers can't be
    // their source.
    DocumentEntries nextRun;
    const auto localOnly = folders(false);
    LibraryCloudFolder again(localOnly, files, *settings, nextRun);
    EXPECT_EQ(nextRun.idsWhere([](const DocumentEntry& e) { return e.cloudDeleted; }), (QSet<QUuid>{saved, elsewhere}));
    EXPECT_TRUE(again.isDeletedInCloud(saved));
}

TEST_F(CloudFolderTest, MetadataIsWrittenForLibraryDocumentsOnlyAndNeverForDeletedOnes)
{
    const auto withCloud = folders(true);
    LibraryCloudFolder cloudFolder(withCloud, files, *settings, entries);
    WritingDocument document(AttributedString(QStringLiteral("Once upon a time")), QStringLiteral("Tale"));
    // The nullopt passed to the write below makes it take the hash from the entries, so this value
    // needn't match the text.
    entries.setLoadedContentHash(document.id, QStringLiteral("abc"));
    ASSERT_TRUE(cloudFolder.writeSyncedMetadata(document, std::nullopt));
    const auto stored = cloudFolder.syncedMetadata(document.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title, QStringLiteral("Tale"));
    EXPECT_EQ(stored->contentHash, QStringLiteral("abc")); // the hash last read or written
    EXPECT_EQ(stored->lastSavedDeviceName, LibraryCloudFolder::currentDeviceName());

    // Same text and title under a new id, but with a bookmark to a file outside the library. The
    // write reports success and stores nothing, so a caller needn't treat such documents as
    // failures.
    WritingDocument outside = document;
    outside.id = QUuid::createUuid();
    outside.originalFileBookmark = QByteArray("/elsewhere/Tale.rtf");
    ASSERT_TRUE(cloudFolder.writeSyncedMetadata(outside, QStringLiteral("h")));
    EXPECT_FALSE(cloudFolder.syncedMetadata(outside.id));

    // Two sources block a write, and each has its own error: a deletion known in the entries
    // answers as a cancellation, while a marker found on disk answers cloudDocumentDeleted.
    entries.edit(document.id, [](DocumentEntry& e) { e.deleted = true; });
    EXPECT_TRUE(cloudFolder.writeSyncedMetadata(document, std::nullopt).error().isCancellation());
    WritingDocument gone(AttributedString(QStringLiteral("x")), QStringLiteral("Gone"));
    test::writeFile(marker(gone.id), "");
    EXPECT_EQ(cloudFolder.writeSyncedMetadata(gone, std::nullopt).error().kind, LibraryError::Kind::cloudDocumentDeleted);

    // Without a cloud folder there is nothing to write.
    const auto localOnly = folders(false);
    LibraryCloudFolder none(localOnly, files, *settings, entries);
    // The same document was refused just above because of its marker; with no cloud folder the
    // marker plays no part and the call succeeds.
    EXPECT_TRUE(none.writeSyncedMetadata(gone, std::nullopt));
    EXPECT_FALSE(none.isDeletedInCloud(QUuid::createUuid()));
}

TEST(CloudFolderWatchTest, ReportsPathsUnderEitherFolderOnly)
{
    const LibraryCloudFolder::ChangePredicate predicate{QStringLiteral("/c/Docs"), QStringLiteral("/c/Meta")};
    EXPECT_TRUE(predicate.matches(QStringLiteral("/c/Docs/A.rtf")));
    // The folder's own path counts as well as the paths below it, so a change reported for the
    // folder as a whole isn't missed.
    EXPECT_TRUE(predicate.matches(QStringLiteral("/c/Meta")));
    EXPECT_FALSE(predicate.matches(QStringLiteral("/c/Other/A.rtf")));
}

// Each draft below is one case of the migration, told apart by what the cloud folders, the catalog
// and the excluded set say of its id. All drafts must exist before the single run, since the
// counts at the end cover both folders whole.
TEST_F(CloudFolderTest, LocalDraftsAreCopiedOnceWithTheirMetadata)
{
    QDir().mkpath(local());
    QDir().mkpath(cloudDocuments());
    QDir().mkpath(cloudMetadata());
    // Writes a draft the way the library names it, canonical id plus extension, and returns the id
    // so that the case can be set up further.
    const auto draft = [&](const QByteArray& text, const QString& extension) {
        const QUuid id = QUuid::createUuid();
        test::writeFile(local() + u'/' + Uuid::canonical(id) + u'.' + extension, text);
        return id;
    };
    const QUuid known = draft("{\\rtf1 Known}", QStringLiteral("rtf"));
    const QUuid unknown = draft("plain", QStringLiteral("txt"));
    const QUuid excluded = draft("x", QStringLiteral("rtf"));
    const QUuid marked = draft("x", QStringLiteral("rtf"));
    const QUuid done = draft("x", QStringLiteral("rtf"));
    const QUuid noMetadata = draft("local", QStringLiteral("md"));
    const QUuid noDocument = draft("{\\rtf1 Again}", QStringLiteral("rtf"));
    // Moved to a file of its own by Save As: the library file is what it left behind. Only when
    // that own file is gone is the library file the best copy there is.
    const QUuid switched = draft("{\\rtf1 Left behind}", QStringLiteral("rtf"));
    const QUuid switchedFileGone = draft("{\\rtf1 Only copy}", QStringLiteral("rtf"));
    const QString ownFile = root.filePath(QStringLiteral("Own.rtf"));
    test::writeFile(ownFile, "{\\rtf1 Own}");
    // These four files have names that aren't exactly an id: plain words, braces, padding, and a
    // leading dot. None may be copied, though a lenient id parser could accept some of them.
    test::writeFile(local() + QStringLiteral("/notes.txt"), "by hand");
    test::writeFile(local() + QStringLiteral("/{") + Uuid::make() + QStringLiteral("}.rtf"), "braced by hand");
    test::writeFile(local() + QStringLiteral("/ ") + Uuid::make() + QStringLiteral(" .rtf"), "padded by hand");
    test::writeFile(local() + u'/' + u'.' + Uuid::make() + QStringLiteral(".rtf"), "hidden");
    test::writeFile(cloudMetadata() + u'/' + Uuid::canonical(marked) + QStringLiteral(".deleted"), "");
    // Of the three ids prepared here, one has both document and metadata and is left alone, one
    // has only the document and gains metadata, and one has only the metadata and gets its
    // document copied again.
    test::writeFile(cloudDocuments() + u'/' + Uuid::canonical(done) + QStringLiteral(".rtf"), "in the cloud");
    test::writeFile(cloudDocuments() + u'/' + Uuid::canonical(noMetadata) + QStringLiteral(".md"), "in the cloud");
    for (const QUuid& id : {done, noDocument})
        test::writeFile(cloudMetadata() + u'/' + Uuid::canonical(id) + QStringLiteral(".json"), "{}");

    // The draft files are written now, so one date is later and the other earlier than their
    // modification times. Together they show that the later of record and file is used.
    const QDateTime future = atSeconds(2000000000);
    const QDateTime past = atSeconds(1000);
    const std::vector<DocumentCatalogMetadata> catalog{
        {known, QStringLiteral("Known book"), future, QStringLiteral("Known preview"), DocumentFormat::rtf, {}, false},
        {noDocument, QStringLiteral("Came back"), past, QStringLiteral("p"), DocumentFormat::rtf, {}, false},
        {switched, QStringLiteral("Own"), past, QStringLiteral("Own"), DocumentFormat::rtf, ownFile.toUtf8(), false},
        {switchedFileGone, QStringLiteral("Gone"), past, QStringLiteral("Only"), DocumentFormat::rtf,
         root.filePath(QStringLiteral("Gone.rtf")).toUtf8(), false},
    };
    auto copied = LibraryCloudFolder::migrateLocalDrafts(local(), cloudDocuments(), cloudMetadata(), catalog, {excluded},
                                                       FileCoordinator::shared());
    ASSERT_TRUE(copied);
    // Only copied documents count. The draft that merely gains metadata isn't among them, as its
    // document was in the cloud already.
    EXPECT_EQ(*copied, 4); // known, unknown, noDocument, switchedFileGone

    // Decodes afresh from disk on each call, so the checks see what was written and not an object
    // kept in memory.
    const auto metadata = [&](const QUuid& id) {
        return json::decode<SyncedDocumentMetadata>(
            test::readFile(cloudMetadata() + u'/' + Uuid::canonical(id) + QStringLiteral(".json")));
    };
    const QString knownCopy = cloudDocuments() + u'/' + Uuid::canonical(known) + QStringLiteral(".rtf");
    EXPECT_EQ(test::readFile(knownCopy), "{\\rtf1 Known}");
    auto knownMeta = metadata(known);
    ASSERT_TRUE(knownMeta);
    EXPECT_EQ(knownMeta->title, QStringLiteral("Known book"));
    EXPECT_EQ(knownMeta->previewText, QStringLiteral("Known preview"));
    EXPECT_EQ(knownMeta->lastModified, future); // the record is later than the file
    EXPECT_EQ(knownMeta->contentHash, LibraryFiles::contentHash("{\\rtf1 Known}"));
    EXPECT_EQ(knownMeta->schemaVersion, 1);
    EXPECT_EQ(knownMeta->lastSavedDeviceName, LibraryCloudFolder::currentDeviceName());
    // The copy keeps the draft's modification time.
    EXPECT_EQ(QFileInfo(knownCopy).lastModified(),
              QFileInfo(local() + u'/' + Uuid::canonical(known) + QStringLiteral(".rtf")).lastModified());

    auto unknownMeta = metadata(unknown);
    ASSERT_TRUE(unknownMeta);
    // With no catalog record the title and preview fall back to fixed values, while the format is
    // still known from the .txt extension.
    EXPECT_EQ(unknownMeta->title, QStringLiteral("Untitled Draft"));
    EXPECT_EQ(unknownMeta->previewText, QString());
    EXPECT_EQ(unknownMeta->originalFormat, DocumentFormat::plainText);

    auto cameBack = metadata(noDocument);
    ASSERT_TRUE(cameBack);
    EXPECT_EQ(cameBack->title, QStringLiteral("Came back"));
    EXPECT_GT(cameBack->lastModified, past); // the file is later than the record

    auto onlyMetadata = metadata(noMetadata);
    ASSERT_TRUE(onlyMetadata);
    // The hash describes the cloud's copy, not the local draft, whose text is "local". Hashing the
    // draft would give the metadata a hash that doesn't match the document beside it.
    EXPECT_EQ(onlyMetadata->contentHash, LibraryFiles::contentHash("in the cloud"));
    EXPECT_EQ(test::readFile(cloudDocuments() + u'/' + Uuid::canonical(noMetadata) + QStringLiteral(".md")), "in the cloud");
    // The stub is still "{}", so a draft with both files in place isn't rewritten; the stub
    // without a document was replaced by a full record.
    EXPECT_EQ(test::readFile(cloudMetadata() + u'/' + Uuid::canonical(done) + QStringLiteral(".json")), "{}");
    for (const QUuid& id : {excluded, marked, switched})
        EXPECT_FALSE(QFile::exists(cloudDocuments() + u'/' + Uuid::canonical(id) + QStringLiteral(".rtf")));
    EXPECT_FALSE(QFile::exists(cloudMetadata() + u'/' + Uuid::canonical(switched) + QStringLiteral(".json")));
    EXPECT_EQ(test::readFile(cloudDocuments() + u'/' + Uuid::canonical(switchedFileGone) + QStringLiteral(".rtf")),
              "{\\rtf1 Only copy}");
    EXPECT_FALSE(QFile::exists(cloudDocuments() + QStringLiteral("/notes.txt")));
    // Two documents were there before and four were copied, which makes 6. Listing hidden files
    // too would reveal a temporary file left by a copy.
    EXPECT_EQ(QDir(cloudDocuments()).entryList(QDir::Files | QDir::Hidden).size(), 6); // no hidden leftovers
    // Nine drafts and the four files named by hand make 13: the migration copies and never moves.
    EXPECT_EQ(QDir(local()).entryList(QDir::Files | QDir::Hidden).size(), 13);          // every draft stays

    // A local folder that cannot be listed fails the run, so nothing is recorded as moved.
    auto nothing = LibraryCloudFolder::migrateLocalDrafts(root.filePath(QStringLiteral("missing")), cloudDocuments(),
                                                          cloudMetadata(), {}, {}, FileCoordinator::shared());
    // Tests the result itself, not a count: a run that succeeds with 0 copies is a different
    // outcome from one that fails.
    EXPECT_FALSE(nothing);
}

