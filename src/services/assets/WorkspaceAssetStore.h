#pragma once
// The one store of workspace asset files: the covers, maps, images and research files attached
// to a book or a series. Files are kept under a managed folder, in the synced cloud folder when
// the author has one, else in the Documents folder of this computer; thumbnails always stay on
// this computer. Every stored relative path is confined to its root before use, every copy is
// proven identical to its source by SHA-256, and every file operation runs off the GUI thread on
// plain paths (records are read and written on the GUI thread only).

#include "models/workspace/WorkspaceAssetKind.h"
#include "models/workspace/WorkspaceAssetScope.h"
#include "platform/Expected.h"
#include "platform/TaskScope.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class WorkspaceAsset;

struct WorkspaceAssetStoreError {
    enum class Kind {
        assetsUnavailableForBackup,
        sourceUnavailable,
        failedToCreateStorage,
        failedToResolveFile,
        failedToVerifyMigration,
        // A file system call failed; `message` says which and why.
        fileSystem,
        cancelled,
    };
    Kind kind = Kind::fileSystem;
    QStringList titles; // assetsUnavailableForBackup
    QString message;    // fileSystem

    QString description() const;
    bool operator==(const WorkspaceAssetStoreError& other) const
    {
        return kind == other.kind && titles == other.titles && message == other.message;
    }
};

enum class WorkspaceAssetAvailability { available, downloading, unavailable, missing };

struct WorkspaceAssetImportResult {
    std::unique_ptr<WorkspaceAsset> asset; // not inserted into any context yet
    bool thumbnailGenerated = false;
};

struct WorkspaceAssetReplacementResult {
    QString originalFilename;
    QString contentTypeIdentifier;
    qint64 byteCount = 0;
    QString thumbnailRelativePath;
};

struct WorkspaceAssetMigrationResult {
    QStringList migratedAssetIDs;
    QStringList failedAssetIDs;
    bool didMigrateAssets() const { return !migratedAssetIDs.isEmpty(); }
    bool operator==(const WorkspaceAssetMigrationResult&) const = default;
};

class WorkspaceAssetStore {
public:
    struct Config {
        // When set, the local root itself (no folder name is appended).
        std::optional<QString> rootDirectory = std::nullopt;
        // When set, stands for the synced cloud folder instead of the author's setting.
        std::optional<QString> cloudContainer = std::nullopt;
        bool cloudStorageEnabled = true;
    };
    using Error = WorkspaceAssetStoreError;

    static WorkspaceAssetStore& shared();
    WorkspaceAssetStore();
    explicit WorkspaceAssetStore(Config config);

    static inline const QString rootFolderName = QStringLiteral("LorvaneAssets");
    static inline const QString filesFolderName = QStringLiteral("Files");
    static inline const QString thumbnailsFolderName = QStringLiteral("Thumbnails");

    // Worked out afresh on every call, so a change of the cloud folder counts at once.
    std::optional<QString> cloudRootDirectory() const;
    QString localRootDirectory() const;
    QString rootDirectory() const;
    bool isUsingCloudStorage() const { return cloudRootDirectory().has_value(); }

    // The managed file of the asset; for a damaged stored path, a path that never exists.
    QString fileURL(const WorkspaceAsset& asset) const;

    // Copies the file under a new name into Files/, verifies it and renders a thumbnail, all off
    // the GUI thread; the record it returns is not inserted anywhere. A file whose copy could not
    // be completed leaves nothing behind.
    QCoro::Task<Expected<WorkspaceAssetImportResult, Error>>
    importAsset(QString sourcePath, WorkspaceAssetScope scope, std::optional<QString> documentId,
                std::optional<QString> seriesId, std::optional<WorkspaceAssetKind> kind, double sortOrder);

    WorkspaceAssetAvailability availability(const WorkspaceAsset& asset) const;
    bool assetFileExists(const WorkspaceAsset& asset) const
    {
        return availability(asset) == WorkspaceAssetAvailability::available;
    }
    // Nothing to ask here: a sync client brings files by itself. Fails only for a damaged path
    // while the cloud folder is in use.
    Expected<void, Error> requestDownload(const WorkspaceAsset& asset) const;

    // Puts the source's bytes in place of the asset's file under its stored name. The old file
    // is moved aside first and put back if anything fails, so a failed replacement never loses it.
    QCoro::Task<Expected<WorkspaceAssetReplacementResult, Error>> replaceFile(const WorkspaceAsset& asset,
                                                                              QString sourcePath);

    Expected<void, Error> deleteFilesOrThrow(const WorkspaceAsset& asset) const;
    Expected<void, Error> deleteFilesOrThrow(const QString& storageRelativePath,
                                             const std::optional<QString>& thumbnailRelativePath) const;
    void deleteFiles(const WorkspaceAsset& asset) const;
    void deleteFiles(const std::vector<WorkspaceAsset*>& assets) const;

    static QString formattedFileSize(qint64 byteCount);

    std::optional<QString> thumbnailURL(const WorkspaceAsset& asset) const;
    bool thumbnailExists(const WorkspaceAsset& asset) const;
    // Renders the thumbnail of an asset whose file is here but whose thumbnail is not (an asset
    // that arrived from another computer). True when this call wrote one.
    QCoro::Task<bool> ensureThumbnail(const WorkspaceAsset& asset);

    // Moves files kept on this computer into the cloud folder once there is one.
    QCoro::Task<WorkspaceAssetMigrationResult> migrateLegacyAssets(std::vector<WorkspaceAsset*> assets,
                                                                   CancelToken cancel = {});
    // Waits until every asset file is here; names those that are not.
    QCoro::Task<Expected<void, Error>> prepareAssetsForBackup(std::vector<WorkspaceAsset*> assets,
                                                              CancelToken cancel = {});

    // Why a stored file must not be handed to the system to open (a program, a script, a desktop
    // entry: opening it could run it); none when it may be opened.
    static bool isRefusedForOpening(const QString& path);

    // The confined resolution every stored relative path goes through: none for an empty or
    // absolute path, a "." or ".." component, or one that leads out of the root through a link.
    static std::optional<QString> resolvedManagedPath(const QString& root, const QString& relativePath);
    // The type identifier of a stored file, read from its contents and name, else from the
    // source's name, else "public.data".
    static QString contentTypeIdentifier(const QString& storedPath, const QString& sourceName);

    // Tests: runs on the installed copy before it is verified (to force a mismatch).
    static void setAfterInstallHookForTesting(std::function<void(const QString& installedPath)> hook);
    // Tests: the wait between two availability checks of the backup preparation.
    void setPollIntervalForTesting(int milliseconds) { m_pollInterval = milliseconds; }

private:
    Config m_config;
    int m_pollInterval = 500;
};

} // namespace mirefell
