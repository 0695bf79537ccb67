#pragma once

// The state a chat panel binds to (the side panel, the assistant sheet, the chat window, the home
// card). Each surface owns one. It shows the chat of the surface's scope (the sessions, the
// window of newest messages, the reply being streamed without its proposal blocks, the chat
// error and notices, the manuscript attachment, the proposals awaiting review) and takes the
// panel's actions, delegating each to one of two services:
//   - turns(): the chat-turn runner, which holds the chat state and runs every turn;
//   - proposals(): the review queue, which turns accepted proposals into story-bible records.
// A reply's proposals go from the runner straight into the review queue (wired here once);
// accepting one writes the records of the chat's book or series.
//
// Main thread only; the GUI thread never waits: turns are coroutines on the event loop.

#include "services/ai/AIChatTurnRunner.h"
#include "services/ai/ChatExportService.h"
#include "services/story/AIProposalReviewService.h"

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

    // ---- the two services ----
    ai::AIChatTurnRunner& turns() const { return *m_turns; }
    story::AIProposalReviewService& proposals() const { return *m_proposals; }

    void configure(store::ModelContext* context);
    AISettings* settings() const { return m_turns->settings(); }

    // ---- what the panel shows ----
    bool isDashboardChat() const { return m_turns->isDashboardChat(); }
    void setIsDashboardChat(bool value) { m_turns->setIsDashboardChat(value); }
    bool allowsHomeWriting() const { return m_turns->allowsHomeWriting(); }
    void setAllowsHomeWriting(bool value) { m_turns->setAllowsHomeWriting(value); }
    ChatSession* currentSession() const { return m_turns->currentSession(); }
    const std::vector<ChatSession*>& sessions() const { return m_turns->sessions(); }
    const ChatHistoryWindow& activeMessageWindow() const { return m_turns->activeMessageWindow(); }
    bool isStreaming() const { return m_turns->isStreaming(); }
    const QString& streamingContent() const { return m_turns->streamingContent(); }
    // The reply being streamed without its proposal blocks, a partial one included.
    QString displayStreamingContent() const;
    // Whether the reply being streamed is inside a proposal block; checked at most every 0.3 s.
    bool isDetectingProposals();
    bool isStreamingMessage(const ChatMessage* message) const { return m_turns->isStreamingMessage(message); }
    std::optional<QString> errorMessage() const { return m_turns->errorMessage(); }
    bool showChatProviderSettings() const { return m_turns->showChatProviderSettings(); }
    void setShowChatProviderSettings(bool value) { m_turns->setShowChatProviderSettings(value); }
    QString chatProviderLabel() const { return m_turns->chatProviderLabel(); }
    const std::optional<ChatProviderNotice>& chatProviderNotice() const { return m_turns->chatProviderNotice(); }
    const std::optional<QString>& contextTruncationMessage() const { return m_turns->contextTruncationMessage(); }
    const std::optional<QString>& historyTruncationMessage() const { return m_turns->historyTruncationMessage(); }
    const DocumentContextStatus& documentContextStatus() const { return m_turns->documentContextStatus(); }
    bool isLoadingModels() const { return m_turns->models().isLoadingModels(); }
    const std::vector<ai::AIModelInfo>& availableModels() const { return m_turns->models().availableModels(); }
    bool forceSeriesSearch() const { return m_turns->forceSeriesSearch(); }
    void setForceSeriesSearch(bool value) { m_turns->setForceSeriesSearch(value); }
    bool seriesQuoteLookup() const { return m_turns->seriesQuoteLookup(); }
    void setSeriesQuoteLookup(bool value) { m_turns->setSeriesQuoteLookup(value); }
    const std::vector<AIProposal>& pendingProposals() const { return m_proposals->pendingProposals(); }
    qint64 readyProposalCount() const { return m_proposals->readyProposalCount(); }
    qint64 reviewProposalCount() const { return m_proposals->reviewProposalCount(); }
    qint64 unreadableProposalCount() const { return m_proposals->unreadableProposalCount(); }

    // ---- the scope the panel is opened on ----
    void setCurrentDocumentId(const std::optional<QString>& id) { m_turns->setCurrentDocumentId(id); }
    void setCurrentSeriesId(const std::optional<QString>& id) { m_turns->setCurrentSeriesId(id); }
    void useHomeConversations(bool home) { m_turns->useHomeConversations(home); }
    void updateDocumentContextSource(const std::optional<QString>& text) { m_turns->updateDocumentContextSource(text); }
    void refreshDocumentContextArtifact() { m_turns->refreshDocumentContextArtifact(); }

    // ---- the panel's actions: the chat list ----
    void createNewSession() { m_turns->createNewSession(); }
    void selectSession(ChatSession* session) { m_turns->selectSession(session); }
    void deleteSession(ChatSession* session) { m_turns->deleteSession(session); }
    void archiveSession(ChatSession* session) { m_turns->archiveSession(session); }
    void togglePin(ChatSession* session) { m_turns->togglePin(session); }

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
    // saved in the current chat. Callers pass the library and ParagraphIndexDatabase::shared().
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
    void cancelStreaming() { m_turns->cancelStreaming(); }
    void dismissChatError() { m_turns->dismissChatError(); }
    void dismissChatProviderNotice(const QUuid& id) { m_turns->dismissChatProviderNotice(id); }
    QCoro::Task<void> setProvider(AIProviderType provider) { return m_turns->models().setProvider(provider); }
    void setModel(const QString& id) { m_turns->models().setModel(id); }
    bool canCompressCurrentSession() const { return m_turns->canCompressCurrentSession(); }
    ManualCompactionResult compressCurrentSession() { return m_turns->compressCurrentSession(); }

    // ---- the panel's actions: proposals ----
    ProposalAcceptResult acceptProposalWithCheck(const AIProposal& proposal)
    {
        return m_proposals->acceptProposalWithCheck(proposal);
    }
    bool forceAcceptProposal(const AIProposal& proposal) { return m_proposals->forceAcceptProposal(proposal); }
    bool updateExistingWithProposal(const AIProposal& proposal) { return m_proposals->updateExistingWithProposal(proposal); }
    void dismissProposal(const AIProposal& proposal) { m_proposals->dismissProposal(proposal); }
    void clearAllProposals() { m_proposals->clearAllProposals(); }
    qint64 acceptAllReadyProposals() { return m_proposals->acceptAllReadyProposals(); }

    // ---- the panel's actions: export ----
    // Throw AssistantMessageError "No active chat session to export" without a current session.
    QString exportAsMarkdown() const;
    QString exportAsJSON() const;
    QString createExportFile(ai::ChatExportService::ExportFormat format, const QString& temporaryRoot = QString()) const;

    // ---- the context-health notice and the streamed text ----
    static ContextHealthThresholds normalizedContextHealthThresholds(qint64 warning, qint64 compactSuggestion,
                                                                     qint64 critical);
    static ContextHealthState contextHealthState(qint64 usagePercent, qint64 warning, qint64 compactSuggestion,
                                                 qint64 critical);
    static ContextHealthSummary makeContextHealthSummary(std::optional<qint64> modelContextLimitChars,
                                                         qint64 estimatedPromptChars, qint64 reservedOutputChars,
                                                         qint64 includedHistoryCount, qint64 omittedHistoryCount,
                                                         qint64 historyLimit, bool includesDocumentContext,
                                                         qint64 warningThresholdPercent = 70,
                                                         qint64 compactSuggestionThresholdPercent = 85,
                                                         qint64 criticalThresholdPercent = 92,
                                                         bool suggestCompactionAutomatically = true);
    static bool shouldRecommendCompactionBeforeSend(bool isStreaming, const ContextHealthSummary& summary);
    static QString stripProposalMarkers(const QString& text);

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

private:
    bool computeIsDetectingProposals() const;
    void followScope();

    // The review queue is declared first so that it outlives the runner that feeds it.
    std::unique_ptr<story::AIProposalReviewService> m_proposals;
    std::unique_ptr<ai::AIChatTurnRunner> m_turns;
    bool m_cachedIsDetectingProposals = false;
    double m_lastProposalCheckTime = 0;
};

} // namespace mirefell
