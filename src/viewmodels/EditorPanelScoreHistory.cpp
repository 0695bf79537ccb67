#include "viewmodels/EditorPanelScoreHistory.h"

#include "services/insights/ScoreTrackingService.h"

namespace mirefell {

void EditorPanelScoreHistory::setDocument(const std::optional<QString>& documentId, const QString& documentTitle)
{
    m_documentId = documentId;
    m_documentTitle = documentTitle;
}

void EditorPanelScoreHistory::record(const WritingAnalysisResult& result)
{
    if (m_context)
        ScoreTrackingService(*m_context).recordScore(result, m_documentId, m_documentTitle);
}

std::optional<double> EditorPanelScoreHistory::trend() const
{
    if (!m_context)
        return std::nullopt;
    return ScoreTrackingService(*m_context).scoreTrend(7);
}

} // namespace mirefell
