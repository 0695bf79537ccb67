/*
 * Finds the pop-out sessions among the holders the open-document registry lists, and walks them
 * when the application quits. Lookups by id come down to sessionOf, which liveSessions calls for
 * each listed document, so answers are worked out afresh on every call. Both quitting coroutines
 * first turn liveSessions into weak pointers and then await one session at a time.
 */
#include "services/windows/DocumentPopOutWindowRegistry.h"

#include "platform/Check.h"
#include "platform/TaskScope.h"
#include "platform/Uuid.h"
#include "services/library/OpenDocumentRegistry.h"
#include "services/windows/DocumentWindowSession.h"

#include <QPointer>

#include <map>

namespace mirefell {

bool DocumentPopOutWindowRegistry::hasOpenSession(const QUuid& documentID) const
{
    return session(Uuid::canonical(documentID)) != nullptr;
}

DocumentWindowSession* DocumentPopOutWindowRegistry::session(const QString& documentID) const
{
    const auto id = Uuid::parse(documentID);
    // Text that does not parse as an id gives null, the same answer as a document without a
    // session.
    return id ? sessionOf(*id) : nullptr;
}

DocumentWindowSession* DocumentPopOutWindowRegistry::sessionOf(const QUuid& id) const
{
    MIREFELL_CHECK_GUI_THREAD();
    DocumentWindowSession* found = nullptr;
    for (QObject* holder : m_documents->holders(id)) {
        // Holders may be other objects, for which the cast gives null. The loop runs on after a
        // match, so of two sessions A and B, listed in that order, B is returned.
        if (auto* session = qobject_cast<DocumentWindowSession*>(holder))
            found = session;
    }
    return found;
}

std::vector<DocumentWindowSession*> DocumentPopOutWindowRegistry::liveSessions() const
{
    MIREFELL_CHECK_GUI_THREAD();
    // One session per document id, in the order of the ids' text.
    std::map<QString, DocumentWindowSession*> byID;
    for (const QUuid& id : m_documents->documentIDs()) {
        if (DocumentWindowSession* found = sessionOf(id))
            byID[Uuid::canonical(id)] = found;
    }
    std::vector<DocumentWindowSession*> sessions;
    for (const auto& [id, session] : byID)
        sessions.push_back(session);
    return sessions;
}

bool DocumentPopOutWindowRegistry::requiresTerminationPreparation() const
{
    for (DocumentWindowSession* session : liveSessions()) {
        if (session->requiresClosePreparation())
            return true;
    }
    return false;
}

QCoro::Task<bool> DocumentPopOutWindowRegistry::prepareAllDocumentsForTermination(
    std::function<void(DocumentWindowSession&)> failed) const
{
    // Every session is prepared, also one with nothing unsaved: its editor may still hold typing.
    std::vector<QPointer<DocumentWindowSession>> sessions;
    // Weak pointers, because a window can close while another session is awaited. The list is
    // fixed here: a session opened during the loop is not prepared.
    for (DocumentWindowSession* session : liveSessions())
        sessions.emplace_back(session);
    for (const QPointer<DocumentWindowSession>& session : sessions) {
        if (!session)
            continue; // its window closed meanwhile, after its own preparation
        bool prepared = false;
        try {
            auto preparing = session->prepareForDocumentTransition();
            prepared = co_await std::move(preparing);
        } catch (const TaskScopeEnded&) {
            prepared = false; // the session went away while it was being prepared
        }
        if (!prepared) {
            // Checked again, since the session may have been destroyed during the await; the
            // answer is then still false, but `failed` is not called.
            if (session && failed)
                failed(*session);
            co_return false;
        }
    }
    co_return true;
}

QCoro::Task<bool> DocumentPopOutWindowRegistry::saveAllBeforeQuitting() const
{
    std::vector<QPointer<DocumentWindowSession>> sessions;
    for (DocumentWindowSession* session : liveSessions())
        sessions.emplace_back(session);
    bool allSaved = true;
    for (const QPointer<DocumentWindowSession>& session : sessions) {
        if (!session)
            continue;
        bool saved = false;
        try {
            auto saving = session->saveBeforeQuitting();
            saved = co_await std::move(saving);
        } catch (const TaskScopeEnded&) {
            saved = false;
        }
        // A failure sticks while the loop goes on: true, false, true gives false, with the third
        // session still asked to save. A session already gone leaves the result as it was.
        allSaved = allSaved && saved;
    }
    co_return allSaved;
}

} // namespace mirefell
