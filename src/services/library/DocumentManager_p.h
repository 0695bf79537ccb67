#pragma once
// The inside of DocumentManager, seen by the library's own files only. DocumentManager
// holds the published state and the signals; the rest is done by its collaborators, each in its
// own file:
//  - OpenDocument: the document open in the main window, its edits and its save turns, one per
//    document, acquired from the registry (every pop-out window saves its own document through
//    one of these too);
//  - LibraryStorageFolders and LibraryFiles: where files lie, and every read and write of them;
//  - DocumentEntries: one record per document (hash, writes, restore phase, availability);
//  - LibraryCatalogStore: the catalog and recents with their stored forms, the start-up build
//    and the refresh from storage, reading documents through its LibraryDocumentLoader;
//  - DocumentWriter: write turns, the write itself, conflict copies and the empty-save guard;
//  - LibraryCloudFolder: deletion markers, synced metadata, local drafts copied in, the watch;
//  - RevisionRestorer: the revision history and the guarded restore of a revision;
//  - LibrarySaveAs: Save As, with the switch of a document to the chosen file;
//  - LibraryExporter: exports, submission options and share files; LibraryDocumentExports: the
//    exports of the open document or of one given;
//  - SavedManuscriptSource: saved text for series features, the paragraph index and citations.

#include "services/library/DocumentManager.h"
#include "services/library/DocumentManagerOptions.h"

#include "platform/text/WordCount.h"
#include "services/library/DocumentEntry.h"
#include "services/library/DocumentWriter.h"
#include "services/library/LibraryCatalogStore.h"
#include "platform/Clock.h"
#include "services/library/LibraryCloudFolder.h"
#include "services/library/LibraryDocumentExports.h"
#include "services/library/LibraryExporter.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibrarySaveAs.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/OpenDocument.h"
#include "services/library/RevisionRestorer.h"
#include "services/library/SavedManuscriptSource.h"

#include <QSet>
#include <QUuid>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace mirefell {

struct DocumentManager::Impl {
    Impl(DocumentManager& owner, Options options);

    // ---- the published state --------------------------------------------------------------
    // Another document (or none) in the main window, as the registry allows: false, with the
    // window that edits it brought forward, when another object edits that document.
    bool setCurrentDocument(std::optional<WritingDocument> document);
    void setSaveStatus(SaveStatus status);
    void setDocumentSyncState(DocumentSyncState state);
    void updateDocumentStats();
    void ensureDocumentsDirectoryExists();
    QString pendingEditorSyncScopeID() const;
    CommandCenter& commandCenter() const;
    // "documentRenamed" with the document's id and title.
    void postDocumentRenamedNotification(const WritingDocument& document);

    // ---- saving the open document ---------------------------------------------------------
    QCoro::Task<void> closeWithSave();
    QCoro::Task<bool> confirmCloseIfNeeded();
    // `writtenPath`: the file the save wrote, when it is known. `authorsWriting`: the write
    // counts in the day's writing history (documentWritten); a new draft's empty file does not.
    void persistSuccessfulSave(const WritingDocument& document, const std::optional<QString>& contentHash,
                               const std::optional<QString>& writtenPath = std::nullopt,
                               bool authorsWriting = true);
    void writeCreatedDocumentFile(const WritingDocument& document);
    void storeListsNow(bool withOpenEdits = true);
    // The open document's text changed: the lists and counts catch up on the debounced store.
    void noteContentEdited();
    // The open document's pending changes reach the lists and the counts.
    void flushTrackedRefresh();
    // The author gave the open document's edits up: the lists show what its file holds again.
    void restoreListedFromFile(const WritingDocument& lastSaved);

    // ---- finding and opening --------------------------------------------------------------
    std::optional<WritingDocument> documentForWorkspaceOpening(const QString& documentId,
                                                               const std::optional<QString>& preferredTitle);
    std::optional<WritingDocument> reloadForOpening(const WritingDocument& document);
    // The title of the document's book record in the model store, if it has one.
    std::optional<QString> storedBookTitle(const QUuid& id) const;
    // Why a listed document whose file is damaged does not open.
    QString unreadableFileMessage(const QUuid& id) const;
    // The document as last saved: the open one, else its catalog entry, else (when asked) its
    // recent entry.
    std::optional<WritingDocument> savedManuscriptEntry(const QUuid& id, bool includeRecents);
    void deleteDocumentFile(const WritingDocument& document);
    VoidResult deleteAssociatedEntities(const QString& documentId, store::ModelContext& context,
                                        const DocumentManager::AssetFileDeleter& deleteAssetFiles);

    // ---- restore into the open document ---------------------------------------------------
    // The wait between editor queries: the settle hook when given, else 0.85 s on the clock.
    std::function<QCoro::Task<void>()> editorSettle();
    // Waits until the open editor has handed over the text it still holds; whether it did.
    // `onPending` runs when there is something to wait for.
    QCoro::Task<bool> awaitEditorHandOver(std::function<void()> onPending = {});
    void setRestoringRevision(bool restoring);

    // The open document is held in the registry under its document's id, for the library:
    // acquired there before another document is taken (setCurrentDocument), and following any
    // change of the id made in the document itself.
    void holdOpenDocument();
    OpenDocument& open() const { return *m_current; }
    // An OpenDocument saved in the library's turns, on its clock, with its editor flushed.
    std::shared_ptr<OpenDocument> makeOpenDocument();
    // The library's signals follow the current OpenDocument.
    void bindOpenDocument();
    // `next` edits the open document from now on; whoever holds openDocument() is told.
    void editThrough(std::shared_ptr<OpenDocument> next);
    // Before the library lets go of its document: when another holder (a pop-out window's
    // session) edits through the same object, that holder keeps it, its document and its saves,
    // and the library goes on with an object of its own that edits nothing.
    void leaveShared();
    // The object of a document the library has moved on from, kept until the save it has under
    // way or due is done, so the edits it holds reach the file.
    void retire(std::shared_ptr<OpenDocument> previous);

    DocumentManager& q;
    // The library's open documents, one per id (a child of the library).
    OpenDocumentRegistry* m_openDocuments = nullptr;
    DocumentManager::AssetFileDeleter m_assetFileDeleter;
    // The id the library holds there; null while no document is open.
    QUuid m_heldDocumentID;

    Options m_options;
    Settings* m_userDefaults;
    Clock* m_clock;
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
    // The OpenDocument that edits the open document, acquired from the registry for each
    // document; between documents the last one, which edits nothing.
    std::shared_ptr<OpenDocument> m_current;
    // Objects of documents moved on from, each still writing its document (retire).
    std::vector<std::shared_ptr<OpenDocument>> m_retiring;
    LibraryDocumentExports m_exports;

    bool m_isRestoringRevision = false;
    DocumentSyncState m_documentSyncState;
    FailureQueue m_failures{[this] { return m_clock->now(); }};
    // The document a shown notice speaks of (showNoticeAbout), with its text.
    std::optional<std::pair<QUuid, QString>> m_noticeAbout;
    // The open document's save failure, while it is the message shown.
    std::optional<QString> m_saveFailureShown;
    qint64 m_currentWordCount = 0;
    qint64 m_currentCharacterCount = 0;
    // The text the counts above were taken from, and its counts.
    std::optional<QString> m_countedText;
    wordcount::TextStats m_countedStats;

    bool m_isOpeningWorkspaceDocument = false;
    QString m_editorSyncFallbackScopeID;
    bool m_trackedRefreshPending = false;
    store::ModelContext* m_modelContext = nullptr;
    ParagraphIndexDatabase* m_paragraphIndex = nullptr;
    // Documents whose failed version-history entry the author has been told of.
    QSet<QUuid> m_historyFailureShown;

    // Ends the coroutines this library started when it goes away.
    TaskScope m_scope;
};

} // namespace mirefell
