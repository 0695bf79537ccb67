#pragma once
// The pop-out windows' sessions of one library, as its OpenDocumentRegistry lists them: a view,
// not a list of its own. A session is a holder of its document in that registry from its start,
// and the windows are listed there too (OpenDocumentRegistry::listWindow), so the registry stays
// the one list of who edits which document. The view keeps nothing alive and holds no state
// beside the registry it reads: any number of views of one registry see the same sessions.
//
// When the application quits, every live session is prepared, one after the other; when it ends
// without asking, every one writes what it holds. The composition root builds the view
// (ApplicationDelegate owns one) and hands it to whoever quits.
//
// GUI thread only.

#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class QString;

namespace mirefell {

class DocumentWindowSession;
class OpenDocumentRegistry;

class DocumentPopOutWindowRegistry {
public:
    explicit DocumentPopOutWindowRegistry(OpenDocumentRegistry& documents) : m_documents(&documents) {}

    // Whether a live session edits the document.
    bool hasOpenSession(const QUuid& documentID) const;
    // The session listed last for the document.
    DocumentWindowSession* session(const QString& documentID) const;

    // Whether some live session still has work before it may go.
    bool requiresTerminationPreparation() const;
    // Prepares every live session in turn; stops at the first that fails (the later ones are
    // not asked) and answers false then. `failed` is told which session failed.
    QCoro::Task<bool> prepareAllDocumentsForTermination(std::function<void(DocumentWindowSession&)> failed = {}) const;

    // When the application ends without asking: every live session writes what it holds
    // (saveBeforeQuitting), one after the other; a failure does not stop the others. True when
    // every one succeeded.
    QCoro::Task<bool> saveAllBeforeQuitting() const;

    // The live sessions, in the order of their document ids.
    std::vector<DocumentWindowSession*> liveSessions() const;

private:
    DocumentWindowSession* sessionOf(const QUuid& id) const;

    OpenDocumentRegistry* m_documents;
};

} // namespace mirefell
