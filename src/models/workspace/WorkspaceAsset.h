#pragma once

#include "models/workspace/WorkspaceAssetKind.h"
#include "models/workspace/WorkspaceAssetScope.h"
#include "platform/ContainedPath.h"
#include "platform/store/Record.h"

namespace mirefell {

// The record of one file attached to a book or a series bible: what the author sees and edits,
// what describes the file, and where the managed copy and its thumbnail lie relative to the
// asset store's root folder. It holds no file data and no links; the owner is named by id.
class WorkspaceAsset final : public store::Record {
    MIREFELL_RECORD(WorkspaceAsset)
public:
    WorkspaceAsset() = default;
    // Keeps only the id of the given scope: an id passed for the other scope is dropped.
    WorkspaceAsset(WorkspaceAssetScope scope, const std::optional<QString>& documentId,
                   const std::optional<QString>& seriesId, WorkspaceAssetKind kind, const QString& title,
                   const QString& notes, const QString& originalFilename, const QString& contentTypeIdentifier,
                   const QString& storageRelativePath, const std::optional<QString>& thumbnailRelativePath,
                   qint64 byteCount, double sortOrder);

    store::Field<QString> scopeRaw{this, "scopeRaw", QStringLiteral("manuscript")};
    store::Field<std::optional<QString>> documentId{this, "documentId"};
    store::Field<std::optional<QString>> seriesId{this, "seriesId"};
    store::Field<QString> kindRaw{this, "kindRaw", QStringLiteral("reference")};
    store::Field<QString> title{this, "title", QStringLiteral("Untitled Asset")};
    store::Field<QString> notes{this, "notes"};
    store::Field<QString> originalFilename{this, "originalFilename"};
    store::Field<QString> contentTypeIdentifier{this, "contentTypeIdentifier"};
    store::Field<QString> storageRelativePath{this, "storageRelativePath"};
    store::Field<std::optional<QString>> thumbnailRelativePath{this, "thumbnailRelativePath"};
    store::Field<qint64> byteCount{this, "byteCount", 0};
    store::Field<double> sortOrder{this, "sortOrder", 0.0};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> updatedAt{this, "updatedAt", QDateTime::currentDateTimeUtc()};

    // The scope setter changes only the raw text; the ids are not re-paired.
    WorkspaceAssetScope scope() const { return rawOr(scopeRaw(), WorkspaceAssetScope::manuscript); }
    void setScope(WorkspaceAssetScope value) { scopeRaw = toRaw(value); }
    WorkspaceAssetKind kind() const { return rawOr(kindRaw(), WorkspaceAssetKind::reference); }
    void setKind(WorkspaceAssetKind value) { kindRaw = toRaw(value); }

    // The author's edit; a blank title falls back to the original file name, not to the old title.
    void update(WorkspaceAssetKind kind, const QString& title, const QString& notes);

    // The managed file and its thumbnail under `assetRoot`. The stored paths may come from a
    // synced or imported store, so a path that would leave the root is refused.
    Expected<QString, ContainedPathError> storageFilePath(const QString& assetRoot) const;
    // None when the asset has no thumbnail. Thumbnails are never synced: they lie under the
    // store's local root, which differs from `assetRoot` while files are kept in the cloud folder.
    std::optional<Expected<QString, ContainedPathError>> thumbnailFilePath(const QString& localRoot) const;

    // The trimmed title; else the fallback file name without its last extension, trimmed;
    // else "Untitled Asset".
    static QString normalizedTitle(const QString& title, const QString& fallback);
    // The kind an imported file gets when the author chose none.
    static WorkspaceAssetKind defaultKind(const QString& contentTypeIdentifier, const QString& filename);
};

} // namespace mirefell
