#pragma once

// The state a chat panel binds to (the side panel, the assistant sheet, the chat window, the home
// card), and the only way the panel reaches its chat. Each surface owns one. It shows the chat of
// the surface's scope (the sessions, the window of newest messages, the reply being streamed
// without its proposal blocks, the chat error and notices, the manuscript attachment, the
// proposals awaiting review) and takes the panel's actions, delegating each to the part of the
// chat that holds it: the turn runner and the parts it owns (the chats of the scope, the
// attachment, who answers, the model choice), or the review queue, which turns accepted
// proposals into story-bible records. A reply's proposals go from the runner straight into the
// review queue (wired here once); accepting one writes the records of the chat's book or series.
//
// Main thread only; the GUI thread never waits: turns are coroutines on the event loop.

#include "services/ai/chat/AIChatTurnRunner.h"
#include "services/ai/chat/ChatExportService.h"
#include "services/story/AIProposalReviewService.h"
#include "viewmodels/StreamedReplyFilter.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class AIAssistantViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isDashboardChat READ isDashboardChat WRITE setIsDashboardChat NOTIFY isDashboardChatChanged)
    Q_PROPERTY(bool allowsHomeWriting READ allowsHomeWriting WRITE setAllowsHomeWriting NOTIFY allowsHomeWritingChanged)
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY isStreamingChanged)
    Q_PROPERTY(QString streamingContent READ streamingContent NOTIFY streamingContentChanged)
    Q_PROPERTY(QString displayStreamingContent READ displayStreamingContent NOTIFY streamingContentChanged)
    Q_PROPERTY(bool isLoadingModels READ isLoadingModels NOTIFY isLoadingModelsChanged)
    Q_PROPERTY(bool showChatProviderSettings READ showChatProviderSettings WRITE setShowChatProviderSettings
                   NOTIFY showChatProviderSettingsChanged)
    Q_PROPERTY(bool forceSeriesSearch READ forceSeriesSearch WRITE setForceSeriesSearch NOTIFY forceSeriesSearchChanged)
    Q_PROPERTY(bool seriesQuoteLookup READ seriesQuoteLookup WRITE setSeriesQuoteLookup NOTIFY seriesQuoteLookupChanged)
    Q_PROPERTY(QString chatProviderLabel READ chatProviderLabel NOTIFY chatProviderLabelChanged)

public:
    using Dependencies = ai::AIChatTurnRunner::Dependencies;

    explicit AIAssistantViewModel(QObject* parent = nullptr);
    explicit AIAssistantViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~AIAssistantViewModel() override;

    // The proposals awaiting review and the author's answers to them.
    story::AIProposalReviewService& proposals() const { return *m_proposals; }
    // The chats of the scope and the manuscript attachment, for what the panel's own calls below
    // leave out.
    ai::AIChatSessions& chats() const { return m_turns->sessions(); }
    ai::AIChatAttachments& attachment() const { return m_turns->attachments(); }

    void configure(store::ModelContext* context);
    AISettings* settings() const { return m_turns->settings(); }
    store::ModelContext* modelContext() const { return m_turns->modelContext(); }
    void saveSettings() { m_turns->saveSettings(); }
    // The provider and model the chat answers with.
    ai::ChatModelChoice& models() const { return m_turns->models(); }
    // The provider monitor the chat checks on configuration; none when it checks nothing.
    ai::AIConnectivityManager* connectivityManager() const { return m_turns->connectivityManager(); }
    const OnDeviceChatClient& onDeviceChat() const { return m_turns->routing().onDeviceChat(); }
    bool prefersOnDeviceChat() const { return m_turns->routing().prefersOnDeviceChat(); }

    // ---- what the panel shows ----
    bool isDashboardChat() const { return chats().isDashboardChat(); }
    void setIsDashboardChat(bool value) { chats().setIsDashboardChat(value); }
    bool allowsHomeWriting() const { return chats().allowsHomeWriting(); }
    void setAllowsHomeWriting(bool value) { chats().setAllowsHomeWriting(value); }
    ChatSession* currentSession() const { return chats().currentSession(); }
    const std::vector<ChatSession*>& sessions() const { return chats().sessions(); }
    const ChatHistoryWindow& activeMessageWindow() const { return chats().activeMessageWindow(); }
    // The chats of the open book or series, for the history overlay.
    std::vector<ChatSession*> contextualSessions() const { return chats().contextualSessions(); }
    bool isStreaming() const { return m_turns->isStreaming(); }
    // A turn of the current chat runs on another surface (which shows the same stored chat): this
    // one starts none there meanwhile, and offers nothing that would.
    bool turnRunsElsewhere() const { return m_turns->turnRunsElsewhere(); }
    // Counts the current chat as running a turn of this surface's until the last copy of the
    // result is gone; none without a current chat. For a send on its way before its turn starts.
    std::shared_ptr<void> holdCurrentChat() { return m_turns->holdCurrentChat(); }
    const QString& streamingContent() const { return m_turns->streamingContent(); }
    bool isStreamingMessage(const ChatMessage& message) const { return m_turns->isStreamingMessage(message); }
    QCoro::Task<void> waitForStreamingCompletion() { return m_turns->waitForStreamingCompletion(); }
    bool canUseSeriesQuoteLookup() const { return m_turns->routing().canUseSeriesQuoteLookup(); }
    // The reply being streamed without its proposal blocks, a partial one included.
    QString displayStreamingContent() const;
    // Whether the reply being streamed is inside a proposal block; checked at most every 0.3 s.
    bool isDetectingProposals();
    std::optional<QString> errorMessage() const { return m_turns->errorMessage(); }
    bool showChatProviderSettings() const { return m_turns->showChatProviderSettings(); }
    void setShowChatProviderSettings(bool value) { m_turns->setShowChatProviderSettings(value); }
    QString chatProviderLabel() const { return m_turns->routing().chatProviderLabel(); }
    const std::optional<ChatProviderNotice>& chatProviderNotice() const { return m_turns->routing().notice(); }
    const std::optional<QString>& contextTruncationMessage() const { return attachment().truncationMessage(); }
    const std::optional<QString>& historyTruncationMessage() const { return m_turns->historyTruncationMessage(); }
    const DocumentContextStatus& documentContextStatus() const { return attachment().status(); }
    bool isLoadingModels() const { return m_turns->models().isLoadingModels(); }
    const std::vector<ai::AIModelInfo>& availableModels() const { return m_turns->models().availableModels(); }
    bool forceSeriesSearch() const { return m_turns->routing().forceSeriesSearch(); }
    void setForceSeriesSearch(bool value) { m_turns->routing().setForceSeriesSearch(value); }
    bool seriesQuoteLookup() const { return m_turns->routing().seriesQuoteLookup(); }
    void setSeriesQuoteLookup(bool value) { m_turns->routing().setSeriesQuoteLookup(value); }

    // ---- the scope the panel is opened on ----
    const std::optional<QString>& currentDocumentId() const { return chats().currentDocumentId(); }
    void setCurrentDocumentId(const std::optional<QString>& id) { m_turns->setCurrentDocumentId(id); }
    const std::optional<QString>& currentSeriesId() const { return chats().currentSeriesId(); }
    void setCurrentSeriesId(const std::optional<QString>& id) { m_turns->setCurrentSeriesId(id); }
    // The series whose own chats the panel shows: set on a series' chat, none on a book's.
    std::optional<QString> manuscriptSeriesID() const { return chats().manuscriptSeriesID(); }
    void useHomeConversations(bool home) { m_turns->useHomeConversations(home); }
    void updateDocumentContextSource(const std::optional<QString>& text) { attachment().updateSource(text); }
    void refreshDocumentContextArtifact() { attachment().refreshArtifact(); }

    // ---- the panel's actions: the chat list ----
    void createNewSession() { chats().createNewSession(); }
    void selectSession(ChatSession* session) { chats().selectSession(session); }
    void deleteSession(ChatSession* session) { chats().deleteSession(session); }
    void togglePin(ChatSession* session) { chats().togglePin(session); }
    // Reads the chats of the scope again from the store, and the current chat's newest messages.
    void loadSessions() { chats().loadSessions(); }
    void refreshActiveChatHistory() { chats().refreshActiveMessageWindow(); }

    // ---- the panel's actions: turns ----
    QCoro::Task<bool> sendMessage(QString text, std::optional<QString> context = std::nullopt,
                                  bool includeDocumentContext = false, DocumentManager* seriesDocuments = nullptr,
                                  std::optional<QString> selectedText = std::nullopt,
                                  ParagraphIndexDatabase* seriesIndex = nullptr)
    {
        return m_turns->sendMessage(std::move(text), std::move(context), includeDocumentContext, seriesDocuments,
                                    std::move(selectedText), seriesIndex);
    }
    // A question about the whole series `seriesID` (the chat of a series, the assistant sheet,
    // "Run Again" of a cited reply): answered directly, from a search of the books' indexed
    // passages with checked citations, or as a general reply; the reply and its sources are
    // saved in the current chat. Callers pass the library and the paragraph index it was handed.
    // True when a reply was saved.
    QCoro::Task<bool> sendSeriesMessage(QString question, DocumentManager& documents, QString seriesID,
                                        bool forceSeriesSearch, ParagraphIndexDatabase& index,
                                        ai::SeriesChatClassifier classify = {},
                                        std::optional<QString> selectedText = std::nullopt)
    {
        return m_turns->sendSeriesMessage(std::move(question), documents, std::move(seriesID), forceSeriesSearch,
                                          index, std::move(classify), std::move(selectedText));
    }
    QCoro::Task<void> sendExtractionMessage(QString displayText, QString fullPrompt)
    {
        return m_turns->sendExtractionMessage(std::move(displayText), std::move(fullPrompt));
    }
    QCoro::Task<void> sendQuickAction(ai::WritingTaskPrompt task, QString selectedText, std::optional<QString> context)
    {
        return m_turns->sendQuickAction(task, std::move(selectedText), std::move(context));
    }
    QCoro::Task<std::optional<bool>> inferLibraryTask(QString text) { return m_turns->inferLibraryTask(std::move(text)); }
    QCoro::Task<bool> sendDashboardMessage(QString text, ai::LibraryActionSnapshot snapshot)
    {
        return m_turns->sendDashboardMessage(std::move(text), std::move(snapshot));
    }
    QCoro::Task<bool> sendLibraryMessage(QString text, ai::LibraryActionSnapshot snapshot)
    {
        return m_turns->sendLibraryMessage(std::move(text), std::move(snapshot));
    }
    qint64 extractionOutputLimit(const AISettings& settings) const { return m_turns->extractionOutputLimit(settings); }
    void cancelStreaming() { m_turns->cancelStreaming(); }
    void dismissChatError() { m_turns->dismissChatError(); }
    // A surface's own reason that a turn could not start, shown where the chat's errors are.
    void setErrorMessage(const std::optional<QString>& message) { m_turns->setErrorMessage(message); }
    void dismissChatProviderNotice(const QUuid& id) { m_turns->routing().dismissNotice(id); }
    bool canCompressCurrentSession() const { return chats().canCompressCurrentSession(); }
    ManualCompactionResult compressCurrentSession() { return chats().compressCurrentSession(); }

    // ---- the panel's actions: export ----
    // The current chat as a temporary file for the share menu (ChatSessionExport).
    QString createExportFile(ai::ChatExportService::ExportFormat format, const QString& temporaryRoot = QString()) const;

signals:
    void isDashboardChatChanged();
    void allowsHomeWritingChanged();
    void currentSessionChanged();
    void sessionsChanged();
    void activeMessageWindowChanged();
    void isStreamingChanged();
    void streamingContentChanged();
    void isDetectingProposalsChanged();
    void chatErrorChanged();
    void availableModelsChanged();
    void isLoadingModelsChanged();
    void contextTruncationMessageChanged();
    void historyTruncationMessageChanged();
    void pendingProposalsChanged();
    void documentContextStatusChanged();
    void forceSeriesSearchChanged();
    void seriesQuoteLookupChanged();
    void showChatProviderSettingsChanged();
    void chatProviderLabelChanged();
    void chatProviderNoticeChanged();
    // The chat's settings record was loaded.
    void settingsChanged();
    // A turn began or ended on some surface (turnRunsElsewhere() may have changed).
    void turnsElsewhereChanged();

private:
    void followScope();

    // The review queue is declared first so that it outlives the runner that feeds it.
    std::unique_ptr<story::AIProposalReviewService> m_proposals;
    std::unique_ptr<ai::AIChatTurnRunner> m_turns;
    StreamedReplyFilter m_replyFilter;
};

} // namespace mirefell
