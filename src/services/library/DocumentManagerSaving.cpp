// Change tracking, saving and Save As of the open document: the save turns are OpenDocument's,
// the writes DocumentWriter's and LibrarySaveAs'; the library keeps its lists and counts in step.
#include "services/library/DocumentManager.h"

#include "platform/Logging.h"
#include "services/editor/EditorContentSyncBarrier.h"

namespace mirefell {

Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

// ---- change tracking -----------------------------------------------------------------------

void DocumentManager::editCurrentDocument(const std::function<void(WritingDocument&)>& edit)
{
    m_open.edit(edit);
}

// Called for every keystroke: constant work. The catalog, recents and counts catch up on the
// debounced list store, not here.
void DocumentManager::markDocumentModified()
{
    if (!m_open.isOpen())
        return;
    noteContentEdited();
    m_open.markModified();
}

void DocumentManager::noteContentEdited()
{
    m_trackedRefreshPending = true;
    m_catalog.scheduleListStores();
}

void DocumentManager::manualSave()
{
    if (m_isRestoringRevision)
        return;
    flushOpenEditor();
    flushTrackedRefresh();
    m_open.manualSave();
}

void DocumentManager::flushOpenEditor()
{
    EditorContentSyncBarrier::flushPendingSync(pendingEditorSyncScopeID(), &commandCenter());
}

void DocumentManager::cancelPendingSave()
{
    m_open.cancelPendingSave();
}

QCoro::Task<bool> DocumentManager::saveCurrentDocument(bool forRestore, CancelToken token,
                                                       RevisionSnapshotStore::RecordKind revisionKind)
{
    if (m_isRestoringRevision && !forRestore)
        co_return false;
    auto saving = m_open.save(forRestore, std::move(token), revisionKind);
    co_return co_await m_scope(std::move(saving));
}

void DocumentManager::persistSuccessfulSave(const WritingDocument& document, const std::optional<QString>& hash,
                                            const std::optional<QString>& writtenPath)
{
    m_entries.setAwaitingFirstSave(document.id, false);
    // The file now holds what was just written.
    m_entries.edit(document.id, [](DocumentEntry& e) {
        e.unreadable = false;
        e.emptyFile = false;
    });
    if (hash)
        m_entries.setLoadedContentHash(document.id, *hash);
    // The next start can list the file from its record instead of reading it again.
    if (hash && writtenPath)
        m_catalog.rememberSavedFile(document, *hash, *writtenPath);
    m_catalog.refreshTrackedDocumentSnapshots(document, false);
    if (auto written = m_cloud.writeSyncedMetadata(document, hash); !written)
        setDocumentSyncState(DocumentSyncState::error(written.error().description()));
}

void DocumentManager::flushTrackedRefresh()
{
    if (!m_trackedRefreshPending)
        return;
    m_trackedRefreshPending = false;
    if (const auto& current = currentDocument()) {
        const WritingDocument copy = *current;
        m_catalog.refreshTrackedDocumentSnapshots(copy, false);
    }
    updateDocumentStats();
}

// ---- Save As of the open document -----------------------------------------------------------

void DocumentManager::saveAs()
{
    if (m_isRestoringRevision)
        return;
    m_open.saveAs();
}

} // namespace mirefell
