/*
 * Checks how a workspace asset cleans its values on creation and update, reads its raw scope and
 * kind, chooses a kind for an imported file, and resolves its stored paths under a root folder.
 * The title and kind rules are static functions on plain texts, so tables of cases run them
 * without building an asset; whole assets then show the title rule at work in the constructor and
 * update(). The last test sends an asset through a store file before resolving its paths, so it
 * works on values read back from disk.
 */
#include "models/workspace/WorkspaceAsset.h"
#include "support/StoreFile.h"
#include "platform/UniformType.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QThread>

using namespace mirefell;

namespace {
WorkspaceAsset makeAsset(WorkspaceAssetScope scope, std::optional<QString> documentId, std::optional<QString> seriesId,
                         const QString& title, const QString& filename, const QString& notes = QString())
{
    return WorkspaceAsset(scope, documentId, seriesId, WorkspaceAssetKind::map, title, notes, filename,
                          QStringLiteral("public.png"), QStringLiteral("a/b.png"), std::nullopt, 10, 1.5);
}
} // namespace

// The initializer keeps only the id of its scope and normalises title and notes; update takes a
// blank title from the original file name.
TEST(WorkspaceAssets, CreationAndUpdateNormalise)
{
    // Both ids are passed on purpose: with series scope the document id is dropped, even though it
    // was given.
    const auto series = makeAsset(WorkspaceAssetScope::series, QStringLiteral("DOC"), QStringLiteral("SER"),
                                  QStringLiteral("T"), QStringLiteral("f.png"));
    EXPECT_EQ(series.documentId(), std::nullopt);
    EXPECT_EQ(series.seriesId(), QStringLiteral("SER"));
    // The reverse case: manuscript scope drops "SER", and since no document id was given, the
    // asset ends up with neither id.
    const auto book = makeAsset(WorkspaceAssetScope::manuscript, std::nullopt, QStringLiteral("SER"),
                                QStringLiteral("T"), QStringLiteral("f.png"));
    EXPECT_EQ(book.documentId(), std::nullopt);
    EXPECT_EQ(book.seriesId(), std::nullopt);

    // The trimmed title wins if anything is left of it. Otherwise the file name is used without
    // its last extension and trimmed, and if that is blank too, the title is "Untitled Asset".
    // "Harbor chart.final.png" loses only ".png", and ".png" stays whole because its leading dot
    // does not start an extension. "maps/  Isle .tiff" first becomes "maps/  Isle " and then loses
    // the end space; the folder part and the inner spaces stay.
    struct Case {
        const char* title;
        const char* filename;
        const char* stored;
    } cases[] = {
        {" \n ", "Harbor chart.final.png", "Harbor chart.final"},
        {"", " ", "Untitled Asset"},
        {"\t", "", "Untitled Asset"},
        {"  Coast  \n", "x.png", "Coast"},
        {"", "README", "README"},
        {"", ".png", ".png"},
        {"", "maps/  Isle .tiff", "maps/  Isle"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkspaceAsset::normalizedTitle(QString::fromUtf8(c.title), QString::fromUtf8(c.filename)),
                  QString::fromUtf8(c.stored))
            << c.title << " / " << c.filename;

    // Notes are trimmed only at their two ends: the blank line between the paragraphs and the
    // indent of "line two" survive.
    auto asset = makeAsset(WorkspaceAssetScope::manuscript, QStringLiteral("DOC"), std::nullopt,
                           QStringLiteral(" Old "), QStringLiteral("Harbor chart.final.png"),
                           QStringLiteral("\n  line one\n\n  line two \n"));
    EXPECT_EQ(asset.title(), QStringLiteral("Old"));
    EXPECT_EQ(asset.notes(), QStringLiteral("line one\n\n  line two"));
    const QDateTime stamp = asset.updatedAt();
    QThread::msleep(2); // stamps count milliseconds: a later stamp needs a later time
    // The blank title is replaced from the original file name, not by the earlier title "Old".
    asset.update(WorkspaceAssetKind::cover, QStringLiteral("  "), QStringLiteral(" n "));
    EXPECT_EQ(asset.title(), QStringLiteral("Harbor chart.final"));
    EXPECT_EQ(asset.kind(), WorkspaceAssetKind::cover);
    EXPECT_EQ(asset.notes(), QStringLiteral("n"));
    EXPECT_GT(asset.updatedAt(), stamp);
    // update() changes kind, title, notes and stamp; where the file lies and how the asset sorts
    // stay as the constructor set them.
    EXPECT_EQ(asset.storageRelativePath(), QStringLiteral("a/b.png"));
    EXPECT_EQ(asset.sortOrder(), 1.5);
}

// Unknown raw texts read as the fallbacks (scope manuscript, kind reference) without rewriting.
TEST(WorkspaceAssets, TypedViewsFallBack)
{
    WorkspaceAsset asset;
    // Each text goes into both raw fields, so one row tests both views. "image" is a kind but not
    // a scope, so its scope falls back to manuscript while its kind is read properly.
    struct Case {
        const char* raw;
        WorkspaceAssetScope scope;
        WorkspaceAssetKind kind;
    } cases[] = {
        {"series", WorkspaceAssetScope::series, WorkspaceAssetKind::reference},
        {"Series", WorkspaceAssetScope::manuscript, WorkspaceAssetKind::reference},
        {"", WorkspaceAssetScope::manuscript, WorkspaceAssetKind::reference},
        {"image", WorkspaceAssetScope::manuscript, WorkspaceAssetKind::image},
        {"Image", WorkspaceAssetScope::manuscript, WorkspaceAssetKind::reference},
        {"research", WorkspaceAssetScope::manuscript, WorkspaceAssetKind::research},
    };
    for (const auto& c : cases) {
        asset.scopeRaw = QString::fromUtf8(c.raw);
        asset.kindRaw = QString::fromUtf8(c.raw);
        EXPECT_EQ(asset.scope(), c.scope) << c.raw;
        EXPECT_EQ(asset.kind(), c.kind) << c.raw;
        EXPECT_EQ(asset.kindRaw(), QString::fromUtf8(c.raw));
    }
    // setScope does not clear the id of the other scope, unlike the constructor. Code that moves
    // an asset between scopes has to deal with the ids itself.
    asset.documentId = QStringLiteral("DOC");
    asset.setScope(WorkspaceAssetScope::series);
    EXPECT_EQ(asset.documentId(), QStringLiteral("DOC"));
    EXPECT_EQ(fromRaw<WorkspaceAssetKind>(u"Map"), std::nullopt);
    EXPECT_EQ(symbolName(WorkspaceAssetKind::research), QStringLiteral("doc.text.magnifyingglass"));
    EXPECT_EQ(displayName(WorkspaceAssetKind::cover), QStringLiteral("Cover"));
    EXPECT_EQ(allCases<WorkspaceAssetKind>().size(), 5u);
}

// The file-name words win, then the type hierarchy (image, PDF, text), then reference.
TEST(WorkspaceAssets, DefaultKindForImportedFiles)
{
    // Name words match anywhere and in any case: "Discovery.png" contains "cover" and
    // "Roadmap.pdf" contains "map", which beats its PDF type. With both words, as in "COVER
    // map.jpg", cover wins. Type identifiers are case-sensitive, so "COM.ADOBE.PDF" is not taken
    // for a PDF, and the extension in "notes.pdf" does not help: the result is reference.
    struct Case {
        const char* type;
        const char* name;
        WorkspaceAssetKind kind;
    } cases[] = {
        {"public.zip-archive", "Discovery.png", WorkspaceAssetKind::cover},
        {"com.adobe.pdf", "Roadmap.pdf", WorkspaceAssetKind::map},
        {"public.jpeg", "COVER map.jpg", WorkspaceAssetKind::cover},
        {"public.jpeg", "portrait.jpg", WorkspaceAssetKind::image},
        {"public.png", "portrait.png", WorkspaceAssetKind::image},
        {"public.heic", "IMG_1.heic", WorkspaceAssetKind::image},
        {"public.image.custom", "x", WorkspaceAssetKind::image},
        {"com.adobe.pdf", "notes.pdf", WorkspaceAssetKind::research},
        {"public.plain-text", "notes.txt", WorkspaceAssetKind::research},
        {"public.rtf", "notes.rtf", WorkspaceAssetKind::research},
        {"net.daringfireball.markdown", "notes.md", WorkspaceAssetKind::research},
        {"public.text.custom", "x", WorkspaceAssetKind::research},
        {"", "", WorkspaceAssetKind::reference},
        {"public.zip-archive", "bundle.zip", WorkspaceAssetKind::reference},
        {"COM.ADOBE.PDF", "notes.pdf", WorkspaceAssetKind::reference},
        {"org.openxmlformats.wordprocessingml.document", "draft.docx", WorkspaceAssetKind::reference},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkspaceAsset::defaultKind(QString::fromUtf8(c.type), QString::fromUtf8(c.name)), c.kind)
            << c.type << " / " << c.name;
    // A plain text type counts as text through the hierarchy behind defaultKind, though the two
    // identifiers differ.
    EXPECT_TRUE(UniformType::conformsTo(u"public.utf8-plain-text", u"public.text"));
    EXPECT_FALSE(UniformType::conformsTo(u"public.jpeg", u"public.text"));
    EXPECT_FALSE(UniformType::isKnown(u"public.JPEG"));
}

// Every field survives the store file; the stored paths resolve only inside the asset root.
TEST(WorkspaceAssets, StoredAssetAndItsFilePaths)
{
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("assets.store");
    {
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        // The byte count is above 4,294,967,295, so it would not survive a 32-bit field. The
        // thumbnail path with ".." is accepted and stored as given; it is refused only when it is
        // resolved.
        context.create<WorkspaceAsset>(WorkspaceAssetScope::series, std::nullopt, QStringLiteral("SER"),
                                       WorkspaceAssetKind::research, QStringLiteral("Atlas"), QStringLiteral("n"),
                                       QStringLiteral("atlas.pdf"), QStringLiteral("com.adobe.pdf"),
                                       QStringLiteral("SER/atlas.pdf"), QStringLiteral("../thumbs/atlas.png"),
                                       qint64(5'000'000'000), 2.0);
        ASSERT_TRUE(context.save());
    }
    auto store = test::openModelStore(path);
    auto assets = test::fetchAll<WorkspaceAsset>(store->mainContext());
    ASSERT_EQ(assets.size(), 1u);
    const auto* asset = assets[0];
    EXPECT_EQ(asset->scope(), WorkspaceAssetScope::series);
    EXPECT_EQ(asset->seriesId(), QStringLiteral("SER"));
    EXPECT_EQ(asset->kind(), WorkspaceAssetKind::research);
    EXPECT_EQ(asset->byteCount(), qint64(5'000'000'000));
    EXPECT_EQ(asset->contentTypeIdentifier(), QStringLiteral("com.adobe.pdf"));

    // The test writes no atlas.pdf under this root, so resolving a path does not depend on the
    // file being there.
    const QString root = folder.filePath("asset-root");
    const auto file = asset->storageFilePath(root);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, root + "/SER/atlas.pdf");
    // The result has two layers: the outer one tells whether a thumbnail path is stored, the inner
    // one holds either the full path or the error. Here the outer has a value and the inner has
    // failed, so a caller must check both.
    const auto thumbnail = asset->thumbnailFilePath(root);
    ASSERT_TRUE(thumbnail.has_value());
    // Stops the test if the path was resolved after all, before error() is read from a result that
    // holds none.
    ASSERT_FALSE(*thumbnail);
    EXPECT_EQ(thumbnail->error().reason, ContainedPathError::Reason::ParentReference);
    WorkspaceAsset noThumbnail;
    // Having no thumbnail is not an error: the outer layer is simply empty.
    EXPECT_FALSE(noThumbnail.thumbnailFilePath(root).has_value());
    EXPECT_FALSE(noThumbnail.storageFilePath(root)); // an empty path never names the root itself
}
