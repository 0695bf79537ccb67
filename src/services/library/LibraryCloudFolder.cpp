/*
 * Ties the library to its synced folder: deletions become marker files, documents get metadata
 * records, and local drafts are copied in. A deletion is known from two places, the shared
 * DocumentEntries flags, which Settings carry from run to run, and the marker files;
 * isDeletedInCloud accepts either. The constructor loads the flags first, because later stores
 * write out the whole flagged set. The migration takes both as reasons to leave a draft alone,
 * then records the ids it has dealt with.
 */
#include "services/library/LibraryCloudFolder.h"

#include "services/library/LibraryFolderScan.h"
#include "services/library/LibraryStorageFolders.h"

#include "models/writing/WritingDocument.h"
#include "platform/FileCoordinator.h"
#include "platform/JsonCoding.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/preferences/LibraryPreferences.h"
#include "platform/Uuid.h"

#include <QDir>
#include <QFileInfo>
#include <QHostInfo>

#include <map>

namespace mirefell {

Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

namespace {
// Reports through `listed` whether the folder could be read, so that a missing or unreadable
// folder is not taken for an empty one. Hidden files are left out, since QDir::Hidden is not asked
// for.
QFileInfoList visibleFiles(const QString& folder, bool& listed)
{
    QDir dir(folder);
    listed = dir.exists() && dir.isReadable();
    if (!listed)
        return {};
    return dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
}

// A file belongs to the library only when its name, without the extension, is a document id
// exactly: a hand-named "{id}.rtf" or " id .rtf" is not a draft.
std::optional<QUuid> idOfFile(const QFileInfo& entry)
{
    // completeBaseName cuts only at the last dot, so id.bak.rtf gives id.bak, which is no id.
    return Uuid::parseExact(entry.completeBaseName());
}

// A set of ids stored as a list of UUID texts; entries that are not UUIDs are passed over.
QSet<QUuid> storedIdSet(Settings& settings, const Preference<QStringList>& preference)
{
    QSet<QUuid> ids;
    const QVariant stored = preference.stored(settings);
    for (const QVariant& entry : stored.toList())
        if (const auto id = Uuid::parseExact(entry.toString()))
            ids.insert(*id);
    if (stored.typeId() == QMetaType::QStringList)
        for (const QString& entry : stored.toStringList())
            if (const auto id = Uuid::parseExact(entry))
                ids.insert(*id);
    return ids;
}

void storeIdSet(Settings& settings, const Preference<QStringList>& preference, const QSet<QUuid>& ids)
{
    QStringList stored;
    for (const QUuid& id : ids)
        stored << Uuid::canonical(id);
    // A QSet has no fixed order; sorting gives the same stored list for the same ids.
    stored.sort();
    preference.setValue(settings, stored);
}
} // namespace

LibraryCloudFolder::LibraryCloudFolder(const LibraryStorageFolders& folders, const LibraryFiles& files,
                                       Settings& settings, DocumentEntries& entries)
    : m_folders(folders), m_files(files), m_settings(settings), m_entries(entries)
{
    // rememberDeletions later stores all flagged ids in place of the old list, so ids not loaded
    // here would be lost at the first new deletion.
    for (const QUuid& id : storedIdSet(m_settings, LibraryPreferences::cloudDeletedDocumentIDs))
        m_entries.edit(id, [](DocumentEntry& e) { e.cloudDeleted = true; });
}

LibraryCloudFolder::~LibraryCloudFolder() = default;

QString LibraryCloudFolder::currentDeviceName()
{
    const QString name = QHostInfo::localHostName();
    return name.isEmpty() ? QSysInfo::machineHostName() : name;
}

// ---- deletion markers ----------------------------------------------------------------------

bool LibraryCloudFolder::isDeletedInCloud(const QUuid& id) const
{
    // The flag answers without touching the disk. A marker found below is not remembered here: the
    // file is looked for at each call until rememberDeletions sets the flag.
    if (m_entries.isCloudDeleted(id))
        return true;
    const auto marker = m_folders.deletionMarkerFile(id);
    return marker && QFileInfo::exists(*marker);
}

LibraryCloudFolder::VoidResult LibraryCloudFolder::recordDeletion(const QUuid& id)
{
    const auto marker = m_folders.deletionMarkerFile(id);
    // Having nothing to record counts as success, not as a failure.
    if (!marker || m_entries.isAwaitingFirstSave(id) || isDeletedInCloud(id))
        return {};
    // The marker goes first: if its write fails, the id is not flagged, and a later call gets past
    // the check above and tries again. isDeletedInCloud tests only that the file exists, not what
    // it holds.
    if (auto written = m_files.write(QByteArray(1, '\x01'), *marker); !written)
        return written;
    rememberDeletions({id});
    return {};
}

bool LibraryCloudFolder::rememberDeletions(const QSet<QUuid>& ids)
{
    bool added = false;
    for (const QUuid& id : ids) {
        // Must be read before the edit sets the flag, or no id would look new. With A known and B
        // new, A alone would leave it false, and B makes it true.
        added = added || !m_entries.isCloudDeleted(id);
        // Known ids are edited as well, so a deleted document loses its unavailable and unreadable
        // flags even when the call returns false.
        m_entries.edit(id, [](DocumentEntry& e) {
            e.cloudDeleted = true;
            e.unavailable = false;
            e.unreadable = false;
        });
    }
    if (!added)
        return false;
    storeIdSet(m_settings, LibraryPreferences::cloudDeletedDocumentIDs,
               m_entries.idsWhere([](const DocumentEntry& e) { return e.cloudDeleted; }));
    return true;
}

// ---- synced metadata -----------------------------------------------------------------------

LibraryCloudFolder::VoidResult LibraryCloudFolder::writeSyncedMetadata(const WritingDocument& document,
                                                                       const std::optional<QString>& hash)
{
    if (document.originalFileBookmark)
        return {};
    const auto url = m_folders.syncedMetadataFile(document.id);
    if (!url)
        return {};
    // Both checks come before the write, so that a save finishing after a deletion does not put a
    // metadata file back. A deletion in the library's own entries ends as cancelled, one known
    // from the cloud folder as its own error.
    if (m_entries.isDeleted(document.id))
        return Unexpected(LibraryError::cancelled());
    if (isDeletedInCloud(document.id))
        return Unexpected(LibraryError::cloudDocumentDeleted());
    SyncedDocumentMetadata record;
    record.id = document.id;
    record.title = document.title;
    record.lastModified = document.lastModified;
    record.previewText = libraryPreviewText(document);
    record.originalFormat = document.originalFormat;
    record.contentHash = hash ? hash : m_entries.loadedContentHash(document.id);
    record.lastSavedDeviceName = currentDeviceName();
    return m_files.write(json::dump(record.toJson()), *url);
}

std::optional<SyncedDocumentMetadata> LibraryCloudFolder::syncedMetadata(const QUuid& id) const
{
    const auto url = m_folders.syncedMetadataFile(id);
    if (!url)
        return std::nullopt;
    auto bytes = m_files.read(*url);
    if (!bytes)
        return std::nullopt;
    auto decoded = json::decode<SyncedDocumentMetadata>(*bytes);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// ---- moving local drafts into the cloud folder ---------------------------------------------

Expected<int, LibraryError> LibraryCloudFolder::migrateLocalDrafts(
    const QString& localDocumentsDirectory, const QString& cloudDocumentsDirectory,
    const QString& cloudMetadataDirectory, const std::vector<DocumentCatalogMetadata>& persistedCatalog,
    const QSet<QUuid>& excludingDocumentIDs, FileCoordinator& coordinator)
{
    const LibraryFiles files(coordinator);
    for (const QString& folder : {cloudDocumentsDirectory, cloudMetadataDirectory}) {
        if (!QDir().mkpath(folder))
            return Unexpected(LibraryError::fromFile(
                FileError{FileError::Kind::WriteFailed, folder, QStringLiteral("The folder could not be created.")}));
    }
    bool listed = false;
    const QFileInfoList entries = visibleFiles(localDocumentsDirectory, listed);
    // A folder that cannot be listed is a failed run, not an empty one: nothing is recorded as
    // moved, and the next start tries again.
    if (!listed)
        return Unexpected(LibraryError::fromFile(FileError{FileError::Kind::ReadFailed, localDocumentsDirectory,
                                                           QStringLiteral("The folder could not be read.")}));

    std::map<QUuid, DocumentCatalogMetadata> catalog;
    for (const auto& record : persistedCatalog)
        catalog.insert_or_assign(record.id, record); // a repeated id: the later record

    int copies = 0;
    for (const QFileInfo& entry : entries) {
        const auto id = idOfFile(entry);
        if (!id || excludingDocumentIDs.contains(*id))
            continue;
        // A draft that moved to a file of its own (Save As) left its old text here: it goes on
        // in that file, and a newer copy of the old text in the cloud folder would be read in
        // its place.
        if (const auto known = catalog.find(*id); known != catalog.end() && known->second.originalFileBookmark)
            if (const auto outside = bookmarkPath(*known->second.originalFileBookmark); outside && QFileInfo(*outside).isFile())
                continue;
        const QString name = Uuid::canonical(*id);
        const QDir metadataFolder(cloudMetadataDirectory);
        // A deletion marker wins over the local draft, which would otherwise bring the deleted
        // document back into the folder.
        if (QFileInfo::exists(metadataFolder.filePath(name + QStringLiteral(".deleted"))))
            continue;
        const QString destination = QDir(cloudDocumentsDirectory).filePath(entry.fileName());
        const QString metadataPath = metadataFolder.filePath(name + QStringLiteral(".json"));
        // A plain synced folder has no items known to it but not downloaded: existence decides.
        const bool documentPresent = QFileInfo::exists(destination);
        const bool metadataPresent = QFileInfo::exists(metadataPath);
        // Both files together mark a finished draft. A document without metadata is what a run
        // leaves when it fails between the two writes: the next run skips the copy, writes the
        // record alone and does not count it. Metadata without its document leads to a copy and a
        // fresh record.
        if (documentPresent && metadataPresent)
            continue;
        if (!documentPresent) {
            // The copy appears only whole and verified, keeps the draft's date, and never
            // replaces a file that arrived meanwhile; the local draft is only ever read.
            auto source = files.read(entry.absoluteFilePath());
            if (!source)
                return Unexpected(source.error());
            auto copied = coordinator.writeIfNew(destination, *source, entry.lastModified());
            if (!copied)
                return Unexpected(LibraryError::fromFile(copied.error()));
            ++copies;
        }
        // Read from the cloud folder instead of reusing the source, so the hash below describes
        // the bytes that lie there, also when the document was already present and differs from
        // the local draft.
        auto bytes = files.read(destination);
        if (!bytes)
            return Unexpected(bytes.error());
        QDateTime fileDate = QFileInfo(destination).lastModified();
        fileDate = fileDate.isValid() ? fileDate.toUTC() : QDateTime::currentDateTimeUtc();

        SyncedDocumentMetadata record;
        record.id = *id;
        const auto known = catalog.find(*id);
        if (known != catalog.end()) {
            record.title = known->second.title;
            // The later date wins: 10:00 in the catalog and 12:00 on the file record 12:00, and so
            // does the reverse.
            record.lastModified = known->second.lastModified > fileDate ? known->second.lastModified : fileDate;
            record.previewText = known->second.previewText;
            record.originalFormat = known->second.originalFormat;
        } else {
            // A draft unknown to the catalog is described from its file alone, and its preview
            // text is not filled in.
            record.title = storageFallbackTitle(*id, entry.absoluteFilePath());
            record.lastModified = fileDate;
            record.originalFormat = documentFormatForFileExtension(entry.suffix());
        }
        record.contentHash = LibraryFiles::contentHash(*bytes);
        record.lastSavedDeviceName = currentDeviceName();
        record.schemaVersion = SyncedDocumentMetadata::currentSchemaVersion;
        // The metadata comes last, so its presence beside the document shows that the draft was
        // carried through.
        if (auto written = files.write(json::dump(record.toJson()), metadataPath); !written)
            return Unexpected(written.error());
    }
    return copies;
}

void LibraryCloudFolder::migrateLocalDraftsIfNeeded(const std::vector<DocumentCatalogMetadata>& persistedCatalog)
{
    const auto documents = m_folders.cloudDocumentsDirectory();
    const auto metadata = m_folders.cloudMetadataDirectory();
    // Without a cloud folder nothing is recorded as migrated, so the drafts are still candidates
    // once there is one.
    if (!documents || !metadata)
        return;
    QSet<QUuid> migrated = storedIdSet(m_settings, LibraryPreferences::cloudMigratedDocumentIDs);
    QSet<QUuid> excluded = migrated;
    excluded.unite(m_entries.idsWhere([](const DocumentEntry& e) { return e.cloudDeleted; }));
    const QString local = m_folders.localDocumentsDirectory();
    auto copied = migrateLocalDrafts(local, *documents, *metadata, persistedCatalog, excluded, m_files.coordinator());
    if (!copied) {
        // Nothing is recorded, so the next start tries again; drafts already copied are then
        // found in the cloud folder. Every local file stays where it was.
        qCWarning(lcDocumentLibrary).noquote()
            << "local drafts were not all copied to the Cloud Folder:" << copied.error().description();
        return;
    }
    bool listed = false;
    const QFileInfoList entries = visibleFiles(local, listed);
    if (!listed)
        return;
    // Reached only when the whole walk succeeded. Ids the walk passed over are recorded with the
    // copied ones, for instance a draft with a deletion marker, so the next start does not examine
    // them again.
    for (const QFileInfo& entry : entries)
        if (const auto id = idOfFile(entry))
            migrated.insert(*id);
    storeIdSet(m_settings, LibraryPreferences::cloudMigratedDocumentIDs, migrated);
    if (*copied > 0)
        qCInfo(lcDocumentLibrary) << "copied" << *copied << "local drafts to the Cloud Folder";
}

// ---- the watch -----------------------------------------------------------------------------

bool LibraryCloudFolder::ChangePredicate::matches(const QString& path) const
{
    // With /c/Docs as a folder, both /c/Docs and /c/Docs/a.rtf match; letter case and separators
    // must agree too.
    return path.startsWith(documentsDirectory) || path.startsWith(metadataDirectory);
}

void LibraryCloudFolder::startWatching()
{
    const auto documents = m_folders.cloudDocumentsDirectory();
    const auto metadata = m_folders.cloudMetadataDirectory();
    if (!documents || !metadata)
        return;
    auto watcher = std::make_unique<QFileSystemWatcher>();
    const ChangePredicate predicate{*documents, *metadata};
    // Files are replaced by rename (ours and those of sync tools), which changes the folder.
    connect(watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this, predicate](const QString& path) {
        if (predicate.matches(path))
            emit changed();
    });
    // QFileSystemWatcher takes only paths that exist, so both folders must have been created by
    // now; migrateLocalDrafts creates them.
    watcher->addPaths({*documents, *metadata});
    // A second call destroys the earlier watcher here, and its connection with it, so a change is
    // not reported twice.
    m_watcher = std::move(watcher);
}

} // namespace mirefell
