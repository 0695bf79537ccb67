#pragma once

// The chats of one chat surface: the scope it is opened on (home, a book, a series), the sessions
// of that scope newest first, the current one (remembered per scope between launches) and the
// window of its newest messages; creating, selecting, deleting, archiving and pinning chats; the
// history a prompt may carry; compacting a long chat into a fresh one that carries a summary.
//
// Main thread only. The turn runner that owns it stops its turns and shows its errors through
// the hooks; without them nothing is stopped and nothing shown.

#include "models/ai/AISettings.h"
#include "services/ai/chat/AIChatTurnTypes.h"

#include <QObject>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace mirefell {

class ChatMessage;
class Clock;
class ChatSession;

namespace store {
class ModelContext;
} // namespace store

namespace ai {

class AIChatSessions : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 recentMessageRenderLimit = 40;
    static constexpr qint64 maximumPromptHistoryMessages = 200;

    struct Hooks {
        // Stops the turn that still writes into the current chat, or into `removed` (a chat about
        // to be deleted; none when the current chat is only being left).
        std::function<void(ChatSession* removed)> stopTurns;
        // Shows a failure in the chat; none clears the chat's error.
        std::function<void(const std::optional<QString>& message)> showError;
        // Whether a reply is being written now (a chat is not compacted meanwhile).
        std::function<bool()> isStreaming;
    };

    explicit AIChatSessions(QObject* parent = nullptr);
    ~AIChatSessions() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // What stamps a new chat's time; the system clock until another is set.
    void setClock(Clock& clock) { m_clock = &clock; }
    // The store the chats live in and the settings a new chat takes its provider and model from.
    void setStore(store::ModelContext* context, AISettings* settings);
    store::ModelContext* context() const { return m_context; }
    AISettings* settings() const { return m_settings; }
    bool save();

    // ---- the scope ----
    // Changing the scope does not reload: the owner reloads once the rest of the chat has left
    // the old scope.
    bool isDashboardChat() const { return m_isDashboardChat; }
    void setIsDashboardChat(bool value);
    bool allowsHomeWriting() const { return m_allowsHomeWriting; }
    void setAllowsHomeWriting(bool value);
    const std::optional<QString>& currentDocumentId() const { return m_currentDocumentId; }
    void setCurrentDocumentId(const std::optional<QString>& id);
    const std::optional<QString>& currentSeriesId() const { return m_currentSeriesId; }
    void setCurrentSeriesId(const std::optional<QString>& id);
    // The series whose own chats the surface shows: set on a series' chat, none on a book's.
    std::optional<QString> manuscriptSeriesID() const;
    bool belongsToScope(const ChatSession& session) const;

    // ---- the list and the current chat ----
    ChatSession* currentSession() const { return m_currentSession; }
    const std::vector<ChatSession*>& sessions() const { return m_sessions; }
    const ChatHistoryWindow& activeMessageWindow() const { return m_activeMessageWindow; }
    void loadSessions();
    void createNewSession();
    void selectSession(ChatSession* session);
    void deleteSession(ChatSession* session);
    void archiveSession(ChatSession* session);
    void togglePin(ChatSession* session);
    // Leaves the current chat without choosing another (a reload picks the remembered one).
    void leaveCurrentSession() { setCurrentSession(nullptr); }
    // The chats of the open book or series for the history overlay, newest first.
    std::vector<ChatSession*> contextualSessions() const;
    void refreshActiveMessageWindow();

    // ---- the history a prompt carries ----
    struct HistorySelection {
        std::vector<ChatMessage*> messages;
        qint64 omittedCount = 0;
    };
    // The newest `limit` finished messages, without system messages, oldest first.
    std::vector<ChatMessage*> recentMessagesForPrompt(const ChatSession& session, qint64 limit) const;
    // The newest messages that fit `maximumCharacters` (the newest always), oldest first.
    static HistorySelection promptHistorySelection(const std::vector<ChatMessage*>& messages, qint64 maximumCharacters);
    // The system prompt followed by the history, each message in its own role.
    static std::vector<ChatMessageData> promptMessages(const QString& systemPrompt,
                                                       const std::vector<ChatMessage*>& history);
    static qint64 historyLimit(const AISettings& settings);
    std::optional<QString> firstUserMessage(const ChatSession& session) const;

    // ---- compaction ----
    bool canCompressCurrentSession() const;
    ManualCompactionResult compressCurrentSession();
    static QString buildCarryForwardSummary(const QString& sessionTitle, const std::optional<QString>& firstUserMessage,
                                            const std::vector<std::pair<MessageRole, QString>>& messages);
    static QString compactedSessionTitle(const QString& title);

signals:
    void isDashboardChatChanged();
    void allowsHomeWritingChanged();
    void currentDocumentIdChanged();
    void currentSeriesIdChanged();
    void currentSessionChanged();
    void sessionsChanged();
    void activeMessageWindowChanged();

private:
    std::optional<QString> storedSessionID() const;
    void setStoredSessionID(const std::optional<QString>& id);
    void restoreCurrentSessionSelection();
    void setCurrentSession(ChatSession* session);
    bool streaming() const { return m_hooks.isStreaming && m_hooks.isStreaming(); }
    void stopTurns(ChatSession* removed)
    {
        if (m_hooks.stopTurns)
            m_hooks.stopTurns(removed);
    }
    void showError(const std::optional<QString>& message)
    {
        if (m_hooks.showError)
            m_hooks.showError(message);
    }

    Hooks m_hooks;
    store::ModelContext* m_context = nullptr;
    Clock* m_clock;
    AISettings* m_settings = nullptr;
    bool m_isDashboardChat = false;
    bool m_allowsHomeWriting = false;
    std::optional<QString> m_currentDocumentId;
    std::optional<QString> m_currentSeriesId;
    ChatSession* m_currentSession = nullptr;
    ChatHistoryWindow m_activeMessageWindow;
    std::vector<ChatSession*> m_sessions;
};

} // namespace ai
} // namespace mirefell
