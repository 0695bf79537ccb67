/*
 * Holds the catalog and the recent documents in memory and keeps their stored forms in step. A
 * build at start-up, on the thread pool or at once on the calling thread, and a later refresh from
 * storage end in the same loadDocumentCatalog overload, which takes the stored records and the
 * merged scan. Recent documents are built after the catalog because they copy its entries where
 * they can. A change to a list sets its pending flag and goes through storeOrSchedule, which
 * writes straight away or waits for the timer. Deletions found in a scan have to be remembered
 * before the lists are built, since building filters on them.
 */
#include "services/library/LibraryCatalogStore.h"

#include "platform/FileCoordinator.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "services/library/DocumentEntry.h"
#include "platform/Clock.h"
#include "services/library/LibraryCloudFolder.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibraryFolderScan.h"
#include "services/library/LibraryStorageFolders.h"
#include "platform/preferences/LibraryPreferences.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace mirefell {

using namespace std::chrono_literals;

namespace {

// Drops every element with this id, so duplicates go together, and tells from the size whether
// anything went.
template <class List>
bool removeId(List& list, const QUuid& id)
{
    const auto before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), [&id](const auto& d) { return d.id == id; }), list.end());
    return list.size() != before;
}

// The result points into the list itself, so it is good only until the list is next inserted into,
// erased from or sorted. A const list yields a const pointer; front() stands inside decltype and
// is not evaluated, so an empty list is fine and gives null.
template <class List>
auto findId(List& list, const QUuid& id) -> decltype(&list.front())
{
    for (auto& document : list)
        if (document.id == id)
            return &document;
    return nullptr;
}
} // namespace

// The collaborators are held by reference and must outlive the store. The loader is handed
// m_signatures, so that member has to stay declared before m_loader: members are built in
// declaration order, whatever order is written here.
LibraryCatalogStore::LibraryCatalogStore(Collaborators collaborators, Hooks hooks, int listStoreDelayMilliseconds)
    : m_with(collaborators),
      m_hooks(std::move(hooks)),
      m_signatures(collaborators.settings),
      m_loader({collaborators.folders, collaborators.files, collaborators.entries, collaborators.cloud, m_signatures},
               [this](const QString& message) { emit syncError(message); },
               [this](const QString& message) { emit fileRefused(message); })
{
    m_listStoreTimer.setSingleShot(true);
    m_listStoreTimer.setInterval(listStoreDelayMilliseconds);
    // A countdown that runs out stores with the open document's edits, unlike the immediate path
    // in storeOrSchedule.
    connect(&m_listStoreTimer, &QTimer::timeout, this, &LibraryCatalogStore::flushPendingStores);
}

LibraryCatalogStore::~LibraryCatalogStore() = default;

const WritingDocument* LibraryCatalogStore::catalogEntry(const QUuid& id) const
{
    return findId(m_catalog, id);
}

const WritingDocument* LibraryCatalogStore::recentEntry(const QUuid& id) const
{
    return findId(m_recents, id);
}

// Does not finish the start-up build itself: a caller such as upsertDocumentCatalog calls
// ensureLoaded first, then uses the pointer before anything reorders the catalog.
WritingDocument* LibraryCatalogStore::mutableCatalogEntry(const QUuid& id)
{
    return findId(m_catalog, id);
}

// Changes the entry in place and signals, but marks nothing for storing. A caller that wants the
// change kept calls saveRecentDocumentsMetadata afterwards, as refreshTrackedDocumentSnapshots
// does.
void LibraryCatalogStore::editRecent(const QUuid& id, const std::function<void(WritingDocument&)>& change)
{
    ensureLoaded();
    if (WritingDocument* recent = findId(m_recents, id)) {
        change(*recent);
        emit recentsChanged();
    }
}

// Like editRecent this leaves storing to the caller, whereas clearRecents stores by itself. An id
// that is not listed gives false and no signal.
bool LibraryCatalogStore::removeRecent(const QUuid& id)
{
    ensureLoaded();
    if (!removeId(m_recents, id))
        return false;
    emit recentsChanged();
    return true;
}

void LibraryCatalogStore::clearRecents()
{
    ensureLoaded();
    m_recents.clear();
    emit recentsChanged();
    saveRecentDocumentsMetadata();
}

void LibraryCatalogStore::sortCatalog(std::vector<WritingDocument>& documents)
{
    sortInCatalogOrder(documents);
}

// ---- the two lists -------------------------------------------------------------------------

void LibraryCatalogStore::addRecentDocument(const WritingDocument& document)
{
    ensureLoaded();
    if (m_with.entries.isDeleted(document.id) || m_with.cloud.isDeletedInCloud(document.id))
        return;
    upsertDocumentCatalog(document, false);
    // Removing before inserting moves a listed document to the front instead of listing it twice.
    // With ten recents, reopening the third leaves nine and then ten, so nothing is cut; a
    // document not yet listed makes eleven and the last one drops off. The argument is read after
    // the removal, so it must not refer to an element of m_recents.
    removeId(m_recents, document.id);
    m_recents.insert(m_recents.begin(), document);
    if (m_recents.size() > size_t(maxRecentDocuments))
        m_recents.resize(maxRecentDocuments);
    emit recentsChanged();
    saveRecentDocumentsMetadata();
}

void LibraryCatalogStore::upsertDocumentCatalog(const WritingDocument& document, bool includeSyncedMetadata)
{
    ensureLoaded();
    // A late save or refresh of a deleted document stops here, so it cannot put the entry back.
    if (m_with.entries.isDeleted(document.id) || m_with.entries.isCloudDeleted(document.id))
        return;
    if (WritingDocument* entry = mutableCatalogEntry(document.id))
        *entry = document;
    else
        m_catalog.push_back(document);
    sortCatalog(m_catalog);
    emit catalogChanged();
    saveDocumentCatalogMetadata();
    // The list is already changed and stored by now. A metadata file that cannot be written is
    // reported through syncError and undoes nothing. A draft still awaiting its first save gets no
    // synced metadata.
    if (includeSyncedMetadata && !m_with.entries.isAwaitingFirstSave(document.id)) {
        auto written = m_with.cloud.writeSyncedMetadata(document, std::nullopt);
        if (!written)
            emit syncError(written.error().description());
    }
}

void LibraryCatalogStore::refreshTrackedDocumentSnapshots(const WritingDocument& document, bool includeSyncedMetadata)
{
    ensureLoaded();
    editRecent(document.id, [&document](WritingDocument& recent) { recent = document; });
    upsertDocumentCatalog(document, includeSyncedMetadata);
    // editRecent does not store, so the recents are stored here.
    saveRecentDocumentsMetadata();
}

// Both lists are rewritten whole. The settings file itself is put on disk once per turn of the
// event loop, however many changes that turn made.
void LibraryCatalogStore::saveDocumentCatalogMetadata()
{
    ensureLoaded();
    // The flag comes first: writePendingStores writes just the lists whose flag is set, and
    // storeOrSchedule may call it at once.
    m_catalogStorePending = true;
    storeOrSchedule();
}

void LibraryCatalogStore::saveRecentDocumentsMetadata()
{
    ensureLoaded();
    m_recentStorePending = true;
    storeOrSchedule();
}

void LibraryCatalogStore::storeOrSchedule()
{
    if (m_storesOnPause > 0)
        scheduleListStores();
    else
        writePendingStores(false); // the open document's typing keeps its own countdown
}

void LibraryCatalogStore::withStoresOnPause(const std::function<void()>& change)
{
    // A counter rather than a flag, so that calls can nest: when an inner call ends the count
    // falls from 2 to 1 and the outer change still stores on the pause.
    ++m_storesOnPause;
    change();
    --m_storesOnPause;
}

void LibraryCatalogStore::scheduleListStores()
{
    // A running countdown is not started again, so steady typing cannot put the store off for
    // ever. With a delay of 2000 ms, changes at 0, 500 and 1900 ms all go into the one write at
    // 2000 ms.
    if (!m_listStoreTimer.isActive())
        m_listStoreTimer.start();
}

void LibraryCatalogStore::flushPendingStores()
{
    writePendingStores(true);
}

void LibraryCatalogStore::writePendingStores(bool withOpenEdits)
{
    // Without the open document's changes, a countdown still running brings them later.
    if (withOpenEdits)
        m_listStoreTimer.stop();
    // Lists not in yet are never written: that would store them empty.
    if (!m_loaded)
        return;
    // The hook runs before the pending flags are looked at, so the changes it brings in are part
    // of this write. A list save made inside the hook passes through storeOrSchedule, which never
    // asks for open edits, so it does not call the hook again.
    if (withOpenEdits && m_hooks.beforeStoring)
        m_hooks.beforeStoring();
    if (m_catalogStorePending) {
        m_catalogStorePending = false;
        std::vector<DocumentCatalogMetadata> records;
        records.reserve(m_catalog.size());
        for (const auto& document : m_catalog)
            records.push_back(DocumentCatalogMetadata::from(document));
        LibraryPreferences::documentCatalog.setValue(m_with.settings, encodeCatalogRecords(records));
        m_signatures.markDirty(); // entries of documents no longer listed go with it
    }
    // Comes after the catalog block, which marks the signatures dirty. It also runs without a
    // catalog change, when only a signature or a home summary was remembered. The ids of the whole
    // catalog go along so that entries of unlisted documents can be left out.
    if (m_signatures.isDirty()) {
        std::vector<QUuid> listed;
        listed.reserve(m_catalog.size());
        for (const auto& document : m_catalog)
            listed.push_back(document.id);
        m_signatures.store(listed);
    }
    if (m_recentStorePending) {
        m_recentStorePending = false;
        std::vector<RecentDocumentMetadata> records;
        for (const auto& document : m_recents)
            records.push_back(RecentDocumentMetadata::from(document));
        LibraryPreferences::recentDocuments.setValue(m_with.settings, encodeRecentRecords(records));
    }
}

bool LibraryCatalogStore::storeListsNow(bool withOpenEdits)
{
    writePendingStores(withOpenEdits);
    // Setting the values alone does not put the settings file on disk at once; the sync does, and
    // its result is what the caller gets.
    return m_with.settings.sync();
}

void LibraryCatalogStore::removeDocumentFromCatalog(const QUuid& id)
{
    ensureLoaded();
    // The hook runs while the entry is still in the catalog, so it can still look the document up.
    // The recents are not touched here; removeRecent does that.
    if (m_hooks.removed)
        m_hooks.removed(id);
    removeId(m_catalog, id);
    emit catalogChanged();
    saveDocumentCatalogMetadata();
}

// ---- stored catalog, scans and merging -----------------------------------------------------

std::vector<DocumentCatalogMetadata> LibraryCatalogStore::loadPersistedCatalogMetadata() const
{
    return decodeCatalogRecords(LibraryPreferences::documentCatalog.value(m_with.settings)).records;
}

// ---- start-up load -------------------------------------------------------------------------

struct LibraryCatalogStore::StartupRead {
    LibraryFolderScan scan;
    std::vector<DocumentCatalogMetadata> persisted;
    // Kept as the whole decoded result, not just its records, because loadRecentDocuments needs
    // isArray and skipped to tell a damaged list from one stored empty.
    DecodedRecords<RecentDocumentMetadata> recents;
};

void LibraryCatalogStore::loadInBackground()
{
    // The lists count as loaded from construction, so this does nothing unless deferLoading was
    // called before. A load already running is not started twice.
    if (m_loaded || m_startupLoad)
        return;
    auto token = std::make_shared<CancelFlag>();
    m_startupLoad = token;
    runStartupLoad(token);
}

QCoro::Task<void> LibraryCatalogStore::runStartupLoad(CancelToken token)
{
    // The stored lists are taken now; the folder and the decoding are the thread pool's.
    FileCoordinator* coordinator = &m_with.files.coordinator();
    const QString documents = m_with.folders.documentsDirectory();
    const std::optional<QString> metadata = m_with.folders.cloudMetadataDirectory();
    const QByteArray catalogBytes = LibraryPreferences::documentCatalog.value(m_with.settings);
    const QByteArray recentBytes = LibraryPreferences::recentDocuments.value(m_with.settings);
    // The lambda works on copied paths and bytes and on the coordinator, and does not touch the
    // store, its lists or the settings. Keep it so: those belong to the GUI thread, which goes on
    // using them while this runs.
    QFuture<StartupRead> reading = QtConcurrent::run([=] {
        StartupRead read;
        read.scan = LibraryFolderScan::read(*coordinator, documents, metadata);
        read.persisted = decodeCatalogRecords(catalogBytes).records;
        read.recents = decodeRecentRecords(recentBytes);
        return read;
    });
    StartupRead read = co_await m_scope(reading);
    // Finished on the GUI thread meanwhile (ensureLoaded), or replaced: nothing to publish.
    if (isCancelled(token) || m_loaded)
        co_return;
    publishStartup(read);
}

void LibraryCatalogStore::publishStartup(const StartupRead& read)
{
    // Set before the lists are built, because building them can store them, and storing calls
    // ensureLoaded. Were it still false, that call would begin a second build inside this one,
    // reading the folder again.
    m_loaded = true;
    m_startupLoad.reset();
    if (!read.scan.deletionMarkers.isEmpty())
        m_with.cloud.rememberDeletions(read.scan.deletionMarkers);
    // The catalog goes first so that the recents can copy its entries instead of reading the same
    // files again. The loaded signal follows once both are in.
    loadDocumentCatalog(read.persisted, read.scan.mergedInto(read.persisted));
    loadRecentDocuments(read.recents);
    emit loaded();
}

void LibraryCatalogStore::ensureLoaded() const
{
    if (m_loaded)
        return;
    auto* self = const_cast<LibraryCatalogStore*>(this);
    // The background read may still be running. Its token makes runStartupLoad drop the result
    // when it arrives, so the lists built here are not replaced by an older reading.
    if (self->m_startupLoad)
        self->m_startupLoad->cancelled = true;
    self->m_startupLoad.reset();
    // Set before building for the same reason as in publishStartup: the calls below can come back
    // into ensureLoaded.
    self->m_loaded = true;
    self->loadDocumentCatalog();
    self->loadRecentDocuments();
    emit self->loaded();
}

void LibraryCatalogStore::loadDocumentCatalog()
{
    const auto scan = LibraryFolderScan::read(m_with.files.coordinator(), m_with.folders.documentsDirectory(), m_with.folders.cloudMetadataDirectory());
    if (!scan.deletionMarkers.isEmpty())
        m_with.cloud.rememberDeletions(scan.deletionMarkers);
    const auto persisted = loadPersistedCatalogMetadata();
    loadDocumentCatalog(persisted, scan.mergedInto(persisted));
}

// A title generated from the file name means the stored record of the document was lost (a
// damaged settings file, an entry that did not decode, a file written before its entry): the
// book record in the application's store still knows the author's title.
std::optional<QString> LibraryCatalogStore::storedTitle(const QUuid& id, const QString& listedTitle) const
{
    // Only the generated title gives way, so a title the author chose is never replaced. A kept
    // title that is blank, or is itself the generated one, would gain nothing and is refused
    // below.
    if (!m_hooks.storedTitle || listedTitle.trimmed() != generatedStorageFallbackTitle)
        return std::nullopt;
    const auto kept = m_hooks.storedTitle(id);
    if (!kept || kept->trimmed().isEmpty() || kept->trimmed() == generatedStorageFallbackTitle)
        return std::nullopt;
    return kept;
}

bool LibraryCatalogStore::recoverStoredTitles(std::vector<DocumentCatalogMetadata>& records) const
{
    bool recovered = false;
    for (auto& record : records) {
        // A record flagged as a fallback counts as having the generated title whatever text it
        // carries, so the constant is passed for it. The flag is cleared together with the new
        // title, or the record would go on being taken for untitled.
        const QString listed = record.titleIsGeneratedStorageFallback ? generatedStorageFallbackTitle : record.title;
        if (const auto kept = storedTitle(record.id, listed)) {
            record.title = *kept;
            record.titleIsGeneratedStorageFallback = false;
            recovered = true;
        }
    }
    return recovered;
}

void LibraryCatalogStore::recoverStoredTitles()
{
    // Does not force the build: loadDocumentCatalog recovers titles itself when it runs.
    if (!m_loaded)
        return;
    const auto retitle = [this](std::vector<WritingDocument>& list) {
        bool changed = false;
        for (auto& document : list)
            if (const auto kept = storedTitle(document.id, document.title)) {
                document.title = *kept;
                changed = true;
            }
        return changed;
    };
    // Shown, not stored: the stored records change only when the author's own changes are.
    if (retitle(m_catalog)) {
        sortCatalog(m_catalog);
        emit catalogChanged();
    }
    if (retitle(m_recents))
        emit recentsChanged();
}

void LibraryCatalogStore::rememberHomeSummary(const QUuid& id, const LibraryFileSignatures::Signature& seen,
                                              const HomeDocumentSummary& summary)
{
    if (m_signatures.rememberHomeSummary(id, seen, summary))
        scheduleListStores();
}

void LibraryCatalogStore::rememberSavedFile(const WritingDocument& document, const QString& hash, const QString& path)
{
    bool copiesIntoCloud = false;
    const auto read = m_loader.fileReadForLoading(document.id, DocumentCatalogMetadata::from(document), copiesIntoCloud);
    // The paths are compared as cleaned text, so "books/./a" equals "books/a", but links are not
    // resolved. If a load would read another file, or would first copy into the cloud folder, this
    // file's signature says nothing about that load and is not remembered.
    if (!read || copiesIntoCloud || QDir::cleanPath(*read) != QDir::cleanPath(path))
        return;
    const auto written = LibraryFileSignatures::of(path);
    if (!written)
        return;
    // Taken now and captured by value, since the document reference may be gone when the timer
    // fires.
    const QString preview = libraryPreviewText(document.content.string());
    const auto settle = [this, id = document.id, signature = *written, hash, preview] {
        if (m_signatures.rememberWritten(id, signature, hash, preview))
            scheduleListStores();
    };
    // A file just written may still change within the same tick of the file clock without
    // its signature showing it: it is remembered once that moment has passed, and only while
    // it is still exactly as written.
    const qint64 wait = LibraryFileSignatures::millisecondsUntilSettled(*written);
    // A wait of 0 or less settles at once; a wait of 15 runs settle 15 ms later. With this as the
    // timer's context, the call is dropped if the store is destroyed first.
    if (wait <= 0)
        settle();
    else
        QTimer::singleShot(int(wait), this, settle);
}

// Builds a new catalog beside the old one and swaps it in at the end. For each merged record the
// cheapest source wins: the entry already in memory, then a file known by its signature, then a
// read from disk. The stored records serve the log and the decision at the end whether to rewrite
// the stored list.
void LibraryCatalogStore::loadDocumentCatalog(const std::vector<DocumentCatalogMetadata>& persisted,
                                          const std::vector<DocumentCatalogMetadata>& scanned)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<DocumentCatalogMetadata> merged = scanned;
    recoverStoredTitles(merged);

    // Last load's signatures are copied out before the member is cleared and refilled below;
    // otherwise no entry would match and every document would be looked at again.
    QHash<QUuid, CatalogMetadataSignature> previous;
    for (const auto& signature : m_lastCatalogMetadataSignature)
        previous.insert(signature.id, signature);
    QHash<QUuid, WritingDocument> loaded;
    for (const auto& document : m_catalog)
        loaded.insert(document.id, document);
    // Drafts awaiting their first save are carried over from the old catalog, and the loop below
    // skips records with their ids. Without this a load would drop a draft that the scan does not
    // list; without the skip it could appear twice.
    std::vector<WritingDocument> pending;
    for (const auto& document : m_catalog)
        if (m_with.entries.isAwaitingFirstSave(document.id) && !m_with.entries.isCloudDeleted(document.id))
            pending.push_back(document);
    m_lastCatalogMetadataSignature.clear();
    for (const auto& record : merged)
        m_lastCatalogMetadataSignature.push_back(CatalogMetadataSignature::of(record));

    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("catalog-load start persisted=%1 merged=%2").arg(persisted.size()).arg(merged.size());
    // Another device's version read here is listed, yet an open draft's next save must still
    // see it as foreign, so that it is kept rather than written over.
    std::vector<std::pair<QUuid, std::optional<QString>>> openHashes;
    if (m_hooks.isOpen)
        for (const auto& record : merged)
            if (m_hooks.isOpen(record.id))
                openHashes.emplace_back(record.id, m_with.entries.loadedContentHash(record.id));
    std::vector<WritingDocument> kept;
    std::vector<DocumentCatalogMetadata> toLoad;
    int reloaded = 0;
    for (const auto& record : merged) {
        if (m_with.entries.isDeleted(record.id) || m_with.entries.isCloudDeleted(record.id)
            || m_with.entries.isAwaitingFirstSave(record.id))
            continue;
        const auto it = loaded.constFind(record.id);
        const auto prev = previous.constFind(record.id);
        // All four conditions are needed. A placeholder for an unreadable file has to be tried
        // again even though its record is the same, and a record with no earlier signature or a
        // different one may describe newer content.
        if (it != loaded.constEnd() && !m_with.entries.isUnavailable(record.id) && prev != previous.constEnd()
            && *prev == CatalogMetadataSignature::of(record)) {
            kept.push_back(*it);
            continue;
        }
        // Counts the records whose entry in memory was not reused, including those listed below by
        // their signature without a read.
        ++reloaded;
        // A file unchanged since it was last read is listed without reading it again.
        if (auto trusted = m_loader.trustedCatalogDocument(record)) {
            kept.push_back(std::move(*trusted));
            continue;
        }
        toLoad.push_back(record);
    }
    // The loader gets the whole batch before the documents are loaded one by one. What it
    // prefetched is cleared after the loop, so it serves this load alone.
    m_loader.prefetch(toLoad);
    for (const auto& record : toLoad) {
        // A file that cannot be read now (an unmounted drive, a folder not synced yet) keeps
        // its entry as a placeholder, so its record is never dropped for good.
        if (auto document = m_loader.loadDocumentFromDisk(record.id, record, true))
            kept.push_back(std::move(*document));
    }
    m_loader.clearPrefetched();
    // Put back after both ways of listing a document have run, as either may have changed the
    // hash. A draft that had no hash gets none again.
    for (const auto& [id, hash] : openHashes)
        m_with.entries.edit(id, [&](DocumentEntry& e) { e.loadedContentHash = hash; });
    if (m_signatures.isDirty())
        scheduleListStores();
    for (auto& document : pending)
        kept.push_back(std::move(document));
    sortCatalog(kept);
    m_catalog = std::move(kept);
    emit catalogChanged();
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("catalog-load finish documents=%1 reloaded=%2 elapsed=%3s")
               .arg(m_catalog.size())
               .arg(reloaded)
               .arg(QString::number(double(timer.nsecsElapsed()) / 1e9, 'f', 3));

    // The stored list is rewritten in two cases: it still names a document deleted in the cloud,
    // or, below, a record carried a bookmark to its original file that the loaded document no
    // longer has.
    bool store = false;
    for (const auto& record : persisted)
        store = store || m_with.entries.isCloudDeleted(record.id);
    // An entry the folders list (a file found there, a synced record from another device) is
    // found there again at every load: the stored list is not rewritten for it.
    if (!store) {
        for (const auto& record : merged) {
            if (!record.originalFileBookmark)
                continue;
            for (const auto& document : m_catalog)
                if (document.id == record.id && !document.originalFileBookmark)
                    store = true;
        }
    }
    if (store) {
        saveDocumentCatalogMetadata();
        // The save above may merely have started the countdown, so this forces the write to disk.
        // False leaves the open document's unsaved edits out of it.
        storeListsNow(false);
    }
}

void LibraryCatalogStore::loadRecentDocuments()
{
    loadRecentDocuments(decodeRecentRecords(LibraryPreferences::recentDocuments.value(m_with.settings)));
}

// With three stored entries of which one does not read, the other two become the list. If none of
// the three reads, the current list stays.
void LibraryCatalogStore::loadRecentDocuments(const DecodedRecords<RecentDocumentMetadata>& decoded)
{
    // Nothing stored, bytes that are no array, or an array none of whose entries reads: the
    // list stays as it is. A stored empty array empties it.
    if (!decoded.isArray || (decoded.records.empty() && decoded.skipped > 0))
        return;
    std::vector<WritingDocument> documents;
    bool store = false; // skipped entries alone do not rewrite the stored list
    for (const auto& record : decoded.records) {
        // A document deleted in the cloud is dropped and the stored list rewritten without it. One
        // that is deleted only locally is skipped with no rewrite from here.
        if (m_with.entries.isCloudDeleted(record.id))
            store = true;
        if (m_with.entries.isDeleted(record.id) || m_with.entries.isCloudDeleted(record.id))
            continue;
        // Copying the catalog entry saves a read and makes both lists show the same state of the
        // document.
        if (WritingDocument* entry = mutableCatalogEntry(record.id)) {
            documents.push_back(*entry);
            continue;
        }
        if (auto document = m_loader.loadDocumentFromDisk(record.id, record.catalogRecord(), true))
            documents.push_back(std::move(*document));
    }
    m_recents = std::move(documents);
    emit recentsChanged();
    if (store) {
        saveRecentDocumentsMetadata();
        storeListsNow(false);
    }
}

// A document that already has its text comes back unchanged, with no look at the disk. Otherwise
// the file is read with placeholders turned off, so an unreadable file gives none rather than an
// empty document that might be taken for the real text.
std::optional<WritingDocument> LibraryCatalogStore::documentWithContent(const WritingDocument& given)
{
    ensureLoaded();
    if (given.isContentLoaded())
        return given;
    auto loaded = m_loader.loadDocumentFromDisk(given.id, DocumentCatalogMetadata::from(given), false);
    if (!loaded)
        return std::nullopt;
    // The listed entries take the text and keep their own title, date and format.
    const auto fill = [&loaded](WritingDocument& entry) {
        entry.content = loaded->content;
        entry.pendingContentPreview.reset();
        if (loaded->originalFileURL)
            entry.originalFileURL = loaded->originalFileURL;
    };
    for (auto& entry : m_catalog) {
        // An entry that already has its text is left alone, because that text may be newer than
        // the file just read.
        if (entry.id == given.id && !entry.isContentLoaded()) {
            fill(entry);
            emit catalogChanged();
        }
    }
    for (auto& entry : m_recents) {
        if (entry.id == given.id && !entry.isContentLoaded()) {
            fill(entry);
            emit recentsChanged();
        }
    }
    return loaded;
}

// ---- refresh from storage ------------------------------------------------------------------

void LibraryCatalogStore::scheduleCatalogRefreshFromStorage()
{
    // A new request outdates the earlier ones in two ways: the cancelled token stops a refresh
    // that is still waiting or scanning, and the generation lets applyCatalogRefreshSnapshot
    // refuse an old snapshot that reaches it all the same.
    const quint64 generation = ++m_catalogRefreshGeneration;
    if (m_catalogRefreshTask)
        m_catalogRefreshTask->cancelled = true;
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("catalog-refresh scheduled generation=%1").arg(generation);
    // Our own pending list stores go first, so the scan sees what this library knows.
    if (m_catalogStorePending)
        flushPendingStores();
    std::optional<QByteArray> persisted;
    if (LibraryPreferences::documentCatalog.isStored(m_with.settings))
        persisted = LibraryPreferences::documentCatalog.value(m_with.settings);
    // A folder watch reports no items, so there are no indexed deletions: the scan of the
    // metadata folder finds the markers.
    auto token = std::make_shared<CancelFlag>();
    m_catalogRefreshTask = token;
    runCatalogRefresh(generation, std::move(persisted), m_with.folders.documentsDirectory(), m_with.folders.cloudMetadataDirectory(), {}, token);
}

// The arguments are taken by value because the coroutine goes on after its caller has returned,
// when references to the caller's temporaries would be dead.
QCoro::Task<void> LibraryCatalogStore::runCatalogRefresh(quint64 generation, std::optional<QByteArray> persisted,
                                                     QString documentsFolder, std::optional<QString> metadataFolder,
                                                     QSet<QUuid> indexedDeletions, CancelToken token)
{
    // The wait gathers bursts of folder changes. Three requests within 500 ms get generations 1, 2
    // and 3; the first two find their token cancelled after the sleep, and one scan runs.
    co_await m_scope(m_with.clock.sleep(500ms));
    if (isCancelled(token))
        co_return;
    FileCoordinator* coordinator = &m_with.files.coordinator();
    QFuture<CatalogRefreshSnapshot> scan = QtConcurrent::run([=] {
        return makeCatalogRefreshSnapshot(generation, persisted, documentsFolder, metadataFolder, indexedDeletions,
                                          coordinator);
    });
    CatalogRefreshSnapshot snapshot = co_await m_scope(scan);
    if (isCancelled(token))
        co_return;
    applyCatalogRefreshSnapshot(snapshot);
}

LibraryCatalogStore::CatalogRefreshSnapshot LibraryCatalogStore::makeCatalogRefreshSnapshot(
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
    // The signatures follow the order of the merged records and are later compared as whole
    // vectors, so a different order counts as a change too.
    for (const auto& record : snapshot.mergedMetadata)
        snapshot.signature.push_back(CatalogMetadataSignature::of(record));
    snapshot.elapsed = double(timer.nsecsElapsed()) / 1e9;
    return snapshot;
}

void LibraryCatalogStore::applyCatalogRefreshSnapshot(const CatalogRefreshSnapshot& snapshot)
{
    ensureLoaded();
    // Emits on every way out below, whether the snapshot was discarded, unchanged or applied, and
    // in the last case after both lists are rebuilt.
    const auto finished = qScopeGuard([&] { emit catalogRefreshFinished(snapshot.generation); });
    if (snapshot.generation != m_catalogRefreshGeneration) {
        qCInfo(lcLargeManuscriptPerformance).noquote()
            << QStringLiteral("catalog-refresh discarded generation=%1 current=%2")
                   .arg(snapshot.generation)
                   .arg(m_catalogRefreshGeneration);
        return;
    }
    // Done after the generation check, so an outdated snapshot adds no deletions, and before the
    // load, which filters on them. A new deletion also forces the load when the records look the
    // same.
    const bool deletionsChanged = m_with.cloud.rememberDeletions(snapshot.cloudDeletedDocumentIDs);
    const QString elapsed = QString::number(snapshot.elapsed, 'f', 3);
    // An unavailable entry rules out the shortcut: when a drive is mounted again the records can
    // be identical, yet the placeholder must be replaced by the document.
    if (!deletionsChanged && snapshot.signature == m_lastCatalogMetadataSignature
        && !m_with.entries.any([](const DocumentEntry& e) { return e.unavailable; })) {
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
    loadDocumentCatalog(snapshot.persistedMetadata, snapshot.mergedMetadata);
    loadRecentDocuments();
}

} // namespace mirefell
