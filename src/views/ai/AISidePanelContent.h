#pragma once

// The assistant's chat surface as a panel: the outcome banner, the chat of the current session
// (session header, older-messages notice, message bubbles, the pending submission, the reply
// being streamed, the suggestions awaiting review) or the empty state (setup card, story
// tracking requests), the quick actions for the selected text, and the input bar (submission
// error, the retry offer for a failed submission, suggested tasks, draft-context card, message field
// with send/stop, truncation notices, chat error row), with the chat history overlay over it
// all. One widget serves every host (the main window's column and sheet, the AI chat window);
// hosts differ only in the inputs they hand over. All chat state lives in the chat coordinator.
// Its widgets carry object names ("aiPanel...", "aiMessageField", ...).
// The host also hands over its library: sends, retries and library action reviews go to the
// inputs' series library, or to this one while the inputs name none.

#include "viewmodels/chat/AIAssistantWindowContextStore.h"
#include "views/ai/AIChatEmptyState.h"
#include "views/ai/AIChatInputField.h"
#include "views/ai/AIChatSurfaceControls.h"

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace mirefell {

class AIChatCoordinator;
class AIChatInsertConfirmation;
class AIChatProposalsSection;
class ChatHistoryOverlay;
class ChatProviderLabel;
class ChatProviderToast;
class AISidePanelInputBar;
class ParagraphIndexDatabase;
namespace store {
class ModelContext;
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

class AISidePanelContent : public QWidget {
    Q_OBJECT
public:
    // `paragraphIndex` is the index of saved books that turns about a series search when the
    // panel runs a chat of its own; a host that hands in a coordinator hands its index with it.
    AISidePanelContent(AISidePanelInputs inputs, DocumentManager& library, store::ModelContext* context,
                       ParagraphIndexDatabase* paragraphIndex, QWidget* parent = nullptr);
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
    const std::optional<AIActionOutcome>& actionOutcome() const { return m_outcome->outcome(); }
    void handleCompressChat();
    // Asks "Export Chat" (Markdown, JSON or Cancel); a chosen format goes to exportChat.
    void showExportOptions() { m_export->showOptions(); }
    // Writes the current chat to a file and offers it in the share sheet; a failure shows nothing.
    void exportChat(ai::ChatExportService::ExportFormat format) { m_export->exportChat(format); }
    // Asks the question of a cited series reply again, searching the series.
    void runSeriesQuestionAgain(const QString& question, const QString& seriesID);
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
    ai::AIConnectivityManager& connectivityManager();

    // The export last written, while there is one.
    const std::optional<QString>& exportURL() const { return m_export->url(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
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
    void refreshEmptyState();
    void refreshTaskArea();
    void showInsertToast(const QString& message);
    // Text colours held in palettes, resolved again when the appearance changes.
    void applyPanelColors();
    void applyTextSize(const AIChatFonts& fonts);
    // The library the chat's sends and reviews work on.
    DocumentManager* library() const { return m_inputs.seriesDocuments ? m_inputs.seriesDocuments : &m_library; }

    AISidePanelInputs m_inputs;
    DocumentManager& m_library;
    store::ModelContext* m_context = nullptr;
    ParagraphIndexDatabase* m_paragraphIndex = nullptr;
    std::unique_ptr<AIChatCoordinator> m_localChat;
    QPointer<AIChatCoordinator> m_connectedChat;
    bool m_refreshQueued = false;
    QUuid m_lastFocusRequest;
    ShownChatChanges m_shownChat;
    AIChatStatusAnnouncer* m_announcer = nullptr;
    std::unique_ptr<AIChatOutcomeSlot> m_outcome;
    std::unique_ptr<AIChatExporter> m_export;

    QWidget* m_chatView = nullptr;
    QWidget* m_sessionHeader = nullptr;
    bool m_chatViewShown = false;
    bool m_chatViewComingIn = false;
    QPushButton* m_sessionTitle = nullptr;
    QToolButton* m_sessionMenu = nullptr;
    // The rows of each message in the transcript, by kind.
    static constexpr size_t bubbleRows = 0;
    static constexpr size_t citationRows = 2;
    ChatTranscriptView* m_transcript = nullptr;
    QWidget* m_compactionCard = nullptr;
    QWidget* m_olderNotice = nullptr;
    // The submission on its way: "You" and its text, at the trailing edge.
    QWidget* m_pendingRow = nullptr;
    QLabel* m_pendingText = nullptr;
    AIChatProposalsSection* m_proposals = nullptr;

    AIChatEmptyState* m_emptyState = nullptr;
    QVBoxLayout* m_toastSlot = nullptr;
    ChatProviderToast* m_providerToast = nullptr;
    AIChatInsertConfirmation* m_insertToast = nullptr;
    ChatHistoryOverlay* m_history = nullptr;
    // Where the keys were when the history opened; they go back there when it closes.
    QPointer<QWidget> m_keysBeforeHistory;

    AIQuickActionsBar* m_quickActions = nullptr;
    AISidePanelInputBar* m_inputBar = nullptr;
    QPointer<ai::AIConnectivityManager> m_connectedConnectivity;
};

} // namespace mirefell
