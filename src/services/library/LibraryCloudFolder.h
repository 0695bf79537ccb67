#pragma once
// The synced "cloud folder" of the library: the deletion markers that tell every device a
// document was deleted, the metadata file written beside each document, local drafts copied
// into the folder once, and the watch on its two folders. Without a cloud folder every call
// does nothing and answers "not deleted".

#include "platform/Expected.h"
#include "services/library/DocumentEntry.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibraryRecords.h"
#include "services/library/LibraryStorageFolders.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class FileCoordinator;
class Settings;
class WritingDocument;

class LibraryCloudFolder : public QObject {
    Q_OBJECT
public:
    using VoidResult = Expected<void, LibraryError>;

    // Reads the deletions remembered by earlier runs into `entries`.
    LibraryCloudFolder(const LibraryStorageFolders& folders, const LibraryFiles& files, Settings& settings,
                       DocumentEntries& entries);
    ~LibraryCloudFolder() override;

    // The name this computer writes into the metadata it saves.
    static QString currentDeviceName();

    // ---- deletion markers ------------------------------------------------------------------
    // Deleted on another device: remembered, or a marker file in the metadata folder.
    bool isDeletedInCloud(const QUuid& id) const;
    // Writes the document's marker (nothing for a document never saved, or already marked).
    VoidResult recordDeletion(const QUuid& id);
    // Remembers deletions found in the folder; whether any was new (then they are stored).
    bool rememberDeletions(const QSet<QUuid>& ids);

    // ---- synced metadata -------------------------------------------------------------------
    // Writes the metadata file of a library document (none for an outside file or without a
    // cloud folder); `contentHash`, else the hash last read or written.
    VoidResult writeSyncedMetadata(const WritingDocument& document, const std::optional<QString>& contentHash);
    // The metadata file of a document as stored, when there is one that reads.
    std::optional<SyncedDocumentMetadata> syncedMetadata(const QUuid& id) const;

    // ---- moving local drafts into the cloud folder -----------------------------------------
    // Copies each draft of the local folder that is not yet in the cloud folder (verified
    // before it counts; the local file always stays) and writes its metadata file. Returns the
    // number of copies; the first failure ends the walk and is returned.
    static Expected<int, LibraryError> migrateLocalDrafts(const QString& localDocumentsDirectory,
                                                          const QString& cloudDocumentsDirectory,
                                                          const QString& cloudMetadataDirectory,
                                                          const std::vector<DocumentCatalogMetadata>& persistedCatalog,
                                                          const QSet<QUuid>& excludingDocumentIDs,
                                                          FileCoordinator& coordinator);
    // The copy of every draft not copied by an earlier run; a failure is logged and the next
    // start tries again.
    void migrateLocalDraftsIfNeeded(const std::vector<DocumentCatalogMetadata>& persistedCatalog);

    // ---- the watch -------------------------------------------------------------------------
    // Which changed paths the watch reports: those under either folder (a plain prefix test on
    // the full path, the folders taken exactly as given).
    struct ChangePredicate {
        QString documentsDirectory;
        QString metadataDirectory;
        bool matches(const QString& path) const;
    };
    // Starts watching both folders; `changed` follows every change inside them.
    void startWatching();
    bool isWatching() const { return m_watcher != nullptr; }

signals:
    void changed();

private:
    const LibraryStorageFolders& m_folders;
    LibraryFiles m_files;
    Settings& m_settings;
    DocumentEntries& m_entries;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
};

} // namespace mirefell
