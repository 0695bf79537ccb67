#pragma once
// The document an editor screen edits, as the screen sees it: its text, whether it takes an
// edit now, the edit itself, Save and Save As, its version history and submission export, and
// what the screen reports back (the pages it lays the text out on, the zoom, a failure to show
// the author). The screen asks its document for all of these; the document's window decides
// where they go. The screen knows its own write when the text change comes back (the origin
// it passed) and a change it has already shown (the content revision it remembers), so it
// never compares texts to tell an echo from news.

#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "services/library/VersionHistoryOperations.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mirefell {

class DocumentManager;
class OpenDocument;

class EditableDocument : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual AttributedString content() const = 0;
    // The whole document as it stands (for exports of this screen's document).
    virtual std::optional<WritingDocument> snapshot() const = 0;
    // Counts the changes of the text; it moves with every change contentsChanged reports, and
    // with nothing else (a rename, a save, the saved state).
    virtual quint64 contentRevision() const = 0;
    // Whether the screen showing `documentID` may change the text now (not while a revision is
    // restored, not once another document took its place).
    virtual bool acceptsEdits(const QString& documentID) const = 0;
    // One accepted edit by `origin`: the new text, counted as an edit of the document. A text
    // equal to the document's is no edit: the content revision stays where it was.
    virtual void commitEdit(const AttributedString& text, const QObject* origin) = 0;
    // The screen's editor holds typing it has not committed yet; a document that saves on its
    // own counts it towards its next save (which asks the editor for it).
    virtual void noteHeldEdit() {}
    virtual void save() = 0;
    virtual void saveAs() = 0;

    // ---- beyond the text -------------------------------------------------------------------
    // The document's revisions; none: the history area stays empty.
    virtual std::optional<VersionHistoryOperations> history() const { return std::nullopt; }
    // Writes the submission DOCX of the document somewhere temporary and answers its path, or
    // the failure in the author's words. By default the library handed in exports snapshot():
    // this document, never whichever one is open elsewhere.
    virtual QCoro::Task<Expected<QString, QString>> exportSubmissionDocX();
    // The library whose exporter writes the default submission export (none: it fails).
    void setLibrary(DocumentManager* library) { m_library = library; }
    DocumentManager* library() const { return m_library; }
    // The pages the screen lays the text out on (none in the continuous editor) and its zoom.
    virtual void setActualPageCount(std::optional<int> count) { (void)count; }
    virtual void setZoomLevel(double zoom) { (void)zoom; }
    // A failure the screen met, for the document's window to show.
    virtual void showError(const QString& message) { (void)message; }

signals:
    // The text changed; `origin` is who changed it (none: not an editor), `revision` the
    // content revision it now has.
    void contentsChanged(const QObject* origin, quint64 revision);

private:
    DocumentManager* m_library = nullptr;
};

// The screen's view of an OpenDocument: the main window's library document or a pop-out's.
// `library` writes its default submission export.
class OpenDocumentBinding : public EditableDocument {
    Q_OBJECT
public:
    OpenDocumentBinding(OpenDocument& document, DocumentManager* library, QObject* parent = nullptr);
    // The library's open document, whichever OpenDocument edits it: the binding follows the
    // library to each one it hands out.
    explicit OpenDocumentBinding(DocumentManager& library, QObject* parent = nullptr);

    AttributedString content() const override;
    std::optional<WritingDocument> snapshot() const override;
    quint64 contentRevision() const override;
    bool acceptsEdits(const QString& documentID) const override;
    void commitEdit(const AttributedString& text, const QObject* origin) override;
    void noteHeldEdit() override;
    void save() override;
    void saveAs() override;
    // The page figures are the document's own.
    void setActualPageCount(std::optional<int> count) override;
    void setZoomLevel(double zoom) override;

protected:
    // The holder whose window edits through this binding (a pop-out window's session; none:
    // the main window's library): each edit is marked as that holder's.
    void setEditedBy(const QObject* holder) { m_editedBy = holder; }

private:
    // Edits go to `document` from now on, and its text changes are reported.
    void follow(OpenDocument& document);

    OpenDocument* m_document = nullptr;
    const QObject* m_editedBy = nullptr;
};

} // namespace mirefell
