#pragma once
// DocumentManager: the document library, the one object the rest of the system talks to. It
// holds the published state and the signals, opens, saves and leaves documents; its
// collaborators (DocumentManager_p.h) do the rest. The jobs of their own are asked of the
// collaborator that does them, which the library hands out: exports(), savedManuscripts(),
// revisions(), documentSaveAs(), exporter(). The open document itself (its text, save turns
// and page figures) is openDocument(); the screens' view state is LibraryViewState's.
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

#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "platform/TaskScope.h"
#include "services/editor/RevisionSnapshotStore.h"
#include "services/library/FailureQueue.h"
#include "services/library/LibraryRecords.h"
#include "services/library/OpenDocument.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class CommandCenter;
class DocumentEntries;
class DocumentWriter;
class LibraryCatalogStore;
class LibraryCloudFolder;
class LibraryDocumentExports;
class LibraryExporter;
class LibraryFiles;
class WorkspaceAsset;
class LibrarySaveAs;
class LibraryStorageFolders;
class OpenDocumentRegistry;
class ParagraphIndexDatabase;
class Manuscript;
class RevisionRestorer;
class SavedManuscriptSource;
class WritingSeries;
struct DocumentLibraryCatalog;
struct DocumentManagerOptions;
struct IndexedManuscript;
namespace store { class ModelContext; }

class DocumentManager : public QObject {
    Q_OBJECT
public:
    using SaveResult = Expected<WritingDocument, LibraryError>;
    using VoidResult = Expected<void, LibraryError>;
    // The answer to "Unsaved Changes" when autosave is off.
    using UnsavedChangesAnswer = OpenDocument::UnsavedChangesAnswer;
    // How the library is built (DocumentManagerOptions.h).
    using Options = DocumentManagerOptions;

    // The application's library (its composition point).
    static DocumentManager& shared();
    // Sets the options' package encoder and decoder to the canonical rich-text package, so
    // revisions keep pictures and formatting that RTF alone would lose.
    static void useCanonicalPackage(Options& options);

    explicit DocumentManager(Options options, QObject* parent = nullptr);
    ~DocumentManager() override;

    // Hands over the application's model store (the records deleted with a document); the
    // context given (none before).
    void configure(store::ModelContext* context);
    store::ModelContext* modelContext() const;
    // Hands over the application's paragraph index of saved books (none before, and none once
    // it is gone): the library reads its sources from saved text and takes a deleted book out.
    void setParagraphIndex(ParagraphIndexDatabase* index);
    ParagraphIndexDatabase* paragraphIndex() const;

    // ---- published state ---------------------------------------------------------------
    const std::optional<WritingDocument>& currentDocument() const;
    // The OpenDocument that edits the open document, with its text, edits and save turns (the
    // main window's editor binds to it). Each document opened is edited through the one the
    // registry hands out for it: whoever keeps this reference follows openDocumentChanged.
    OpenDocument& openDocument() const;
    const std::vector<WritingDocument>& documentCatalog() const;
    const std::vector<WritingDocument>& recentDocuments() const;
    // Whether the catalog and the recent documents are in (always, unless they load in the
    // background and have not been published yet).
    bool isCatalogLoaded() const;
    // Publishes both lists now when they are still loading (reading them here if need be),
    // for a caller that cannot wait: a request from the command line or a shortcut.
    void ensureCatalogLoaded();
    // Starts the background read of both lists (nothing when they are in or being read).
    void startLoadingCatalog();
    SaveStatus saveStatus() const;
    // The first save of an imported document is under way: the status reads "Saving..." until
    // that save ends; endImportSavingStatus() goes back to the neutral state when the save ended
    // without a status of its own (a failed write leaves "Unsaved Changes").
    void showImportSavingStatus();
    void endImportSavingStatus();
    // The first save of an imported document has just written it: the status reads "Imported"
    // until endImportedStatus(), unless a later save or edit has replaced it by then.
    void showImportedStatus();
    void endImportedStatus();
    // Sets the published status as it stands, whatever it was (the editor view's first save of
    // an imported document reports through it).
    void setSaveStatus(SaveStatus status);
    bool hasUnsavedChanges() const;
    bool isRestoringRevision() const;
    // Where the library's cloud storage stands: initializing until the folders are prepared, then
    // localOnly without a cloud container, ready once its folders are watched, or the error of
    // the last folder or synced file that could not be written.
    const DocumentSyncState& documentSyncState() const;
    // The failure the window's banner shows, in the order FailureQueue keeps: the next shows
    // when the author closes the banner (setShowError(false)) or when the save it tells of goes
    // through.
    using FailureKind = FailureQueue::Kind;
    const QString& errorMessage() const;
    // Whether the message shown is a failure or news (`FailureKind::information`).
    FailureKind errorKind() const;
    bool showError() const;
    void setShowError(bool shown);
    void showErrorMessage(const QString& message, FailureKind kind = FailureKind::notice);
    // News about one document (what its import could not keep): it goes from the banner once the
    // window moves to another document or to none, so it never stands over a draft it does not
    // speak of.
    void showNoticeAbout(const QUuid& documentId, const QString& message);
    // The failures waiting behind the one shown, the next first.
    QStringList waitingErrorMessages() const;
    qint64 currentWordCount() const;
    qint64 currentCharacterCount() const;
    // Counts the open document's edits; a save marks the count it wrote.
    quint64 editRevision() const;
    // The editor-sync scope this library uses while no document is open (one per library).
    QString editorSyncFallbackScopeID() const;

    bool autoSaveEnabled() const;
    void setAutoSaveEnabled(bool enabled);
    double autoSaveInterval() const;
    void setAutoSaveInterval(double seconds);

    // What other services ask of one document: the hash of its text as last read or written
    // (none before that), whether a revision restore holds it, and the document a workspace
    // opens (the stored copy, titled as asked when it has only a generated title).
    std::optional<QString> loadedContentHash(const QUuid& id) const;
    bool isRestoreInProgress(const QUuid& documentID) const;
    std::optional<WritingDocument> documentForWorkspaceOpening(const QString& documentId,
                                                               const std::optional<QString>& preferredTitle = {});

    // ---- collaborators -----------------------------------------------------------------
    const LibraryStorageFolders& storageFolders() const;
    const LibraryFiles& files() const;
    const DocumentEntries& documentEntries() const;
    LibraryCatalogStore& catalogStore();
    const LibraryCloudFolder& cloudFolder() const;
    DocumentWriter& writer();
    // The revision history of any document (restoring one into the open document is
    // restoreActiveRevision's).
    RevisionRestorer& revisions();
    // Save As of any document; the window layer supplies its panel (without one Save As ends as
    // a cancelled panel does).
    LibrarySaveAs& documentSaveAs();
    // Writes the export files; the window layer gives it the PDF exporter.
    LibraryExporter& exporter() const;
    // Exports of the open document or of one given.
    LibraryDocumentExports& exports() const;
    // Saved manuscript data for series features, the paragraph index and citations.
    SavedManuscriptSource& savedManuscripts() const;

    // ---- changes and saving ------------------------------------------------------------
    // Changes the open document's text or fields (the editor's edits), without bookkeeping.
    void editCurrentDocument(const std::function<void(WritingDocument&)>& edit);
    void markDocumentModified();
    void manualSave();
    // Asks the open editor to hand over the typing it still holds back, at once (before the
    // document is saved, exported or copied).
    void flushOpenEditor();
    QCoro::Task<bool> saveCurrentDocument(bool forRestore, CancelToken token = {});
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
    // The window layer's "Unsaved Changes" question (asked when autosave is off and the open
    // document is left); none: the answer is Cancel.
    void setUnsavedChangesPrompt(std::function<UnsavedChangesAnswer()> prompt);
    // The wait pop-out windows use between editor queries (the settle hook, else 0.85 s).
    std::function<QCoro::Task<void>()> editorSyncSettleForSessions();
    // The command center of editor queries and library notifications.
    CommandCenter& commands() const;
    SaveResult storeImportedDocument(const WritingDocument& document, const QByteArray& sourceData);
    void renameDocument(const WritingDocument& document, const QString& title);
    // Renames the open document; nothing happens when none is open.
    void renameDocument(const QString& title);

    // Deleting, untracking, duplicating.
    bool removeRecentDocument(const WritingDocument& document);
    // With the records of the book too, every kind of them, and the files of its assets through
    // `deleteAssetFiles` (none: the library's asset file deleter).
    using AssetFileDeleter = std::function<void(const WorkspaceAsset&)>;
    bool removeRecentDocument(const WritingDocument& document, store::ModelContext& context,
                              const AssetFileDeleter& deleteAssetFiles = {});
    // How a deleted book's asset files go when the caller names no asset store: the shared
    // asset store's (set where the application is put together); none: they stay.
    void setAssetFileDeleter(AssetFileDeleter deleter);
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

    // Save As of the open document.
    void saveAs();

    // ---- saved manuscript data (the rest is savedManuscripts()') ----------------------------
    // The saved state of a document, freshly loaded; the open document itself when it is that
    // document and has nothing unsaved; none otherwise.
    std::optional<WritingDocument> committedManuscript(const QUuid& id);
    // Paragraph-index source of the index handed over: saved text only, never unsaved edits or a
    // draft under restore; none without an index.
    QCoro::Task<Expected<std::optional<IndexedManuscript>, LibraryError>> paragraphIndexSource(QUuid documentID, CancelToken token = {});

    // ---- restoring a revision ----------------------------------------------------------------
    // The whole restore of a revision into the document open here; the warning when the
    // restored draft was saved but its history entry was not.
    QCoro::Task<Expected<std::optional<QString>, LibraryError>> restoreActiveRevision(QString revisionID, QUuid documentID);

    // ---- the open documents: the one OpenDocument per id, whichever window edits it --------
    OpenDocumentRegistry& openDocuments() const;

signals:
    // configure() was called (again): the writing history takes the store and records the
    // library as it stands.
    void modelContextConfigured();
    // Another OpenDocument edits the open document from now on (openDocument()); the document
    // it opens follows with currentDocumentChanged.
    void openDocumentChanged();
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
    // A document's text reached its file: a save of any window that edits it, or a restore.
    void documentSaved(const mirefell::WritingDocument& saved);
    // Each successful write of a document's text, once, after the lists took it: a save of any
    // window, a restore, an imported document stored. Not a new draft's empty file, nor a
    // duplicate's. The day's writing history counts these.
    void documentWritten(const mirefell::WritingDocument& written);
    // The author gave up a document's unsaved words (Don't Save): `kept` is the document as its
    // file keeps it (no text when it was never written), as the lists now show it.
    void changesGivenUp(const mirefell::WritingDocument& kept);
    void errorChanged();
    void statsChanged();
    // A refresh from storage ended: applied, found nothing changed, or was overtaken.
    void catalogRefreshFinished(quint64 generation);
    void isRestoringRevisionChanged();
    // The storage's sync state moved (documentSyncState()).
    void documentSyncStateChanged();

private:
    // The collaborators, the published state and the helpers of the library's own files.
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace mirefell
