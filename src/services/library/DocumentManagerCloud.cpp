// The cloud folder: local drafts copied into it once, the watch on its two folders, and the
// catalog refresh those changes lead to (a pause, a scan off the GUI thread, and the newest
// generation applied back here).
#include "services/library/DocumentManager.h"

#include "services/library/LibraryFolderScan.h"

#include "platform/FileCoordinator.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <map>



namespace mirefell {

// Connects the library with the cloud folder. Local drafts are copied there once, each document
// before its metadata file, and the ids handled are stored in the settings so that later starts
// pass over them. A watch on the documents folder and the metadata folder asks for a refresh when
// either changes. The refresh waits, scans on a worker thread and comes back to the manager, where
// a generation number decides whether its snapshot still counts. Deletion markers stop a draft
// from being copied and are remembered before the catalog is loaded.
Q_DECLARE_LOGGING_CATEGORY(lcLargeManuscriptPerformance)
Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

using namespace std::chrono_literals;

namespace {
const QString kMigratedIDs = QStringLiteral("iCloudMigratedLocalDocumentIDsV2");
const QString kDocumentCatalog = QStringLiteral("documentCatalog");

// listed tells an empty folder from one that is missing or unreadable, both of which give an empty
// result. Hidden files are left out, as QDir::Hidden is not asked for.
QFileInfoList visibleFiles(const QString& folder, bool& listed)
{
    QDir dir(folder);
    listed = dir.exists() && dir.isReadable();
    if (!listed)
        return {};
    return dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
}

// The whole name up to the last dot has to parse as an id: with notes.old.txt the part tried is
// notes.old, so such a file is passed over.
std::optional<QUuid> idOfFile(const QFileInfo& entry)
{
    return Uuid::parse(entry.completeBaseName());
}

LibraryError fileFailure(FileError::Kind kind, const QString& path, const QString& reason)
{
    return LibraryError::fromFile(FileError{kind, path, reason});
}

// Accepts the stored value as a list of variants or of strings; an id found by both passes enters
// the set once. Entries that are not ids are dropped.
QSet<QUuid> storedIdSet(Settings& settings, const QString& key)
{
    QSet<QUuid> ids;
    const QVariant stored = settings.object(key);
    for (const QVariant& entry : stored.toList())
        if (const auto id = Uuid::parse(entry.toString()))
            ids.insert(*id);
    if (stored.typeId() == QMetaType::QStringList)
        for (const QString& entry : stored.toStringList())
            if (const auto id = Uuid::parse(entry))
                ids.insert(*id);
    return ids;
}
} // namespace

// ---- moving local drafts into the cloud folder ---------------------------------------------

Expected<int, LibraryError> DocumentManager::migrateLocalDraftsToICloud(
    const QString& localDocumentsDirectory, const QString& iCloudDocumentsDirectory,
    const QString& iCloudMetadataDirectory, const std::vector<DocumentCatalogMetadata>& persistedCatalog,
    const QSet<QUuid>& excludingDocumentIDs, FileCoordinator* coordinator)
{
    // The result counts copied documents; a metadata file added for a document already present
    // does not count. Of five drafts, one complete in the cloud folder, one there without metadata
    // and three absent, the result is 3 with four metadata files written. The first failure ends
    // the run and leaves earlier copies in place.
    const LibraryFiles files(coordinator ? *coordinator : FileCoordinator::shared());
    for (const QString& folder : {iCloudDocumentsDirectory, iCloudMetadataDirectory}) {
        if (!QDir().mkpath(folder))
            return Unexpected(fileFailure(FileError::Kind::WriteFailed, folder,
                                          QStringLiteral("The folder could not be created.")));
    }
    bool listed = false;
    const QFileInfoList entries = visibleFiles(localDocumentsDirectory, listed);
    if (!listed)
        return 0;

    std::map<QUuid, DocumentCatalogMetadata> catalog;
    for (const auto& record : persistedCatalog)
        catalog.insert_or_assign(record.id, record); // a repeated id: the later record

    int copies = 0;
    for (const QFileInfo& entry : entries) {
        const auto id = idOfFile(entry);
        if (!id || excludingDocumentIDs.contains(*id))
            continue;
        const QString name = Uuid::canonical(*id);
        const QDir metadataFolder(iCloudMetadataDirectory);
        // A marker means the document was deleted from the cloud folder, and copying the draft
        // would bring it back.
        if (QFileInfo::exists(metadataFolder.filePath(name + QStringLiteral(".deleted"))))
            continue;
        // The document keeps the file name of the draft, extension included, while the metadata
        // file is named by the canonical id.
        const QString destination = QDir(iCloudDocumentsDirectory).filePath(entry.fileName());
        const QString metadataPath = metadataFolder.filePath(name + QStringLiteral(".json"));
        // A plain synced folder has no items known to it but not downloaded: existence decides.
        const bool documentPresent = QFileInfo::exists(destination);
        const bool metadataPresent = QFileInfo::exists(metadataPath);
        // Only a complete pair is skipped. A document without metadata, as an interrupted run can
        // leave it, gets its metadata file now.
        if (documentPresent && metadataPresent)
            continue;
        if (!documentPresent) {
            // The copy appears only whole and verified, keeps the draft's date, and never
            // replaces a file that arrived meanwhile; the local draft is only ever read.
            auto source = files.read(entry.absoluteFilePath());
            if (!source)
                return Unexpected(source.error());
            auto copied = files.coordinator().writeIfNew(destination, *source, entry.lastModified());
            if (!copied)
                return Unexpected(LibraryError::fromFile(copied.error()));
            ++copies;
        }
        // Hash and date are taken from the file at the destination, not from the draft, because
        // that file may have been there already with other content.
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
            // The later of the two dates wins: a catalog date of 10:00 and a file date of 12:00
            // give 12:00.
            record.lastModified = known->second.lastModified > fileDate ? known->second.lastModified : fileDate;
            record.previewText = known->second.previewText;
            record.originalFormat = known->second.originalFormat;
        } else {
            // Without a catalog record the title and the format come from the draft's path, and
            // the preview text stays at its default.
            record.title = storageFallbackTitle(*id, entry.absoluteFilePath());
            record.lastModified = fileDate;
            record.originalFormat = documentFormat(entry.absoluteFilePath());
        }
        record.contentHash = contentHash(*bytes);
        record.lastSavedDeviceName = currentDeviceName();
        record.schemaVersion = SyncedDocumentMetadata::currentSchemaVersion;
        // Written last, so a failure before this point leaves no metadata file and the next run
        // takes the draft up again.
        if (auto written = files.write(json::dump(record.toJson()), metadataPath); !written)
            return Unexpected(written.error());
    }
    return copies;
}

void DocumentManager::migrateLocalDraftsToICloudIfNeeded()
{
    const auto documents = iCloudDocumentsDirectory();
    const auto metadata = iCloudMetadataDirectory();
    if (!documents || !metadata)
        return;
    QSet<QUuid> migrated = storedIdSet(*m_userDefaults, kMigratedIDs);
    // Two sets, because only migrated is stored again: ids deleted in the cloud are held back from
    // this copy without being recorded for that reason.
    QSet<QUuid> excluded = migrated;
    excluded.unite(m_entries.idsWhere([](const DocumentEntry& e) { return e.cloudDeleted; }));
    auto copied = migrateLocalDraftsToICloud(localDocumentsDirectory(), *documents, *metadata,
                                             loadPersistedCatalogMetadata(), excluded, &m_files.coordinator());
    if (!copied) {
        // Nothing is recorded, so the next start tries again; drafts already copied are then
        // found in the cloud folder. Every local file stays where it was.
        qCWarning(lcDocumentLibrary).noquote()
            << "local drafts were not all copied to the Cloud Folder:" << copied.error().description();
        return;
    }
    bool listed = false;
    const QFileInfoList entries = visibleFiles(localDocumentsDirectory(), listed);
    if (!listed)
        return;
    // Records each id in the local folder, also those skipped for a marker or a complete pair. A
    // document later removed from the cloud folder is therefore not copied there again from its
    // draft.
    for (const QFileInfo& entry : entries)
        if (const auto id = idOfFile(entry))
            migrated.insert(*id);
    QStringList stored;
    for (const QUuid& id : migrated)
        stored << Uuid::canonical(id);
    // A set has no fixed order; sorting gives equal sets the same stored value.
    stored.sort();
    m_userDefaults->setValue(kMigratedIDs, stored);
    if (*copied > 0)
        qCInfo(lcDocumentLibrary) << "copied" << *copied << "local drafts to the Cloud Folder";
}

// ---- the watch on the cloud folders --------------------------------------------------------

bool DocumentManager::CatalogMetadataQueryPredicate::matches(const QString& path) const
{
    return path.startsWith(documentsDirectory) || path.startsWith(metadataDirectory);
}

DocumentManager::CatalogMetadataQueryPredicate DocumentManager::catalogMetadataQueryPredicate(
    const QString& documentsDirectory, const QString& metadataDirectory)
{
    return {documentsDirectory, metadataDirectory};
}

void DocumentManager::setupICloudMetadataQuery()
{
    const auto documents = iCloudDocumentsDirectory();
    const auto metadata = iCloudMetadataDirectory();
    if (!documents || !metadata)
        return;
    auto watcher = std::make_unique<QFileSystemWatcher>();
    const auto predicate = catalogMetadataQueryPredicate(*documents, *metadata);
    // Files are replaced by rename (ours and those of sync tools), which changes the folder.
    connect(watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this, predicate](const QString& path) {
        if (predicate.matches(path))
            scheduleCatalogRefreshFromStorage();
    });
    // A folder watch does not reach into subfolders, so both folders are added by name.
    watcher->addPaths({*documents, *metadata});
    m_iCloudMetadataQuery = std::move(watcher);
    // The first gathering: what changed while the application was not running.
    scheduleCatalogRefreshFromStorage();
}

// ---- refresh from storage ------------------------------------------------------------------

void DocumentManager::scheduleCatalogRefreshFromStorage()
{
    const quint64 generation = ++m_catalogRefreshGeneration;
    if (m_catalogRefreshTask)
        m_catalogRefreshTask->cancelled = true;
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("catalog-refresh scheduled generation=%1").arg(generation);
    // Our own pending list stores go first, so the scan sees what this library knows.
    if (m_catalogStorePending)
        flushPendingStores();
    // Read after the flush, so the bytes include what was pending. No stored key leaves it unset
    // and the snapshot starts from no records.
    std::optional<QByteArray> persisted;
    if (m_userDefaults->contains(kDocumentCatalog))
        persisted = m_userDefaults->value<QByteArray>(kDocumentCatalog, {});
    // A folder watch reports no items, so there are no indexed deletions: the scan of the
    // metadata folder finds the markers.
    auto token = std::make_shared<CancelFlag>();
    m_catalogRefreshTask = token;
    runCatalogRefresh(generation, std::move(persisted), documentsDirectory(), iCloudMetadataDirectory(), {}, token);
}

QCoro::Task<void> DocumentManager::runCatalogRefresh(quint64 generation, std::optional<QByteArray> persisted,
                                                     QString documentsFolder, std::optional<QString> metadataFolder,
                                                     QSet<QUuid> indexedDeletions, CancelToken token)
{
    // Folder changes can come in bursts, and each new one cancels the wait before it; a scan
    // starts once 500 ms pass without another.
    co_await m_scope(m_clock->sleep(500ms));
    if (isCancelled(token))
        co_return;
    // The worker gets a pointer to the coordinator and copies of the rest, so the coordinator must
    // outlive the scan.
    FileCoordinator* coordinator = &m_files.coordinator();
    QFuture<CatalogRefreshSnapshot> scan = QtConcurrent::run([=] {
        return makeCatalogRefreshSnapshot(generation, persisted, documentsFolder, metadataFolder, indexedDeletions,
                                          coordinator);
    });
    CatalogRefreshSnapshot snapshot = co_await m_scope(scan);
    if (isCancelled(token))
        co_return;
    applyCatalogRefreshSnapshot(snapshot);
}

DocumentManager::CatalogRefreshSnapshot DocumentManager::makeCatalogRefreshSnapshot(
    quint64 generation, const std::optional<QByteArray>& persistedMetadataData, const QString& documentsDirectory,
    const std::optional<QString>& iCloudMetadataDirectory, const QSet<QUuid>& indexedDeletions,
    FileCoordinator* coordinator)
{
    QElapsedTimer timer;
    timer.start();
    CatalogRefreshSnapshot snapshot;
    snapshot.generation = generation;
    if (persistedMetadataData)
        snapshot.persistedMetadata = decodeCatalogRecords(*persistedMetadataData).records;

    const auto scan = LibraryFolderScan::read(coordinator ? *coordinator : FileCoordinator::shared(), documentsDirectory,
                                              iCloudMetadataDirectory);
    snapshot.cloudDeletedDocumentIDs = indexedDeletions;
    snapshot.cloudDeletedDocumentIDs.unite(scan.deletionMarkers);
    auto records = scan.mergedInto(snapshot.persistedMetadata);
    snapshot.mergedMetadata = std::move(records);
    for (const auto& record : snapshot.mergedMetadata)
        snapshot.signature.push_back(CatalogMetadataSignature::of(record));
    // Nanoseconds to seconds: 1250000000 becomes 1.25, shown in the log as 1.250.
    snapshot.elapsed = double(timer.nsecsElapsed()) / 1e9;
    return snapshot;
}

void DocumentManager::applyCatalogRefreshSnapshot(const CatalogRefreshSnapshot& snapshot)
{
    // Runs when the method returns, whichever way, so a listener hears of a discarded snapshot as
    // well as of an applied one.
    const auto finished = qScopeGuard([&] { emit catalogRefreshFinished(snapshot.generation); });
    // With generation 4 in hand and 5 already requested, the snapshot is dropped here and the
    // later refresh delivers the newer state.
    if (snapshot.generation != m_catalogRefreshGeneration) {
        qCInfo(lcLargeManuscriptPerformance).noquote()
            << QStringLiteral("catalog-refresh discarded generation=%1 current=%2")
                   .arg(snapshot.generation)
                   .arg(m_catalogRefreshGeneration);
        return;
    }
    const bool deletionsChanged = rememberCloudDeletions(snapshot.cloudDeletedDocumentIDs);
    const QString elapsed = QString::number(snapshot.elapsed, 'f', 3);
    // Skipping needs all three: no new deletion, equal signatures in equal order and no
    // unavailable document, whose file may have come back.
    if (!deletionsChanged && snapshot.signature == m_lastCatalogMetadataSignature 
        && !m_entries.any([](const DocumentEntry& e) { return e.unavailable; })) {
        qCInfo(lcLargeManuscriptPerformance).noquote()
            << QStringLiteral("catalog-load skipped unchanged metadata generation=%1 documents=%2 elapsed=%3s")
                   .arg(snapshot.generation)
                   .arg(snapshot.mergedMetadata.size())
                   .arg(elapsed);
        return;
    }
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("catalog-refresh applying generation=%1 documents=%2 snapshotElapsed=%3s")
               .arg(snapshot.generation)
               .arg(snapshot.mergedMetadata.size())
               .arg(elapsed);
    // The recent list looks its documents up in the new catalog, so the two loads cannot change
    // places.
    loadDocumentCatalog(snapshot.persistedMetadata, snapshot.mergedMetadata);
    loadRecentDocuments();
}

} // namespace mirefell
