#pragma once
// DocumentManager: the document library, the one object the rest of the system talks to. It
// owns the open document with its save state, the catalog and the recent documents it
// publishes, and the signals; the rest is done by its collaborators:
//  - LibraryStorageFolders and LibraryFiles: where files lie, and every read and write of them;
//  - DocumentEntries: one record per document (hash, writes, restore phase, availability);
//  - LibraryCloudFolder: deletion markers, synced metadata, local drafts copied in, the watch;
//  - RevisionRestorer: the revision history and the guarded restore of a revision;
//  - LibraryExporter: exports, submission options and share files;
//  - SavedManuscriptSource: saved text for series features, the paragraph index and citations.
//
// Safety rules the whole library keeps:
//  - every write of a document file is atomic (FileCoordinator) and the writes of one document
//    take turns, first come first served;
//  - a save that writes nothing reports failure; edits made while a save is in flight are never
//    marked as saved;
//  - an empty save over a file that still holds text, a file changed elsewhere since it was
//    loaded, and a document deleted here or on another device are never silently overwritten.
//
// Confined to the GUI thread. Encoding for saves runs on the thread pool on a copy of the text;
// its result is applied back here and the state is checked again after every wait. The
// coroutines the library starts end with its task scope when it goes away.

#include "models/writing/ManuscriptSubmissionOptions.h"
#include "models/writing/PageConfiguration.h"
#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "platform/TaskScope.h"
#include "services/editor/IndexedManuscript.h"
#include "services/editor/ManuscriptParagraphIndex.h"
#include "services/editor/RevisionSnapshotStore.h"
#include "services/library/DocumentEntry.h"
#include "services/library/DocumentLibraryCatalog.h"
#include "services/library/LibraryClock.h"
#include "services/library/LibraryCloudFolder.h"
#include "services/library/LibraryExporter.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibraryRecords.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/RevisionRestorer.h"
#include "services/library/SavedManuscriptSource.h"
#include "services/library/SeriesCitationResolution.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class CommandCenter;
class FileCoordinator;
class ParagraphIndexDatabase;
class Settings;
class Manuscript;
class WritingSeries;
namespace store {
class ModelContext;
}

class DocumentManager : public QObject {
    Q_OBJECT
public:
    using SaveResult = Expected<WritingDocument, LibraryError>;
    using VoidResult = Expected<void, LibraryError>;
    using PersistenceOverride = std::function<QCoro::Task<SaveResult>(WritingDocument)>;
    using PackageDecoder =
        std::function<Expected<AttributedString, FormatError>(const QByteArray& package, const QString& plainText)>;

    // The answer to "Unsaved Changes" when autosave is off.
    enum class UnsavedChangesAnswer { save, dontSave, cancel };

    struct Options {
        bool iCloudStorageEnabled = true;
        PersistenceOverride persistenceOverride;
        Settings* userDefaults = nullptr; // none: Settings::standard()
        std::optional<QString> localDocumentsDirectoryOverride;
        std::optional<QString> iCloudContainerURLOverride;
        std::function<QCoro::Task<void>()> editorSyncSettle;
        LibraryClock* clock = nullptr; // none: the system clock
        FileCoordinator* fileCoordinator = nullptr; // none: FileCoordinator::shared()
        // The modal "Unsaved Changes" question. Without one the answer is Cancel: nothing is
        // given up that the author did not choose to give up.
        std::function<UnsavedChangesAnswer()> unsavedChangesPrompt;
        // How long list stores wait for more changes before they are written.
        int listStoreDelayMilliseconds = 400;

        // Revision history, restore, commands and paragraph-index source
        // A revision store in this folder (10 revisions, 32 MiB per document, no device
        // preference). Without it a library with its own documents folder keeps no history and
        // every other library keeps it in the application's data folder.
        std::optional<QString> revisionSnapshotsDirectory;
        // Builds the canonical package of a text with attachments; none: no package.
        RevisionSnapshotStore::EditorPayload::PackageEncoder encodePackage;
        // Rebuilds rich text from a canonical package and the plain text; none: a revision that
        // carries a package is unavailable.
        PackageDecoder decodePackage;
        // Where editor queries and library notifications go; none: CommandCenter::shared().
        CommandCenter* commandCenter = nullptr;
        // Whether a pop-out window edits the document (such a document restores in its window).
        std::function<bool(const QUuid&)> hasOpenPopOutSession;
    };

    static DocumentManager& shared();
    // Sets the options' package encoder and decoder to the canonical rich-text package, so
    // revisions keep pictures and formatting that RTF alone would lose.
    static void useCanonicalPackage(Options& options);

    explicit DocumentManager(Options options, QObject* parent = nullptr);
    ~DocumentManager() override;

    // Hands over the application's model store (the records deleted with a document).
    void configure(store::ModelContext* context);
    static QString currentDeviceName();

    // ---- published state ---------------------------------------------------------------
    const std::optional<WritingDocument>& currentDocument() const { return m_currentDocument; }
    const std::vector<WritingDocument>& documentCatalog() const { return m_documentCatalog; }
    const std::vector<WritingDocument>& recentDocuments() const { return m_recentDocuments; }
    SaveStatus saveStatus() const { return m_saveStatus; }
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    bool isRestoringRevision() const { return m_isRestoringRevision; }
    const DocumentSyncState& documentSyncState() const { return m_documentSyncState; }
    const QString& errorMessage() const { return m_errorMessage; }
    bool showError() const { return m_showError; }
    void setShowError(bool shown);
    qint64 currentWordCount() const { return m_currentWordCount; }
    qint64 currentCharacterCount() const { return m_currentCharacterCount; }
    std::optional<int> actualPageCount() const { return m_actualPageCount; }
    void setActualPageCount(std::optional<int> count) { m_actualPageCount = count; }
    double currentZoomLevel() const { return m_currentZoomLevel; }
    void setCurrentZoomLevel(double zoom) { m_currentZoomLevel = zoom; }
    std::optional<QString> pendingSeriesAttachmentID;
    bool showDocumentPicker = false;
    bool showExportSheet = false;

    bool autoSaveEnabled() const;
    void setAutoSaveEnabled(bool enabled);
    double autoSaveInterval() const;
    void setAutoSaveInterval(double seconds);

    quint64 editRevision() const { return m_editRevision; }
    // What the library keeps about each document (hash, writes, restore, availability, deletion).
    const DocumentEntries& documentEntries() const { return m_entries; }
    const DocumentEntry& documentEntry(const QUuid& id) const { return m_entries[id]; }
    std::optional<QString> loadedContentHash(const QUuid& id) const { return m_entries.loadedContentHash(id); }
    QString pendingEditorSyncScopeID() const;
    QString editorSyncFallbackScopeID() const { return m_editorSyncFallbackScopeID; }

    // ---- storage roots and files (LibraryStorageFolders, LibraryFiles) -----------------
    const LibraryStorageFolders& storageFolders() const { return m_folders; }
    const LibraryFiles& files() const { return m_files; }
    QString localDocumentsDirectory() const { return m_folders.localDocumentsDirectory(); }
    std::optional<QString> iCloudContainerRoot() const { return m_folders.cloudContainerRoot(); }
    std::optional<QString> iCloudDocumentsDirectory() const { return m_folders.cloudDocumentsDirectory(); }
    std::optional<QString> iCloudMetadataDirectory() const { return m_folders.cloudMetadataDirectory(); }
    QString documentsDirectory() const { return m_folders.documentsDirectory(); } // where files are written now
    QString documentFileURL(const WritingDocument& document) const { return m_folders.documentFile(document); }
    std::optional<QString> syncedMetadataURL(const QUuid& id) const { return m_folders.syncedMetadataFile(id); }
    std::optional<QString> findDocumentFile(const QUuid& id, std::optional<DocumentFormat> preferred = std::nullopt) const
    {
        return m_folders.findDocumentFile(id, preferred);
    }
    bool isICloudURL(const QString& path) const { return m_folders.isInCloudFolder(path); }
    bool documentFileExists(const WritingDocument& document) const;
    static QString contentHash(const QByteArray& data) { return LibraryFiles::contentHash(data); }

    // ---- loading -----------------------------------------------------------------------
    std::optional<WritingDocument> loadDocumentFromDisk(const QUuid& id, const DocumentCatalogMetadata& metadata,
                                                        bool allowPlaceholder);
    static DocumentFormat documentFormat(const QString& path);

    // ---- catalog and recents -----------------------------------------------------------
    void addRecentDocument(const WritingDocument& document);
    void upsertDocumentCatalog(const WritingDocument& document, bool includeSyncedMetadata);
    void refreshTrackedDocumentSnapshots(const WritingDocument& document, bool includeSyncedMetadata);
    void saveDocumentCatalogMetadata();
    void saveRecentDocumentsMetadata();
    // Writes the debounced list stores now (also done on destruction).
    void flushPendingStores();
    void removeDocumentFromCatalog(const QUuid& id);
    void deleteDocumentFile(const WritingDocument& document);
    std::vector<DocumentCatalogMetadata> loadPersistedCatalogMetadata() const;
    static void sortCatalog(std::vector<WritingDocument>& documents);
    void loadDocumentCatalog();
    void loadDocumentCatalog(const std::vector<DocumentCatalogMetadata>& persisted,
                             const std::vector<DocumentCatalogMetadata>& merged);
    void loadRecentDocuments();
    bool documentExists(const QString& documentId) const;

    // ---- changes and saving ------------------------------------------------------------
    // Changes the open document's text or fields (the editor's edits), without bookkeeping.
    void editCurrentDocument(const std::function<void(WritingDocument&)>& edit);
    void markDocumentModified();
    void manualSave();
    QCoro::Task<bool> saveCurrentDocument(bool forRestore, CancelToken token = {});
    void cancelPendingSave();
    QCoro::Task<SaveResult> persistDocumentSnapshot(WritingDocument document,
                                                    std::optional<QByteArray> restoreData = std::nullopt,
                                                    CancelToken token = {});
    QCoro::Task<std::optional<WritingDocument>> persistDocument(WritingDocument document);
    void persistSuccessfulSave(const WritingDocument& document, const std::optional<QString>& contentHash);
    void applyPersistenceMetadata(const WritingDocument& persisted, const WritingDocument& snapshot);
    // Returns once no write of the document runs, or once `token` is cancelled.
    QCoro::Task<void> drainSaves(QUuid id, CancelToken token = {});
    static QString conflictCopyTitle(const QString& title, const QDateTime& now);
    // The autosave delay for a document of `contentLength` UTF-16 units.
    static std::chrono::milliseconds autosaveDelay(int contentLength, double interval);

    // ---- documents ---------------------------------------------------------------------
    WritingDocument createDocument(const QString& title, bool makeCurrent);
    WritingDocument createNewDocument(const QString& title) { return createDocument(title, true); }
    std::optional<WritingDocument> document(const QString& documentId, const std::optional<QString>& preferredTitle = {});
    std::optional<WritingDocument> documentForWorkspaceOpening(const QString& documentId,
                                                               const std::optional<QString>& preferredTitle = {});
    static std::optional<WritingDocument> documentWithPreferredTitleIfNeeded(std::optional<WritingDocument> document,
                                                                             const std::optional<QString>& preferredTitle);
    void openDocument(const WritingDocument& document);
    bool openDocument(const QString& documentId, const std::optional<QString>& preferredTitle);
    QCoro::Task<bool> openWorkspaceDocument(QString documentId, std::optional<QString> preferredTitle);
    QCoro::Task<bool> prepareForDocumentTransition();
    QCoro::Task<bool> flushAutosaveBeforeClosingActiveDocument();
    QCoro::Task<bool> confirmCloseIfNeeded();
    void closeDocument();
    Expected<WritingDocument, LibraryError> storeImportedDocument(const WritingDocument& document,
                                                                  const QByteArray& sourceData);
    void renameDocument(const WritingDocument& document, const QString& title);

    // Deleting, untracking, duplicating.
    bool removeRecentDocument(const WritingDocument& document);
    bool removeRecentDocument(const WritingDocument& document, store::ModelContext& context);
    VoidResult deleteAssociatedEntities(const QString& documentId, store::ModelContext& context);
    QCoro::Task<bool> stopTrackingDocument(WritingDocument document);
    void discardDeletedDocument(const QUuid& id);
    void clearRecentDocuments();
    // Writes the copy's file first and lists it only once the file is on disk; none when the
    // file could not be written (the reason is shown).
    QCoro::Task<std::optional<WritingDocument>> duplicateDocument(WritingDocument source,
                                                                  std::optional<QString> newTitle = std::nullopt);

    // Save As, exports, series data, canonical package and home summary
    // ---- Save As -----------------------------------------------------------------------
    // What the save panel shows: one format only, the "Switch to new file" toggle when asked.
    struct SaveAsPanelRequest {
        QString title = QStringLiteral("Save As");
        QString suggestedName;      // the title, a dot and the extension of the saved format
        QString contentType;        // the one type offered (contentTypes:: names)
        QString fileExtension;
        bool canCreateDirectories = true;
        bool showsSwitchToggle = false;
    };
    struct SaveAsPanelChoice {
        QString path;               // the chosen file, absolute
        bool switchToNewFile = true; // the toggle as the author left it
    };
    // Shows the panel and answers the author's choice, or none when the author cancels. The
    // window layer supplies it; without one Save As ends as a cancelled panel does.
    using SaveAsPanel = std::function<QCoro::Task<std::optional<SaveAsPanelChoice>>(SaveAsPanelRequest)>;
    using SaveAsCompletion = std::function<void(SaveResult)>;
    void setSaveAsPanel(SaveAsPanel panel) { m_saveAsPanel = std::move(panel); }
    // A .doc document is saved as RTF, so its panel offers ".rtf".
    static SaveAsPanelRequest saveAsPanelRequest(const WritingDocument& document, bool showsSwitchToggle);
    // Opens the panel for `document` and returns at once; `completion` runs once with the
    // outcome, on this thread, and never when the author cancels.
    void saveDocumentAs(const WritingDocument& document, SaveAsCompletion completion);
    // What follows the panel's confirmation: writes `document` in its saved format to `path`
    // (atomically) and, with `switchToNewFile`, makes that file the document's home.
    QCoro::Task<SaveResult> saveDocumentToChosenFile(WritingDocument document, QString path, bool switchToNewFile);
    // Save As of the open document.
    void saveAs();

    // ---- exports (LibraryExporter) -------------------------------------------------------
    // Each export of the open document writes one new file into the system temporary folder
    // and answers its path; the library's lists and the open document stay as they are.
    using ExportResult = LibraryExporter::ExportResult;
    using PdfExportRequest = LibraryExporter::PdfExportRequest;
    using PdfExporter = LibraryExporter::PdfExporter;
    void setPdfExporter(PdfExporter exporter) { m_exporter.setPdfExporter(std::move(exporter)); }
    const LibraryExporter& exporter() const { return m_exporter; }

    QCoro::Task<ExportResult> exportAsDocX();
    QCoro::Task<ExportResult> exportAsSubmissionDocX(std::optional<ManuscriptSubmissionOptions> options = std::nullopt);
    QCoro::Task<ExportResult> exportAsSubmissionDocX(std::optional<QString> authorLastName, bool includeTitlePage,
                                                     bool appendTheEnd);
    QCoro::Task<ExportResult> exportAsSubmissionDocX(WritingDocument document,
                                                     std::optional<ManuscriptSubmissionOptions> options);
    QCoro::Task<ExportResult> exportAsRTF();
    QCoro::Task<ExportResult> exportAsPDF();
    static Expected<QString, LibraryError> createTemporaryDocumentShareFile(const QByteArray& data, const QString& title,
                                                                           const QString& pathExtension);
    ManuscriptSubmissionOptions resolvedSubmissionOptions(const std::optional<ManuscriptSubmissionOptions>& preferred,
                                                          const QString& documentTitle) const
    {
        return m_exporter.resolvedSubmissionOptions(preferred, documentTitle);
    }

    // ---- saved manuscript data for series features (SavedManuscriptSource) ----------------
    using SavedManuscriptBytes = SavedManuscriptSource::SavedManuscriptBytes;
    using SavedBytesResult = SavedManuscriptSource::SavedBytesResult;
    // The saved state of a document, freshly loaded; the open document itself when it is that
    // document and has nothing unsaved; none otherwise.
    std::optional<WritingDocument> committedManuscript(const QUuid& id);
    QCoro::Task<Expected<std::optional<qint64>, LibraryError>> savedManuscriptWordCount(QUuid id, CancelToken token = {});
    QCoro::Task<SavedBytesResult> savedManuscriptBytes(WritingDocument document, CancelToken token = {});
    QCoro::Task<bool> matchesSeriesSource(IndexedManuscript manuscript, CancelToken token = {});
    QCoro::Task<SeriesCitationResolution> resolveSeriesCitation(SeriesPassageCitation citation, CancelToken token = {});

    void showErrorMessage(const QString& message);

    // Catalog of books and series, cloud migration and refresh
    // ---- library catalog ---------------------------------------------------------------
    // The library's documents grouped by series; deleted documents get no placeholder book.
    DocumentLibraryCatalog buildLibraryCatalog(const std::vector<Manuscript*>& manuscripts,
                                               const std::vector<WritingSeries*>& series) const;

    // ---- documents listed before their text is read --------------------------------------
    // At start-up a document whose file is unchanged since the library last read or wrote it
    // is listed from its stored record, and its file is read on first use. Gives the document
    // with its text (reading it now when needed; the catalog and recent entries take it too);
    // none when the file cannot be read.
    std::optional<WritingDocument> documentWithContent(const WritingDocument& document);

    // Whether the cloud folders are being watched.
    bool isWatchingICloudFolders() const { return m_cloud.isWatching(); }

    // ---- refresh from storage ------------------------------------------------------------
    struct CatalogRefreshSnapshot {
        quint64 generation = 0;
        std::vector<DocumentCatalogMetadata> persistedMetadata;
        std::vector<DocumentCatalogMetadata> mergedMetadata;
        std::vector<CatalogMetadataSignature> signature;
        QSet<QUuid> cloudDeletedDocumentIDs;
        double elapsed = 0;
    };
    // Rebuilds the catalog from storage after a pause that folds a burst of changes into one
    // scan; the scan runs off the GUI thread and only the newest generation is applied.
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

    // ---- revision history and restore (RevisionRestorer) ---------------------------------
    using Snapshot = RevisionRestorer::Snapshot;
    using RestoreResult = RevisionRestorer::RestoreResult;
    static inline const QString& restoredHistoryWarning = RevisionRestorer::restoredHistoryWarning;

    // The revision store, decided on first use and kept (also when there is none).
    RevisionSnapshotStore* revisionSnapshots() { return m_revisions.revisionSnapshots(); }
    Expected<AttributedString, LibraryError> decodeRevision(const Snapshot& snapshot) const
    {
        return m_revisions.decodeRevision(snapshot);
    }

    // Restore protocol: select, (caller flushes, drains and saves), restore, end preparation.
    QCoro::Task<Expected<Snapshot, LibraryError>> selectRestoreRevision(QString revisionID, QUuid documentID)
    {
        return m_revisions.selectRestoreRevision(std::move(revisionID), documentID);
    }
    void endRestorePreparation(const QUuid& documentID) { m_revisions.endRestorePreparation(documentID); }
    bool isRestoreInProgress(const QUuid& documentID) const { return m_revisions.isRestoreInProgress(documentID); }
    QCoro::Task<Expected<RestoreResult, LibraryError>> restoreRevision(Snapshot snapshot, WritingDocument replacing,
                                                                       std::function<bool()> isCurrent,
                                                                       CancelToken token = {})
    {
        return m_revisions.restoreRevision(std::move(snapshot), std::move(replacing), std::move(isCurrent),
                                           std::move(token));
    }
    // The whole restore of a revision into the document open here; the warning when the
    // restored draft was saved but its history entry was not.
    QCoro::Task<Expected<std::optional<QString>, LibraryError>> restoreActiveRevision(QString revisionID,
                                                                                      QUuid documentID);

    // History queries.
    QCoro::Task<Expected<std::vector<RevisionSnapshotStore::Entry>, LibraryError>> revisionHistoryEntries(QUuid documentID)
    {
        return m_revisions.revisionHistoryEntries(documentID);
    }
    QCoro::Task<Expected<std::vector<Snapshot>, LibraryError>> revisionHistory(QUuid documentID)
    {
        return m_revisions.revisionHistory(documentID);
    }
    QCoro::Task<Expected<QString, LibraryError>> revisionText(QString revisionID, QUuid documentID)
    {
        return m_revisions.revisionText(std::move(revisionID), documentID);
    }
    QCoro::Task<Expected<AttributedString, LibraryError>> previewRevision(QString revisionID, QUuid documentID)
    {
        return m_revisions.previewRevision(std::move(revisionID), documentID);
    }
    QCoro::Task<Expected<qint64, LibraryError>> revisionHistoryUsage(QUuid documentID)
    {
        return m_revisions.revisionHistoryUsage(documentID);
    }

    const std::function<QCoro::Task<void>()>& editorSyncSettleForSessions() const { return m_options.editorSyncSettle; }
    Settings& sessionUserDefaults() const { return *m_userDefaults; }
    CommandCenter& commandCenter() const;
    // "documentRenamed" with the document's id and title.
    void postDocumentRenamedNotification(const WritingDocument& document);
    // Before the application quits: the open editor hands over its text, the open document is
    // saved, the list stores and the queued revisions are written.
    QCoro::Task<bool> saveBeforeQuitting();

    // Paragraph-index source: saved text only, never unsaved edits or a draft under restore.
    QCoro::Task<Expected<std::optional<IndexedManuscript>, LibraryError>> paragraphIndexSource(QUuid documentID);
    QCoro::Task<Expected<std::optional<IndexedManuscript>, LibraryError>> paragraphIndexSource(
        QUuid documentID, ParagraphIndexDatabase& database);
    QCoro::Task<bool> matchesIndexedPassage(ManuscriptParagraphIndex::Passage passage, WritingDocument document);
    // The document as last saved: the open one, else its catalog entry, else its recent entry.
    std::optional<WritingDocument> libraryEntry(const QUuid& id) const;

signals:
    void currentDocumentChanged();
    void documentCatalogChanged();
    void recentDocumentsChanged();
    void saveStatusChanged();
    void hasUnsavedChangesChanged();
    void documentSyncStateChanged();
    void errorChanged();
    void statsChanged();
    // A refresh from storage ended: applied, found nothing changed, or was overtaken.
    void catalogRefreshFinished(quint64 generation);
    void isRestoringRevisionChanged();

private:
    struct SaveTask {
        CancelToken token;
    };

    void setCurrentDocument(std::optional<WritingDocument> document);
    void setSaveStatus(SaveStatus status);
    void setHasUnsavedChanges(bool value);
    void setDocumentSyncState(DocumentSyncState state);
    void updateDocumentStats();
    void ensureDocumentsDirectoryExists();
    CancelToken startSaveTask(std::optional<std::chrono::milliseconds> delay);
    QCoro::Task<void> runSaveTask(std::optional<std::chrono::milliseconds> delay, CancelToken token);
    QCoro::Task<void> closeWithSave(CancelToken token);
    QCoro::Task<bool> takeWriteTurn(QUuid id);
    void releaseWriteTurn(const QUuid& id);
    void endWrite(const QUuid& id);
    std::optional<LibraryError> turnChecks(const QUuid& id, const CancelToken& token) const;
    QCoro::Task<SaveResult> writeDocument(WritingDocument working, std::optional<QByteArray> restoreData,
                                          CancelToken token);
    QCoro::Task<Expected<std::optional<QString>, LibraryError>> preserveSavedContentBeforeClearing(
        WritingDocument document, QString path, QByteArray newData, bool isRestore);
    Expected<std::optional<WritingDocument>, LibraryError> resolveConflictDocumentIfNeeded(
        const WritingDocument& document, const QByteArray& pendingSaveData);
    std::optional<WritingDocument> reloadForOpening(const WritingDocument& document);
    void scheduleListStores();
    void flushTrackedRefresh();
    WritingDocument* catalogEntry(const QUuid& id);

    Options m_options;
    Settings* m_userDefaults;
    LibraryClock* m_clock;
    LibraryStorageFolders m_folders;
    LibraryFiles m_files;
    DocumentEntries m_entries;
    LibraryCloudFolder m_cloud;
    RevisionRestorer m_revisions;

    std::optional<WritingDocument> m_currentDocument;
    std::vector<WritingDocument> m_documentCatalog;
    std::vector<WritingDocument> m_recentDocuments;
    SaveStatus m_saveStatus = SaveStatus::idle;
    bool m_hasUnsavedChanges = false;
    bool m_isRestoringRevision = false;
    DocumentSyncState m_documentSyncState;
    QString m_errorMessage;
    bool m_showError = false;
    qint64 m_currentWordCount = 0;
    qint64 m_currentCharacterCount = 0;
    std::optional<int> m_actualPageCount;
    double m_currentZoomLevel = 1.0;

    std::optional<SaveTask> m_saveTask;
    bool m_isOpeningWorkspaceDocument = false;
    QString m_editorSyncFallbackScopeID;
    quint64 m_editRevision = 0;
    quint64 m_lastPersistedRevision = 0;
    bool m_hasPersistedRevision = false;
    std::vector<CatalogMetadataSignature> m_lastCatalogMetadataSignature;
    static constexpr int maxRecentDocuments = 10;
    store::ModelContext* m_modelContext = nullptr;

    // Revision history, restore, commands and paragraph-index source
    // The wait between editor queries: the settle hook when given, else 0.85 s on the clock.
    std::function<QCoro::Task<void>()> editorSettle();
    // Waits until the open editor has handed over the text it still holds; whether it did.
    // `onPending` runs when there is something to wait for.
    QCoro::Task<bool> awaitEditorHandOver(std::function<void()> onPending = {});
    void setRestoringRevision(bool restoring);

    QTimer m_listStoreTimer;
    bool m_catalogStorePending = false;
    bool m_recentStorePending = false;
    bool m_trackedRefreshPending = false;

    // Catalog of books and series, cloud migration and refresh
    struct FileSignature {
        QString path;
        qint64 size = -1;
        qint64 modified = 0; // nanoseconds
        qint64 changed = 0;  // status change, nanoseconds
        quint64 inode = 0;
        QString hash;
        QString preview; // of the text read from the file
        bool operator==(const FileSignature&) const = default;
    };
    struct PrefetchedFile {
        Expected<QByteArray, LibraryError> bytes;
        std::optional<Expected<AttributedString, FormatError>> content; // decoded off the GUI thread
        DocumentFormat format = DocumentFormat::rtf;
    };
    static std::optional<FileSignature> fileSignature(const QString& path);
    void rememberFileSignature(const QUuid& id, const QString& path, const QString& hash, const AttributedString& text);
    void loadStoredFileSignatures();
    void storeFileSignatures();
    std::optional<QString> fileReadForLoading(const QUuid& id, const DocumentCatalogMetadata& record,
                                              bool& copiesIntoCloud) const;
    std::optional<WritingDocument> trustedCatalogDocument(const DocumentCatalogMetadata& record);
    void prefetchDocumentFiles(const std::vector<DocumentCatalogMetadata>& records);
    Expected<QByteArray, LibraryError> readDocumentBytes(const QString& path);
    Expected<AttributedString, FormatError> decodeDocumentBytes(const QString& path, const QByteArray& bytes,
                                                                DocumentFormat format);
    QCoro::Task<void> runCatalogRefresh(quint64 generation, std::optional<QByteArray> persisted,
                                        QString documentsFolder, std::optional<QString> metadataFolder,
                                        QSet<QUuid> indexedDeletions, CancelToken token);

    QHash<QUuid, FileSignature> m_fileSignatures;
    bool m_fileSignaturesDirty = false;
    QHash<QString, PrefetchedFile> m_prefetchedFiles;
    quint64 m_catalogRefreshGeneration = 0;
    CancelToken m_catalogRefreshTask;

    // Save As, exports, series data, canonical package and home summary
    std::optional<WritingDocument> savedManuscriptEntry(const QUuid& id, bool includeRecents) const;
    QCoro::Task<void> resetSaveStatusAfterSaveAs();
    QCoro::Task<void> runSaveAsPanel(WritingDocument document, SaveAsCompletion completion);
    bool isInsideLibraryStorage(const QString& path) const;
    SaveAsPanel m_saveAsPanel;
    LibraryExporter m_exporter;
    SavedManuscriptSource m_savedSource;

    // Ends the coroutines this library started when it goes away.
    TaskScope m_scope;
};

} // namespace mirefell
