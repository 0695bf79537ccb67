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
    return UniformType::isKnown(type) && UniformType::conformsTo(type, u"public.image");
}

bool AudiobookCoverArtValidator::isEligible(const WorkspaceAsset& asset)
{
    return asset.kind() == WorkspaceAssetKind::cover || isImageBacked(asset);
}

bool AudiobookCoverArtValidator::isUsableCoverImage(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > maximumCoverBytes)
        return false;
    return bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xFF\xD8\xFF");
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
    // Read no more than the cap allows: a larger file is refused without loading it whole.
    const QByteArray bytes = file.read(maximumCoverBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, unreadable};
    // Any bytes of a cover asset could reach the file as artwork; only images players can show go in.
    if (!isUsableCoverImage(bytes))
        return {std::nullopt, notEligible};
    return {bytes, QString()};
}

} // namespace mirefell
