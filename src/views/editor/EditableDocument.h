#pragma once
// The document an editor screen edits, as the screen sees it: its text, whether it takes an
// edit now, the edit itself, Save and Save As. The screen knows its own write when the text
// change comes back (the origin it passed) and a change it has already shown (the content
// revision it remembers and the one the change reports), so it never compares texts to tell an
// echo from news.

#include "models/writing/WritingDocument.h"
#include "platform/text/AttributedString.h"

#include <QObject>

#include <optional>

namespace mirefell {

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
    virtual void save() = 0;
    virtual void saveAs() = 0;

signals:
    // The text changed; `origin` is who changed it (none: not an editor), `revision` the
    // content revision it now has.
    void contentsChanged(const QObject* origin, quint64 revision);
};

// The screen's view of an OpenDocument: the main window's library document or a pop-out's.
class OpenDocumentBinding : public EditableDocument {
    Q_OBJECT
public:
    explicit OpenDocumentBinding(OpenDocument& document, QObject* parent = nullptr);

    AttributedString content() const override;
    std::optional<WritingDocument> snapshot() const override;
    quint64 contentRevision() const override;
    bool acceptsEdits(const QString& documentID) const override;
    void commitEdit(const AttributedString& text, const QObject* origin) override;
    void save() override;
    void saveAs() override;

private:
    OpenDocument& m_document;
};

} // namespace mirefell
