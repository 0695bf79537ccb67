#include "services/windows/DocumentPopOutWindowRegistry.h"

#include "platform/TaskScope.h"
#include "platform/Uuid.h"
#include "services/library/OpenDocumentRegistry.h"
#include "services/windows/DocumentWindowSession.h"

#include <QCoreApplication>

namespace mirefell {

DocumentPopOutWindowRegistry& DocumentPopOutWindowRegistry::shared()
{
    static auto* registry = new DocumentPopOutWindowRegistry(QCoreApplication::instance());
    return *registry;
}

DocumentPopOutWindowRegistry::DocumentPopOutWindowRegistry(QObject* parent) : QObject(parent) {}

void DocumentPopOutWindowRegistry::cleanupStaleEntries()
{
    std::erase_if(m_windowsByDocumentID, [](const auto& entry) { return entry.second.isNull(); });
    m_documents.removeIf([](const QPointer<OpenDocumentRegistry>& documents) { return documents.isNull(); });
}

void DocumentPopOutWindowRegistry::registerWindow(QObject* window, const QString& documentID)
{
    cleanupStaleEntries();
    m_windowsByDocumentID[documentID] = window;
}

void DocumentPopOutWindowRegistry::unregisterWindow(QObject* window, const QString& documentID)
{
    const auto found = m_windowsByDocumentID.find(documentID);
    if (found == m_windowsByDocumentID.end())
        return;
    if (found->second.isNull() || (window && found->second.data() == window))
        m_windowsByDocumentID.erase(found);
}

void DocumentPopOutWindowRegistry::registerSession(DocumentWindowSession* session, const QString& documentID)
{
    cleanupStaleEntries();
    const auto id = Uuid::parse(documentID);
    if (!session || !id)
        return;
    // A session holds its document in the library's list from its start; this lists it again
    // after it let go, and makes the library's list one this registry reads.
    OpenDocumentRegistry& documents = session->library().openDocuments();
    documents.open(*id, session->openDocument(), session);
    if (!m_documents.contains(&documents))
        m_documents.append(&documents);
}

void DocumentPopOutWindowRegistry::unregisterSession(DocumentWindowSession* session, const QString& documentID)
{
    if (session) {
        if (const auto id = Uuid::parse(documentID))
            session->library().openDocuments().release(*id, session);
    }
}

bool DocumentPopOutWindowRegistry::hasOpenSession(const QUuid& documentID) const
{
    return session(Uuid::canonical(documentID)) != nullptr;
}

DocumentWindowSession* DocumentPopOutWindowRegistry::session(const QString& documentID) const
{
    const auto id = Uuid::parse(documentID);
    if (!id)
        return nullptr;
    DocumentWindowSession* found = nullptr;
    for (const QPointer<OpenDocumentRegistry>& documents : m_documents) {
        if (!documents)
            continue;
        for (QObject* holder : documents->holders(*id)) {
            if (auto* session = qobject_cast<DocumentWindowSession*>(holder))
                found = session;
        }
    }
    return found;
}

QObject* DocumentPopOutWindowRegistry::window(const QString& documentID) const
{
    const auto found = m_windowsByDocumentID.find(documentID);
    return found == m_windowsByDocumentID.end() ? nullptr : found->second.data();
}

bool DocumentPopOutWindowRegistry::focus(const QString& documentID)
{
    cleanupStaleEntries();
    QObject* found = window(documentID);
    if (!found) {
        m_windowsByDocumentID.erase(documentID);
        return false;
    }
    if (m_raise)
        m_raise(found);
    return true;
}

std::vector<DocumentWindowSession*> DocumentPopOutWindowRegistry::liveSessions()
{
    cleanupStaleEntries();
    // One session per document id, in the order of the ids' text.
    std::map<QString, DocumentWindowSession*> byID;
    for (const QPointer<OpenDocumentRegistry>& documents : std::as_const(m_documents)) {
        for (const QUuid& id : documents->documentIDs()) {
            const QString key = Uuid::canonical(id);
            if (DocumentWindowSession* found = session(key))
                byID[key] = found;
        }
    }
    std::vector<DocumentWindowSession*> sessions;
    for (const auto& [id, session] : byID)
        sessions.push_back(session);
    return sessions;
}

bool DocumentPopOutWindowRegistry::requiresTerminationPreparation()
{
    for (DocumentWindowSession* session : liveSessions()) {
        if (session->requiresClosePreparation())
            return true;
    }
    return false;
}

QCoro::Task<bool> DocumentPopOutWindowRegistry::prepareAllDocumentsForTermination(
    std::function<void(DocumentWindowSession&)> failed)
{
    // Every session is prepared, also one with nothing unsaved: its editor may still hold typing.
    std::vector<QPointer<DocumentWindowSession>> sessions;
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
            if (session && failed)
                failed(*session);
            co_return false;
        }
    }
    co_return true;
}

QCoro::Task<bool> DocumentPopOutWindowRegistry::saveAllBeforeQuitting()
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
        allSaved = allSaved && saved;
    }
    co_return allSaved;
}

} // namespace mirefell
