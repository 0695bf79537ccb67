#pragma once
// DocumentManager: the document library, the one object the rest of the system talks to. It
// holds the published state and the signals; the rest is done by its collaborators, each in
// its own file:
//  - OpenDocument: the document open in the main window, its edits and its save turns (every
//    pop-out window saves its own document through one of these too);
//  - LibraryStorageFolders and LibraryFiles: where files lie, and every read and write of them;
//  - DocumentEntries: one record per document (hash, writes, restore phase, availability);
//  - LibraryCatalogStore: the catalog and recents with their stored forms, the start-up build
//    and the refresh from storage, reading documents through its LibraryDocumentLoader;
//  - DocumentWriter: write turns, the write itself, conflict copies and the empty-save guard;
//  - LibraryCloudFolder: deletion markers, synced metadata, local drafts copied in, the watch;
//  - RevisionRestorer: the revision history and the guarded restore of a revision;
//  - LibrarySaveAs: Save As, with the switch of a document to the chosen file;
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
#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "platform/TaskScope.h"
#include "platform/text/WordCount.h"
#include "services/editor/IndexedManuscript.h"
#include "services/editor/ManuscriptParagraphIndex.h"
#include "services/editor/RevisionSnapshotStore.h"
#include "services/library/DocumentEntry.h"
#include "services/library/DocumentLibraryCatalog.h"
#include "services/library/DocumentWriter.h"
#include "services/library/LibraryCatalogStore.h"
#include "services/library/LibraryClock.h"
#include "services/library/LibraryCloudFolder.h"
#include "services/library/LibraryExporter.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibraryRecords.h"
#include "services/library/LibrarySaveAs.h"
#include "services/library/OpenDocument.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/RevisionRestorer.h"
#include "services/library/SavedManuscriptSource.h"
#include "services/library/SeriesCitationResolution.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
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
    using PersistenceOverride = DocumentWriter::PersistenceOverride;
    using PackageDecoder = RevisionRestorer::PackageDecoder;

    // The answer to "Unsaved Changes" when autosave is off.
    using UnsavedChangesAnswer = OpenDocument::UnsavedChangesAnswer;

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
        // Reads the catalog and the recent documents off the GUI thread, once the owner asks
        // (startLoadingCatalog: the application's window, after its first paint) or a second
        // after construction, and publishes them when ready (catalogLoaded). Until then both
        // lists are empty; every operation that opens, looks up or changes a document finishes
        // the load first. Without it construction loads both lists.
        bool loadCatalogInBackground = false;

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

    // The application's library (its composition point).
    static DocumentManager& shared();
    // Sets the options' package encoder and decoder to the canonical rich-text package, so
    // revisions keep pictures and formatting that RTF alone would lose.
    static void useCanonicalPackage(Options& options);

    explicit DocumentManager(Options options, QObject* parent = nullptr);
    ~DocumentManager() override;

    // Hands over the application's model store (the records deleted with a document).
    void configure(store::ModelContext* context);
    // The context given by configure (none before).
    store::ModelContext* modelContext() const { return m_modelContext; }

    // ---- published state ---------------------------------------------------------------
    const std::optional<WritingDocument>& currentDocument() const { return m_open.document(); }
    // The open document with its text, edits and save turns (the main window's editor binds to it).
    OpenDocument& openDocument() { return m_open; }
    const std::vector<WritingDocument>& documentCatalog() const { return m_catalog.catalog(); }
    const std::vector<WritingDocument>& recentDocuments() const { return m_catalog.recents(); }
    // Whether the catalog and the recent documents are in (always, unless they load in the
    // background and have not been published yet).
    bool isCatalogLoaded() const { return m_catalog.isLoaded(); }
    // Publishes both lists now when they are still loading (reading them here if need be),
    // for a caller that cannot wait: a request from the command line or a shortcut.
    void ensureCatalogLoaded() { m_catalog.ensureLoaded(); }
    // Starts the background read of both lists (nothing when they are in or being read).
    void startLoadingCatalog() { m_catalog.loadInBackground(); }
    SaveStatus saveStatus() const { return m_open.saveStatus(); }
    // The first save of an imported document has just written it: the status reads "Imported"
    // until endImportedStatus(), unless a later save or edit has replaced it by then.
    void showImportedStatus() { setSaveStatus(SaveStatus::imported); }
    void endImportedStatus()
    {
        if (m_open.saveStatus() == SaveStatus::imported)
            setSaveStatus(SaveStatus::idle);
    }
    bool hasUnsavedChanges() const { return m_open.hasUnsavedChanges(); }
    bool isRestoringRevision() const { return m_isRestoringRevision; }
    const DocumentSyncState& documentSyncState() const { return m_documentSyncState; }
    const QString& errorMessage() const { return m_errorMessage; }
    bool showError() const { return m_showError; }
    void setShowError(bool shown);
    void showErrorMessage(const QString& message);
    qint64 currentWordCount() const { return m_currentWordCount; }
    qint64 currentCharacterCount() const { return m_currentCharacterCount; }
    std::optional<int> actualPageCount() const { return m_actualPageCount; }
    void setActualPageCount(std::optional<int> count);
    double currentZoomLevel() const { return m_currentZoomLevel; }
    void setCurrentZoomLevel(double zoom);
    std::optional<QString> pendingSeriesAttachmentID;
    bool showDocumentPicker = false;
    bool showExportSheet = false;
    // Counts the open document's edits; a save marks the count it wrote.
    quint64 editRevision() const { return m_open.editRevision(); }
    // The editor-sync scope this library uses while no document is open (one per library).
    QString editorSyncFallbackScopeID() const { return m_editorSyncFallbackScopeID; }

    bool autoSaveEnabled() const;
    void setAutoSaveEnabled(bool enabled);
    double autoSaveInterval() const;
    void setAutoSaveInterval(double seconds);
    // The autosave delay for a document of `contentLength` UTF-16 units.
    static std::chrono::milliseconds autosaveDelay(int contentLength, double interval)
    {
        return OpenDocument::autosaveDelay(contentLength, interval);
    }

    // What other services ask of one document: the hash of its text as last read or written
    // (none before that), whether a revision restore holds it, and the document a workspace
    // opens (the stored copy, titled as asked when it has only a generated title).
    std::optional<QString> loadedContentHash(const QUuid& id) const { return m_entries.loadedContentHash(id); }
    bool isRestoreInProgress(const QUuid& documentID) const { return m_revisions.isRestoreInProgress(documentID); }
    std::optional<WritingDocument> documentForWorkspaceOpening(const QString& documentId)
    {
        return documentForWorkspaceOpening(documentId, std::nullopt);
    }

    // ---- collaborators -----------------------------------------------------------------
    const LibraryStorageFolders& storageFolders() const { return m_folders; }
    const LibraryFiles& files() const { return m_files; }
    const DocumentEntries& documentEntries() const { return m_entries; }
    LibraryCatalogStore& catalogStore() { return m_catalog; }
    const LibraryCloudFolder& cloudFolder() const { return m_cloud; }
    DocumentWriter& writer() { return m_writer; }
    RevisionRestorer& revisions() { return m_revisions; }
    LibrarySaveAs& documentSaveAs() { return m_saveAs; }
    const LibraryExporter& exporter() const { return m_exporter; }

    // ---- changes and saving ------------------------------------------------------------
    // Changes the open document's text or fields (the editor's edits), without bookkeeping.
    void editCurrentDocument(const std::function<void(WritingDocument&)>& edit);
    void markDocumentModified();
    void manualSave();
    // Asks the open editor to hand over the typing it still holds back, at once (before the
    // document is saved, exported or copied).
    void flushOpenEditor();
    // `revisionKind`: an autosave's revision may take the place of the newest one of its
    // stretch of work; every other save keeps its own.
    QCoro::Task<bool> saveCurrentDocument(bool forRestore, CancelToken token = {},
                                          RevisionSnapshotStore::RecordKind revisionKind =
                                              RevisionSnapshotStore::RecordKind::checkpoint);
    void cancelPendingSave();
    // Before the application quits: the open editor hands over its text, the open document is
    // saved, the list stores and the queued revisions are written.
    QCoro::Task<bool> saveBeforeQuitting();

    // ---- documents ---------------------------------------------------------------------
    // Lists the new draft, stores the lists, then writes its empty file, so it opens after a
    // restart even when nothing was typed into it.
    WritingDocument createDocument(const QString& title, bool makeCurrent);
    WritingDocument createNewDocument(const QString& title) { return createDocument(title, true); }
    std::optional<WritingDocument> document(const QString& documentId, const std::optional<QString>& preferredTitle = {});
    bool documentExists(const QString& documentId) const;
    void openDocument(const WritingDocument& document);
    bool openDocument(const QString& documentId, const std::optional<QString>& preferredTitle);
    QCoro::Task<bool> openWorkspaceDocument(QString documentId, std::optional<QString> preferredTitle);
    QCoro::Task<bool> prepareForDocumentTransition();
    void closeDocument();
    // Lets go of the open document without saving, for a caller that has just settled it with
    // prepareForDocumentTransition() (a document moving to a window of its own). False while a
    // revision is restored.
    bool releaseCurrentDocument();
    // One editor per document: a document a pop-out window edits is not opened here; the hook
    // brings that window forward and answers true, and the open is dropped.
    void setEditedInOtherWindow(std::function<bool(const QUuid&)> focusOther) { m_editedInOtherWindow = std::move(focusOther); }
    // The window layer's "Unsaved Changes" question (asked when autosave is off and the open
    // document is left); none: the answer is Cancel.
    void setUnsavedChangesPrompt(std::function<UnsavedChangesAnswer()> prompt)
    {
        m_options.unsavedChangesPrompt = std::move(prompt);
    }
    // Whether a pop-out window edits the document (its revisions are restored there, not here).
    void setHasOpenPopOutSession(std::function<bool(const QUuid&)> hasSession)
    {
        m_options.hasOpenPopOutSession = std::move(hasSession);
    }
    // The wait pop-out windows use between editor queries (the settle hook, else 0.85 s).
    std::function<QCoro::Task<void>()> editorSyncSettleForSessions() { return editorSettle(); }
    // The command center of editor queries and library notifications.
    CommandCenter& commands() const { return commandCenter(); }
    Expected<WritingDocument, LibraryError> storeImportedDocument(const WritingDocument& document,
                                                                  const QByteArray& sourceData);
    void renameDocument(const WritingDocument& document, const QString& title);

    // Deleting, untracking, duplicating.
    bool removeRecentDocument(const WritingDocument& document);
    bool removeRecentDocument(const WritingDocument& document, store::ModelContext& context);
    // Marks the document deleted here and lets go of it when it is open.
    void discardDeletedDocument(const QUuid& id);
    QCoro::Task<bool> stopTrackingDocument(WritingDocument document);
    void clearRecentDocuments();
    // Writes the copy's file first and lists it only once the file is on disk; none when the
    // file could not be written (the reason is shown).
    QCoro::Task<std::optional<WritingDocument>> duplicateDocument(WritingDocument source,
                                                                  std::optional<QString> newTitle = std::nullopt);

    // The library's documents grouped by series; deleted documents get no placeholder book.
    DocumentLibraryCatalog buildLibraryCatalog(const std::vector<Manuscript*>& manuscripts,
                                               const std::vector<WritingSeries*>& series) const;

    // ---- Save As (LibrarySaveAs) ---------------------------------------------------------
    using SaveAsPanelRequest = LibrarySaveAs::PanelRequest;
    using SaveAsPanelChoice = LibrarySaveAs::PanelChoice;
    using SaveAsPanel = LibrarySaveAs::Panel;
    using SaveAsCompletion = LibrarySaveAs::Completion;
    // The window layer supplies the panel; without one Save As ends as a cancelled panel does.
    void setSaveAsPanel(SaveAsPanel panel) { m_saveAs.setPanel(std::move(panel)); }
    // Opens the panel for `document` and returns at once; `completion` runs once with the
    // outcome, on this thread, and never when the author cancels.
    void saveDocumentAs(const WritingDocument& document, SaveAsCompletion completion)
    {
        m_saveAs.saveDocumentAs(document, std::move(completion));
    }
    // Save As of the open document.
    void saveAs();

    // ---- exports (LibraryExporter) -------------------------------------------------------
    // Each export of the open document writes one new file into the system temporary folder
    // and answers its path; the library's lists and the open document stay as they are.
    using ExportResult = LibraryExporter::ExportResult;
    using PdfExportRequest = LibraryExporter::PdfExportRequest;
    using PdfExporter = LibraryExporter::PdfExporter;
    void setPdfExporter(PdfExporter exporter) { m_exporter.setPdfExporter(std::move(exporter)); }
    QCoro::Task<ExportResult> exportAsDocX();
    QCoro::Task<ExportResult> exportAsSubmissionDocX(std::optional<ManuscriptSubmissionOptions> options = std::nullopt);
    QCoro::Task<ExportResult> exportAsSubmissionDocX(std::optional<QString> authorLastName, bool includeTitlePage,
                                                     bool appendTheEnd);
    QCoro::Task<ExportResult> exportAsSubmissionDocX(WritingDocument document,
                                                     std::optional<ManuscriptSubmissionOptions> options);
    QCoro::Task<ExportResult> exportAsRTF();
    QCoro::Task<ExportResult> exportAsPDF();
    // The PDF of the given document (its text read first when only listed), laid out and written
    // on a worker thread.
    QCoro::Task<ExportResult> exportAsPDF(WritingDocument document);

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
    // Paragraph-index source: saved text only, never unsaved edits or a draft under restore.
    QCoro::Task<Expected<std::optional<IndexedManuscript>, LibraryError>> paragraphIndexSource(QUuid documentID);
    QCoro::Task<Expected<std::optional<IndexedManuscript>, LibraryError>> paragraphIndexSource(
        QUuid documentID, ParagraphIndexDatabase& database);
    QCoro::Task<bool> matchesIndexedPassage(ManuscriptParagraphIndex::Passage passage, WritingDocument document);

    // ---- revision history and restore (RevisionRestorer) ---------------------------------
    // The whole restore of a revision into the document open here; the warning when the
    // restored draft was saved but its history entry was not.
    QCoro::Task<Expected<std::optional<QString>, LibraryError>> restoreActiveRevision(QString revisionID,
                                                                                      QUuid documentID);
    QCoro::Task<Expected<std::vector<RevisionSnapshotStore::Entry>, LibraryError>> revisionHistoryEntries(QUuid documentID)
    {
        return m_revisions.revisionHistoryEntries(documentID);
    }
    QCoro::Task<Expected<std::vector<RevisionRestorer::Snapshot>, LibraryError>> revisionHistory(QUuid documentID)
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

    // ---- the open documents ------------------------------------------------------------
    // The one OpenDocument per document id, whichever window edits it: the main window's
    // (held by this library) and every pop-out window's. A document held here is opened nowhere
    // else.
    class OpenDocumentRegistry& openDocuments() const;

signals:
    // Another document opened (or none), or a field of the open one other than its text changed.
    void currentDocumentChanged();
    // The open document's text changed (an edit, a restore, another document).
    void currentContentChanged();
    void documentCatalogChanged();
    void recentDocumentsChanged();
    // The catalog and the recent documents loaded in the background are in.
    void catalogLoaded();
    void saveStatusChanged();
    void hasUnsavedChangesChanged();
    void documentSyncStateChanged();
    void errorChanged();
    void statsChanged();
    // The paginated layout's page count or zoom changed (the footer shows them).
    void pageFiguresChanged();
    // A refresh from storage ended: applied, found nothing changed, or was overtaken.
    void catalogRefreshFinished(quint64 generation);
    void isRestoringRevisionChanged();

private:
    void setCurrentDocument(std::optional<WritingDocument> document);
    void setSaveStatus(SaveStatus status);
    void setHasUnsavedChanges(bool value);
    void setDocumentSyncState(DocumentSyncState state);
    void updateDocumentStats();
    void ensureDocumentsDirectoryExists();
    QString pendingEditorSyncScopeID() const;
    CommandCenter& commandCenter() const;
    // "documentRenamed" with the document's id and title.
    void postDocumentRenamedNotification(const WritingDocument& document);

    // Saving the open document.
    QCoro::Task<void> closeWithSave();
    QCoro::Task<bool> confirmCloseIfNeeded();
    // `writtenPath`: the file the save wrote, when it is known.
    void persistSuccessfulSave(const WritingDocument& document, const std::optional<QString>& contentHash,
                               const std::optional<QString>& writtenPath = std::nullopt);
    void writeCreatedDocumentFile(const WritingDocument& document);
    void storeListsNow();
    // The open document's text changed: the lists and counts catch up on the debounced store.
    void noteContentEdited();
    // The open document's pending changes reach the lists and the counts.
    void flushTrackedRefresh();

    // Finding and opening.
    std::optional<WritingDocument> documentForWorkspaceOpening(const QString& documentId,
                                                               const std::optional<QString>& preferredTitle);
    std::optional<WritingDocument> reloadForOpening(const WritingDocument& document);
    // The title of the document's book record in the model store, if it has one.
    std::optional<QString> storedBookTitle(const QUuid& id) const;
    // Why a listed document whose file is damaged does not open.
    QString unreadableFileMessage(const QUuid& id) const;
    // The document as last saved: the open one, else its catalog entry, else (when asked) its
    // recent entry.
    std::optional<WritingDocument> savedManuscriptEntry(const QUuid& id, bool includeRecents) const;
    void deleteDocumentFile(const WritingDocument& document);
    VoidResult deleteAssociatedEntities(const QString& documentId, store::ModelContext& context);

    // Restore into the open document.
    // The wait between editor queries: the settle hook when given, else 0.85 s on the clock.
    std::function<QCoro::Task<void>()> editorSettle();
    // Waits until the open editor has handed over the text it still holds; whether it did.
    // `onPending` runs when there is something to wait for.
    QCoro::Task<bool> awaitEditorHandOver(std::function<void()> onPending = {});
    void setRestoringRevision(bool restoring);
    std::function<bool(const QUuid&)> m_editedInOtherWindow;

    Options m_options;
    Settings* m_userDefaults;
    LibraryClock* m_clock;
    LibraryStorageFolders m_folders;
    LibraryFiles m_files;
    DocumentEntries m_entries;
    LibraryCloudFolder m_cloud;
    LibraryCatalogStore m_catalog;
    RevisionRestorer m_revisions;
    DocumentWriter m_writer;
    LibrarySaveAs m_saveAs;
    LibraryExporter m_exporter;
    SavedManuscriptSource m_savedSource;
    OpenDocument m_open;

    bool m_isRestoringRevision = false;
    DocumentSyncState m_documentSyncState;
    QString m_errorMessage;
    bool m_showError = false;
    qint64 m_currentWordCount = 0;
    qint64 m_currentCharacterCount = 0;
    // The text the counts above were taken from, and its counts.
    std::optional<QString> m_countedText;
    wordcount::TextStats m_countedStats;
    std::optional<int> m_actualPageCount;
    double m_currentZoomLevel = 1.0;

    bool m_isOpeningWorkspaceDocument = false;
    QString m_editorSyncFallbackScopeID;
    bool m_trackedRefreshPending = false;
    store::ModelContext* m_modelContext = nullptr;
    // Documents whose failed version-history entry the author has been told of.
    QSet<QUuid> m_historyFailureShown;

    // Ends the coroutines this library started when it goes away.
    TaskScope m_scope;
};

} // namespace mirefell
