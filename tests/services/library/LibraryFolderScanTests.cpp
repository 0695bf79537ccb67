/*
 * Checks what one scan of the documents and metadata folders yields: document files, metadata
 * records and deletion markers, each matched to a document by the id in its file name or content.
 * Files that don't fit are skipped without failing the scan, and the result can then be merged
 * into a catalog. The fallback title used for documents known only by their file is tested on its
 * own.
 */
#include "services/library/LibraryFolderScan.h"
#include "platform/FileCoordinator.h"
#include "platform/JsonCoding.h"
#include "platform/Uuid.h"
#include "support/TestFolders.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace mirefell;

// Start-up and every refresh read the folders through this one scan, so they title, date and
// skip files alike.
TEST(LibraryFolderScan, ReadsMetadataMarkersAndDocumentFiles)
{
    test::TemporaryDataFolder root;
    const QString documents = root.filePath(QStringLiteral("Documents"));
    const QString metadata = root.filePath(QStringLiteral("Metadata"));
    QDir().mkpath(documents);
    QDir().mkpath(metadata);
    const QUuid byId = QUuid::createUuid();
    const QUuid described = QUuid::createUuid();
    const QUuid deleted = QUuid::createUuid();
    // The lowercase name shows that letter case doesn't matter when an id is read from a file
    // name, unlike the braces and spaces below.
    test::writeFile(documents + u'/' + Uuid::canonical(byId).toLower() + QStringLiteral(".txt"), "text");
    test::writeFile(documents + QStringLiteral("/notes.rtf"), "not a library file");
    // Named by hand after an id, but not an id exactly: neither is a library file, nor a marker.
    test::writeFile(documents + QStringLiteral("/{") + Uuid::make() + QStringLiteral("}.rtf"), "braced");
    test::writeFile(documents + QStringLiteral("/ ") + Uuid::make() + QStringLiteral(" .rtf"), "padded");
    test::writeFile(metadata + QStringLiteral("/{") + Uuid::make() + QStringLiteral("}.deleted"), "");
    SyncedDocumentMetadata record;
    record.id = described;
    record.title = QStringLiteral("Described");
    record.lastModified = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    record.originalFormat = DocumentFormat::markdown;
    test::writeFile(metadata + u'/' + Uuid::canonical(described) + QStringLiteral(".json"), json::dump(record.toJson()));
    // A valid id as the name with unreadable content: this must cost only its own record, not the
    // ones beside it.
    test::writeFile(metadata + u'/' + Uuid::make() + QStringLiteral(".json"), "{not json");
    test::writeFile(metadata + u'/' + Uuid::canonical(deleted) + QStringLiteral(".deleted"), "");

    FileCoordinator coordinator;
    const auto scan = LibraryFolderScan::read(coordinator, documents, metadata);
    ASSERT_EQ(scan.documentFiles.size(), 1u);
    EXPECT_EQ(scan.documentFiles[0].id, byId);
    EXPECT_EQ(scan.documentFiles[0].title, generatedStorageFallbackTitle);
    // The flag tells a made-up title from one an author chose, even if both read the same.
    EXPECT_TRUE(scan.documentFiles[0].titleIsGeneratedStorageFallback);
    EXPECT_EQ(scan.documentFiles[0].originalFormat, DocumentFormat::plainText);
    ASSERT_EQ(scan.metadataRecords.size(), 1u); // the unreadable file is skipped
    EXPECT_EQ(scan.metadataRecords[0].title, QStringLiteral("Described"));
    EXPECT_EQ(scan.deletionMarkers, QSet<QUuid>{deleted});

    // Records found only in storage join the catalog in order.
    const auto merged = scan.mergedInto({});
    // The document file and the described record give one entry each; the marker's id adds none.
    ASSERT_EQ(merged.size(), 2u);
    // Without a metadata folder the scan still runs and simply has no records.
    EXPECT_EQ(LibraryFolderScan::read(coordinator, documents, std::nullopt).metadataRecords.size(), 0u);
}

// A file name that is just the document's own id says nothing to a reader, so it gives the
// generated title; another name is kept as it stands, without its extension.
TEST(LibraryFolderScan, StorageFallbackTitleKeepsAnAuthorsFileName)
{
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(storageFallbackTitle(id, QStringLiteral("/f/") + Uuid::canonical(id).toLower() + QStringLiteral(".rtf")),
              generatedStorageFallbackTitle);
    // The blanks at both ends survive: trimming would alter a name the author gave the file.
    EXPECT_EQ(storageFallbackTitle(id, QStringLiteral("/f/  Blank edges  .rtf")), QStringLiteral("  Blank edges  "));
    EXPECT_EQ(storageFallbackTitle(id, std::nullopt), generatedStorageFallbackTitle);
}
