/*
 * Lets an editor screen reach an open document through one narrow interface and exports that
 * document for submission. The binding keeps no text of its own: reads, edits and saves go
 * straight to the OpenDocument it refers to, whose change signal it passes on. An export works on
 * a snapshot taken when it starts.
 */
#include "views/editor/EditableDocument.h"

#include "services/library/DocumentManager.h"
#include "services/library/OpenDocument.h"

#include <QUuid>

namespace mirefell {

QCoro::Task<Expected<QString, QString>> EditableDocument::exportSubmissionDocX()
{
    return exportSubmissionThrough(DocumentManager::shared());
}

QCoro::Task<Expected<QString, QString>> EditableDocument::exportSubmissionThrough(DocumentManager& library)
{
    // This copy lives in the coroutine's frame, so it stays valid across the wait below; `library`
    // is only a reference and must outlive the task.
    const std::optional<WritingDocument> document = snapshot();
    if (!document)
        co_return Unexpected(tr("No document is currently open."));
    // Built before the wait: g++ 12 mishandles argument temporaries inside co_await.
    auto exporting = library.exportAsSubmissionDocX(*document, std::nullopt);
    auto result = co_await std::move(exporting);
    if (!result)
        co_return Unexpected(result.error().description());
    co_return *result;
}

OpenDocumentBinding::OpenDocumentBinding(OpenDocument& document, QObject* parent)
    : EditableDocument(parent), m_document(document)
{
    // Signal to signal: origin and revision arrive unchanged, which lets a screen recognise its
    // own write.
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
    // Only a text that setContent reports as taken marks the document modified.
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
