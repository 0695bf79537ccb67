/*
 * Turns the author's export choices into file metadata and loads a workspace asset as cover art.
 * Eligibility is tested before the disk is touched, and a failure comes back as a message instead
 * of bytes.
 */
#include "services/audio/AudiobookCoverArtValidator.h"

#include "models/workspace/WorkspaceAsset.h"
#include "platform/UniformType.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace mirefell {

Mp4Metadata AudiobookExportOptions::metadata() const
{
    Mp4Metadata m;
    m.title = title.trimmed();
    m.artist = author.trimmed();
    if (coverArtData && !coverArtData->isEmpty())
        m.artwork = *coverArtData;
    return m;
}

bool AudiobookCoverArtValidator::isImageBacked(const WorkspaceAsset& asset)
{
    const QString type = asset.contentTypeIdentifier();
    if (type.startsWith(QStringLiteral("public.image")))
        return true;
    // An identifier such as "public.png" lacks the prefix tested above, so it counts only when it
    // is known and conforms to the image type.
    return UniformType::isKnown(type) && UniformType::conformsTo(type, u"public.image");
}

bool AudiobookCoverArtValidator::isEligible(const WorkspaceAsset& asset)
{
    return asset.kind() == WorkspaceAssetKind::cover || isImageBacked(asset);
}

AudiobookCoverArtResult AudiobookCoverArtValidator::coverArtData(const WorkspaceAsset& asset, const QString& assetRoot)
{
    const QString notEligible = asset.title()
        + QCoreApplication::translate("AudiobookCoverArtValidator", " is not an eligible audiobook cover image.");
    const QString unreadable = asset.title()
        + QCoreApplication::translate("AudiobookCoverArtValidator",
                                      " could not be read, so the audiobook was exported without cover art.");
    if (!isEligible(asset))
        return {std::nullopt, notEligible};
    const auto path = asset.storageFilePath(assetRoot);
    if (!path)
        return {std::nullopt, unreadable};
    QFile file(*path);
    if (!QFileInfo(*path).isFile() || !file.open(QIODevice::ReadOnly))
        return {std::nullopt, unreadable};
    const QByteArray bytes = file.readAll();
    // readAll() can return partial bytes after an error, so the error state decides. An empty file
    // still succeeds here; metadata() then leaves the artwork unset.
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, unreadable};
    return {bytes, QString()};
}

} // namespace mirefell
