/*
 * Builds one transcript column in the constructor and afterwards only shows, hides and refills its
 * rows. Two leading rows, the streaming row and the suggestions section are added once. refresh()
 * then reads the session, the message window and the streaming flag from the view model on each
 * call, so no chat state is kept here. The view model is held by reference and has to outlive the
 * widget.
 */
#include "views/ai/AIAssistantSheetChat.h"

#include "models/ai/ChatSession.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "views/ai/AIChatProposalsSection.h"
#include "views/ai/AIChatSurfaceControls.h"
#include "views/ai/AIChatSurfaceParts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace mirefell {

AIAssistantSheetChat::AIAssistantSheetChat(AIAssistantViewModel& model, QWidget* surface,
                                           std::function<void(const AIActionOutcome&)> showOutcome)
    : m_model(model)
{
    setObjectName(QStringLiteral("aiSheetChat"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_transcript = new ChatTranscriptView(ChatTranscriptView::Style{16, false}, surface);
    m_transcript->setObjectName(QStringLiteral("aiSheetTranscript"));

    m_compactionCard = new AIChatCompactionCard;
    m_compactionCard->setObjectName(QStringLiteral("aiSheetCompactionCard"));
    m_transcript->addLeadingRow(m_compactionCard);

    m_olderNotice = new QWidget;
    m_olderNotice->setObjectName(QStringLiteral("aiSheetOlderNotice"));
    auto* older = new QHBoxLayout(m_olderNotice);
    older->setContentsMargins(0, 0, 0, 0);
    older->setSpacing(8);
    older->addWidget(new SymbolView(QStringLiteral("clock.arrow.circlepath"), 12, AppTheme::Colors::textSecondary));
    auto* olderText = new ThemeLabel(QCoreApplication::translate("AIAssistantSheet",
                                                                 "Older messages are hidden to keep the chat responsive."),
                                     AppTheme::Colors::textSecondary);
    // The label has no parent at this point, so the text size is read from the surface rather than
    // from the label itself.
    setAIChatFont(olderText, AIChatFont::caption, aiChatTextSize(surface));
    olderText->setWordWrap(true);
    older->addWidget(olderText, 1);
    m_transcript->addLeadingRow(m_olderNotice);
    m_transcript->addStreamingRow();

    AIChatProposalsSection::Look look;
    look.cornerRadius = 16;
    look.padding = 16;
    look.spacing = 12;
    look.symbolSize = 13;
    look.titleFont = AppTheme::Typography::bodySmall;
    look.titleWeight = QFont::DemiBold;
    look.countAtTrailingEdge = false;
    look.buttonFont = AppTheme::Typography::caption;
    look.autoDefaultButtons = false;
    look.noticeNamesKind = true;
    look.sectionName = QStringLiteral("aiSheetProposals");
    look.countName = QStringLiteral("aiSheetProposalCount");
    look.unreadableName = QStringLiteral("aiSheetUnreadableProposals");
    look.addReadyName = QStringLiteral("aiSheetAddReady");
    look.dismissAllName = QStringLiteral("aiSheetDismissAll");
    look.reviewAlertName = QStringLiteral("aiSheetReviewAlert");
    // The section gets a function that returns the model, and it takes over showOutcome, which is
    // moved from and must not be used after this.
    m_proposals = new AIChatProposalsSection(
        look, [this]() -> AIAssistantViewModel& { return m_model; }, std::move(showOutcome), surface);
    m_transcript->addTrailingRow(m_proposals);
    column->addWidget(m_transcript, 1);
}

// Needs a current session, which is dereferenced without a test. The messages are set before the
// streamed reply and the suggestions are brought up to date.
void AIAssistantSheetChat::refresh(const std::vector<ChatTranscriptView::RowMaker>& kinds, bool surfaceShown)
{
    ChatSession* session = m_model.currentSession();
    const ChatHistoryWindow& window = m_model.activeMessageWindow();
    const auto summary = session->carryForwardSummary();
    // The card's rule gets the number of messages in the window, not in the whole chat, together
    // with whether older ones lie outside it.
    m_compactionCard->setVisible(
        AIChatCompactionCard::applies(summary, window.hasOlderMessages, window.messages.size()));
    m_olderNotice->setVisible(window.hasOlderMessages);
    const bool streaming = m_model.isStreaming();
    m_transcript->setMessages(window.messages, kinds);
    showAIChatReplyAndSuggestions(m_transcript, m_model, m_proposals, streaming, false, surfaceShown);
}

// Only the suggestions section is given the reference widget; the other rows are not touched here.
void AIAssistantSheetChat::applyColors(const QWidget* reference) { m_proposals->applyColors(reference); }

} // namespace mirefell
