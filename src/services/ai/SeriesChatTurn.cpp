// The spine of a series chat turn.

#include "services/ai/AIChatTurnRunner.h"

namespace mirefell::ai {

// The co_return makes this a coroutine, so the caller gets a task to await and not a plain bool.
// The task's answer is false whatever is asked, and no argument is read or changed.
QCoro::Task<bool> AIChatTurnRunner::sendSeriesMessage(QString question, DocumentManager& documents, QString seriesID,
                                                      bool forceSeriesSearch, ParagraphIndexDatabase& index,
                                                      SeriesChatClassifier classify, std::optional<QString> selectedText)
{
    Q_UNUSED(question);
    Q_UNUSED(documents);
    Q_UNUSED(seriesID);
    Q_UNUSED(forceSeriesSearch);
    Q_UNUSED(index);
    Q_UNUSED(classify);
    Q_UNUSED(selectedText);
    co_return false;
}

} // namespace mirefell::ai
