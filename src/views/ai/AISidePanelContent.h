#pragma once

// The assistant's chat surface as a panel: the outcome banner, the chat of the current session
// (session header, older-messages notice, message bubbles, the pending submission, a failed
// submission with its retry row, the reply being streamed, the suggestions awaiting review) or
// the empty state (setup card, story tracking requests), the quick actions for the selected
// text, and the input bar (submission error, suggested tasks, draft-context card, message field
// with send/stop, truncation notices, chat error row), with the chat history overlay over it
// all. One widget serves every host (the main window's column and sheet, the AI chat window);
// hosts differ only in the inputs they hand over. All chat state lives in the chat coordinator.

#include "theme/AppTheme.h"
#include "services/ai/ChatExportService.h"
#include "services/ai/prompts/WriterPrompts.h"
#include "viewmodels/chat/AIAssistantWindowContextStore.h"
#include "views/ai/AIActionOutcomeBanner.h"
#include "views/ai/AIStoryTrackingSection.h"
#include "views/ai/AITaskShortcutArea.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLabel;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace mirefell {

class AIChatCoordinator;
class UnsentMessageRow;
class AIContextUsageCard;
class AIProviderSetupCard;
class AIQuickActionsBar;
class ChatHistoryOverlay;
class DocumentManager;
class AIProposalCardView;
class DataExportShareSheet;
class ChatProviderLabel;
class ChatProviderToast;
class LibraryActionReviews;
class SeriesAnswerCitationsView;
class SeriesProviderRow;
struct AIProposal;
class ChatTranscriptView;
class SidePanelMessageBubble;
class StreamingBubble;
namespace store {
class ModelContext;
}
namespace ai {
class AIConnectivityManager;
}

struct AISidePanelInputs {
    AIChatCoordinator* coordinator = nullptr;
    std::optional<QString> documentId;
    std::optional<QString> seriesId;
    DocumentManager* seriesDocuments = nullptr;
    QSet<QUuid> seriesMemberIDs;
    AIAssistantWindowContextStore::CitationOpener openSeriesCitation;
    std::optional<QString> documentContext;
    std::optional<QString> selectedText;
    std::function<void(const QString&)> onInsertToDocument;
    std::function<void(const QString&)> onReplaceSelection;
    std::function<void()> onShowSettings;
};

// The message field: Return sends, Shift-Return puts a line break at the caret (replacing a
// selection); the editor never inserts a line break on its own.
class AIChatInputField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit AIChatInputField(QWidget* parent = nullptr);
    QSize sizeHint() const override;

signals:
    void submitRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class AISidePanelContent : public QWidget {
    Q_OBJECT
public:
    AISidePanelContent(AISidePanelInputs inputs, store::ModelContext* context, QWidget* parent = nullptr);
    ~AISidePanelContent() override;

    // New inputs from the host: a changed document or series id updates the coordinator's
    // context (which may cancel a submission); a changed draft alone only refreshes the
    // document context source.
    void setInputs(AISidePanelInputs inputs);
    const AISidePanelInputs& inputs() const { return m_inputs; }

    AIChatCoordinator& activeChat();
    QString inputPlaceholder() const;

    void sendMessage();
    void handleInsertToDocument(const QString& text);
    void handleReplaceSelection(const QString& text);
    // With an animation the banner comes in with it (unless reduce motion is on).
    void setActionOutcome(const std::optional<AIActionOutcome>& outcome,
                          std::optional<AnimationCurve> animation = std::nullopt);
    const std::optional<AIActionOutcome>& actionOutcome() const { return m_actionOutcome; }
    void handleCompressChat();
    // Asks "Export Chat" (Markdown, JSON or Cancel); a chosen format goes to exportChat.
    void showExportOptions();
    QMessageBox* exportOptions() const { return m_exportOptions; }
    // Writes the current chat to a file and offers it in the share sheet; a failure shows nothing.
    void exportChat(ai::ChatExportService::ExportFormat format);
    DataExportShareSheet* shareSheet() const { return m_shareSheet; }
    const std::optional<QString>& exportURL() const { return m_exportURL; }
    // Asks the question of a cited series reply again, searching the series.
    void runSeriesQuestionAgain(const QString& question, const QString& seriesID);
    // The proposals section: accept one (with the duplicate review), accept the ready ones.
    void acceptProposal(const AIProposal& proposal);
    void acceptAllReadyProposals();
    std::vector<AIProposalCardView*> proposalCards() const;
    QPushButton* bulkAddButton() const { return m_bulkAdd; }
    QMessageBox* proposalReviewAlert() const { return m_reviewAlert; }
    void showSessionList(bool show);
    bool showingSessionList() const;

    // The empty state's requests and the quick actions: each checks, right before sending, that
    // the chat is still on the panel's document, and otherwise drops the request silently.
    void sendExtractionPrompt(ExtractionType type);
    void sendQuickAction(ai::WritingTaskPrompt task, const QString& selectedText);
    // The on-device model will answer this chat (it is preferred and available).
    bool onDeviceChatIsReady();
    bool isCompactAssistantLayout() const;
    bool hasDraftContext() const;
    AITaskShortcutRules taskShortcutRules();
    bool shouldShowContextUsageCard();
    ai::AIConnectivityManager& connectivityManager();

    // Parts, for hosts and tests.
    AIChatInputField* inputField() const { return m_input; }
    QToolButton* sendButton() const { return m_send; }
    QLabel* submissionErrorLabel() const { return m_submissionError; }
    QWidget* retryRow() const { return m_retryRow; }
    UnsentMessageRow* unsentRow() const { return m_unsentRow; }
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* editButton() const { return m_edit; }
    QLabel* chatErrorLabel() const { return m_chatError; }
    QPushButton* sessionTitleButton() const { return m_sessionTitle; }
    QWidget* emptyState() const { return m_emptyState; }
    QWidget* chatView() const { return m_chatView; }
    StreamingBubble* streamingBubble() const;
    QLabel* pendingRow() const { return m_pendingRow; }
    QLabel* insertToast() const { return m_insertToast; }
    ChatHistoryOverlay* historyOverlay() const { return m_history; }
    ChatTranscriptView* transcript() const { return m_transcript; }
    std::vector<SidePanelMessageBubble*> messageBubbles() const;
    std::vector<LibraryActionReviews*> libraryReviews() const;
    std::vector<SeriesAnswerCitationsView*> seriesCitations() const;
    SeriesProviderRow* seriesProviderRow() const { return m_seriesProviderRow; }
    ChatProviderLabel* providerLabel() const { return m_providerLabel; }
    ChatProviderToast* providerToast() const { return m_providerToast; }
    QToolButton* sessionMenuButton() const { return m_sessionMenu; }
    QWidget* compactionCard() const { return m_compactionCard; }
    QWidget* olderMessagesNotice() const { return m_olderNotice; }
    QScrollArea* messageScroll() const { return m_scroll; }
    AIProviderSetupCard* setupCard() const { return m_setupCard; }
    AIStoryTrackingSection* storyTrackingSection() const { return m_tracking; }
    QPushButton* emptyStateNewChatButton() const { return m_emptyNewChat; }
    AIQuickActionsBar* quickActionsBar() const { return m_quickActions; }
    AITaskShortcutArea* taskShortcutArea() const { return m_taskArea; }
    AIContextUsageCard* contextUsageCard() const { return m_contextCard; }
    QWidget* proposalsSection() const { return m_proposals; }
    QLabel* proposalCountBadge() const { return m_proposalCount; }
    QLabel* readyProposalsPill() const { return m_readyPill; }
    QLabel* unreadableProposalsLine() const { return m_unreadableProposals; }
    QLabel* reviewProposalsPill() const { return m_reviewPill; }
    QPushButton* dismissAllProposalsButton() const { return m_dismissAll; }
    QLabel* contextTruncationLabel() const { return m_contextTruncation; }
    QLabel* historyTruncationLabel() const { return m_historyTruncation; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildChatView(QVBoxLayout* layout);
    void buildEmptyState(QVBoxLayout* layout);
    void buildInputBar(QVBoxLayout* layout);
    void connectChat();
    void scheduleRefresh();
    void refresh();
    void refreshMessages();
    void refreshInputBar();
    void refreshProposals();
    void refreshProviderRows();
    void refreshEmptyState();
    void refreshQuickActions();
    void refreshTaskArea();
    void fillMessage(const QString& request);
    // Text colours held in palettes, resolved again when the appearance changes.
    void applyPanelColors();
    void applyTextSize(const QString& raw);
    void announce(const QString& message);

    AISidePanelInputs m_inputs;
    store::ModelContext* m_context = nullptr;
    std::unique_ptr<AIChatCoordinator> m_localChat;
    QPointer<AIChatCoordinator> m_connectedChat;
    std::optional<AIActionOutcome> m_actionOutcome;
    bool m_refreshQueued = false;
    bool m_wasStreaming = false;
    std::optional<QString> m_lastChatError;
    QUuid m_lastFocusRequest;

    QVBoxLayout* m_bannerSlot = nullptr;
    QPointer<AIActionOutcomeBanner> m_banner;
    QWidget* m_chatView = nullptr;
    QPushButton* m_sessionTitle = nullptr;
    QToolButton* m_sessionMenu = nullptr;
    // The rows of each message in the transcript, by kind.
    static constexpr size_t bubbleRows = 0;
    static constexpr size_t citationRows = 2;
    ChatTranscriptView* m_transcript = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_compactionCard = nullptr;
    QWidget* m_olderNotice = nullptr;
    QLabel* m_olderText = nullptr;
    QVBoxLayout* m_toastSlot = nullptr;
    ChatProviderToast* m_providerToast = nullptr;
    QVBoxLayout* m_providerSlot = nullptr;
    SeriesProviderRow* m_seriesProviderRow = nullptr;
    ChatProviderLabel* m_providerLabel = nullptr;
    QMessageBox* m_exportOptions = nullptr;
    DataExportShareSheet* m_shareSheet = nullptr;
    std::optional<QString> m_exportURL;
    QLabel* m_pendingRow = nullptr;
    QWidget* m_emptyState = nullptr;
    QLabel* m_submissionError = nullptr;
    QWidget* m_retryRow = nullptr;
    UnsentMessageRow* m_unsentRow = nullptr;
    QLabel* m_retryNote = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_edit = nullptr;
    AIChatInputField* m_input = nullptr;
    QToolButton* m_send = nullptr;
    QWidget* m_chatErrorRow = nullptr;
    QLabel* m_chatError = nullptr;
    QPushButton* m_openSettings = nullptr;
    QLabel* m_insertToast = nullptr;
    QWidget* m_proposals = nullptr;
    QVBoxLayout* m_proposalCards = nullptr;
    QLabel* m_proposalHeader = nullptr;
    QLabel* m_proposalCount = nullptr;
    QWidget* m_proposalSummary = nullptr;
    QLabel* m_unreadableProposals = nullptr;
    QLabel* m_readyPill = nullptr;
    QLabel* m_reviewPill = nullptr;
    QWidget* m_proposalBulkRow = nullptr;
    AIProviderSetupCard* m_setupCard = nullptr;
    AIStoryTrackingSection* m_tracking = nullptr;
    QPushButton* m_emptyNewChat = nullptr;
    AIQuickActionsBar* m_quickActions = nullptr;
    AITaskShortcutArea* m_taskArea = nullptr;
    AIContextUsageCard* m_contextCard = nullptr;
    QWidget* m_contextTruncationRow = nullptr;
    QLabel* m_contextTruncation = nullptr;
    QWidget* m_historyTruncationRow = nullptr;
    QLabel* m_historyTruncation = nullptr;
    bool m_showingTaskShortcutsOnDemand = false;
    QPointer<ai::AIConnectivityManager> m_connectedConnectivity;
    QPushButton* m_bulkAdd = nullptr;
    QPushButton* m_dismissAll = nullptr;
    QStringList m_shownProposalIDs;
    QMessageBox* m_reviewAlert = nullptr;
    ChatHistoryOverlay* m_history = nullptr;
};

} // namespace mirefell
