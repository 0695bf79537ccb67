#include "views/ai/AIAssistantSheet.h"

namespace mirefell {

AIAssistantSheet::AIAssistantSheet(std::optional<QString> documentId, std::optional<QString> seriesId,
                                   DocumentManager* seriesDocuments, QSet<QUuid> seriesMemberIDs,
                                   CitationOpener openSeriesCitation, std::optional<QString> documentContext,
                                   std::optional<QString> selectedText, TextCallback onInsertToDocument,
                                   TextCallback onReplaceSelection, store::ModelContext* context, QWidget* parent,
                                   std::optional<AIAssistantViewModel::Dependencies> dependencies)
    : QDialog(parent)
    , m_documentId(std::move(documentId))
    , m_seriesId(std::move(seriesId))
    , m_seriesDocuments(seriesDocuments)
    , m_seriesMemberIDs(std::move(seriesMemberIDs))
    , m_openSeriesCitation(std::move(openSeriesCitation))
    , m_documentContext(std::move(documentContext))
    , m_selectedText(std::move(selectedText))
    , m_onInsertToDocument(std::move(onInsertToDocument))
    , m_onReplaceSelection(std::move(onReplaceSelection))
    , m_context(context)
    , m_viewModel(dependencies ? std::make_unique<AIAssistantViewModel>(std::move(*dependencies))
                               : std::make_unique<AIAssistantViewModel>())
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("AI Assistant"));
}

AIAssistantSheet::~AIAssistantSheet() = default;

void AIAssistantSheet::setDocumentId(const std::optional<QString>& documentId)
{
    if (documentId == m_documentId)
        return;
    m_documentId = documentId;
    m_viewModel->setCurrentDocumentId(documentId);
}

void AIAssistantSheet::setSeriesId(const std::optional<QString>& seriesId)
{
    if (seriesId == m_seriesId)
        return;
    m_seriesId = seriesId;
    m_viewModel->setCurrentSeriesId(seriesId);
}

void AIAssistantSheet::setSeriesMemberIDs(const QSet<QUuid>& ids) { m_seriesMemberIDs = ids; }

void AIAssistantSheet::setDocumentContext(const std::optional<QString>& documentContext)
{
    if (documentContext == m_documentContext)
        return;
    m_documentContext = documentContext;
    m_viewModel->updateDocumentContextSource(documentContext);
}

void AIAssistantSheet::setSelectedText(const std::optional<QString>& selectedText) { m_selectedText = selectedText; }

void AIAssistantSheet::setOnReplaceSelection(TextCallback onReplaceSelection)
{
    m_onReplaceSelection = std::move(onReplaceSelection);
}

void AIAssistantSheet::setOnInsertToDocument(TextCallback onInsertToDocument)
{
    m_onInsertToDocument = std::move(onInsertToDocument);
}

bool AIAssistantSheet::hasSelectedText() const { return m_selectedText && !m_selectedText->isEmpty(); }

} // namespace mirefell
