#pragma once

// The turns of one AI chat surface. It owns the parts of the chat the turns work on: the model
// choice (models()), the chats of the surface's scope (sessions()), the manuscript attachment
// (attachments()) and who answers (routing()); itself it holds the reply being streamed, the chat
// error and the history notice. It starts every kind of turn: the streamed chat turn, document
// chat, extraction, the series, library routing and library assistant turns, quick actions, and
// decides which of them a message takes. A reply's proposals leave through repliedWithProposals():
// the chat that owns the runner hands them to its review queue.
//
// The streamed, document, library and series turns are classes of their own; they reach the chat
// only through AIChatTurnHost, which the runner implements.
//
// Main thread only. Every turn owns the chat through a fresh id in activeStreamID; after every
// wait it checks that it still owns it and drops its work silently otherwise. The GUI thread
// never waits: turns are coroutines on the event loop.

#include "services/ai/chat/AIChatAttachments.h"
#include "services/ai/chat/AIChatRouting.h"
#include "services/ai/chat/AIChatSessions.h"
#include "services/ai/chat/AIChatTurnHost.h"
#include "services/ai/chat/AIChatTurnTypes.h"

#include "models/ai/AIProposal.h"
#include "models/ai/AISettings.h"
#include "platform/TaskScope.h"
#include "services/ai/providers/AIServiceTypes.h"
#include "services/ai/chat/ChatModelChoice.h"
#include "services/ai/actions/LibraryActionSnapshot.h"
#include "services/ai/prompts/WriterPrompts.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class ChatMessage;
class ChatSession;
class Clock;
class DocumentManager;
class ParagraphIndexDatabase;

namespace store {
class ModelContext;
} // namespace store

namespace ai {

class AIServiceManager;
class AIConnectivityManager;
class AIStream;

class AIChatTurnRunner : public QObject, private AIChatTurnHost {
    Q_OBJECT

public:
    struct Dependencies {
        AIServiceManager* serviceManager = nullptr;           // the shared manager when absent
        AIConnectivityManager* connectivityManager = nullptr; // none: configuration checks nothing
        bool checkProvidersOnConfigure = true;
        std::optional<OnDeviceChatClient> onDeviceChat;       // OnDeviceChatClient::system() when absent
        AssistantTimings timings;
        Clock* clock = nullptr;                                // the system clock when absent
    };

    explicit AIChatTurnRunner(QObject* parent = nullptr);
    explicit AIChatTurnRunner(Dependencies dependencies, QObject* parent = nullptr);
    ~AIChatTurnRunner() override;

    // ---- the parts of the chat ----
    ChatModelChoice& models() override { return m_models; }
    const ChatModelChoice& models() const { return m_models; }
    AIChatSessions& sessions() override { return m_sessions; }
    const AIChatSessions& sessions() const { return m_sessions; }
    AIChatAttachments& attachments() override { return m_attachments; }
    const AIChatAttachments& attachments() const { return m_attachments; }
    AIChatRouting& routing() override { return m_routing; }
    const AIChatRouting& routing() const { return m_routing; }

    // ---- configuration ----
    void configure(store::ModelContext* context);
    void saveSettings();
    AISettings* settings() const override { return m_settings; }
    store::ModelContext* modelContext() const override { return m_context; }
    AIServiceManager& serviceManager() const override { return *m_serviceManager; }
    // The provider monitor the chat checks on configuration; none when it checks nothing.
    AIConnectivityManager* connectivityManager() const { return m_connectivityManager; }

    std::optional<QString> errorMessage() const { return m_chatError; }
    void setErrorMessage(const std::optional<QString>& message) { setChatError(message); }
    void dismissChatError();
    bool showChatProviderSettings() const { return m_showChatProviderSettings; }
    void setShowChatProviderSettings(bool value) override;
    const std::optional<QString>& historyTruncationMessage() const { return m_historyTruncationMessage; }

    // ---- the scope: leaving one stops its turns and forgets its draft ----
    void setCurrentDocumentId(const std::optional<QString>& id);
    void setCurrentSeriesId(const std::optional<QString>& id);
    void useHomeConversations(bool home);
    ChatSession* currentSession() const override { return m_sessions.currentSession(); }
    QCoro::Task<void> generateSessionTitle() override;

    // ---- streaming state ----
    bool isStreaming() const override { return m_isStreaming; }
    const QString& streamingContent() const override { return m_streamingContent; }
    void cancelStreaming();
    // Whether a turn is filling this message now.
    bool isStreamingMessage(const ChatMessage& message) const;
    // Resumes once the streamed chat or extraction turn in progress has ended; at once without
    // one. A document, series or library turn is not waited for.
    QCoro::Task<void> waitForStreamingCompletion();
    // The provider's stream, wrapped so that it fails after the stall timeout without a chunk.
    std::shared_ptr<AIStream> streamWithStallTimeout(std::shared_ptr<AIStream> source) const override;

    // ---- turns of the same chat on other surfaces ----
    // Every surface has a runner of its own, and two of them may show the same stored chat. A
    // chat takes one turn at a time, whichever surface starts it: while a turn of the current
    // chat runs in another runner, this one starts none there.
    bool turnRunsElsewhere() const override;
    // Counts the current chat as running a turn of this runner's from now until the last copy of
    // what this returns is gone; none without a current chat. For a surface whose send is on its
    // way before a turn claims the chat (deciding its road, waiting for the draft).
    std::shared_ptr<void> holdCurrentChat();

    // ---- turns ----
    // `seriesIndex` is the paragraph index a turn about the series is searched in; without it
    // (or without the library) a turn about the open book stays with the book.
    QCoro::Task<bool> sendMessage(QString text, std::optional<QString> context = std::nullopt,
                                  bool includeDocumentContext = false, DocumentManager* seriesDocuments = nullptr,
                                  std::optional<QString> selectedText = std::nullopt,
                                  ParagraphIndexDatabase* seriesIndex = nullptr);
    // One question about a whole series, answered from the library and the books' saved text;
    // true when a reply was saved in the chat. Never throws.
    QCoro::Task<bool> sendSeriesMessage(QString question, DocumentManager& documents, QString seriesID,
                                        bool forceSeriesSearch, ParagraphIndexDatabase& index,
                                        SeriesChatClassifier classify = {},
                                        std::optional<QString> selectedText = std::nullopt);
    QCoro::Task<void> sendExtractionMessage(QString displayText, QString fullPrompt);
    QCoro::Task<void> sendQuickAction(WritingTaskPrompt task, QString selectedText, std::optional<QString> context);
    QCoro::Task<std::optional<bool>> inferLibraryTask(QString text);
    QCoro::Task<bool> sendLibraryMessage(QString text, LibraryActionSnapshot snapshot);
    QCoro::Task<bool> sendDashboardMessage(QString text, LibraryActionSnapshot snapshot);
    qint64 extractionOutputLimit(const AISettings& settings) const override;

    // ---- story grounding ----
    std::optional<QString> buildTrackedStoryContext(qint64 maxCharacters) const override;

signals:
    void isStreamingChanged();
    void streamingContentChanged();
    void chatErrorChanged();
    void historyTruncationMessageChanged();
    void showChatProviderSettingsChanged();
    void settingsChanged();
    // A whole reply carried these proposals (parsed, not yet reviewed).
    void repliedWithProposals(const std::vector<AIProposal>& proposals);
    // A finished reply held this many proposal blocks that could not be read (0 for a reply
    // whose blocks all decoded or that had none), so the author learns what was dropped.
    void repliedWithUnreadableProposals(qint64 count);
    // A turn began or ended in some chat on some surface: whether the current chat runs one
    // elsewhere may have changed.
    void turnsElsewhereChanged();

private:
    // ---- what the turns reach (AIChatTurnHost) ----
    const TaskScope& scope() const override { return m_scope; }
    void claimChat(const QUuid& turnId, const Turn& handle) override;
    bool holdsChat(const QUuid& turnId) const override { return m_activeStreamID == turnId; }
    bool releaseChat(const QUuid& turnId) override;
    void claimReply(const QUuid& turnId, const Turn& handle, ChatMessage* reply) override;
    void endReply(const QUuid& turnId) override;
    void watchStream(const std::shared_ptr<AIStream>& stream) override { m_activeStream = stream; }
    void reportChatError(const std::exception_ptr& failure) override;
    void reportChatError(const std::exception& error) override;
    void reportProviderFailure(const std::exception_ptr& failure,
                               const std::optional<ConfiguredChatTarget>& target) override;
    void setChatError(const std::optional<QString>& message) override;
    void setIsStreaming(bool value) override;
    void setStreamingContent(const QString& value) override;
    void appendStreamingContent(const QString& value) override;
    void setHistoryTruncationMessage(const std::optional<QString>& value) override;
    void publishProposals(const std::vector<AIProposal>& proposals, qint64 unreadable) override;
    bool selectedModelCanSend(AISettings& settings) override;

    // state helpers
    void loadSettings();
    bool saveContext() override;
    QCoro::Task<void> configureBackgroundChecks();
    // The chat left its scope: its draft, its notice and its turns go.
    void scopeDidChange();
    // Stops the turn that writes into the current chat, or into `removed` (a chat about to go).
    void stopTurnsInChat(ChatSession* removed);

    // turns
    // A turn about the open book, or the home chat's writing turn (AIChatDocumentTurn).
    QCoro::Task<bool> sendDocumentChat(QString text, std::optional<QString> source, bool inputContainsManuscript,
                                       std::optional<QString> extractionPrompt,
                                       std::optional<QString> taskInstruction = std::nullopt);
    // A chat message on the streamed road, with a quick action's task for its system prompt.
    QCoro::Task<bool> sendChatMessage(QString text, std::optional<QString> context, bool includeDocumentContext,
                                      DocumentManager* seriesDocuments, std::optional<QString> selectedText,
                                      ParagraphIndexDatabase* seriesIndex, std::optional<QString> taskInstruction);

    // dependencies
    AIServiceManager* m_serviceManager = nullptr;
    AIConnectivityManager* m_connectivityManager = nullptr;
    bool m_checkProvidersOnConfigure = true;
    AssistantTimings m_timings;

    // the parts
    ChatModelChoice m_models;
    AIChatSessions m_sessions;
    AIChatAttachments m_attachments;
    AIChatRouting m_routing;

    // observable state
    bool m_isStreaming = false;
    QString m_streamingContent;
    std::optional<QString> m_chatError;
    std::optional<QString> m_historyTruncationMessage;
    bool m_showChatProviderSettings = false;
    AISettings* m_settings = nullptr;

    // private state
    store::ModelContext* m_context = nullptr;
    Turn m_scopedChatTask;
    Turn m_streamTask;
    std::optional<QUuid> m_activeStreamID;
    // The current chat counted as running a turn while a turn holds it (see holdCurrentChat()).
    std::shared_ptr<void> m_chatHold;
    ChatMessage* m_streamingMessage = nullptr;
    // The stream the turn in progress reads, so a cancellation stops its transfer at once.
    std::weak_ptr<AIStream> m_activeStream;
    TaskScope m_scope;
};

} // namespace ai
} // namespace mirefell
