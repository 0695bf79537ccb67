// The catalog and the recent documents: their order, their stored forms (written debounced,
// read entry by entry), the folder scans and the catalog build at start-up.
#include "services/library/DocumentManager.h"

#include "services/library/LibraryFolderScan.h"

#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <map>

namespace mirefell {

// Keeps the catalog and the recent list in memory and in the settings. Edits change a vector, emit
// its signal and set a pending flag; flushPendingStores later encodes whatever is flagged. Loading
// runs the other way: stored records and the folder scan are merged, then turned into documents
// from memory, from a trusted record or from disk. The recent list takes its documents from the
// catalog where it can, so the catalog has to be loaded first.
Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

namespace {
const QString kDocumentCatalog = QStringLiteral("documentCatalog");
const QString kRecentDocuments = QStringLiteral("recentDocuments");

// Drops each element with this id, keeps the order of the rest and does nothing when the id is
// absent. The id must not live inside the list itself: remove_if moves elements while the
// comparison still reads it.
template <class List>
void removeId(List& list, const QUuid& id)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&id](const auto& d) { return d.id == id; }), list.end());
}
} // namespace

void DocumentManager::sortCatalog(std::vector<WritingDocument>& documents)
{
    sortInCatalogOrder(documents);
}

// Linear search. The pointer leads into m_documentCatalog, so it holds only until the vector is
// next sorted, grown or replaced.
WritingDocument* DocumentManager::catalogEntry(const QUuid& id)
{
    for (auto& document : m_documentCatalog)
        if (document.id == id)
            return &document;
    return nullptr;
}

// ---- the two lists -------------------------------------------------------------------------

void DocumentManager::addRecentDocument(const WritingDocument& document)
{
    if (m_entries.isDeleted(document.id) || m_cloud.isDeletedInCloud(document.id))
        return;
    upsertDocumentCatalog(document, false);
    // Removing before inserting keeps one entry per id, newest first: A, B, C with B added again
    // becomes B, A, C.
    removeId(m_recentDocuments, document.id);
    m_recentDocuments.insert(m_recentDocuments.begin(), document);
    if (m_recentDocuments.size() > size_t(maxRecentDocuments))
        m_recentDocuments.resize(maxRecentDocuments);
    emit recentDocumentsChanged();
    saveRecentDocumentsMetadata();
}

// Replaces or adds the entry, then sorts, since changed fields may give it another place. The
// signal and the store follow even if the document equals the old entry.
void DocumentManager::upsertDocumentCatalog(const WritingDocument& document, bool includeSyncedMetadata)
{
    if (m_entries.isDeleted(document.id) || m_entries.isCloudDeleted(document.id))
        return;
    if (WritingDocument* entry = catalogEntry(document.id))
        *entry = document;
    else
        m_documentCatalog.push_back(document);
    sortCatalog(m_documentCatalog);
    emit documentCatalogChanged();
    saveDocumentCatalogMetadata();
    // A document awaiting its first save is kept out of the cloud metadata. A failed write shows
    // only as the sync state; the catalog change stands.
    if (includeSyncedMetadata && !m_entries.isAwaitingFirstSave(document.id)) {
        auto written = m_cloud.writeSyncedMetadata(document, std::nullopt);
        if (!written)
            setDocumentSyncState(DocumentSyncState::error(written.error().description()));
    }
}

// Replaces the document where it stands in the recent list without moving it to the front. A
// document missing there is not added, but it is still passed on to the catalog.
void DocumentManager::refreshTrackedDocumentSnapshots(const WritingDocument& document, bool includeSyncedMetadata)
{
    for (auto& recent : m_recentDocuments) {
        if (recent.id == document.id) {
            recent = document;
            emit recentDocumentsChanged();
            break;
        }
    }
    upsertDocumentCatalog(document, includeSyncedMetadata);
    saveRecentDocumentsMetadata();
}

// Both lists are rewritten whole; the writes wait for a pause so a burst of changes (typing,
// a batch of renames) costs one encode and one write.
void DocumentManager::saveDocumentCatalogMetadata()
{
    m_catalogStorePending = true;
    scheduleListStores();
}

void DocumentManager::saveRecentDocumentsMetadata()
{
    m_recentStorePending = true;
    scheduleListStores();
}

void DocumentManager::scheduleListStores()
{
    // A running timer is left alone, so the first change sets the time of the write and steady
    // edits cannot keep pushing it back.
    if (!m_listStoreTimer.isActive())
        m_listStoreTimer.start();
}

void DocumentManager::flushTrackedRefresh()
{
    if (!m_trackedRefreshPending)
        return;
    m_trackedRefreshPending = false;
    if (m_currentDocument) {
        // A copy, because the refresh emits signals and a handler may replace m_currentDocument
        // while the reference is still in use.
        const WritingDocument current = *m_currentDocument;
        refreshTrackedDocumentSnapshots(current, false);
    }
    updateDocumentStats();
}

void DocumentManager::flushPendingStores()
{
    m_listStoreTimer.stop();
    // Must come before the flags are read: it can set both of them, and the current document then
    // goes into this very write. It may also start the timer again; a later flush then finds the
    // flags clear.
    flushTrackedRefresh();
    if (m_catalogStorePending) {
        m_catalogStorePending = false;
        std::vector<DocumentCatalogMetadata> records;
        records.reserve(m_documentCatalog.size());
        for (const auto& document : m_documentCatalog)
            records.push_back(DocumentCatalogMetadata::from(document));
        m_userDefaults->setValue(kDocumentCatalog, encodeCatalogRecords(records));
        m_fileSignaturesDirty = true; // entries of documents no longer listed go with it
    }
    if (m_fileSignaturesDirty)
        storeFileSignatures();
    if (m_recentStorePending) {
        m_recentStorePending = false;
        std::vector<RecentDocumentMetadata> records;
        for (const auto& document : m_recentDocuments)
            records.push_back(RecentDocumentMetadata::from(document));
        m_userDefaults->setValue(kRecentDocuments, encodeRecentRecords(records));
    }
}

void DocumentManager::removeDocumentFromCatalog(const QUuid& id)
{
    // The history goes with the entry; a restore running on it keeps it until the restore ends.
    if (RevisionSnapshotStore* store = m_revisions.revisionSnapshots())
        store->remove(Uuid::canonical(id));
    removeId(m_documentCatalog, id);
    emit documentCatalogChanged();
    saveDocumentCatalogMetadata();
}

void DocumentManager::deleteDocumentFile(const WritingDocument& document)
{
    if (auto removed = m_files.remove(documentFileURL(document)); !removed)
        qCWarning(lcDocumentLibrary) << "document file left behind:" << removed.error().description();
    if (const auto url = syncedMetadataURL(document.id))
        (void)m_files.remove(*url);
}

// ---- stored catalog, scans and merging -----------------------------------------------------

std::vector<DocumentCatalogMetadata> DocumentManager::loadPersistedCatalogMetadata() const
{
    return decodeCatalogRecords(m_userDefaults->value<QByteArray>(kDocumentCatalog, {})).records;
}

// ---- start-up load -------------------------------------------------------------------------

void DocumentManager::loadDocumentCatalog()
{
    const auto scan = LibraryFolderScan::read(m_files.coordinator(), documentsDirectory(), iCloudMetadataDirectory());
    // The deletion markers are handed over before the records are loaded, because the load leaves
    // out ids known as deleted in the cloud.
    if (!scan.deletionMarkers.isEmpty())
        m_cloud.rememberDeletions(scan.deletionMarkers);
    const auto persisted = loadPersistedCatalogMetadata();
    loadDocumentCatalog(persisted, scan.mergedInto(persisted));
}

// Builds the new catalog beside the old one and swaps it in at the end. A merged record is served
// from memory if its signature is unchanged, from its trusted form if the file is, and from disk
// otherwise. Of 100 records with 90 unchanged and 7 trusted, 3 are read and the log says
// reloaded=10.
void DocumentManager::loadDocumentCatalog(const std::vector<DocumentCatalogMetadata>& persisted,
                                          const std::vector<DocumentCatalogMetadata>& merged)
{
    QElapsedTimer timer;
    timer.start();

    QHash<QUuid, CatalogMetadataSignature> previous;
    for (const auto& signature : m_lastCatalogMetadataSignature)
        previous.insert(signature.id, signature);
    QHash<QUuid, WritingDocument> loaded;
    for (const auto& document : m_documentCatalog)
        loaded.insert(document.id, document);
    // Documents awaiting their first save are carried over from memory rather than looked up on
    // disk; the record loop skips their ids so they are not listed twice.
    std::vector<WritingDocument> pending;
    for (const auto& document : m_documentCatalog)
        if (m_entries.isAwaitingFirstSave(document.id) && !m_entries.isCloudDeleted(document.id))
            pending.push_back(document);
    // Covers all merged records, even those skipped below, in merged order:
    // applyCatalogRefreshSnapshot compares this list as a whole with one built the same way.
    m_lastCatalogMetadataSignature.clear();
    for (const auto& record : merged)
        m_lastCatalogMetadataSignature.push_back(CatalogMetadataSignature::of(record));

    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("catalog-load start persisted=%1 merged=%2").arg(persisted.size()).arg(merged.size());
    std::vector<WritingDocument> kept;
    std::vector<DocumentCatalogMetadata> toLoad;
    int reloaded = 0;
    for (const auto& record : merged) {
        if (m_entries.isDeleted(record.id) || m_entries.isCloudDeleted(record.id)
            || m_entries.isAwaitingFirstSave(record.id))
            continue;
        const auto it = loaded.constFind(record.id);
        const auto prev = previous.constFind(record.id);
        if (it != loaded.constEnd() && !m_entries.isUnavailable(record.id) && prev != previous.constEnd()
            && *prev == CatalogMetadataSignature::of(record)) {
            kept.push_back(*it);
            continue;
        }
        ++reloaded;
        // A file unchanged since it was last read is listed without reading it again.
        if (auto trusted = trustedCatalogDocument(record)) {
            kept.push_back(std::move(*trusted));
            continue;
        }
        toLoad.push_back(record);
    }
    prefetchDocumentFiles(toLoad);
    for (const auto& record : toLoad) {
        // A file that cannot be read now (an unmounted drive, a folder not synced yet) keeps
        // its entry as a placeholder, so its record is never dropped for good.
        if (auto document = loadDocumentFromDisk(record.id, record, true))
            kept.push_back(std::move(*document));
    }
    m_prefetchedFiles.clear();
    if (m_fileSignaturesDirty)
        scheduleListStores();
    for (auto& document : pending)
        kept.push_back(std::move(document));
    sortCatalog(kept);
    m_documentCatalog = std::move(kept);
    emit documentCatalogChanged();
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("catalog-load finish documents=%1 reloaded=%2 elapsed=%3s")
               .arg(m_documentCatalog.size())
               .arg(reloaded)
               .arg(QString::number(double(timer.nsecsElapsed()) / 1e9, 'f', 3));

    // Two things ask for a rewrite of the stored list: it still holds an id deleted in the cloud,
    // or a record's file bookmark did not make it into its document. Records merely added by the
    // scan do not.
    bool store = false;
    for (const auto& record : persisted)
        store = store || m_entries.isCloudDeleted(record.id);
    if (!store) {
        for (const auto& record : merged) {
            if (!record.originalFileBookmark)
                continue;
            for (const auto& document : m_documentCatalog)
                if (document.id == record.id && !document.originalFileBookmark)
                    store = true;
        }
    }
    if (store)
        saveDocumentCatalogMetadata();
}

void DocumentManager::loadRecentDocuments()
{
    const auto decoded = decodeRecentRecords(m_userDefaults->value<QByteArray>(kRecentDocuments, {}));
    // Nothing stored leaves the list in memory as it is. If entries were stored but none could be
    // decoded, the list becomes empty while the stored bytes stay.
    if (decoded.records.empty() && decoded.skipped == 0)
        return;
    std::vector<WritingDocument> documents;
    bool store = false; // skipped entries alone do not rewrite the stored list
    for (const auto& record : decoded.records) {
        if (m_entries.isCloudDeleted(record.id))
            store = true;
        if (m_entries.isDeleted(record.id) || m_entries.isCloudDeleted(record.id))
            continue;
        // The catalog's document is preferred, which saves a read and keeps both lists showing the
        // same state.
        if (WritingDocument* entry = catalogEntry(record.id)) {
            documents.push_back(*entry);
            continue;
        }
        if (auto document = loadDocumentFromDisk(record.id, record.catalogRecord(), true))
            documents.push_back(std::move(*document));
    }
    m_recentDocuments = std::move(documents);
    emit recentDocumentsChanged();
    if (store)
        saveRecentDocumentsMetadata();
}

// True as soon as one place knows the id, with the search on disk left for last. A catalog
// placeholder whose file cannot be read counts too, and text that is not an id gives false.
bool DocumentManager::documentExists(const QString& documentId) const
{
    const auto id = Uuid::parse(documentId);
    if (!id)
        return false;
    if (m_currentDocument && m_currentDocument->id == *id)
        return true;
    for (const auto& d : m_documentCatalog)
        if (d.id == *id)
            return true;
    for (const auto& d : m_recentDocuments)
        if (d.id == *id)
            return true;
    return findDocumentFile(*id).has_value();
}

} // namespace mirefell
