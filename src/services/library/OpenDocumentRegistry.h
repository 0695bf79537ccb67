#pragma once
// OpenDocumentRegistry: the one OpenDocument that edits each document, found by the document's
// id, with the holders that edit through it (the main window's library, a pop-out window's
// session). Whoever edits a document takes its OpenDocument from here (acquire): the one listed
// for the id, or one the caller makes when nobody edits it yet, so a document is never edited
// through two objects. Whoever opens a document asks here first: a document another holder
// edits is edited through that holder's object (the main window opening a document a pop-out
// window edits shares the window's object, with the text typed there). An entry goes when its last
// holder lets go, or when its OpenDocument is gone. The registry owns nothing: holders and
// documents are held weakly; an OpenDocument belongs to whoever made it. The main window's
// library is one holder like any other: it acquires the OpenDocument of each document it opens
// and lets go of it when it moves on; it follows a change of the id made in the document itself
// (move).
//
// It also lists the windows that show its documents (a pop-out window, also the notice of a
// document that could not be opened), each under the document it was asked for, so a second
// request for that document brings the window forward. A listed window is no holder: it keeps
// nobody from opening the document.
//
// Each library has one (DocumentManager::openDocuments()), the one list of who edits which of
// its documents and which window shows them: the pop-out windows' sessions are read from here
// (DocumentPopOutWindowRegistry is a view of them), nothing keeps a list of its own. GUI thread
// only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>

namespace mirefell {

class OpenDocument;

class OpenDocumentRegistry : public QObject {
    Q_OBJECT
public:
    explicit OpenDocumentRegistry(QObject* parent = nullptr);
    ~OpenDocumentRegistry() override;

    // Makes an OpenDocument for an id nobody edits yet.
    using Make = std::function<std::shared_ptr<OpenDocument>()>;
    // Open-or-get: `holder` edits `id` through the OpenDocument already listed for it, or, when
    // there is none, through the one `make` gives, which is listed. The answer is the one
    // listed, with a share in keeping it when it was made here (whoever edits it keeps it
    // alive); one listed through open() or move() is kept by its lister, and the answer keeps
    // nothing. A null id lists nothing: the answer is what `make` gives.
    [[nodiscard]] std::shared_ptr<OpenDocument> acquire(const QUuid& id, QObject* holder, const Make& make);
    // acquire() with an OpenDocument its caller keeps. The answer is the one listed: the
    // candidate only when nobody edits `id` yet; otherwise the candidate is refused and the
    // caller edits the answer.
    [[nodiscard]] OpenDocument& open(const QUuid& id, OpenDocument& candidate, QObject* holder);
    // `holder` edits `document` under `to` now instead of `from` (a null id: none), as when a
    // write gives the document another id. It lets go of `from`: an entry edited through
    // `document` goes whole, since whoever else held `from` held that very object, and whoever
    // shared it through acquire() shares it under `to`. Refused when another object edits `to`:
    // false, and nothing changes.
    [[nodiscard]] bool move(OpenDocument& document, QObject* holder, const QUuid& from, const QUuid& to);
    // `holder` lets go of `id`; after the last holder the entry goes.
    void release(const QUuid& id, const QObject* holder);

    // The OpenDocument that edits `id`; none when nobody holds it.
    OpenDocument* document(const QUuid& id) const;
    // The ids of the documents someone holds, in order.
    QList<QUuid> documentIDs() const;
    QList<QObject*> holders(const QUuid& id) const;
    // Whether someone other than `holder` edits `id`.
    bool isHeldBesides(const QUuid& id, const QObject* holder) const;

    // Brings the window of a holder, or a listed window, to the front (restored when
    // minimised, raised and activated); the window layer gives it.
    using Raise = std::function<void(QObject* holderOrWindow)>;
    void setRaise(Raise raise) { m_raise = std::move(raise); }
    // Brings forward the window of a holder of `id` other than `except`; false when there is none.
    bool focus(const QUuid& id, const QObject* except = nullptr);

    // Lists `window` under `documentID` (the canonical id text, or the text that was asked for
    // when it names no document), replacing an older entry.
    void listWindow(const QString& documentID, QObject* window);
    // Removes the entry only when it holds this very window, or when its window is gone.
    void unlistWindow(const QString& documentID, const QObject* window);
    QObject* window(const QString& documentID) const;
    // Brings the window listed under `documentID` to the front; false when it has none.
    bool focusWindow(const QString& documentID);

private:
    struct Entry {
        QPointer<OpenDocument> document;
        // Set when the document was made through acquire(): its holders keep it.
        std::weak_ptr<OpenDocument> kept;
        QList<QPointer<QObject>> holders;
    };
    // The live holders of `id`'s entry; an entry without any is dropped.
    Entry* liveEntry(const QUuid& id);
    const Entry* liveEntry(const QUuid& id) const;

    // `mutable`: lookups drop what has gone.
    mutable std::map<QUuid, Entry> m_entries;
    // Held weakly: an entry whose window is gone is dropped at the next listing or focus.
    std::map<QString, QPointer<QObject>> m_windows;
    Raise m_raise;
};

} // namespace mirefell
