#include "services/library/OpenDocument.h"

#include "platform/Check.h"
#include "services/library/DocumentWriter.h"
#include "platform/Clock.h"
#include "services/library/LibrarySaveAs.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace mirefell {

using namespace std::chrono_literals;

namespace {

// Whether anything but the text (and the edit time every keystroke moves) differs.
bool metadataDiffers(const WritingDocument& a, const WritingDocument& b)
{
    return a.id != b.id || a.title != b.title || a.originalFormat != b.originalFormat
        || a.originalFileBookmark != b.originalFileBookmark || a.originalFileURL != b.originalFileURL
        || a.wasImportedFromDocX != b.wasImportedFromDocX || a.needsInitialSave != b.needsInitialSave
        || a.pendingContentPreview != b.pendingContentPreview;
}

} // namespace

OpenDocument::OpenDocument(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    MIREFELL_CHECK_GUI_THREAD();
    Q_ASSERT(m_services.writer && m_services.saveAs && m_services.clock);
}

OpenDocument::~OpenDocument()
{
    if (m_saveTask)
        m_saveTask->token->cancelled = true;
}

std::chrono::milliseconds OpenDocument::autosaveDelay(int length, double interval)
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

// ---- state ---------------------------------------------------------------------------------

void OpenDocument::setSaveStatus(SaveStatus status)
{
    if (m_saveStatus == status)
        return;
    m_saveStatus = status;
    emit saveStatusChanged();
}

void OpenDocument::setHasUnsavedChanges(bool value)
{
    if (!value)
        m_unsavedEditors.clear();
    if (m_hasUnsavedChanges == value)
        return;
    m_hasUnsavedChanges = value;
    emit hasUnsavedChangesChanged();
}

void OpenDocument::replace(std::optional<WritingDocument> document)
{
    MIREFELL_CHECK_GUI_THREAD();
    if (!document || !m_document || document->id != m_document->id) {
        resetRetry();
        m_savedLastModified.reset();
    }
    // A document that arrives (or comes back) with nothing unsaved is as stored.
    if (document && (!m_document || document->id != m_document->id || !m_hasUnsavedChanges))
        m_savedContent = document->content;
    else if (!document)
        m_savedContent = AttributedString();
    m_document = std::move(document);
    ++m_contentRevision;
    emit metadataChanged();
    emit contentsChanged(nullptr, m_contentRevision);
    if (m_document && m_takenOverSave) {
        const TakenOverSave pending = *std::exchange(m_takenOverSave, std::nullopt);
        std::optional<std::chrono::milliseconds> delay;
        if (pending.dueAt)
            delay = std::chrono::milliseconds(std::max<qint64>(0, m_services.clock->now().msecsTo(*pending.dueAt)));
        startSaveTask(delay, pending.retry);
    }
}

void OpenDocument::release()
{
    cancelPendingSave();
    // A write still in flight finds its edits neither current nor recorded.
    ++m_editRevision;
    m_lastPersistedRevision = 0;
    m_hasPersistedRevision = false;
    if (m_document)
        replace(std::nullopt);
    setHasUnsavedChanges(false);
    setSaveStatus(SaveStatus::idle);
}

void OpenDocument::takeRestored(WritingDocument restored, AfterRestore after)
{
    m_savedContent = restored.content;
    replace(std::move(restored));
    ++m_editRevision;
    notePersisted(m_editRevision);
    setHasUnsavedChanges(false);
    // The restored text shows as saved until the next edit or save changes the status.
    m_statusResetAt.reset();
    ++m_statusResetGeneration;
    setSaveStatus(SaveStatus::saved);
    emit saveSucceeded(false);
    // A pop-out window's restore ends like its saves: back to idle after the usual pause unless
    // an edit came in. The main window's shows "Saved" until the next edit or save.
    if (after == AfterRestore::backToIdle)
        resetStatusAfterSave();
}

void OpenDocument::takeOver(const OpenDocument& previous)
{
    MIREFELL_CHECK_GUI_THREAD();
    // Only a fresh object carries on: one that edits a document has a state of its own.
    if (!MIREFELL_CHECK(!m_document && !m_saveTask && !m_takenOverSave))
        return;
    m_saveStatus = previous.m_saveStatus;
    m_hasUnsavedChanges = previous.m_hasUnsavedChanges;
    m_editRevision = previous.m_editRevision;
    m_contentRevision = previous.m_contentRevision;
    m_lastPersistedRevision = previous.m_lastPersistedRevision;
    m_hasPersistedRevision = previous.m_hasPersistedRevision;
    m_autosaveDueAt = previous.m_autosaveDueAt;
    m_actualPageCount = previous.m_actualPageCount;
    m_zoomLevel = previous.m_zoomLevel;
    const QDateTime now = m_services.clock->now();
    const auto remaining = [&now](const QDateTime& at) {
        return std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(at)));
    };
    // The countdowns run on here, each to the moment it was due.
    if (previous.m_statusResetAt && previous.m_saveStatus == SaveStatus::saved)
        resetStatusAfterSave(remaining(*previous.m_statusResetAt));
    // A save still due waits for the document (replace): started now it would find none.
    if (const auto& pending = previous.m_saveTask)
        m_takenOverSave = TakenOverSave{pending->dueAt, pending->retry};
}

// ---- edits ---------------------------------------------------------------------------------

bool OpenDocument::setContent(const AttributedString& content, const QObject* origin)
{
    MIREFELL_CHECK_GUI_THREAD();
    // The comparison stops at once for the same shared text or another length; editors hand over
    // only texts that changed since their last handover, so a full comparison is the rare case of
    // typing taken back before the pause.
    if (!m_document || m_document->content == content)
        return false;
    m_document->content = content;
    ++m_contentRevision;
    emit contentsChanged(origin, m_contentRevision);
    return true;
}

void OpenDocument::edit(const std::function<void(WritingDocument&)>& change)
{
    MIREFELL_CHECK_GUI_THREAD();
    if (!m_document)
        return;
    const WritingDocument before = *m_document;
    change(*m_document);
    if (metadataDiffers(before, *m_document))
        emit metadataChanged();
    if (!(before.content == m_document->content)) {
        ++m_contentRevision;
        emit contentsChanged(nullptr, m_contentRevision);
    }
}

// Called for every accepted edit: constant work.
void OpenDocument::markModified(const QObject* by)
{
    if (!m_document)
        return;
    if (!m_unsavedEditors.contains(by))
        m_unsavedEditors.append(by);
    ++m_editRevision;
    if (!m_hasUnsavedChanges)
        m_savedLastModified = m_document->lastModified;
    m_document->lastModified = m_services.clock->now();
    setHasUnsavedChanges(true);
    setSaveStatus(SaveStatus::unsaved);
    scheduleAutosave();
}

void OpenDocument::noteHeldEdit()
{
    if (!m_document || m_holdsSaves)
        return;
    scheduleAutosave();
    if (m_saveTask && !m_hasUnsavedChanges && !m_saveTask->writing)
        m_saveTask->forHeldEdit = true;
}

void OpenDocument::scheduleAutosave()
{
    if (!autoSaveEnabled())
        return;
    // A save that is writing loops until the edit counter stands still: it takes this change
    // too. Cancelling it would throw its write away, again and again while the author types.
    // (Typing the editor still holds reaches the next countdown with the next keystroke, or
    // with the editor's hand-over after a pause.)
    if (m_saveTask && m_saveTask->writing)
        return;
    // Each change restarts the countdown, but never past one delay after the first change that
    // no save covers yet: steady typing is saved at least that often, not only after a pause.
    const double interval = m_services.autoSaveInterval ? m_services.autoSaveInterval() : 2.0;
    const std::chrono::milliseconds delay = autosaveDelay(int(m_document->content.length()), interval);
    const QDateTime now = m_services.clock->now();
    if (!m_autosaveDueAt)
        m_autosaveDueAt = now.addMSecs(delay.count());
    const qint64 untilDue = std::clamp<qint64>(now.msecsTo(*m_autosaveDueAt), 0, delay.count());
    startSaveTask(std::chrono::milliseconds(untilDue));
}

// ---- saving --------------------------------------------------------------------------------

CancelToken OpenDocument::startSaveTask(std::optional<std::chrono::milliseconds> delay, bool retry,
                                        bool quietWhenNothingToSave)
{
    if (m_saveTask)
        m_saveTask->token->cancelled = true;
    auto token = std::make_shared<CancelFlag>();
    std::optional<QDateTime> dueAt;
    if (delay)
        dueAt = m_services.clock->now().addMSecs(delay->count());
    m_saveTask = SaveTask{token, false, retry, dueAt};
    m_saveTask->quietWhenNothingToSave = quietWhenNothingToSave;
    runSaveTask(delay, token); // runs on; its state lives in the coroutine frame
    return token;
}

QCoro::Task<void> OpenDocument::runSaveTask(std::optional<std::chrono::milliseconds> delay, CancelToken token)
{
    if (delay) {
        co_await m_scope(m_services.clock->sleep(*delay));
        if (token->cancelled)
            co_return;
    }
    // From here on this save covers every change made so far, and the ones made while it writes.
    if (isCurrentSaveTask(token))
        m_saveTask->writing = true;
    m_autosaveDueAt.reset();
    // What the author typed since the editor last handed it over goes into this save too.
    if (m_services.flushEditor)
        m_services.flushEditor();
    // A save that finds everything written already shows "Saving…" all the same, then idle
    // (but the nudge that only takes the editor's held text, finding none, shows nothing, and
    // so does a pop-out window's own save).
    if (!m_hasUnsavedChanges && isCurrentSaveTask(token)
        && (m_saveTask->forHeldEdit || m_saveTask->quietWhenNothingToSave)) {
        m_saveTask.reset();
        co_return;
    }
    if (!m_hasUnsavedChanges) {
        if (isCurrentSaveTask(token))
            m_saveTask->writing = false; // nothing is being written: a change restarts the countdown
        setSaveStatus(SaveStatus::saving);
        co_await m_scope(m_services.clock->sleep(std::chrono::seconds(2)));
        if (token->cancelled)
            co_return;
        if (isCurrentSaveTask(token))
            m_saveTask.reset();
        if (!m_hasUnsavedChanges)
            setSaveStatus(SaveStatus::idle);
        co_return;
    }
    const SaveStatus before = m_saveStatus;
    setSaveStatus(SaveStatus::saving);
    auto saving = save(false, token);
    const bool saved = co_await m_scope(std::move(saving));
    if (isCurrentSaveTask(token))
        m_saveTask.reset();
    if (saved && m_saveStatus == SaveStatus::saving && !m_saveTask)
        setSaveStatus(before == SaveStatus::saving ? SaveStatus::saved : before);
    if (!saved && !token->cancelled && m_document) {
        setHasUnsavedChanges(true);
        setSaveStatus(SaveStatus::unsaved);
        scheduleRetry();
    }
}

void OpenDocument::scheduleRetry()
{
    // A newer save (an edit's countdown, Save) already stands; a restore holds every save.
    if (m_saveTask || m_holdsSaves || !m_hasUnsavedChanges || !m_document)
        return;
    const std::chrono::milliseconds delay = m_retryDelay.count() > 0 ? m_retryDelay : firstRetryDelay;
    m_retryDelay = std::min(delay * 2, longestRetryDelay);
    startSaveTask(delay, true);
}

void OpenDocument::resetRetry()
{
    m_retryDelay = std::chrono::milliseconds(0);
    m_lastFailure.clear();
}

void OpenDocument::manualSave(NothingToSave nothing)
{
    if (m_holdsSaves || !m_document)
        return;
    if (m_services.flushEditor)
        m_services.flushEditor();
    startSaveTask(std::nullopt, false, nothing == NothingToSave::changesNothing);
}

void OpenDocument::cancelPendingSave()
{
    m_takenOverSave.reset();
    // The pause after a save belongs to that save: cancelled, it sets no status afterwards.
    m_statusResetAt.reset();
    ++m_statusResetGeneration;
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

void OpenDocument::notePersisted(quint64 revision)
{
    m_lastPersistedRevision = m_hasPersistedRevision ? std::max(m_lastPersistedRevision, revision) : revision;
    m_hasPersistedRevision = true;
}

void OpenDocument::reportFailure(const LibraryError& error)
{
    const QString message = QStringLiteral("Failed to save document: ") + error.description();
    // A try of its own that fails as the last one did tells the author nothing new.
    if (m_saveTask && m_saveTask->retry && message == m_lastFailure)
        return;
    m_lastFailure = message;
    emit saveFailed(message);
}

QCoro::Task<bool> OpenDocument::save(bool forRestore, CancelToken token)
{
    if (m_holdsSaves && !forRestore)
        co_return false;
    while (true) {
        if (!m_hasUnsavedChanges)
            co_return true;
        if (isCancelled(token) || !m_document)
            co_return false;
        const WritingDocument copy = *m_document;
        // A document deleted from the library is let go, never written back into it.
        if (m_services.isDeleted && m_services.isDeleted(copy.id))
            co_return false;
        const quint64 revision = m_editRevision;
        // Built before the wait: g++ 12 frees the temporaries of a co_await expression twice.
        auto writing = m_services.writer->persistDocumentSnapshot(copy, std::nullopt, token);
        auto persisted = co_await m_scope(std::move(writing));
        if (!persisted) {
            if ((m_services.isDeleted && m_services.isDeleted(copy.id)) || isCancelled(token)
                || persisted.error().isCancellation())
                co_return false;
            if (m_hasPersistedRevision && m_lastPersistedRevision >= revision)
                co_return !m_hasUnsavedChanges;
            setHasUnsavedChanges(true);
            setSaveStatus(SaveStatus::unsaved);
            reportFailure(persisted.error());
            co_return false;
        }
        if (m_services.isDeleted && m_services.isDeleted(copy.id))
            co_return false;
        notePersisted(revision);
        if (m_document && m_document->id == copy.id) {
            m_savedLastModified = copy.lastModified;
            m_savedContent = copy.content;
        }
        if (isCancelled(token))
            co_return false;
        // Another document (or none) took this one's place meanwhile: nothing here to mark.
        if (!m_document || m_document->id != copy.id)
            co_return false;
        if (m_editRevision == revision) {
            // The text on screen is the text just written; only the fields may have moved.
            WritingDocument saved = *persisted;
            saved.content = m_document->content;
            const bool moved = metadataDiffers(*m_document, saved);
            m_document = std::move(saved);
            if (moved)
                emit metadataChanged();
            setHasUnsavedChanges(false);
            setSaveStatus(SaveStatus::saved);
            resetRetry();
            emit saveSucceeded(false);
            resetStatusAfterSave();
            co_return true;
        }
        // The author typed during the write: the written file's fields are kept and the newer
        // text is written by the next pass.
        applyPersistenceMetadata(*persisted, copy);
        setHasUnsavedChanges(true);
        setSaveStatus(SaveStatus::unsaved);
    }
}

QCoro::Task<void> OpenDocument::resetStatusAfterSave(std::chrono::milliseconds wait, bool whateverTheStatus)
{
    m_statusResetAt = m_services.clock->now().addMSecs(wait.count());
    const quint64 generation = m_statusResetGeneration;
    co_await m_scope(m_services.clock->sleep(wait));
    // A restore since then shows its text as saved until the next edit or save; a cancelled save
    // changes no status.
    if (m_statusResetGeneration != generation)
        co_return;
    if (whateverTheStatus) {
        setSaveStatus(SaveStatus::idle);
        co_return;
    }
    // Whatever the status says, nothing unsaved is idle (edits made meanwhile keep showing as
    // unsaved). A save or a hand-over running now sets the status when it ends.
    if (!m_hasUnsavedChanges && m_saveStatus != SaveStatus::saving)
        setSaveStatus(SaveStatus::idle);
}

void OpenDocument::applyPersistenceMetadata(const WritingDocument& persisted, const WritingDocument& snapshot)
{
    if (!m_document || m_document->id != snapshot.id)
        return;
    // Only when the author changed the document after the snapshot was taken.
    if (m_editRevision == m_lastPersistedRevision)
        return;
    // The identity and the file location; the text, its date and its format stay as they are.
    const WritingDocument before = *m_document;
    m_document->id = persisted.id;
    m_document->title = persisted.title;
    m_document->originalFileBookmark = persisted.originalFileBookmark;
    m_document->originalFileURL = persisted.originalFileURL;
    if (metadataDiffers(before, *m_document))
        emit metadataChanged();
}

QCoro::Task<bool> OpenDocument::saveNow()
{
    cancelPendingSave();
    if (!m_document || !m_hasUnsavedChanges)
        co_return true;
    setSaveStatus(SaveStatus::saving);
    auto saving = save(false, std::make_shared<CancelFlag>());
    const bool saved = co_await m_scope(std::move(saving));
    if (!saved) {
        setHasUnsavedChanges(true);
        setSaveStatus(SaveStatus::unsaved);
    }
    co_return saved;
}

QCoro::Task<bool> OpenDocument::settleBeforeLeaving(std::function<UnsavedChangesAnswer()> ask,
                                                   const QObject* leaver)
{
    if (m_holdsSaves)
        co_return false;
    // With autosave off the flag alone decides whether the author is asked, also when no
    // document is left to hold the changes.
    if (!m_hasUnsavedChanges || (!m_document && autoSaveEnabled())) {
        cancelPendingSave();
        co_return true;
    }
    if (autoSaveEnabled())
        co_return co_await m_scope(saveNow());
    switch (ask ? ask() : UnsavedChangesAnswer::cancel) {
    case UnsavedChangesAnswer::save: {
        // With no document to hold them the changes cannot be written: the flag stays.
        if (!m_document)
            co_return false;
        const bool saved = co_await m_scope(saveNow());
        if (saved && !m_document)
            setHasUnsavedChanges(false);
        co_return saved;
    }
    case UnsavedChangesAnswer::dontSave: {
        // Words another window typed since the last write are not this window's to give up:
        // they stay unsaved, where that window (and quitting) still asks about them.
        if (leaver && m_document
            && std::any_of(m_unsavedEditors.cbegin(), m_unsavedEditors.cend(),
                           [leaver](const QObject* by) { return by != leaver; }))
            co_return true;
        cancelPendingSave();
        setHasUnsavedChanges(false);
        setSaveStatus(SaveStatus::idle);
        if (m_document) {
            WritingDocument lastSaved = *m_document;
            if (m_savedLastModified)
                lastSaved.lastModified = *m_savedLastModified;
            // The window goes, its edits with it: whoever else shows the document shows the
            // text as stored, never words that are on screen as saved and on disk nowhere.
            if (leaver)
                edit([&](WritingDocument& d) {
                    d.content = m_savedContent;
                    d.lastModified = lastSaved.lastModified;
                });
            emit changesGivenUp(lastSaved);
        }
        co_return true;
    }
    case UnsavedChangesAnswer::cancel:
        break;
    }
    co_return false;
}

void OpenDocument::saveAs(AfterSaveAs after)
{
    if (m_holdsSaves || !m_document)
        return;
    const quint64 revision = m_editRevision;
    const WritingDocument started = *m_document;
    QPointer<OpenDocument> self(this);
    m_services.saveAs->saveDocumentAs(started, [self, revision, started, after](Expected<WritingDocument, LibraryError> result) {
        if (!self)
            return;
        if (!result) {
            if (!result.error().isCancellation()) {
                self->reportFailure(result.error());
                if (self->m_hasUnsavedChanges)
                    self->setSaveStatus(SaveStatus::unsaved);
            }
            return;
        }
        // Another document opened meanwhile: the saved one's records are already updated.
        if (!self->m_document || self->m_document->id != result->id)
            return;
        // A copy ("Switch to new file" off) leaves the document on its own file, whose edits
        // are still to be written there.
        const bool followsNewFile = result->originalFileURL != started.originalFileURL
            || result->originalFileBookmark != started.originalFileBookmark || result->title != started.title;
        if (!followsNewFile)
            return;
        if (self->m_editRevision != revision) {
            self->applyPersistenceMetadata(*result, started);
            self->setHasUnsavedChanges(true);
            self->setSaveStatus(SaveStatus::unsaved);
            return;
        }
        WritingDocument saved = *result;
        saved.content = self->m_document->content;
        self->m_savedContent = started.content;
        self->m_document = std::move(saved);
        emit self->metadataChanged();
        self->notePersisted(revision);
        self->setHasUnsavedChanges(false);
        self->setSaveStatus(SaveStatus::saved);
        emit self->saveSucceeded(true);
        self->resetStatusAfterSave(std::chrono::seconds(2), after == AfterSaveAs::idleWhateverTheStatus);
    });
}

void OpenDocument::setActualPageCount(std::optional<int> count)
{
    if (count == m_actualPageCount)
        return;
    m_actualPageCount = count;
    emit pageFiguresChanged();
}

void OpenDocument::setZoomLevel(double zoom)
{
    if (zoom == m_zoomLevel)
        return;
    m_zoomLevel = zoom;
    emit pageFiguresChanged();
}

} // namespace mirefell
