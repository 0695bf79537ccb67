// The restore of a revision into the document open in the main window, the command
// notifications the library posts, and saving before the application quits.
#include "services/library/DocumentManager_p.h"

#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/EditorContentSyncBarrier.h"
#include "services/library/OpenDocumentRegistry.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>


namespace mirefell {

Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

using namespace std::chrono_literals;

namespace {
Unexpected<LibraryError> changed()
{
    return Unexpected(LibraryError::historyChanged());
}
} // namespace

void DocumentManager::Impl::setRestoringRevision(bool restoring)
{
    // Setting the value it already has does nothing, so listeners get one signal per real change.
    if (m_isRestoringRevision == restoring)
        return;
    m_isRestoringRevision = restoring;
    // Holding saves follows the flag in both directions, and both are set before the signal, so a
    // slot that reacts to it sees them agree.
    open().setHoldsSaves(restoring);
    emit q.isRestoringRevisionChanged();
}

std::function<QCoro::Task<void>()> DocumentManager::Impl::editorSettle()
{
    if (m_options.editorSyncSettle)
        return m_options.editorSyncSettle;
    // The clock is tracked weakly: if it is destroyed before the wait starts, the task ends at
    // once instead of sleeping. The coroutine reads this capture through the closure, so the
    // returned function must stay alive until its task has finished.
    QPointer<Clock> clock(m_clock);
    return [clock]() -> QCoro::Task<void> {
        if (clock)
            co_await clock->sleep(EditorContentSyncBarrier::defaultSettleInterval);
    };
}

QCoro::Task<bool> DocumentManager::Impl::awaitEditorHandOver(std::function<void()> onPending)
{
    const QString scopeID = pendingEditorSyncScopeID();
    // Kept as a local so that the closure lives in this frame for the whole wait.
    const auto settle = editorSettle();
    // Built before the wait: g++ 12 frees the temporaries of a co_await expression twice.
    auto waiting = EditorContentSyncBarrier::waitForPendingSync(scopeID, onPending, settle, commandCenter());
    co_return co_await m_scope(std::move(waiting));
}

QCoro::Task<Expected<std::optional<QString>, LibraryError>> DocumentManager::restoreActiveRevision(QString revisionID,
                                                                                                  QUuid documentID)
{
    // Refuses before any state changes: another restore is running, a different document or none
    // is open, or the document is also held elsewhere or in a pop-out window. Without the pop-out
    // hook that last check is skipped.
    if (d->m_isRestoringRevision || !d->open().document() || d->open().document()->id != documentID
        || openDocuments().isHeldBesides(documentID, this)
        || (d->m_options.hasOpenPopOutSession && d->m_options.hasOpenPopOutSession(documentID)))
        co_return changed();
    // Set before the first suspension, so a second call arriving during the wait is turned away by
    // the check above.
    d->setRestoringRevision(true);
    auto selected = co_await d->m_scope(d->m_revisions.selectRestoreRevision(revisionID, documentID));
    if (!selected) {
        d->setRestoringRevision(false);
        co_return Unexpected(selected.error());
    }
    // Every failure from here on must go through this, which ends the restore preparation as well
    // as clearing the flag.
    const auto fail = [&](LibraryError error) -> Unexpected<LibraryError> {
        d->m_revisions.endRestorePreparation(documentID);
        d->setRestoringRevision(false);
        return Unexpected(std::move(error));
    };

    // The editor hands over what it still holds, no write is left running, and the draft on
    // screen is saved: the restore then replaces exactly what is on disk.
    auto handOver = d->awaitEditorHandOver();
    const bool handedOver = co_await d->m_scope(std::move(handOver));
    if (!handedOver)
        co_return fail(LibraryError::historyChanged());
    co_await d->m_scope(d->m_writer.drainSaves(documentID));
    cancelPendingSave();
    // The open document can change during each wait, so its id is checked again after them, here
    // and after the save.
    if (!d->open().document() || d->open().document()->id != documentID)
        co_return fail(LibraryError::historyChanged());
    d->flushTrackedRefresh();
    const bool saved = co_await d->m_scope(saveCurrentDocument(true));
    if (!saved || !d->open().document() || d->open().document()->id != documentID)
        co_return fail(LibraryError::historyChanged());

    // Handed to the restore so it can ask again later: it turns false once another document is
    // open or a new edit is unsaved.
    const std::function<bool()> isCurrent = [this, documentID] {
        return d->open().document() && d->open().document()->id == documentID && !d->open().hasUnsavedChanges();
    };
    // A copy, since the open document may be replaced while the restore is suspended.
    const WritingDocument replacing = *d->open().document();
    auto restored = co_await d->m_scope(d->m_revisions.restoreRevision(*selected, replacing, isCurrent));
    if (!restored)
        co_return fail(restored.error());

    // The restored text is put in place while saves are still held; only then is the flag cleared.
    d->open().takeRestored(restored->document);
    d->m_revisions.endRestorePreparation(documentID);
    d->setRestoringRevision(false);
    co_return restored->warning;
}

// ---- commands and quitting -----------------------------------------------------------------

CommandCenter& DocumentManager::Impl::commandCenter() const
{
    return m_options.commandCenter ? *m_options.commandCenter : CommandCenter::shared();
}

void DocumentManager::Impl::postDocumentRenamedNotification(const WritingDocument& document)
{
    commandCenter().post(CommandNames::documentRenamed, QVariant(),
                         QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(document.id)},
                                     {QStringLiteral("title"), document.title}});
}

QCoro::Task<bool> DocumentManager::saveBeforeQuitting()
{
    bool safe = true;
    // During a restore the hand-over and the save are skipped and the result stays true; the
    // stores below are still flushed.
    if (!d->m_isRestoringRevision) {
        auto handOver = d->awaitEditorHandOver();
        const bool handedOver = co_await d->m_scope(std::move(handOver));
        cancelPendingSave();
        d->flushTrackedRefresh();
        // Quitting never gives up typed text: unsaved edits are written whatever the autosave
        // setting says.
        auto saving = d->open().saveNow();
        safe = co_await d->m_scope(std::move(saving));
        // A failed hand-over does not stop the save, but it makes the result false: saved true
        // with handed over false gives false.
        safe = safe && handedOver;
    }
    // Runs even when the save failed, so pending list changes are still written.
    d->m_catalog.flushPendingStores();
    if (RevisionSnapshotStore* store = d->m_revisions.existingRevisionSnapshots())
        co_await d->m_scope(store->drain());
    co_return safe;
}

} // namespace mirefell
