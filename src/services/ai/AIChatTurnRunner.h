#pragma once

// The turns of one AI chat surface and the chat state they work on. It holds the provider and
// model choice (models()), the chat sessions of the surface's scope with the window of their
// newest messages, the reply being streamed, the chat error, the manuscript attachment and who
// answers the turn in progress. It runs every kind of turn: the streamed chat turn (stall watchdog,
// retries, history budget), document chat, extraction, the library routing and library
// assistant turns, quick actions; it compacts long chats. A reply's proposals leave through
// repliedWithProposals(): the chat that owns the runner hands them to its review queue.
//
// Main thread only. Every turn owns the chat through a fresh id in activeStreamID; after every
// wait it checks that it still owns it and drops its work silently otherwise. The GUI thread
// never waits: turns are coroutines on the event loop.

#include "services/ai/AIChatTurnTypes.h"

#include "models/ai/AIProposal.h"
#include "models/ai/AISettings.h"
#include "platform/TaskScope.h"
#include "services/ai/providers/AIServiceTypes.h"
#include "services/ai/ChatModelChoice.h"
#include "services/ai/LibraryActionSnapshot.h"
#include "services/ai/prompts/WriterPrompts.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class ChatMessage;
class ChatSession;
class DocumentManager;
class Manuscript;
class ParagraphIndexDatabase;

namespace store {
class ModelContext;
} // namespace store

namespace ai {

class AIServiceManager;
class AIConnectivityManager;
class AIStream;
class SeriesChatTurn;

// A caller's own decision whether a series question needs the books searched (true: search),
// asked with the routing messages instead of a model.
using SeriesChatClassifier = std::function<QCoro::Task<bool>(std::vector<ChatMessageData>)>;

class AIChatTurnRunner : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        AIServiceManager* serviceManager = nullptr;           // the shared manager when absent
        AIConnectivityManager* connectivityManager = nullptr; // none: configuration checks nothing
        bool checkProvidersOnConfigure = true;
        std::optional<OnDeviceChatClient> onDeviceChat;       // OnDeviceChatClient::system() when absent
        AssistantTimings timings;
    };

    explicit AIChatTurnRunner(QObject* parent = nullptr);
    explicit AIChatTurnRunner(Dependencies dependencies, QObject* parent = nullptr);
    ~AIChatTurnRunner() override;

    static constexpr qint64 maxStreamRetries = 2;
    static constexpr qint64 recentMessageRenderLimit = 40;
    static constexpr qint64 maximumPromptHistoryMessages = 200;
    static constexpr qint64 trackedStoryContextCharacters = 3500;
    // The longest carry-forward summary a chat keeps: a summary is history, not a second chat.
    static constexpr qint64 maximumCarryForwardSummaryCharacters = 6000;

    // ---- state and configuration ----
    void configure(store::ModelContext* context);
    void saveSettings();
    AISettings* settings() const { return m_settings; }
    store::ModelContext* modelContext() const { return m_context; }
    AIServiceManager& serviceManager() const { return *m_serviceManager; }
    // The provider monitor the chat checks on configuration; none when it checks nothing.
    AIConnectivityManager* connectivityManager() const { return m_connectivityManager; }

    std::optional<QString> errorMessage() const { return m_chatError; }
    void setErrorMessage(const std::optional<QString>& message);
    void dismissChatError();
    bool showChatProviderSettings() const { return m_showChatProviderSettings; }
    void setShowChatProviderSettings(bool value);

    // ---- sessions (the scope, the list, the window) ----
    bool isDashboardChat() const { return m_isDashboardChat; }
    void setIsDashboardChat(bool value);
    bool allowsHomeWriting() const { return m_allowsHomeWriting; }
    void setAllowsHomeWriting(bool value);
    ChatSession* currentSession() const { return m_currentSession; }
    const std::vector<ChatSession*>& sessions() const { return m_sessions; }
    const ChatHistoryWindow& activeMessageWindow() const { return m_activeMessageWindow; }
    void createNewSession();
    void selectSession(ChatSession* session);
    void deleteSession(ChatSession* session);
    void archiveSession(ChatSession* session);
    void togglePin(ChatSession* session);
    std::vector<ChatSession*> contextualSessions();
    void useHomeConversations(bool home);
    void refreshActiveChatHistory() { refreshActiveMessageWindow(); }
    QCoro::Task<void> generateSessionTitle();
    void loadSessions();

    // ---- streaming state ----
    bool isStreaming() const { return m_isStreaming; }
    const QString& streamingContent() const { return m_streamingContent; }
    bool isStreamingMessage(const ChatMessage* message) const;
    void cancelStreaming();
    QCoro::Task<void> waitForStreamingCompletion();
    // The provider's stream, wrapped so that it fails after the stall timeout without a chunk.
    std::shared_ptr<AIStream> streamWithStallTimeout(std::shared_ptr<AIStream> source) const;

    // ---- turns ----
    // `seriesIndex` is the paragraph index a turn about the series is searched in; none takes
    // the shared one.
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
    qint64 extractionOutputLimit(const AISettings& settings) const;

    // Whether a message written in a book's chat asks about its series (the series as such, the
    // other books, a book by number, or one of `otherBookTitles`).
    static bool requestsSeriesFromManuscript(const QString& text, const QStringList& otherBookTitles);

    // ---- notices ----
    const std::optional<QString>& contextTruncationMessage() const { return m_contextTruncationMessage; }
    const std::optional<QString>& historyTruncationMessage() const { return m_historyTruncationMessage; }
    const std::optional<ChatProviderNotice>& chatProviderNotice() const { return m_chatProviderNotice; }
    void dismissChatProviderNotice(const QUuid& id);

    // ---- provider and model ----
    ChatModelChoice& models() { return m_models; }
    const ChatModelChoice& models() const { return m_models; }

    // ---- chat target and scope ----
    bool prefersOnDeviceChat() const;
    std::optional<ConfiguredChatTarget> configuredChatTarget() const;
    QString chatProviderLabel() const;
    std::optional<QString> manuscriptSeriesID() const;
    bool canUseSeriesQuoteLookup() const;
    const std::optional<QString>& currentDocumentId() const { return m_currentDocumentId; }
    void setCurrentDocumentId(const std::optional<QString>& id);
    const std::optional<QString>& currentSeriesId() const { return m_currentSeriesId; }
    void setCurrentSeriesId(const std::optional<QString>& id);
    bool forceSeriesSearch() const { return m_forceSeriesSearch; }
    void setForceSeriesSearch(bool value);
    bool seriesQuoteLookup() const { return m_seriesQuoteLookup; }
    void setSeriesQuoteLookup(bool value);
    const OnDeviceChatClient& onDeviceChat() const { return m_onDeviceChat; }

    // ---- history budget and compaction ----
    static QString formatCharCount(qint64 count);
    bool canCompressCurrentSession() const;
    ManualCompactionResult compressCurrentSession();
    static QString buildCarryForwardSummary(const QString& sessionTitle, const std::optional<QString>& firstUserMessage,
                                            const std::vector<std::pair<MessageRole, QString>>& messages);
    static QString compactedSessionTitle(const QString& title);
    // Estimated tokens of a text at four characters per token, in 64 bits.
    static qint64 estimatedTokens(qint64 characters);

    // ---- manuscript attachment ----
    const DocumentContextStatus& documentContextStatus() const { return m_documentContextStatus; }
    // Hands in the draft the chat may attach. A long draft is normalised, fingerprinted and
    // counted on a worker; its result is applied when it returns, unless a newer draft was handed
    // in meanwhile (the newest always wins). Until then the source and its fingerprint are those
    // of the previous draft, and a status that claimed the previous draft was attached becomes
    // stale. Whatever needs the draft's result now awaits documentContextSettled().
    void updateDocumentContextSource(const std::optional<QString>& text);
    // Ends once the newest draft handed in has been applied (at once when none is pending).
    QCoro::Task<void> documentContextSettled();
    bool isPreparingDocumentContext() const { return m_pendingDocumentContext.has_value(); }
    void refreshDocumentContextArtifact();
    void refreshDocumentContextStatus();
    void clearCurrentSessionDocumentContext(bool touchSession);
    std::optional<DocumentContextPayload> resolveDocumentContextPayload(ChatSession& session,
                                                                        const std::optional<QString>& sourceContext,
                                                                        bool forceRefresh);
    qint64 effectiveDocumentContextLimit(const AISettings& settings, std::optional<qint64> sourceCharacterCount) const;
    static QString buildDocumentContextArtifact(const QString& text, qint64 maxCharacters);
    static QString makeDocumentContextPromptSection(const DocumentContextPayload& payload);
    static QString normalizedDocumentText(const QString& text);

    // ---- story grounding ----
    std::optional<QString> buildTrackedStoryContext(qint64 maxCharacters) const;

    // ---- prompts shared by the turns ----
    static QString streamedChatBasePrompt();
    static const QString& noManuscriptAttachedNote();

signals:
    void isDashboardChatChanged();
    void allowsHomeWritingChanged();
    void currentSessionChanged();
    void sessionsChanged();
    void activeMessageWindowChanged();
    void isStreamingChanged();
    void streamingContentChanged();
    void chatErrorChanged();
    void contextTruncationMessageChanged();
    void historyTruncationMessageChanged();
    void documentContextStatusChanged();
    void currentDocumentIdChanged();
    void currentSeriesIdChanged();
    void forceSeriesSearchChanged();
    void seriesQuoteLookupChanged();
    void showChatProviderSettingsChanged();
    void chatProviderLabelChanged();
    void chatProviderNoticeChanged();
    void settingsChanged();
    // A streamed chat or extraction task ended (by any path).
    void streamTaskEnded();
    // A whole reply carried these proposals (parsed, not yet reviewed).
    void repliedWithProposals(const std::vector<AIProposal>& proposals);
    // A finished reply held this many proposal blocks that could not be read (0 for a reply
    // whose blocks all decoded or that had none), so the author learns what was dropped.
    void repliedWithUnreadableProposals(qint64 count);

private:
    friend class SeriesChatTurn;
    struct TurnHandle {
        bool cancelled = false;
        bool finished = false;
    };
    using Turn = std::shared_ptr<TurnHandle>;
    struct HistorySelection {
        std::vector<ChatMessage*> messages;
        qint64 omittedCount = 0;
    };
    struct StreamedTurn;
    struct DocumentTurn;
    struct ScopedSnapshot;

    // state helpers
    void loadSettings();
    void reportChatError(const std::exception_ptr& failure);
    void reportChatError(const std::exception& error);
    // A provider call's failure; one that never reached the server says which server it was.
    void reportProviderFailure(const std::exception_ptr& failure, const std::optional<ConfiguredChatTarget>& target);
    QString describeProviderFailure(const std::exception_ptr& failure,
                                    const std::optional<ConfiguredChatTarget>& target) const;
    void setChatError(const std::optional<QString>& message);
    void setIsStreaming(bool value);
    void setStreamingContent(const QString& value);
    void appendStreamingContent(const QString& value);
    void setContextTruncationMessage(const std::optional<QString>& value);
    void setHistoryTruncationMessage(const std::optional<QString>& value);
    void setChatProviderNotice(const std::optional<ChatProviderNotice>& value);
    void setActiveChatProviderLabel(const std::optional<QString>& value);
    void setDocumentContextStatus(const DocumentContextStatus& value);
    bool saveContext();
    QCoro::Task<void> sleepSeconds(double seconds);
    QCoro::Task<void> configureBackgroundChecks();

    // sessions
    bool sessionBelongsToScope(const ChatSession& session) const;
    std::optional<QString> storedSessionID() const;
    void setStoredSessionID(const std::optional<QString>& id);
    void restoreCurrentSessionSelection();
    void setCurrentSession(ChatSession* session);
    void refreshActiveMessageWindow();
    std::vector<ChatMessage*> fullMessages(const ChatSession& session) const; // throws StoreError
    std::optional<QString> firstUserMessage(const ChatSession& session) const; // throws StoreError
    void scopeDidChange();

    // the model's limits, as the turns read them
    bool selectedModelCanSend(AISettings& settings);
    std::optional<AIModelInfo> currentModelInfo() const { return m_models.currentModelInfo(); }
    std::optional<qint64> effectiveContextTokensForCurrentProvider() const
    {
        return m_models.effectiveContextTokensForCurrentProvider();
    }
    std::optional<qint64> currentModelContextLimitChars() const { return m_models.currentModelContextLimitChars(); }
    std::optional<qint64> currentModelMaxOutputTokens() const { return m_models.currentModelMaxOutputTokens(); }
    // Whether an extraction request (its system prompt, its prompt and the room kept for the
    // reply) is larger than the model's context; false while the context is unknown.
    bool extractionExceedsContext(const QString& systemPrompt, const QString& prompt, qint64 outputLimit) const;
    // Ends an extraction that was not sent: the author's message and a reply that says why.
    void recordUnsentExtraction(ChatSession& session, const QString& displayText, const QString& model);

    // history
    std::vector<ChatMessage*> recentMessagesForPrompt(const ChatSession& session, qint64 limit) const; // throws
    static HistorySelection promptHistorySelection(const std::vector<ChatMessage*>& messages, qint64 maximumCharacters);
    static qint64 historyLimit(const AISettings& settings);

    // attachment
    struct DocumentContextMemo;
    static DocumentContextMemo makeDocumentContextMemo(const QString& text);
    QCoro::Task<void> applyDocumentContextWhenReady(quint64 generation, QFuture<DocumentContextMemo> memo);
    void finishPendingDocumentContext(quint64 generation);
    void applyDocumentContextSource(const DocumentContextMemo* memo, qint64 startedNanoseconds);
    void rebuildDocumentContextArtifact();
    void clearDocumentContextSource();
    // The draft a turn attaches: the one handed in with it, unless a newer one came since.
    std::optional<QString> latestDocumentContextSource(const std::optional<QString>& handed) const;
    std::optional<QString> reusableDocumentContextArtifact(const ChatSession& session, const QString& fingerprint) const;
    void updateDocumentContextMessage(const std::optional<DocumentContextPayload>& payload);
    // The condensing of a text that is already normalised.
    static QString condensedArtifact(const QString& normalized, qint64 maxCharacters);

    // target
    void showConfiguredChatNotice(const ConfiguredChatTarget& target, const std::optional<QString>& reason,
                                  bool includesManuscript);
    bool usesRelay() const;

    // turns
    QString assembleStreamedSystemPrompt(ChatSession& session, const std::optional<QString>& sourceContext);
    QCoro::Task<void> runStreamTask(std::shared_ptr<StreamedTurn> turn);
    void finishStreamTurn(const StreamedTurn& turn);
    void endStreamTurn(const StreamedTurn& turn);
    bool turnIsStale(const StreamedTurn& turn) const;
    static bool isRetryable(const std::exception_ptr& failure);
    static bool isCancellation(const std::exception_ptr& failure);
    QCoro::Task<bool> routeOpenDocumentTurn(QString text, std::optional<QString> source, DocumentManager* seriesDocuments,
                                            std::optional<QString> selectedText, bool includeDocumentContext,
                                            ParagraphIndexDatabase* seriesIndex);
    QCoro::Task<bool> sendDocumentChat(QString text, std::optional<QString> source, bool inputContainsManuscript,
                                       std::optional<QString> extractionPrompt);
    QCoro::Task<bool> runDocumentChat(std::shared_ptr<DocumentTurn> turn);
    bool documentTurnOwns(const DocumentTurn& turn) const;
    QCoro::Task<bool> completeDocumentTurn(std::shared_ptr<DocumentTurn> turn, QString replyText, TokenUsage usage,
                                           QString modelName, bool manuscriptFlag);
    void failDocumentTurn(const DocumentTurn& turn, const std::exception_ptr& failure);
    QString documentSystemPrompt(const DocumentTurn& turn, const std::optional<QString>& manuscriptSection) const;
    std::vector<ChatMessageData> documentMessages(const DocumentTurn& turn, const QString& prompt,
                                                  const std::vector<ChatMessage*>& history) const;
    bool scopedOwns(const ScopedSnapshot& snapshot) const;
    void endScopedTurn(const ScopedSnapshot& snapshot, bool clearContent);
    QCoro::Task<bool> runLibraryTurn(std::shared_ptr<ScopedSnapshot> snapshot, std::vector<ChatMessage*> history,
                                     LibraryActionSnapshot library);
    QCoro::Task<bool> runRoutingTurn(std::shared_ptr<ScopedSnapshot> snapshot, QString userPrompt,
                                     std::shared_ptr<std::optional<bool>> answer);

    // dependencies
    AIServiceManager* m_serviceManager = nullptr;
    AIConnectivityManager* m_connectivityManager = nullptr;
    bool m_checkProvidersOnConfigure = true;
    OnDeviceChatClient m_onDeviceChat;
    AssistantTimings m_timings;
    ChatModelChoice m_models;

    // observable state
    bool m_isDashboardChat = false;
    bool m_allowsHomeWriting = false;
    ChatSession* m_currentSession = nullptr;
    ChatHistoryWindow m_activeMessageWindow;
    std::vector<ChatSession*> m_sessions;
    bool m_isStreaming = false;
    QString m_streamingContent;
    std::optional<QString> m_chatError;
    std::optional<QString> m_contextTruncationMessage;
    std::optional<QString> m_historyTruncationMessage;
    DocumentContextStatus m_documentContextStatus;
    std::optional<QString> m_currentDocumentId;
    std::optional<QString> m_currentSeriesId;
    bool m_forceSeriesSearch = false;
    bool m_seriesQuoteLookup = false;
    bool m_showChatProviderSettings = false;
    std::optional<QString> m_activeChatProviderLabel;
    std::optional<ChatProviderNotice> m_chatProviderNotice;
    AISettings* m_settings = nullptr;

    // private state
    store::ModelContext* m_context = nullptr;
    Turn m_scopedChatTask;
    Turn m_streamTask;
    std::optional<QUuid> m_activeStreamID;
    ChatMessage* m_streamingMessage = nullptr;
    std::optional<QString> m_currentDocumentContextSource;
    std::optional<QString> m_currentDocumentContextFingerprint;
    // The draft as handed in, and the characters and words of its normalised source.
    std::optional<QString> m_currentDocumentContextText;
    qint64 m_currentDocumentContextCharacters = 0;
    qint64 m_currentDocumentContextWords = 0;
    // What a draft handed to updateDocumentContextSource comes to. The last one is kept, so the
    // same draft handed again (every host of the panel pushes it on appearing) is not prepared
    // again; a whole manuscript takes a tenth of a second, on a worker.
    struct DocumentContextMemo {
        QString text;
        std::optional<QString> source;
        std::optional<QString> fingerprint;
        qint64 sourceChars = 0;
        qint64 normalizedChars = 0;
        qint64 normalizedWords = 0;
    };
    std::optional<DocumentContextMemo> m_documentContextMemo;
    // The draft being prepared on a worker; a newer draft (or none) takes a new generation, and a
    // result whose generation is no longer the pending one is dropped.
    struct PendingDocumentContext {
        quint64 generation = 0;
        QString text;
        QFuture<DocumentContextMemo> memo;
        qint64 startedNanoseconds = 0;
    };
    std::optional<PendingDocumentContext> m_pendingDocumentContext;
    quint64 m_documentContextGeneration = 0;
    QElapsedTimer m_documentContextClock;
    // The stream the turn in progress reads, so a cancellation stops its transfer at once.
    std::weak_ptr<AIStream> m_activeStream;
    TaskScope m_scope;
};

} // namespace ai
} // namespace mirefell
