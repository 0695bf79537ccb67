#pragma once
// The open pop-out document windows, each found by its document id (the canonical upper-case
// UUID text), and a view of their sessions. The sessions are not kept here: a session is a
// holder of its document in its library's OpenDocumentRegistry, the one list of who edits which
// document (and the one source of the open document), and every question about the sessions of
// a registered library reads that list. Nothing here
// keeps a window or a session alive: windows are held weakly, and an entry whose window is
// gone is dropped at the next clean-up.
//
// A pop-out window asks focus() before it opens a document: a window that edits it already
// comes forward instead (also the notice of a document that could not be opened). The main
// window's library asks its OpenDocumentRegistry before it opens or restores a document. When
// the application quits, every live session is prepared, one after the other.
//
// GUI thread only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <vector>

namespace mirefell {

class DocumentWindowSession;
class OpenDocumentRegistry;

class DocumentPopOutWindowRegistry : public QObject {
    Q_OBJECT
public:
    static DocumentPopOutWindowRegistry& shared();
    explicit DocumentPopOutWindowRegistry(QObject* parent = nullptr);

    // Brings a window to the front (restores it when minimised, raises and activates it). The
    // window layer gives it; without one focus() only answers whether there is a window.
    using Raise = std::function<void(QObject* window)>;
    void setRaise(Raise raise) { m_raise = std::move(raise); }

    // Stores the window under `documentID`, replacing an older entry.
    void registerWindow(QObject* window, const QString& documentID);
    // Removes the entry only when it holds this very window, or when its window is gone.
    void unregisterWindow(QObject* window, const QString& documentID);
    void registerSession(DocumentWindowSession* session, const QString& documentID);
    void unregisterSession(DocumentWindowSession* session, const QString& documentID);

    // Whether a live session edits the document.
    bool hasOpenSession(const QUuid& documentID) const;
    // The session registered last for the document.
    DocumentWindowSession* session(const QString& documentID) const;
    QObject* window(const QString& documentID) const;
    // Brings the document's window to the front; false when it has none.
    bool focus(const QString& documentID);

    // Whether some live session still has work before it may go.
    bool requiresTerminationPreparation();
    // Prepares every live session in turn; stops at the first that fails (the later ones are
    // not asked) and answers false then. `failed` is told which session failed.
    QCoro::Task<bool> prepareAllDocumentsForTermination(std::function<void(DocumentWindowSession&)> failed = {});

    // When the application ends without asking: every live session writes what it holds
    // (saveBeforeQuitting), one after the other; a failure does not stop the others. True when
    // every one succeeded.
    QCoro::Task<bool> saveAllBeforeQuitting();

    // The live sessions, in the order of their document ids.
    std::vector<DocumentWindowSession*> liveSessions();

private:
    void cleanupStaleEntries();

    // The open-document registries of the libraries whose sessions registered here.
    QList<QPointer<OpenDocumentRegistry>> m_documents;
    std::map<QString, QPointer<QObject>> m_windowsByDocumentID;
    Raise m_raise;
};

} // namespace mirefell
