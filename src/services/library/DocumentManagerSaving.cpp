// Change tracking, saving and Save As of the open document: the save turns are OpenDocument's,
// the writes DocumentWriter's and LibrarySaveAs'; the library keeps its lists and counts in step.
#include "services/library/DocumentManager_p.h"

#include "platform/Logging.h"
#include "services/editor/EditorContentSyncBarrier.h"

namespace mirefell {

Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

// ---- change tracking -----------------------------------------------------------------------

void DocumentManager::editCurrentDocument(const std::function<void(WritingDocument&)>& edit)
{
    d->open().edit(edit);
}

// Called for every keystroke: constant work. The catalog, recents and counts catch up on the
// debounced list store, not here.
void DocumentManager::markDocumentModified()
{
    if (!d->open().isOpen())
        return;
    d->noteContentEdited();
    d->open().markModified();
}

void DocumentManager::Impl::noteContentEdited()
{
    m_trackedRefreshPending = true;
    m_catalog.scheduleListStores();
}

void DocumentManager::manualSave()
{
    if (d->m_isRestoringRevision)
        return;
    flushOpenEditor();
    d->flushTrackedRefresh();
    d->open().manualSave();
}

void DocumentManager::flushOpenEditor()
{
    EditorContentSyncBarrier::flushPendingSync(d->pendingEditorSyncScopeID(), d->commandCenter());
}

void DocumentManager::cancelPendingSave()
{
    d->open().cancelPendingSave();
}

QCoro::Task<bool> DocumentManager::saveCurrentDocument(bool forRestore, CancelToken token)
{
    if (d->m_isRestoringRevision && !forRestore)
        co_return false;
    auto saving = d->open().save(forRestore, std::move(token));
    co_return co_await d->m_scope(std::move(saving));
}

void DocumentManager::Impl::persistSuccessfulSave(const WritingDocument& document, const std::optional<QString>& hash,
                                            const std::optional<QString>& writtenPath, bool authorsWriting)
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
    // The lists describe the file just written before the save is done: a stop right after it
    // never finds a record older than the file. (The editor's newer copy follows on its timer.)
    storeListsNow(false);
    if (authorsWriting)
        emit q.documentWritten(document);
}

void DocumentManager::Impl::flushTrackedRefresh()
{
    if (!m_trackedRefreshPending)
        return;
    m_trackedRefreshPending = false;
    // Driven by typing: the lists are stored after a pause, not on every key.
    if (const auto& current = q.currentDocument()) {
        const WritingDocument copy = *current;
        m_catalog.withStoresOnPause([&] { m_catalog.refreshTrackedDocumentSnapshots(copy, false); });
    }
    updateDocumentStats();
}

void DocumentManager::Impl::restoreListedFromFile(const WritingDocument& lastSaved)
{
    m_trackedRefreshPending = false;
    if (!m_catalog.catalogEntry(lastSaved.id) && !m_catalog.recentEntry(lastSaved.id))
        return;
    // Every edit copied the text into the lists; left there, opening the draft again would show
    // the given-up words as saved, and the next save would write them.
    std::optional<WritingDocument> saved;
    if (!m_entries.isAwaitingFirstSave(lastSaved.id))
        saved = m_catalog.loader().loadDocumentFromDisk(lastSaved.id, DocumentCatalogMetadata::from(lastSaved), false);
    if (!saved) {
        // Never written (or no longer readable): nothing of the given-up text stays listed.
        saved = lastSaved;
        saved->content = AttributedString();
    }
    saved->lastModified = lastSaved.lastModified;
    m_catalog.refreshTrackedDocumentSnapshots(*saved, false);
    updateDocumentStats();
    emit q.changesGivenUp(*saved);
}

// ---- Save As of the open document -----------------------------------------------------------

void DocumentManager::saveAs()
{
    if (d->m_isRestoringRevision)
        return;
    d->open().saveAs();
}

} // namespace mirefell
