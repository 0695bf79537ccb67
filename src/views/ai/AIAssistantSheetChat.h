#pragma once

// The assistant sheet's chat: the transcript of the current chat's newest messages with the
// "Chat compressed" card and the older-messages notice above them, the reply being streamed
// and the suggestions awaiting review under them. The sheet says how each message is shown
// (the row makers it hands to refresh()); the chat lays them out.

#include "views/ai/ChatTranscriptView.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace mirefell {

class AIAssistantViewModel;
class AIChatProposalsSection;
struct AIActionOutcome;

class AIAssistantSheetChat : public QWidget {
    Q_OBJECT
public:
    // The rows of each message in the transcript, by kind: its bubble, then a series reply's citations.
    static constexpr size_t bubbleRows = 0;
    static constexpr size_t citationRows = 1;

    // `surface` is the sheet: the transcript's bubbles take the chat text size set there.
    // `showOutcome` shows what a suggestion's review did.
    AIAssistantSheetChat(AIAssistantViewModel& model, QWidget* surface,
                         std::function<void(const AIActionOutcome&)> showOutcome);

    ChatTranscriptView* transcript() const { return m_transcript; }
    // Shows the current chat's window of messages, each as the rows `kinds` make for it.
    void refresh(const std::vector<ChatTranscriptView::RowMaker>& kinds, bool surfaceShown);
    // Colours held in palettes, after a change of the appearance.
    void applyColors(const QWidget* reference);

private:
    AIAssistantViewModel& m_model;
    ChatTranscriptView* m_transcript = nullptr;
    QWidget* m_compactionCard = nullptr;
    QWidget* m_olderNotice = nullptr;
    AIChatProposalsSection* m_proposals = nullptr;
};

} // namespace mirefell
