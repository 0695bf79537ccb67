/*
 * Builds and edits the record of an attached file, resolves its stored paths, and supplies a title
 * and a kind when the author gives none. The constructor and update() both pass the title through
 * normalizedTitle(), so neither leaves it blank. Neither of them saves the record or touches the
 * file itself.
 */
#include "models/workspace/WorkspaceAsset.h"

#include "platform/UniformType.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(WorkspaceAsset)

WorkspaceAsset::WorkspaceAsset(WorkspaceAssetScope scope, const std::optional<QString>& documentId,
                               const std::optional<QString>& seriesId, WorkspaceAssetKind kind, const QString& title,
                               const QString& notes, const QString& originalFilename,
                               const QString& contentTypeIdentifier, const QString& storageRelativePath,
                               const std::optional<QString>& thumbnailRelativePath, qint64 byteCount,
                               double sortOrder)
{
    id = Uuid::make();
    scopeRaw = toRaw(scope);
    // Only the id that matches the scope is kept. With scope series, a documentId passed by
    // mistake becomes nullopt, and a missing seriesId is stored as missing, not reported.
    this->documentId = scope == WorkspaceAssetScope::manuscript ? documentId : std::nullopt;
    this->seriesId = scope == WorkspaceAssetScope::series ? seriesId : std::nullopt;
    kindRaw = toRaw(kind);
    this->title = normalizedTitle(title, originalFilename);
    this->notes = notes.trimmed();
    this->originalFilename = originalFilename;
    this->contentTypeIdentifier = contentTypeIdentifier;
    this->storageRelativePath = storageRelativePath;
    this->thumbnailRelativePath = thumbnailRelativePath;
    this->byteCount = byteCount;
    this->sortOrder = sortOrder;
    createdAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc();
}

void WorkspaceAsset::update(WorkspaceAssetKind kind, const QString& title, const QString& notes)
{
    kindRaw = toRaw(kind);
    // The fallback is the stored file name, which an edit leaves alone, so clearing the title of
    // "harbour.png" gives "harbour".
    this->title = normalizedTitle(title, originalFilename());
    this->notes = notes.trimmed();
    updatedAt = QDateTime::currentDateTimeUtc();
}

Expected<QString, ContainedPathError> WorkspaceAsset::storageFilePath(const QString& assetRoot) const
{
    return resolveContainedPath(assetRoot, storageRelativePath());
}

std::optional<Expected<QString, ContainedPathError>> WorkspaceAsset::thumbnailFilePath(const QString& localRoot) const
{
    // The outer optional tells whether there is a thumbnail, the inner Expected whether its path
    // was accepted, so callers must test both.
    if (!thumbnailRelativePath())
        return std::nullopt;
    return resolveContainedPath(localRoot, *thumbnailRelativePath());
}

QString WorkspaceAsset::normalizedTitle(const QString& title, const QString& fallback)
{
    const QString trimmed = title.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    // Drop the last extension of the last path component; a leading dot (".notes") is a name,
    // not an extension.
    QString base = fallback;
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // For "maps/city.v2.png" the slash is at 4 and the dot at 12, so the base becomes
    // "maps/city.v2". For ".notes" both sides are 0 and the name stays whole; a dot in a folder
    // name lies before the slash and fails the test too.
    if (dot > slash + 1)
        base.truncate(dot);
    const QString trimmedBase = base.trimmed();
    return trimmedBase.isEmpty() ? QStringLiteral("Untitled Asset") : trimmedBase;
}

WorkspaceAssetKind WorkspaceAsset::defaultKind(const QString& contentTypeIdentifier, const QString& filename)
{
    const QString name = filename.toLower();
    // Words in the file name win over the content type, and "cover" wins over "map": "Cover
    // Map.pdf" is a cover, "City Map.pdf" a map.
    if (name.contains(QLatin1String("cover")))
        return WorkspaceAssetKind::cover;
    if (name.contains(QLatin1String("map")))
        return WorkspaceAssetKind::map;
    // The prefix test needs no type lookup; conformsTo() catches identifiers such as "public.png"
    // that lack the prefix.
    if (contentTypeIdentifier.startsWith(QLatin1String("public.image"))
        || UniformType::conformsTo(contentTypeIdentifier, u"public.image"))
        return WorkspaceAssetKind::image;
    if (contentTypeIdentifier == QLatin1String("com.adobe.pdf"))
        return WorkspaceAssetKind::research;
    if (contentTypeIdentifier.startsWith(QLatin1String("public.text"))
        || UniformType::conformsTo(contentTypeIdentifier, u"public.text"))
        return WorkspaceAssetKind::research;
    return WorkspaceAssetKind::reference;
}

} // namespace mirefell
