// The workspace asset store over temporary folders: where files go, how stored paths are
// confined, availability, replacement with a forced mismatch, deletion, migration into the
// cloud folder, backup preparation and the open refusal.

#include "services/assets/WorkspaceAssetStore.h"

#include "models/workspace/WorkspaceAsset.h"
#include "platform/Settings.h"
#include "platform/preferences/LibraryPreferences.h"
#include "support/TestFolders.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace mirefell;

namespace workspace_asset_store_tests {

// Writes the file, making its folders first.
bool put(const QString& path, const QByteArray& bytes)
{
    // The result of mkpath is not looked at, so a caller sees a folder that could not be made only
    // through the failed write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return test::writeFile(path, bytes);
}

// Runs a store task to its end from an ordinary test body. The event loop keeps turning during the
// wait, so timers set before the call still fire; the backup test relies on this.
template <class T>
T run(QCoro::Task<T>&& task)
{
    // The optional lets T be a type without a default constructor: it stays empty until the
    // coroutine puts the awaited value in.
    std::optional<T> result;
    // The lambda is a temporary that the coroutine goes on using through its captures. That works
    // because waitFor returns only once the coroutine has ended, still within this one expression.
    QCoro::waitFor([&]() -> QCoro::Task<void> { result.emplace(co_await std::move(task)); }());
    return std::move(*result);
}

// A flat dark cyan picture encoded in memory. One known colour and a known size let a test work
// out exactly what its thumbnail must look like.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One colour in a two-entry palette, written as a one-bit PNG, as image tools write a flat image.
QByteArray oneBitPaletteBytes(int width, int height, QRgb colour)
{
    // Format_Mono keeps one bit per pixel, and that bit is an index into the colour table instead
    // of a colour.
    QImage image(width, height, QImage::Format_Mono);
    // The wanted colour is entry 0 and white is entry 1. No pixel uses the white, so any other
    // colour in a thumbnail means the palette was lost or misread on the way.
    image.setColorTable({colour, qRgb(255, 255, 255)});
    // For a one-bit image the argument is an index, so 0 picks the first palette entry for every
    // pixel and not black.
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Enough of a PDF to carry the header and a catalog, but with no pages. The tests expect it to be
// typed as a PDF on import and to give no thumbnail.
const QByteArray pdfBytes = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";

// Files under `folder`, relative, sorted, hidden ones included.
QStringList filesUnder(const QString& folder)
{
    QStringList found;
    // The Hidden and System filters also list names with a leading dot and broken links, so
    // leftovers of those sorts cannot slip past a check. Folders are not listed, so an empty one
    // does not count as something left behind.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, and the callers compare against fixed lists.
    found.sort();
    return found;
}

// Gives each test two fresh folders: `dir` holds the store roots and `sources` the files to bring
// in. They are kept apart so that filesUnder(local()) sees only what belongs to the store. The
// roots themselves are not made here; the store or a call to put() has to create them.
class WorkspaceAssetStoreTest : public ::testing::Test {
protected:
    // The hook is static and so shared by all stores in the process. Clearing it here also covers
    // a test that a failed ASSERT ended early, which would otherwise damage the files of the next
    // test.
    void TearDown() override { WorkspaceAssetStore::setAfterInstallHookForTesting({}); }

    // Writes a file to import and returns its full path. It uses EXPECT because an ASSERT cannot
    // be used in a function that returns a value.
    QString source(const QString& name, const QByteArray& bytes)
    {
        const QString path = sources.filePath(name);
        EXPECT_TRUE(put(path, bytes));
        return path;
    }
    QString local() const { return dir.filePath(QStringLiteral("local")); }
    QString cloud() const { return dir.filePath(QStringLiteral("cloud")); }
    // The root the store is expected to derive inside the container folder it is given. The tests
    // write here directly to play the part of files that arrived through syncing.
    QString cloudRoot() const { return dir.filePath(QStringLiteral("cloud/Documents/LorvaneAssets")); }
    WorkspaceAssetStore localStore() const { return WorkspaceAssetStore({local()}); }
    WorkspaceAssetStore cloudStore() const { return WorkspaceAssetStore({local(), cloud()}); }
    // Imports with a fixed scope, the document id "DOC" and the sort order 3, which the first test
    // reads back. A failure is reported here and gives null, so callers must check the pointer
    // before using it.
    std::unique_ptr<WorkspaceAsset> imported(WorkspaceAssetStore& store, const QString& path)
    {
        auto result = run(store.importAsset(path, WorkspaceAssetScope::manuscript, QStringLiteral("DOC"), std::nullopt,
                                            std::nullopt, 3));
        EXPECT_TRUE(result) << (result ? "" : result.error().description().toStdString());
        return result ? std::move(result->asset) : nullptr;
    }
    // Builds a record straight from a stored path, without an import and without touching the
    // disk. That lets a test pair it with a file that is absent, lies only in the cloud folder, or
    // has a path no import would produce.
    static std::unique_ptr<WorkspaceAsset> record(const QString& storagePath, std::optional<QString> thumbnail = {},
                                                  const QString& title = QStringLiteral("Asset"))
    {
        // The values other than title, storage path and thumbnail path are constant and say
        // nothing about the file a test puts at that path.
        return std::make_unique<WorkspaceAsset>(WorkspaceAssetScope::series, std::nullopt, QStringLiteral("S"),
                                                WorkspaceAssetKind::map, title, QString(), QStringLiteral("x.png"),
                                                QStringLiteral("public.png"), storagePath, thumbnail, 1, 0);
    }

    // Each QTemporaryDir deletes its folder and everything in it when the fixture is destroyed,
    // which happens after TearDown.
    QTemporaryDir dir;
    QTemporaryDir sources;
};

TEST_F(WorkspaceAssetStoreTest, ImportNamesTypesKindsAndTitles)
{
    // One source file and what the store must derive from its name and bytes.
    struct Case {
        QString name;
        QByteArray bytes;
        QString extension; // of the stored name, "" for the bare UUID
        QString title;
        QString type;
        WorkspaceAssetKind kind;
        bool thumbnail;
        // Stays 0 for the rows without a thumbnail, where it is not compared.
        QRgb colour = 0; // of every thumbnail pixel
    };
    // A name splits at its last dot, so "Report.v2.PDF" gives the title "Report.v2" and the
    // extension ".PDF" with its case kept. "notes" has no extension, so its type has to come from
    // the text inside. The last two rows differ in how the PNG stores its pixels: full colour
    // against a one-bit palette.
    const std::vector<Case> cases = {
        {"Report.v2.PDF", pdfBytes, ".PDF", "Report.v2", "com.adobe.pdf", WorkspaceAssetKind::research, false},
        {"notes", "plain words only\n", "", "notes", "public.plain-text", WorkspaceAssetKind::research, false},
        {"blob.qqzx", QByteArray("\x00\x01\x02\xff\xfe binary", 16), ".qqzx", "blob", "public.data",
         WorkspaceAssetKind::reference, false},
        // The file name wins over the content type.
        {"Old map of Vell.txt", "a text file about a map\n", ".txt", "Old map of Vell", "public.plain-text",
         WorkspaceAssetKind::map, false},
        {"harbour.png", pngBytes(800, 400), ".png", "harbour", "public.png", WorkspaceAssetKind::image, true,
         QColor(Qt::darkCyan).rgb()},
        {"steel.png", oneBitPaletteBytes(800, 400, qRgb(70, 130, 180)), ".png", "steel", "public.png",
         WorkspaceAssetKind::image, true, qRgb(70, 130, 180)},
    };
    // One store serves all rows, so its files pile up and the search for staging files at the end
    // covers every import.
    WorkspaceAssetStore store = localStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = source(c.name, c.bytes);
        // A source with the executable bit: the copy must not carry it.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
        auto asset = imported(store, path);
        // A failed ASSERT ends the whole test, not just this row, because the lines below need the
        // record.
        ASSERT_TRUE(asset);
        const QString stored = asset->storageRelativePath();
        ASSERT_TRUE(stored.startsWith(QStringLiteral("Files/")));
        // Drops "Files/", which is six characters long.
        const QString storedName = stored.mid(6);
        // A UUID without braces has 32 hex digits and 4 hyphens, 36 characters, so whatever
        // follows is the extension. For "notes" nothing follows.
        EXPECT_EQ(storedName.mid(36), c.extension);
        // The UUID must be in upper case, and index 8 is its first hyphen, after the leading group
        // of eight digits.
        EXPECT_TRUE(storedName.left(36) == storedName.left(36).toUpper() && storedName[8] == QLatin1Char('-'));
        EXPECT_EQ(asset->title(), c.title);
        // The stored name is a UUID, so this field is the only place where the full name chosen by
        // the author lives on.
        EXPECT_EQ(asset->originalFilename(), c.name);
        EXPECT_EQ(asset->contentTypeIdentifier(), c.type);
        EXPECT_EQ(asset->kind(), c.kind);
        EXPECT_EQ(asset->byteCount(), c.bytes.size());
        EXPECT_EQ(asset->sortOrder(), 3);
        EXPECT_EQ(asset->documentId(), std::optional<QString>(QStringLiteral("DOC")));
        const QString file = QDir(local()).filePath(stored);
        EXPECT_EQ(test::readFile(file), c.bytes);
        EXPECT_FALSE(QFileInfo(file).isExecutable());
        EXPECT_EQ(asset->thumbnailRelativePath().has_value(), c.thumbnail);
        if (c.thumbnail) {
            // The thumbnail shares the UUID of its file, which ties the two together, and ends in
            // ".png".
            EXPECT_EQ(*asset->thumbnailRelativePath(), QStringLiteral("Thumbnails/") + storedName.left(36) + QStringLiteral(".png"));
            const QImage thumbnail(QDir(local()).filePath(*asset->thumbnailRelativePath()));
            // The longer side is brought down to 360 and the shape is kept: 800 by 400 is scaled
            // by 0.45 to 360 by 180.
            EXPECT_EQ(thumbnail.size(), QSize(360, 180));
            // Counting the wrong pixels gives a single failure with a number, where a check per
            // pixel could print 64,800 of them.
            int off = 0;
            for (int y = 0; y < thumbnail.height(); ++y)
                for (int x = 0; x < thumbnail.width(); ++x)
                    off += (thumbnail.pixel(x, y) & 0xffffff) != (c.colour & 0xffffff);
            EXPECT_EQ(off, 0);
        }
    }
    // No staging file stays behind.
    for (const QString& left : filesUnder(local()))
        EXPECT_FALSE(left.contains(QStringLiteral("workspace-asset"))) << left.toStdString();
}

TEST_F(WorkspaceAssetStoreTest, FailedImportsLeaveNoFileBehind)
{
    WorkspaceAssetStore store = localStore();
    // This file was not created, so the import has to fail while reading its source.
    auto missing = run(store.importAsset(sources.filePath(QStringLiteral("gone.png")), WorkspaceAssetScope::manuscript,
                                         std::nullopt, std::nullopt, std::nullopt, 0));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().description(), QStringLiteral("The selected asset could not be read."));

    // An installed copy that differs from its source is taken out again.
    WorkspaceAssetStore::setAfterInstallHookForTesting([](const QString& installed) { put(installed, "damaged"); });
    // The copy is installed as "original" and the hook then overwrites it with "damaged", so the
    // check against the source must fail.
    auto mismatch = run(store.importAsset(source(QStringLiteral("a.txt"), "original"), WorkspaceAssetScope::manuscript,
                                          std::nullopt, std::nullopt, std::nullopt, 0));
    ASSERT_FALSE(mismatch);
    // The wording is the same for a store that has no cloud folder, as here.
    EXPECT_EQ(mismatch.error().description(), QStringLiteral("The asset could not be verified after moving it to the Cloud Folder."));
    // Covers both imports above, the missing source and the mismatch, since neither may leave a
    // file under the root.
    EXPECT_EQ(filesUnder(local()), QStringList());

    // The storage folder cannot be made: a file sits where the root should be.
    put(dir.filePath(QStringLiteral("blocked")), "x");
    // A plain file in the place of the root makes folder creation fail whatever rights the test
    // runs with.
    WorkspaceAssetStore blocked({dir.filePath(QStringLiteral("blocked"))});
    auto noFolder = run(blocked.importAsset(source(QStringLiteral("b.txt"), "b"), WorkspaceAssetScope::manuscript,
                                            std::nullopt, std::nullopt, std::nullopt, 0));
    ASSERT_FALSE(noFolder);
    // The hook is still set at this point, but the import ends before anything is installed, so
    // the folder error is the one reported.
    EXPECT_EQ(noFolder.error().description(), QStringLiteral("The local asset storage folder could not be created."));
}

TEST_F(WorkspaceAssetStoreTest, StoredPathsAreConfinedToTheirRoot)
{
    const QString root = local();
    // The Files folder has to exist before the link below can be placed in it.
    QDir().mkpath(root + QStringLiteral("/Files"));
    QDir().mkpath(dir.filePath(QStringLiteral("outside")));
    put(dir.filePath(QStringLiteral("outside/secret.txt")), "secret");
    // The text of "Files/link.txt" looks harmless, with no ".." in it. Only following the link on
    // disk shows that it leads out of the root.
    QFile::link(dir.filePath(QStringLiteral("outside/secret.txt")), root + QStringLiteral("/Files/link.txt"));
    // The same visible name in two Unicode forms: one code point for the accented letter here, and
    // a plain e followed by a combining accent in the next line. Both must lead to one stored
    // file, under the composed name.
    const QString composed = QStringLiteral("Files/caf\u00e9.png");
    const QString decomposed = QStringLiteral("Files/cafe\u0301.png");
    struct Case {
        QString path;
        std::optional<QString> expected;
    };
    // "a/../b" would stay inside the root and is refused all the same, because a "." or ".." part
    // is not accepted. "Files/A.png" resolves although no such file exists, so an empty result
    // speaks of the path and not of a missing file.
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"a/../b", std::nullopt},
        {"./x", std::nullopt},
        {"Files/..", std::nullopt},
        {"Files/link.txt", std::nullopt},
        {"Files/A.png", root + "/Files/A.png"},
        {decomposed, root + "/" + composed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(WorkspaceAssetStore::resolvedManagedPath(root, c.path), c.expected);
    }
    // A damaged path gives a file path that never exists, so every caller sees a missing file.
    WorkspaceAssetStore store = localStore();
    // Joined to the root without a check, this path would reach the real secret.txt written above.
    // The result "missing" therefore shows that it was not followed.
    auto damaged = record(QStringLiteral("../outside/secret.txt"));
    EXPECT_EQ(store.fileURL(*damaged), root + QStringLiteral("/.invalid-references/invalid-file"));
    EXPECT_EQ(store.availability(*damaged), WorkspaceAssetAvailability::missing);
}

TEST_F(WorkspaceAssetStoreTest, CloudAndLocalRoots)
{
    // Local only: files and thumbnails under the local root.
    WorkspaceAssetStore localOnly = localStore();
    EXPECT_FALSE(localOnly.isUsingCloudStorage());
    EXPECT_EQ(localOnly.rootDirectory(), local());

    // With a cloud folder, files go there while thumbnails stay on this computer.
    WorkspaceAssetStore synced = cloudStore();
    // The test has not made the cloud folder. The store works out this root from the configured
    // path, and the import below creates what it needs.
    EXPECT_EQ(synced.cloudRootDirectory(), std::optional<QString>(cloudRoot()));
    auto asset = imported(synced, source(QStringLiteral("Map.png"), pngBytes(40, 30)));
    ASSERT_TRUE(asset);
    // The four checks go in pairs: the file is in the cloud root and not in the local one, and the
    // thumbnail is the other way round.
    EXPECT_TRUE(QFile::exists(QDir(cloudRoot()).filePath(asset->storageRelativePath())));
    EXPECT_FALSE(QFile::exists(QDir(local()).filePath(asset->storageRelativePath())));
    EXPECT_TRUE(QFile::exists(QDir(local()).filePath(*asset->thumbnailRelativePath())));
    EXPECT_FALSE(QFile::exists(QDir(cloudRoot()).filePath(*asset->thumbnailRelativePath())));

    // The third option turns cloud storage off even though a cloud path is given.
    WorkspaceAssetStore disabled({local(), cloud(), false});
    EXPECT_FALSE(disabled.isUsingCloudStorage());

    // The shared configuration: the author's Documents folder, and the library's synced folder
    // from its setting, read afresh on every call.
    WorkspaceAssetStore defaults;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The test environment must point the Documents folder at a place beside its own configuration
    // folder. If it does not, the test stops here and does not go on with the real one.
    ASSERT_EQ(documents, QFileInfo(qEnvironmentVariable("XDG_CONFIG_HOME")).absolutePath() + QStringLiteral("/documents"));
    EXPECT_EQ(defaults.localRootDirectory(), documents + QStringLiteral("/LorvaneAssets"));
    EXPECT_FALSE(defaults.isUsingCloudStorage());
    // These are the standard settings shared by the whole process, so the value is removed again
    // below. The same `defaults` object must follow both changes, which shows that it does not
    // keep the root from its construction.
    LibraryPreferences::cloudContainerOverride.setValue(Settings::standard(), cloud());
    EXPECT_EQ(defaults.rootDirectory(), cloudRoot());
    LibraryPreferences::cloudContainerOverride.remove(Settings::standard());
    EXPECT_EQ(defaults.rootDirectory(), documents + QStringLiteral("/LorvaneAssets"));
}

TEST_F(WorkspaceAssetStoreTest, AvailabilityAndDownloadRequests)
{
    WorkspaceAssetStore localOnly = localStore();
    WorkspaceAssetStore synced = cloudStore();
    // The same relative path is put under both roots, so each store finds the file in its own
    // place.
    put(local() + QStringLiteral("/Files/here.png"), "x");
    put(cloudRoot() + QStringLiteral("/Files/here.png"), "x");
    struct Case {
        const WorkspaceAssetStore* store;
        QString path;
        WorkspaceAssetAvailability expected;
    };
    // An absent file is "missing" in a local store but "unavailable" with a cloud folder, where it
    // may still arrive. A path that leaves the root is "missing" in both, since no download could
    // bring it.
    const std::vector<Case> cases = {
        {&localOnly, "Files/here.png", WorkspaceAssetAvailability::available},
        {&localOnly, "Files/absent.png", WorkspaceAssetAvailability::missing},
        {&synced, "Files/here.png", WorkspaceAssetAvailability::available},
        {&synced, "Files/absent.png", WorkspaceAssetAvailability::unavailable},
        {&synced, "../escape.png", WorkspaceAssetAvailability::missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto asset = record(c.path);
        EXPECT_EQ(c.store->availability(*asset), c.expected);
        // Existence must agree with availability: only "available" counts, and "unavailable" gives
        // false just as "missing" does.
        EXPECT_EQ(c.store->assetFileExists(*asset), c.expected == WorkspaceAssetAvailability::available);
    }
    // Without a cloud folder there is nothing to request, so the call succeeds even for a damaged
    // path. With one, an absent file is an acceptable request and only the damaged path is
    // refused.
    EXPECT_TRUE(localOnly.requestDownload(*record(QStringLiteral("../escape.png"))));
    EXPECT_TRUE(synced.requestDownload(*record(QStringLiteral("Files/absent.png"))));
    const auto refused = synced.requestDownload(*record(QStringLiteral("../escape.png")));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, WorkspaceAssetStoreError::Kind::failedToResolveFile);
}

TEST_F(WorkspaceAssetStoreTest, ReplacementKeepsTheStoredNameAndRestoresTheOldBytesOnAMismatch)
{
    WorkspaceAssetStore store = localStore();
    auto asset = imported(store, source(QStringLiteral("Chart.png"), pngBytes(50, 50)));
    ASSERT_TRUE(asset);
    const QString file = store.fileURL(*asset);
    // Kept so that the failed replacements below can be compared with the exact bytes that were
    // there before.
    const QByteArray before = test::readFile(file);

    // A forced mismatch after installing: the old bytes come back and nothing else stays.
    WorkspaceAssetStore::setAfterInstallHookForTesting([](const QString& installed) { put(installed, "corrupt"); });
    // The new text is installed over the chart and the hook then spoils it, so the store has to
    // put the old file back from a copy it kept.
    auto failed = run(store.replaceFile(*asset, source(QStringLiteral("new.txt"), "new text")));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().description(), QStringLiteral("The asset could not be verified after moving it to the Cloud Folder."));
    EXPECT_EQ(test::readFile(file), before);
    WorkspaceAssetStore::setAfterInstallHookForTesting({});
    // Exactly one file may remain, so neither the kept copy nor a staging file is left. Only the
    // Files folder is listed; thumbnails are not part of this check.
    EXPECT_EQ(filesUnder(local() + QStringLiteral("/Files")), QStringList{QFileInfo(file).fileName()});

    // An unreadable source changes nothing.
    auto unreadable = run(store.replaceFile(*asset, sources.filePath(QStringLiteral("absent.txt"))));
    ASSERT_FALSE(unreadable);
    // The hook has been cleared by now, so this failure comes from the source alone.
    EXPECT_EQ(unreadable.error().kind, WorkspaceAssetStoreError::Kind::sourceUnavailable);
    EXPECT_EQ(test::readFile(file), before);

    // Another type under the same stored name: the type is read from the stored file.
    auto replaced = run(store.replaceFile(*asset, source(QStringLiteral("Chart v2.pdf"), pdfBytes)));
    ASSERT_TRUE(replaced) << replaced.error().description().toStdString();
    // The stored name does not follow the new source, so references to the file stay good even
    // though it now holds a PDF.
    EXPECT_EQ(store.fileURL(*asset), file);
    EXPECT_EQ(test::readFile(file), pdfBytes);
    EXPECT_EQ(replaced->originalFilename, QStringLiteral("Chart v2.pdf"));
    // The stored name still ends in ".png", and that decides the type here although the bytes are
    // those of a PDF.
    EXPECT_EQ(replaced->contentTypeIdentifier, QStringLiteral("public.png"));
    EXPECT_EQ(replaced->byteCount, pdfBytes.size());
    // The thumbnail path is kept while the old picture at that path is removed, so the record
    // cannot go on showing the replaced chart.
    EXPECT_EQ(replaced->thumbnailRelativePath, *asset->thumbnailRelativePath());
    EXPECT_FALSE(QFile::exists(QDir(local()).filePath(replaced->thumbnailRelativePath))); // a PDF renders none

    // An asset without a thumbnail path gets a fresh one.
    asset->thumbnailRelativePath = std::nullopt;
    auto again = run(store.replaceFile(*asset, source(QStringLiteral("pic.png"), pngBytes(20, 10))));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->thumbnailRelativePath.startsWith(QStringLiteral("Thumbnails/")));
    EXPECT_TRUE(QFile::exists(QDir(local()).filePath(again->thumbnailRelativePath)));
}

TEST_F(WorkspaceAssetStoreTest, DeletionWithTheFileGoneOrThePathDamaged)
{
    WorkspaceAssetStore store = localStore();
    const QString thumbnail = local() + QStringLiteral("/Thumbnails/T.png");
    struct Case {
        QString path;
        bool fileThere;
    };
    for (const Case& c : std::vector<Case>{{"Files/A.png", true}, {"Files/Gone.png", false}, {"../damaged.png", false}}) {
        SCOPED_TRACE(c.path.toStdString());
        // The thumbnail is written afresh for every row, because each deletion removes it.
        put(thumbnail, "thumb");
        // Seen from the local root, "../damaged.png" is exactly this file. It must still be there
        // at the end of each row, which shows that a damaged path is not followed when deleting.
        put(dir.filePath(QStringLiteral("damaged.png")), "outside the root");
        if (c.fileThere)
            put(local() + QStringLiteral("/Files/A.png"), "a");
        auto asset = record(c.path, QStringLiteral("Thumbnails/T.png"));
        // A file already gone and a path that cannot be resolved both count as success. Otherwise
        // such an asset could not be deleted at all.
        EXPECT_TRUE(store.deleteFilesOrThrow(*asset));
        EXPECT_FALSE(QFile::exists(local() + QStringLiteral("/Files/A.png")));
        EXPECT_FALSE(QFile::exists(thumbnail));
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("damaged.png"))));
    }
    // A stored file that cannot be removed is reported and its thumbnail is left alone.
    put(local() + QStringLiteral("/Files/Folder/inner.txt"), "x");
    put(thumbnail, "thumb");
    const auto refused = store.deleteFilesOrThrow(*record(QStringLiteral("Files/Folder"), QStringLiteral("Thumbnails/T.png")));
    EXPECT_FALSE(refused);
    // The file is dealt with before the thumbnail, so a refused deletion leaves the asset with its
    // picture and can be tried again.
    EXPECT_TRUE(QFile::exists(thumbnail));
}

TEST_F(WorkspaceAssetStoreTest, ThumbnailsAreRenderedAgainOnlyWhenTheFileIsHere)
{
    WorkspaceAssetStore synced = cloudStore();
    // The file is placed straight into the cloud root, as if it had been synced from another
    // computer. The record names a thumbnail that was not rendered here.
    put(cloudRoot() + QStringLiteral("/Files/P.png"), pngBytes(1000, 2000));
    auto arrived = record(QStringLiteral("Files/P.png"), QStringLiteral("Thumbnails/P.png"));
    EXPECT_FALSE(synced.thumbnailExists(*arrived));
    EXPECT_TRUE(run(synced.ensureThumbnail(*arrived)));
    // The taller side is the one brought to 360 this time: 1000 by 2000 is scaled by 0.18 to 180
    // by 360.
    EXPECT_EQ(QImage(local() + QStringLiteral("/Thumbnails/P.png")).size(), QSize(180, 360));
    EXPECT_TRUE(synced.thumbnailExists(*arrived));
    EXPECT_FALSE(run(synced.ensureThumbnail(*arrived))); // already there

    // False means that nothing was rendered. Here the file has not arrived; the last call of the
    // test has the file but a record without a thumbnail path to write to.
    EXPECT_FALSE(run(synced.ensureThumbnail(*record(QStringLiteral("Files/NotYet.png"), QStringLiteral("Thumbnails/N.png")))));
    EXPECT_FALSE(QFile::exists(local() + QStringLiteral("/Thumbnails/N.png")));
    EXPECT_FALSE(run(synced.ensureThumbnail(*record(QStringLiteral("Files/P.png")))));
}

TEST_F(WorkspaceAssetStoreTest, LegacyMigrationMovesLocalFilesIntoTheCloudFolder)
{
    // One file lies only in the local root, and one lies in both with different contents, so that
    // any overwriting would show.
    put(local() + QStringLiteral("/Files/Move.png"), "move me");
    put(local() + QStringLiteral("/Files/Both.png"), "local copy");
    put(cloudRoot() + QStringLiteral("/Files/Both.png"), "cloud copy");
    auto move = record(QStringLiteral("Files/Move.png"));
    auto both = record(QStringLiteral("Files/Both.png"));
    auto absent = record(QStringLiteral("Files/Absent.png"));
    auto damaged = record(QStringLiteral("../x.png"));
    // Plain pointers: the records stay owned by the variables above, which must outlive each
    // migration.
    const std::vector<WorkspaceAsset*> all = {move.get(), both.get(), absent.get(), damaged.get()};

    WorkspaceAssetStore localOnly = localStore();
    EXPECT_EQ(run(localOnly.migrateLegacyAssets(all)), WorkspaceAssetMigrationResult{});
    // Here the local root and the cloud root are the same folder. A copy followed by removing the
    // source would lose the only file, so the result must be empty.
    WorkspaceAssetStore sameRoot({cloudRoot(), cloud()});
    EXPECT_EQ(run(sameRoot.migrateLegacyAssets(all)), WorkspaceAssetMigrationResult{});

    WorkspaceAssetStore synced = cloudStore();
    const auto result = run(synced.migrateLegacyAssets(all));
    // Only Move.png counts as migrated. Both.png is already in the cloud folder, Absent.png has no
    // local file and the last path is damaged; none of these is reported as failed either.
    EXPECT_EQ(result.migratedAssetIDs, QStringList{move->id()});
    EXPECT_TRUE(result.failedAssetIDs.isEmpty());
    EXPECT_TRUE(result.didMigrateAssets());
    EXPECT_FALSE(QFile::exists(local() + QStringLiteral("/Files/Move.png")));
    EXPECT_EQ(test::readFile(cloudRoot() + QStringLiteral("/Files/Move.png")), "move me");
    EXPECT_EQ(test::readFile(local() + QStringLiteral("/Files/Both.png")), "local copy");
    EXPECT_EQ(test::readFile(cloudRoot() + QStringLiteral("/Files/Both.png")), "cloud copy");

    // A copy that does not verify keeps the local file and names the asset as failed.
    put(local() + QStringLiteral("/Files/Move.png"), "again");
    QFile::remove(cloudRoot() + QStringLiteral("/Files/Move.png"));
    WorkspaceAssetStore::setAfterInstallHookForTesting([](const QString& installed) { put(installed, "bad"); });
    const auto failed = run(synced.migrateLegacyAssets({move.get()}));
    EXPECT_EQ(failed.failedAssetIDs, QStringList{move->id()});
    EXPECT_EQ(test::readFile(local() + QStringLiteral("/Files/Move.png")), "again");
    // The spoiled copy has to go, since a later migration would take it for a file that has
    // already arrived.
    EXPECT_FALSE(QFile::exists(cloudRoot() + QStringLiteral("/Files/Move.png")));
}

TEST_F(WorkspaceAssetStoreTest, BackupPreparationNamesWhatDidNotArrive)
{
    WorkspaceAssetStore store = localStore();
    // With no assets to wait for, preparation succeeds at once.
    EXPECT_TRUE(run(store.prepareAssetsForBackup({})));
    put(local() + QStringLiteral("/Files/Here.png"), "x");
    auto here = record(QStringLiteral("Files/Here.png"), std::nullopt, QStringLiteral("Here"));
    auto map = record(QStringLiteral("Files/Map.png"), std::nullopt, QStringLiteral("Map"));
    auto cover = record(QStringLiteral("Files/Cover.png"), std::nullopt, QStringLiteral("Cover"));
    EXPECT_TRUE(run(store.prepareAssetsForBackup({here.get()})));
    // The present file sits between the two absent ones. The message must leave it out and name
    // the others in the order they were given, by title and not by path.
    const auto missing = run(store.prepareAssetsForBackup({map.get(), here.get(), cover.get()}));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, WorkspaceAssetStoreError::Kind::assetsUnavailableForBackup);
    EXPECT_EQ(missing.error().description(),
              QStringLiteral("The backup could not download these workspace assets: Map, Cover. Try again when they "
                             "are available from the Cloud Folder."));

    // In the cloud folder, a file that arrives while the preparation waits counts as there.
    WorkspaceAssetStore synced = cloudStore();
    synced.setPollIntervalForTesting(5);
    // The timer fires on the event loop that run() turns, so the file appears while the
    // preparation is already waiting and polling.
    QTimer::singleShot(40, [&] { put(cloudRoot() + QStringLiteral("/Files/Map.png"), "arrived"); });
    EXPECT_TRUE(run(synced.prepareAssetsForBackup({map.get()})));
    // Cover.png does not arrive at all, so the wait must come to an end by itself and report the
    // title.
    const auto late = run(synced.prepareAssetsForBackup({cover.get()}));
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().titles, QStringList{QStringLiteral("Cover")});
}

TEST_F(WorkspaceAssetStoreTest, ProgramsScriptsAndDesktopEntriesAreNotOpened)
{
    struct Case {
        QString name;
        QByteArray bytes;
        bool executable;
        bool refused;
    };
    // "notes.txt" and "run.txt" hold the same bytes, so only the executable bit separates them.
    // The desktop entry and the two scripts are refused without that bit, and "README" has no
    // extension, so its first line has to give it away.
    const std::vector<Case> cases = {
        {"photo.png", pngBytes(4, 4), false, false},
        {"notes.txt", "words", false, false},
        {"paper.pdf", pdfBytes, false, false},
        {"run.txt", "words", true, true},
        {"launcher.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c id\n", false, true},
        {"setup.sh", "echo hi\n", false, true},
        {"tool.py", "print('hi')\n", false, true},
        {"README", "#!/bin/sh\nrm -rf ~\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = source(c.name, c.bytes);
        // The owner's bit alone is enough for a refusal.
        if (c.executable)
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        EXPECT_EQ(WorkspaceAssetStore::isRefusedForOpening(path), c.refused);
    }
}

TEST(WorkspaceAssetFileSize, FileStyle)
{
    // Units step by 1000, not 1024. Kilobytes are shown whole, so 1499 gives "1 KB", megabytes
    // with up to one decimal and gigabytes with up to two: 1234567890 becomes "1.23 GB". A
    // trailing zero is dropped, as in "2 MB", and zero has its own wording.
    const std::vector<std::pair<qint64, QString>> cases = {
        {0, "Zero KB"},       {1, "1 byte"},        {999, "999 bytes"},    {1000, "1 KB"},
        {1499, "1 KB"},       {532000, "532 KB"},   {1500000, "1.5 MB"},   {2000000, "2 MB"},
        {1234567890, "1.23 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(WorkspaceAssetStore::formattedFileSize(bytes), text) << bytes;
}

} // namespace workspace_asset_store_tests

using namespace workspace_asset_store_tests;
