#include "views/editor/EditableDocument.h"

#include "services/library/OpenDocument.h"

#include <QUuid>

namespace mirefell {

OpenDocumentBinding::OpenDocumentBinding(OpenDocument& document, QObject* parent)
    : EditableDocument(parent), m_document(document)
{
    connect(&m_document, &OpenDocument::contentsChanged, this, &EditableDocument::contentsChanged);
}

AttributedString OpenDocumentBinding::content() const
{
    return m_document.document() ? m_document.document()->content : AttributedString();
}

std::optional<WritingDocument> OpenDocumentBinding::snapshot() const
{
    return m_document.document();
}

quint64 OpenDocumentBinding::contentRevision() const
{
    return m_document.contentRevision();
}

bool OpenDocumentBinding::acceptsEdits(const QString& documentID) const
{
    return m_document.acceptsEdits(QUuid::fromString(documentID));
}

void OpenDocumentBinding::commitEdit(const AttributedString& text, const QObject* origin)
{
    if (m_document.setContent(text, origin))
        m_document.markModified();
}

void OpenDocumentBinding::save()
{
    m_document.manualSave();
}

void OpenDocumentBinding::saveAs()
{
    m_document.saveAs();
}

} // namespace mirefell
