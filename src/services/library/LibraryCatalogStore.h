#pragma once
// The library's two lists and where they come from: the catalog of every document and the
// recent documents, in their order; their stored forms in the settings (written after a pause,
// read entry by entry); the catalog built at start-up from the stored records and the one
// folder scan; and the refresh from storage after changes in the cloud folder, scanned off the
// GUI thread with only the newest generation applied. Reads documents through its loader,
// which keeps the file signatures that let unchanged files be listed without reading them.
//
// The start-up build can run in the background (loadInBackground): the stored lists and the
// folder are read on the thread pool and both lists are published together when ready, so a
// window can paint before them. Until then the lists are empty and isLoaded() is false; every
// operation that changes or looks up an entry finishes the build first (ensureLoaded), so
// nothing is ever written over, or missed in, lists that are not in yet.

#include "models/writing/WritingDocument.h"
#include "platform/TaskScope.h"
#include "services/library/LibraryDocumentLoader.h"
#include "services/library/LibraryFileSignatures.h"
#include "services/library/LibraryRecords.h"

#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

class DocumentEntries;
class FileCoordinator;
class Clock;
class LibraryCloudFolder;
class LibraryFiles;
class LibraryStorageFolders;
class Settings;

class LibraryCatalogStore : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        Settings& settings;
        Clock& clock;
        const LibraryStorageFolders& folders;
        const LibraryFiles& files;
        DocumentEntries& entries;
        LibraryCloudFolder& cloud;
    };
    struct Hooks {
        // Before the lists are written: the open document's pending changes reach them.
        std::function<void()> beforeStoring;
        // A document left the catalog.
        std::function<void(const QUuid&)> removed;
        // The title the application's records keep for a document (its book), if any: a
        // document known only by its file takes it instead of the generated title.
        std::function<std::optional<QString>(const QUuid&)> storedTitle;
        // Whether an editor holds the document: its loaded hash names the version that
        // editor's text is based on, which a refresh that reads the file must not replace.
        std::function<bool(const QUuid&)> isOpen;
    };
    struct CatalogRefreshSnapshot {
        quint64 generation = 0;
        std::vector<DocumentCatalogMetadata> persistedMetadata;
        std::vector<DocumentCatalogMetadata> mergedMetadata;
        std::vector<CatalogMetadataSignature> signature;
        QSet<QUuid> cloudDeletedDocumentIDs;
        double elapsed = 0;
    };
    static constexpr int maxRecentDocuments = 10;

    // Reads nothing yet: loadDocumentCatalog and loadRecentDocuments build the lists.
    LibraryCatalogStore(Collaborators collaborators, Hooks hooks, int listStoreDelayMilliseconds);
    ~LibraryCatalogStore() override;

    const std::vector<WritingDocument>& catalog() const { return m_catalog; }
    const std::vector<WritingDocument>& recents() const { return m_recents; }
    const WritingDocument* catalogEntry(const QUuid& id) const;
    const WritingDocument* recentEntry(const QUuid& id) const;
    LibraryDocumentLoader& loader() { return m_loader; }

    // ---- the two lists -----------------------------------------------------------------
    // Puts the document first among the recents (at most ten) and lists it in the catalog.
    void addRecentDocument(const WritingDocument& document);
    // Lists or replaces the catalog entry; with `includeSyncedMetadata` its metadata file too.
    void upsertDocumentCatalog(const WritingDocument& document, bool includeSyncedMetadata);
    // Both lists take the document's new state.
    void refreshTrackedDocumentSnapshots(const WritingDocument& document, bool includeSyncedMetadata);
    // A save wrote `document` to `path` (bytes hashing to `hash`): when that is the file a load
    // would read, its signature is remembered as soon as it can be trusted, so the next start
    // lists the document without reading the file again.
    void rememberSavedFile(const WritingDocument& document, const QString& hash, const QString& path);
    // The signature remembered for the document's file, if any.
    std::optional<LibraryFileSignatures::Signature> rememberedFile(const QUuid& id) const
    {
        return m_signatures.remembered(id);
    }
    // The home card's figures counted from the file whose signature was `seen`: kept with the
    // remembered signature when it is the same, so the next start need not count them again.
    void rememberHomeSummary(const QUuid& id, const LibraryFileSignatures::Signature& seen,
                             const HomeDocumentSummary& summary);
    // Changes the recent entry of the document, when there is one.
    void editRecent(const QUuid& id, const std::function<void(WritingDocument&)>& change);
    void removeDocumentFromCatalog(const QUuid& id);
    bool removeRecent(const QUuid& id);
    void clearRecents();
    static void sortCatalog(std::vector<WritingDocument>& documents);

    // ---- stored forms ------------------------------------------------------------------
    // Both lists are rewritten whole after every change. Changes driven by typing are the
    // exception: they are stored after a pause, so a burst of keys costs one write (with a few
    // hundred documents listed, one store costs several milliseconds).
    void saveDocumentCatalogMetadata();
    void saveRecentDocumentsMetadata();
    void scheduleListStores();
    // Runs `change`, storing the lists it changes on the next pause rather than at once.
    void withStoresOnPause(const std::function<void()>& change);
    // Writes the pending list stores now (also done on destruction).
    void flushPendingStores();
    // Writes the pending list stores and puts the settings file on disk before returning, so
    // a change the author made (not typing) survives a stop right after it. False when the
    // settings file could not be written. Without `withOpenEdits` the open document's pending
    // changes are left to the next store (a save stores what it wrote, not the editor's copy).
    bool storeListsNow(bool withOpenEdits = true);
    std::vector<DocumentCatalogMetadata> loadPersistedCatalogMetadata() const;

    // ---- building the lists ------------------------------------------------------------
    // Leaves the start-up build for later: the lists stay empty and isLoaded() false until
    // loadInBackground or ensureLoaded.
    void deferLoading() { m_loaded = false; }
    // The start-up build of both lists, read off the GUI thread and published when ready.
    // Does nothing when the lists are in or already being read.
    void loadInBackground();
    // False while a background start-up build has not been published.
    bool isLoaded() const { return m_loaded; }
    // Publishes the start-up build now, reading on the GUI thread when the background read has
    // not ended yet. Does nothing once the lists are in. Callable from lookups: publishing the
    // lists changes nothing that they hold.
    void ensureLoaded() const;
    void loadDocumentCatalog();
    void loadDocumentCatalog(const std::vector<DocumentCatalogMetadata>& persisted,
                             const std::vector<DocumentCatalogMetadata>& merged);
    void loadRecentDocuments();
    void loadRecentDocuments(const DecodedRecords<RecentDocumentMetadata>& decoded);
    // Listed documents with only the generated title take the title their book record keeps
    // (shown only; the stored lists keep what they hold). Nothing while the lists are not in.
    void recoverStoredTitles();
    // The document with its text, read now when the listed entry has none yet (both lists
    // take the text); none when the file cannot be read.
    std::optional<WritingDocument> documentWithContent(const WritingDocument& document);

    // ---- refresh from storage ----------------------------------------------------------
    void scheduleCatalogRefreshFromStorage();
    // Reads storage only; safe on any thread. Without a coordinator, the shared one.
    static CatalogRefreshSnapshot makeCatalogRefreshSnapshot(quint64 generation,
                                                             const std::optional<QByteArray>& persistedMetadataData,
                                                             const QString& documentsDirectory,
                                                             const std::optional<QString>& iCloudMetadataDirectory,
                                                             const QSet<QUuid>& indexedDeletions,
                                                             FileCoordinator* coordinator = nullptr);
    void applyCatalogRefreshSnapshot(const CatalogRefreshSnapshot& snapshot);
    quint64 catalogRefreshGeneration() const { return m_catalogRefreshGeneration; }

signals:
    // The start-up build was published (after a background load).
    void loaded();
    void catalogChanged();
    void recentsChanged();
    // A document's file was left unread: it is larger than the readers take.
    void fileRefused(const QString& message);
    // A refresh from storage ended: applied, found nothing changed, or was overtaken.
    void catalogRefreshFinished(quint64 generation);
    // Writing to the cloud folder failed: a synced metadata file, or the copy of an outside file.
    void syncError(const QString& message);

private:
    void writePendingStores(bool withOpenEdits);
    WritingDocument* mutableCatalogEntry(const QUuid& id);
    std::optional<QString> storedTitle(const QUuid& id, const QString& listedTitle) const;
    bool recoverStoredTitles(std::vector<DocumentCatalogMetadata>& records) const;
    struct StartupRead;
    QCoro::Task<void> runStartupLoad(CancelToken token);
    void publishStartup(const StartupRead& read);
    QCoro::Task<void> runCatalogRefresh(quint64 generation, std::optional<QByteArray> persisted,
                                        QString documentsFolder, std::optional<QString> metadataFolder,
                                        QSet<QUuid> indexedDeletions, CancelToken token);

    Collaborators m_with;
    Hooks m_hooks;
    LibraryFileSignatures m_signatures;
    LibraryDocumentLoader m_loader;
    std::vector<WritingDocument> m_catalog;
    std::vector<WritingDocument> m_recents;
    std::vector<CatalogMetadataSignature> m_lastCatalogMetadataSignature;

    QTimer m_listStoreTimer;
    bool m_catalogStorePending = false;
    bool m_recentStorePending = false;
    int m_storesOnPause = 0;
    void storeOrSchedule();

    bool m_loaded = true;
    CancelToken m_startupLoad;

    quint64 m_catalogRefreshGeneration = 0;
    CancelToken m_catalogRefreshTask;
    TaskScope m_scope;
};

} // namespace mirefell
