// Change tracking, autosave, manual save, saving and Save As of the open document; the writes
// themselves are DocumentWriter's and LibrarySaveAs'.
#include "services/library/DocumentManager.h"

#include "platform/Logging.h"
#include "services/editor/EditorContentSyncBarrier.h"

#include <algorithm>
#include <cmath>

namespace mirefell {

Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

using namespace std::chrono_literals;

// ---- change tracking -----------------------------------------------------------------------

void DocumentManager::editCurrentDocument(const std::function<void(WritingDocument&)>& edit)
{
    if (!m_currentDocument)
        return;
    edit(*m_currentDocument);
    emit currentDocumentChanged();
}

std::chrono::milliseconds DocumentManager::autosaveDelay(int length, double interval)
{
    double minimum = 0.5;
    if (length >= 150000)
        minimum = 5.0;
    else if (length >= 50000)
        minimum = 3.0;
    else if (length >= 10000)
        minimum = 1.5;
    double delay;
    if (std::isnan(interval) || interval >= 60.0)
        delay = 60.0;
    else
        delay = std::max(minimum, std::max(interval, 1.0));
    return std::chrono::milliseconds(qint64(std::llround(delay * 1000.0)));
}

// Called for every keystroke: constant work. The catalog, recents and counts catch up on the
// debounced list store, not here.
void DocumentManager::markDocumentModified()
{
    if (!m_currentDocument)
        return;
    ++m_editRevision;
    m_currentDocument->lastModified = m_clock->now();
    emit currentDocumentChanged();
    m_trackedRefreshPending = true;
    m_catalog.scheduleListStores();
    setHasUnsavedChanges(true);
    setSaveStatus(SaveStatus::unsaved);
    if (!autoSaveEnabled())
        return;
    // A save that is writing loops until the edit counter stands still: it takes this change
    // too. Cancelling it would throw its write away, again and again while the author types.
    if (m_saveTask && m_saveTask->writing)
        return;
    // Each change restarts the countdown, but never past one delay after the first change that
    // no save covers yet: steady typing is saved at least that often, not only after a pause.
    const std::chrono::milliseconds delay = autosaveDelay(m_currentDocument->content.length(), autoSaveInterval());
    const QDateTime now = m_clock->now();
    if (!m_autosaveDueAt)
        m_autosaveDueAt = now.addMSecs(delay.count());
    const qint64 untilDue = std::clamp<qint64>(now.msecsTo(*m_autosaveDueAt), 0, delay.count());
    startSaveTask(std::chrono::milliseconds(untilDue));
}

CancelToken DocumentManager::startSaveTask(std::optional<std::chrono::milliseconds> delay)
{
    if (m_saveTask)
        m_saveTask->token->cancelled = true;
    auto token = std::make_shared<CancelFlag>();
    m_saveTask = SaveTask{token};
    runSaveTask(delay, token); // runs on; its state lives in the coroutine frame
    return token;
}

QCoro::Task<void> DocumentManager::runSaveTask(std::optional<std::chrono::milliseconds> delay, CancelToken token)
{
    if (delay) {
        co_await m_scope(m_clock->sleep(*delay));
        if (token->cancelled)
            co_return;
    }
    // From here on this save covers every change made so far, and the ones made while it writes.
    if (isCurrentSaveTask(token))
        m_saveTask->writing = true;
    m_autosaveDueAt.reset();
    // What the author typed since the editor last handed it over goes into this save too.
    flushOpenEditor();
    setSaveStatus(SaveStatus::saving);
    // A save after a pause in typing is an autosave; Save itself (no delay) keeps a revision.
    const auto revision =
        delay ? RevisionSnapshotStore::RecordKind::autosave : RevisionSnapshotStore::RecordKind::checkpoint;
    const bool saved = co_await m_scope(saveCurrentDocument(false, token, revision));
    if (isCurrentSaveTask(token))
        m_saveTask->writing = false;
    if (saved) {
        co_await m_scope(m_clock->sleep(2s));
        if (token->cancelled)
            co_return;
        if (!m_hasUnsavedChanges)
            setSaveStatus(SaveStatus::idle);
    } else if (!token->cancelled) {
        setHasUnsavedChanges(true);
        setSaveStatus(SaveStatus::unsaved);
    }
}

void DocumentManager::manualSave()
{
    if (m_isRestoringRevision)
        return;
    flushOpenEditor();
    flushTrackedRefresh();
    startSaveTask(std::nullopt);
}

void DocumentManager::flushOpenEditor()
{
    EditorContentSyncBarrier::flushPendingSync(pendingEditorSyncScopeID(), &commandCenter());
}

void DocumentManager::cancelPendingSave()
{
    if (m_saveTask) {
        m_saveTask->token->cancelled = true;
        m_saveTask.reset();
    }
    m_autosaveDueAt.reset();
    if (m_hasUnsavedChanges)
        setSaveStatus(SaveStatus::unsaved);
    else if (m_saveStatus == SaveStatus::saving)
        setSaveStatus(SaveStatus::idle);
}

QCoro::Task<bool> DocumentManager::saveCurrentDocument(bool forRestore, CancelToken token,
                                                       RevisionSnapshotStore::RecordKind revisionKind)
{
    if (m_isRestoringRevision && !forRestore)
        co_return false;
    while (true) {
        if (!m_hasUnsavedChanges)
            co_return true;
        if (isCancelled(token))
            co_return false;
        if (!m_currentDocument)
            co_return false;
        const WritingDocument copy = *m_currentDocument;
        const quint64 revision = m_editRevision;
        auto persisted = co_await m_scope(m_writer.persistDocumentSnapshot(copy, std::nullopt, token, revisionKind));
        if (!persisted) {
            if (m_entries.isDeleted(copy.id) || isCancelled(token) || persisted.error().isCancellation())
                co_return false;
            if (m_hasPersistedRevision && m_lastPersistedRevision >= revision)
                co_return !m_hasUnsavedChanges;
            setHasUnsavedChanges(true);
            setSaveStatus(SaveStatus::unsaved);
            showErrorMessage(QStringLiteral("Failed to save document: ") + persisted.error().description());
            co_return false;
        }
        if (m_entries.isDeleted(copy.id))
            co_return false;
        m_lastPersistedRevision = m_hasPersistedRevision ? std::max(m_lastPersistedRevision, revision) : revision;
        m_hasPersistedRevision = true;
        if (isCancelled(token))
            co_return false;
        if (m_editRevision == revision && m_currentDocument && m_currentDocument->id == copy.id) {
            setCurrentDocument(*persisted);
            setHasUnsavedChanges(false);
            setSaveStatus(SaveStatus::saved);
            co_return true;
        }
        applyPersistenceMetadata(*persisted, copy);
        setHasUnsavedChanges(true);
        setSaveStatus(SaveStatus::unsaved);
    }
}

void DocumentManager::applyPersistenceMetadata(const WritingDocument& persisted, const WritingDocument& snapshot)
{
    if (!m_currentDocument || m_currentDocument->id != snapshot.id)
        return;
    if (!m_hasUnsavedChanges && m_editRevision == m_lastPersistedRevision)
        return;
    m_currentDocument->id = persisted.id;
    m_currentDocument->title = persisted.title;
    m_currentDocument->originalFileBookmark = persisted.originalFileBookmark;
    m_currentDocument->originalFileURL = persisted.originalFileURL;
    m_currentDocument->originalFormat = persisted.originalFormat;
    emit currentDocumentChanged();
}

void DocumentManager::persistSuccessfulSave(const WritingDocument& document, const std::optional<QString>& hash)
{
    m_entries.setAwaitingFirstSave(document.id, false);
    if (hash)
        m_entries.setLoadedContentHash(document.id, *hash);
    m_catalog.refreshTrackedDocumentSnapshots(document, false);
    if (auto written = m_cloud.writeSyncedMetadata(document, hash); !written)
        setDocumentSyncState(DocumentSyncState::error(written.error().description()));
}

void DocumentManager::flushTrackedRefresh()
{
    if (!m_trackedRefreshPending)
        return;
    m_trackedRefreshPending = false;
    if (m_currentDocument) {
        const WritingDocument current = *m_currentDocument;
        m_catalog.refreshTrackedDocumentSnapshots(current, false);
    }
    updateDocumentStats();
}

// ---- Save As of the open document -----------------------------------------------------------

void DocumentManager::saveAs()
{
    if (m_isRestoringRevision || !m_currentDocument)
        return;
    const quint64 revision = m_editRevision;
    const WritingDocument started = *m_currentDocument;
    // The completion runs only while this library stands: the panel's task ends with it.
    saveDocumentAs(started, [this, revision, started](SaveResult result) {
        if (!result) {
            if (!result.error().isCancellation())
                showErrorMessage(QStringLiteral("Failed to save document: ") + result.error().description());
            return;
        }
        // Another document opened meanwhile: the saved one's records are already updated.
        if (!m_currentDocument || m_currentDocument->id != result->id)
            return;
        // A copy leaves the open document on its own file, with its unsaved edits still to save.
        if (result->originalFileBookmark == started.originalFileBookmark && result->title == started.title)
            return;
        if (m_editRevision != revision) {
            applyPersistenceMetadata(*result, started);
            setHasUnsavedChanges(true);
            setSaveStatus(SaveStatus::unsaved);
            return;
        }
        setCurrentDocument(*result);
        m_lastPersistedRevision = m_hasPersistedRevision ? std::max(m_lastPersistedRevision, revision) : revision;
        m_hasPersistedRevision = true;
        setHasUnsavedChanges(false);
        setSaveStatus(SaveStatus::saved);
        resetSaveStatusAfterSaveAs();
    });
}

QCoro::Task<void> DocumentManager::resetSaveStatusAfterSaveAs()
{
    co_await m_scope(m_clock->sleep(2s));
    // Edits made meanwhile keep showing as unsaved.
    if (!m_hasUnsavedChanges)
        setSaveStatus(SaveStatus::idle);
}

} // namespace mirefell
