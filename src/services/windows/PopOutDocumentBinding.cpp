/*
 * Passes the editor screen's save, export, history and error calls on to a pop-out window's
 * session. The session is checked before each use, as it can be destroyed before this binding;
 * saving and showing errors then do nothing.
 */
#include "services/windows/PopOutDocumentBinding.h"

#include "services/library/LibraryDocumentBinding.h"
#include "services/windows/DocumentWindowSession.h"

namespace mirefell {

namespace {
// The arguments are taken by value because the coroutine can outlive the lambda call that starts
// it. A session gone by then gives the history-changed failure instead of a restore.
QCoro::Task<Expected<std::optional<QString>, QString>> restoreSessionRevision(QPointer<DocumentWindowSession> session,
                                                                              QString revision)
{
    if (!session)
        co_return Unexpected(LibraryError::historyChanged().description());
    auto task = session->restoreRevision(revision);
    co_return describeLibraryFailure(co_await std::move(task));
}
} // namespace

PopOutDocumentBinding::PopOutDocumentBinding(DocumentWindowSession& session, QObject* parent)
    : OpenDocumentBinding(session.openDocument(), &session.library(), parent), m_session(&session)
{
    setEditedBy(&session);
}

std::optional<VersionHistoryOperations> PopOutDocumentBinding::history() const
{
    if (!m_session)
        return std::nullopt;
    // Each operation reads the session's document when it runs.
    QPointer<DocumentWindowSession> weak = m_session;
    VersionHistoryOperations ops =
        libraryHistoryOperations(&m_session->library(), [weak] { return weak ? weak->document().id : QUuid(); });
    // The library's restore is swapped for the session's, which refuses manual saves, Save As and
    // renames while it runs.
    ops.restore = [weak](QString revision) { return restoreSessionRevision(weak, revision); };
    return ops;
}

QCoro::Task<Expected<QString, QString>> PopOutDocumentBinding::exportSubmissionDocX()
{
    if (!m_session)
        return EditableDocument::exportSubmissionDocX();
    return m_session->exportSubmissionDocX();
}

void PopOutDocumentBinding::save()
{
    if (m_session)
        m_session->manualSave();
}

void PopOutDocumentBinding::saveAs()
{
    if (m_session)
        m_session->saveAs();
}

void PopOutDocumentBinding::showError(const QString& message)
{
    if (m_session)
        m_session->presentError(message);
}

} // namespace mirefell
