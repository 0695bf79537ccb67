/*
 * Shortens the analysed text to a title and passes it with the result to a ScoreTrackingService,
 * which is built anew for each call over the stored context.
 */
#include "viewmodels/EditorPanelScoreHistory.h"

#include "services/insights/ScoreTrackingService.h"

#include <QTextBoundaryFinder>

namespace mirefell {

QString EditorPanelScoreHistory::opening(const QString& text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int characters = 0;
    // A text of exactly 50 graphemes leaves the loop with the count at 50 and is still returned
    // whole.
    while (characters < 50 && graphemes.toNextBoundary() >= 0)
        ++characters;
    return characters < 50 ? text : text.left(graphemes.position());
}

void EditorPanelScoreHistory::record(const WritingAnalysisResult& result, const QString& text)
{
    if (m_context)
        ScoreTrackingService(*m_context).recordScore(result, std::nullopt, opening(text));
}

std::optional<double> EditorPanelScoreHistory::trend() const
{
    if (!m_context)
        return std::nullopt;
    return ScoreTrackingService(*m_context).scoreTrend(7);
}

} // namespace mirefell
