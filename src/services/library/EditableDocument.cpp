#include "services/library/EditableDocument.h"

#include "services/library/DocumentManager.h"
#include "services/library/OpenDocument.h"
#include "services/library/LibraryDocumentExports.h"

#include <QUuid>

namespace mirefell {

namespace {
// The submission DOCX of `document` through `library` (none: the export fails).
QCoro::Task<Expected<QString, QString>> exportSnapshot(DocumentManager* library, std::optional<WritingDocument> document)
{
    if (!document || !library)
        co_return Unexpected(EditableDocument::tr("No document is currently open."));
    // Built before the wait: g++ 12 mishandles argument temporaries inside co_await.
    auto exporting = library->exports().exportAsSubmissionDocX(*document, std::nullopt);
    auto result = co_await std::move(exporting);
    if (!result)
        co_return Unexpected(result.error().description());
    co_return *result;
}
} // namespace

QCoro::Task<Expected<QString, QString>> EditableDocument::exportSubmissionDocX()
{
    return exportSnapshot(m_library, snapshot());
}

OpenDocumentBinding::OpenDocumentBinding(OpenDocument& document, DocumentManager* library, QObject* parent)
    : EditableDocument(parent)
{
    setLibrary(library);
    follow(document);
}

OpenDocumentBinding::OpenDocumentBinding(DocumentManager& library, QObject* parent) : EditableDocument(parent)
{
    setLibrary(&library);
    follow(library.openDocument());
    // Told before the next document arrives in it, so its text reaches the screen as any
    // other change does.
    connect(&library, &DocumentManager::openDocumentChanged, this, [this, &library] {
        follow(library.openDocument());
        // One that already holds its document (another window edits it) brings no change of its
        // own: its text is news to this window's editor now.
        if (library.openDocument().isOpen())
            emit contentsChanged(nullptr, contentRevision());
    });
}

void OpenDocumentBinding::follow(OpenDocument& document)
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = &document;
    connect(m_document, &OpenDocument::contentsChanged, this, &EditableDocument::contentsChanged);
}

AttributedString OpenDocumentBinding::content() const
{
    return m_document->document() ? m_document->document()->content : AttributedString();
}

std::optional<WritingDocument> OpenDocumentBinding::snapshot() const
{
    return m_document->document();
}

quint64 OpenDocumentBinding::contentRevision() const
{
    return m_document->contentRevision();
}

bool OpenDocumentBinding::acceptsEdits(const QString& documentID) const
{
    return m_document->acceptsEdits(QUuid::fromString(documentID));
}

void OpenDocumentBinding::commitEdit(const AttributedString& text, const QObject* origin)
{
    if (m_document->setContent(text, origin))
        m_document->markModified(m_editedBy);
}

void OpenDocumentBinding::noteHeldEdit()
{
    m_document->noteHeldEdit();
}

void OpenDocumentBinding::save()
{
    m_document->manualSave();
}

void OpenDocumentBinding::saveAs()
{
    m_document->saveAs();
}

void OpenDocumentBinding::setActualPageCount(std::optional<int> count)
{
    m_document->setActualPageCount(count);
}

void OpenDocumentBinding::setZoomLevel(double zoom)
{
    m_document->setZoomLevel(zoom);
}

} // namespace mirefell
