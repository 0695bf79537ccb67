#include "services/windows/DocumentWindowSession.h"

#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/text/WordCount.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/editor/EditorContentSyncBarrier.h"
#include "services/library/DocumentWriter.h"
#include "services/library/RevisionRestorer.h"

#include <QPointer>

MIREFELL_LOG(lcDocumentWindow, "DocumentWindowSession")

namespace mirefell {

namespace {

constexpr int statusResetMilliseconds = 2000;

CancelToken freshToken()
{
    return std::make_shared<CancelFlag>();
}

} // namespace

DocumentWindowSession::DocumentWindowSession(WritingDocument document, DocumentManager* library, QString editorScopeID,
                                             QObject* parent)
    : QObject(parent),
      m_library(library ? *library : DocumentManager::shared()),
      m_document(std::move(document)),
      m_editorScopeID(editorScopeID.isEmpty() ? ActiveDocumentEditorScopeStore::makeDocumentWindowEditorScopeID()
                                              : std::move(editorScopeID))
{
    m_autosave.setSingleShot(true);
    connect(&m_autosave, &QTimer::timeout, this, [this] {
        const CancelToken token = startSaveTask();
        runSave(false, token, RevisionSnapshotStore::RecordKind::autosave);
    });
    refreshStats();
}

DocumentWindowSession::~DocumentWindowSession()
{
    cancelSaveTask();
}

// ---- published state ------------------------------------------------------------------------

void DocumentWindowSession::setSaveStatus(SaveStatus status)
{
    m_saveStatus = status;
    emit saveStatusChanged();
}

void DocumentWindowSession::setHasUnsavedChanges(bool value)
{
    m_hasUnsavedChanges = value;
    emit hasUnsavedChangesChanged();
}

void DocumentWindowSession::setRestoringRevision(bool value)
{
    m_isRestoringRevision = value;
    emit isRestoringRevisionChanged();
}

void DocumentWindowSession::setDocument(WritingDocument document)
{
    m_document = std::move(document);
    emit documentChanged();
}

void DocumentWindowSession::setActualPageCount(std::optional<int> count)
{
    m_actualPageCount = count;
    emit pageCountChanged();
}

void DocumentWindowSession::setZoomLevel(double zoom)
{
    m_zoomLevel = zoom;
    emit zoomLevelChanged();
}

void DocumentWindowSession::presentError(const QString& message)
{
    m_errorMessage = message;
    emit errorMessageChanged();
}

void DocumentWindowSession::clearError()
{
    m_errorMessage.reset();
    emit errorMessageChanged();
}

bool DocumentWindowSession::autoSaveEnabled() const
{
    return m_library.autoSaveEnabled();
}

double DocumentWindowSession::autoSaveInterval() const
{
    return m_library.autoSaveInterval();
}

// ---- the editor's reports ---------------------------------------------------------------------

void DocumentWindowSession::setDocumentContent(const AttributedString& content)
{
    m_document.content = content;
}

void DocumentWindowSession::refreshStats()
{
    const auto stats = wordcount::textStats(m_document.content.string());
    m_wordCount = stats.wordCount;
    m_characterCount = stats.characterCount;
    emit statsChanged();
}

void DocumentWindowSession::markDocumentModified()
{
    ++m_editRevision;
    m_document.lastModified = QDateTime::currentDateTimeUtc();
    setHasUnsavedChanges(true);
    setSaveStatus(SaveStatus::unsaved);
    refreshStats();
    if (autoSaveEnabled())
        scheduleSave(autosaveDelay(int(m_document.content.length()), autoSaveInterval()));
}

// ---- saving -----------------------------------------------------------------------------------

void DocumentWindowSession::cancelSaveTask()
{
    m_autosave.stop();
    if (m_saveTask) {
        m_saveTask->cancelled = true;
        m_saveTask.reset();
    }
}

CancelToken DocumentWindowSession::startSaveTask()
{
    cancelSaveTask();
    m_saveTask = freshToken();
    return m_saveTask;
}

void DocumentWindowSession::scheduleSave(std::chrono::milliseconds delay)
{
    // A save that is writing is left to finish (cancelling it would throw its write away, again
    // and again while the author types); its end schedules the next one for what came after.
    if (m_saveTask)
        return;
    // The first change no save covers sets the time: steady typing is saved at least once per
    // delay, not only after a pause.
    if (m_autosave.isActive())
        return;
    m_autosave.start(delay);
}

QCoro::Task<void> DocumentWindowSession::runSave(bool requireLatestRevision, CancelToken token,
                                                RevisionSnapshotStore::RecordKind revisionKind)
{
    QPointer<DocumentWindowSession> self(this);
    auto saving = performSave(requireLatestRevision, false, token, revisionKind);
    const bool saved = co_await std::move(saving);
    if (!self || m_saveTask != token)
        co_return;
    m_saveTask.reset();
    // A failed write is shown and waits for the next change or a manual save, not retried in a loop.
    const bool failed = !saved && m_errorMessage;
    if (!failed && m_hasUnsavedChanges && autoSaveEnabled() && !m_isRestoringRevision)
        scheduleSave(autosaveDelay(int(m_document.content.length()), autoSaveInterval()));
}

void DocumentWindowSession::manualSave()
{
    if (m_isRestoringRevision)
        return;
    // The editor may still hold the last keystrokes: they go into the copy before it is saved.
    EditorContentSyncBarrier::flushPendingSync(m_editorScopeID, &m_library.commands());
    const CancelToken token = startSaveTask();
    runSave(true, token);
}

QCoro::Task<bool> DocumentWindowSession::performSave(bool requireLatestRevision, bool forRestore, CancelToken own,
                                                    RevisionSnapshotStore::RecordKind revisionKind)
{
    if (m_isRestoringRevision && !forRestore)
        co_return false;
    while (true) {
        if (!m_hasUnsavedChanges)
            co_return true;
        const WritingDocument snapshot = m_document;
        const quint64 revision = m_editRevision;
        setSaveStatus(SaveStatus::saving);
        // Awaited calls are built before the wait (g++ 12 frees temporaries of a co_await
        // expression twice).
        auto writing = m_library.writer().persistDocumentSnapshot(snapshot, std::nullopt, own, revisionKind);
        auto persisted = co_await m_scope(std::move(writing));
        if (!persisted) {
            if (isCancelled(own) || persisted.error().isCancellation())
                co_return false;
            if (m_hasPersistedRevision && m_lastPersistedRevision >= revision)
                co_return !m_hasUnsavedChanges;
            setHasUnsavedChanges(true);
            setSaveStatus(SaveStatus::unsaved);
            const QString cause = persisted.error().description();
            presentError(cause.isEmpty() ? saveFailedFallback : QStringLiteral("Failed to save document: ") + cause);
            co_return false;
        }
        m_lastPersistedRevision = m_hasPersistedRevision ? std::max(m_lastPersistedRevision, revision) : revision;
        m_hasPersistedRevision = true;
        if (isCancelled(own))
            co_return false;
        if (revision == m_editRevision && m_document.id == snapshot.id) {
            WritingDocument saved = *persisted;
            saved.content = m_document.content; // the text on screen is the text just written
            setDocument(std::move(saved));
            setHasUnsavedChanges(false);
            setSaveStatus(SaveStatus::saved);
            if (m_errorMessage)
                clearError();
            refreshStats();
            resetStatusAfterDelay();
            co_return true;
        }
        // The author typed during the write (or the window shows another document now).
        applyPersistenceMetadata(*persisted, snapshot);
        setHasUnsavedChanges(true);
        setSaveStatus(SaveStatus::unsaved);
        if (!requireLatestRevision)
            co_return false;
        // A pending autosave is stopped, as the newer text is written now; the task this save
        // runs in is spared, so the loop goes on instead of ending in its own cancellation.
        if (m_saveTask != own)
            cancelSaveTask();
    }
}

QCoro::Task<void> DocumentWindowSession::resetStatusAfterDelay()
{
    QPointer<DocumentWindowSession> self(this);
    QTimer::singleShot(statusResetMilliseconds, this, [self] {
        if (self && !self->m_hasUnsavedChanges)
            self->setSaveStatus(SaveStatus::idle);
    });
    co_return;
}

void DocumentWindowSession::applyPersistenceMetadata(const WritingDocument& saved, const WritingDocument& snapshot)
{
    if (m_document.id != snapshot.id)
        return;
    m_document.id = saved.id;
    m_document.title = saved.title;
    m_document.originalFileBookmark = saved.originalFileBookmark;
    m_document.originalFileURL = saved.originalFileURL;
    emit documentChanged();
}

void DocumentWindowSession::saveAs()
{
    if (m_isRestoringRevision)
        return;
    const WritingDocument snapshot = m_document;
    const quint64 revision = m_editRevision;
    QPointer<DocumentWindowSession> self(this);
    m_library.saveDocumentAs(snapshot, [self, snapshot, revision](DocumentManager::SaveResult result) {
        if (!self)
            return;
        if (!result) {
            if (result.error().isCancellation())
                return;
            self->presentError(QStringLiteral("Failed to save document: ") + result.error().description());
            self->setSaveStatus(SaveStatus::unsaved);
            return;
        }
        // A copy (the author left "Switch to new file" off): the document's own file still
        // lacks these edits, so they stay unsaved and are written there as usual.
        const bool followsNewFile = result->originalFileURL != snapshot.originalFileURL
            || result->originalFileBookmark != snapshot.originalFileBookmark;
        if (!followsNewFile)
            return;
        if (self->m_editRevision == revision) {
            WritingDocument saved = *result;
            saved.content = self->m_document.content;
            self->setDocument(std::move(saved));
            self->m_lastPersistedRevision = std::max(self->m_lastPersistedRevision, revision);
            self->m_hasPersistedRevision = true;
            self->setHasUnsavedChanges(false);
            self->setSaveStatus(SaveStatus::saved);
            self->refreshStats();
            self->resetStatusAfterDelay();
            return;
        }
        self->applyPersistenceMetadata(*result, snapshot);
        self->setHasUnsavedChanges(true);
        self->setSaveStatus(SaveStatus::unsaved);
    });
}

void DocumentWindowSession::renameDocument(const QString& title)
{
    if (m_isRestoringRevision)
        return;
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    if (trimmed.normalized(QString::NormalizationForm_C) == m_document.title.normalized(QString::NormalizationForm_C))
        return;
    m_library.renameDocument(m_document, trimmed);
    m_document.title = trimmed;
    emit documentChanged();
}

QCoro::Task<Expected<QString, QString>> DocumentWindowSession::exportSubmissionDocX()
{
    auto exporting = m_library.exportAsSubmissionDocX(m_document, std::nullopt);
    auto written = co_await m_scope(std::move(exporting));
    if (!written)
        co_return Unexpected(written.error().description());
    co_return *written;
}

// ---- closing ------------------------------------------------------------------------------------

QCoro::Task<bool> DocumentWindowSession::prepareForDocumentTransition()
{
    if (m_isRestoringRevision)
        co_return false;
    auto syncing = EditorContentSyncBarrier::waitForPendingSync(
        m_editorScopeID, [this] { setSaveStatus(SaveStatus::saving); }, m_library.editorSyncSettleForSessions(),
        &m_library.commands());
    const bool clear = co_await m_scope(std::move(syncing));
    if (!clear) {
        setSaveStatus(SaveStatus::unsaved);
        co_return false;
    }
    if (!m_hasUnsavedChanges && !m_isRestoringRevision) {
        cancelSaveTask();
        co_return true;
    }
    if (autoSaveEnabled()) {
        cancelSaveTask();
        auto saving = performSave(true, false, freshToken());
        co_return co_await std::move(saving);
    }
    const UnsavedChangesAnswer answer = m_prompt ? m_prompt() : UnsavedChangesAnswer::cancel;
    switch (answer) {
    case UnsavedChangesAnswer::save: {
        cancelSaveTask();
        auto saving = performSave(true, false, freshToken());
        co_return co_await std::move(saving);
    }
    case UnsavedChangesAnswer::dontSave:
        cancelSaveTask();
        setHasUnsavedChanges(false);
        setSaveStatus(SaveStatus::idle);
        co_return true;
    case UnsavedChangesAnswer::cancel:
        break;
    }
    co_return false;
}

QCoro::Task<bool> DocumentWindowSession::saveBeforeQuitting()
{
    if (m_isRestoringRevision)
        co_return false; // the restore writes the document itself
    EditorContentSyncBarrier::flushPendingSync(m_editorScopeID, &m_library.commands());
    if (!m_hasUnsavedChanges)
        co_return true;
    cancelSaveTask();
    auto saving = performSave(true, false, freshToken());
    co_return co_await m_scope(std::move(saving));
}

void DocumentWindowSession::confirmCloseIfNeeded(std::function<void(bool)> completion)
{
    closeAfterPreparation(std::move(completion));
}

QCoro::Task<void> DocumentWindowSession::closeAfterPreparation(std::function<void(bool)> completion)
{
    auto preparing = prepareForDocumentTransition();
    const bool prepared = co_await m_scope(std::move(preparing));
    if (completion)
        completion(prepared);
}

// ---- revision restore ----------------------------------------------------------------------------

QCoro::Task<Expected<std::optional<QString>, LibraryError>> DocumentWindowSession::restoreRevision(QString revisionID)
{
    const QUuid id = m_document.id;
    if (m_isRestoringRevision)
        co_return Unexpected(LibraryError::historyChanged());
    // The main window edits the same document: its editor would keep the replaced text.
    if (m_library.currentDocument() && m_library.currentDocument()->id == id)
        co_return Unexpected(LibraryError::historyChanged());
    setRestoringRevision(true);
    RevisionRestorer& revisions = m_library.revisions();
    auto selecting = revisions.selectRestoreRevision(revisionID, id);
    auto selected = co_await m_scope(std::move(selecting));
    if (!selected) {
        setRestoringRevision(false);
        co_return Unexpected(selected.error());
    }
    const auto giveUp = [&](LibraryError error) -> Unexpected<LibraryError> {
        revisions.endRestorePreparation(id);
        setRestoringRevision(false);
        return Unexpected(std::move(error));
    };
    auto syncing = EditorContentSyncBarrier::waitForPendingSync(m_editorScopeID, {},
                                                                m_library.editorSyncSettleForSessions(),
                                                                &m_library.commands());
    const bool clear = co_await m_scope(std::move(syncing));
    if (!clear)
        co_return giveUp(LibraryError::historyChanged());
    auto draining = m_library.writer().drainSaves(id);
    co_await m_scope(std::move(draining));
    cancelSaveTask();
    if (m_document.id != id)
        co_return giveUp(LibraryError::historyChanged());
    auto saving = performSave(true, true, freshToken());
    const bool saved = co_await m_scope(std::move(saving));
    if (!saved || m_document.id != id)
        co_return giveUp(LibraryError::historyChanged());
    const std::function<bool()> isCurrent = [this, id] { return m_document.id == id && !m_hasUnsavedChanges; };
    auto restoring = revisions.restoreRevision(*selected, m_document, isCurrent);
    auto restored = co_await m_scope(std::move(restoring));
    if (!restored)
        co_return giveUp(restored.error());
    setDocument(restored->document);
    emit contentReplaced();
    ++m_editRevision;
    m_lastPersistedRevision = m_editRevision;
    m_hasPersistedRevision = true;
    setSaveStatus(SaveStatus::saved);
    refreshStats();
    resetStatusAfterDelay();
    revisions.endRestorePreparation(id);
    setRestoringRevision(false);
    qCInfo(lcDocumentWindow) << "event=restore_revision result=ok";
    co_return restored->warning;
}

} // namespace mirefell
