#pragma once

// What a chat turn of its own (a document, library or series turn) may reach of the chat it runs
// in: the chat's parts, its store and settings, the claim on the chat, the reply the author
// watches being written, the chat's error and notices, and the model's limits as a turn reads
// them. The chat turn runner is the one host; a turn never sees the rest of it.
//
// A turn claims the chat with a fresh id and a handle the chat cancels when it stops the turn.
// After every wait the turn checks that it still holds the chat and drops its work silently
// otherwise; when it ends it releases the claim, which only the holder can do.

#include "platform/TaskScope.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class AISettings;
class ChatMessage;
class ChatSession;
struct AIProposal;
struct ConfiguredChatTarget;

namespace store {
class ModelContext;
} // namespace store

namespace ai {

class AIChatAttachments;
class AIChatRouting;
class AIChatSessions;
class AIServiceManager;
class AIStream;
class ChatModelChoice;

class AIChatTurnHost {
public:
    // A turn's hold on the chat: cancelled when the chat stops it, finished once it has ended.
    struct TurnHandle {
        // Set by the chat; work the turn hands to another thread (the paragraph index's reads)
        // checks the same flag through its token.
        class StopFlag {
        public:
            StopFlag& operator=(bool stopped)
            {
                m_token->cancelled = stopped;
                return *this;
            }
            operator bool() const { return m_token->cancelled; }
            const CancelToken& token() const { return m_token; }

        private:
            CancelToken m_token = std::make_shared<CancelFlag>();
        };
        StopFlag cancelled;
        bool finished = false;
        // Run when the turn's task is gone (its last holder let go of the handle).
        std::vector<std::function<void()>> whenGone;
        TurnHandle() = default;
        TurnHandle(const TurnHandle&) = delete;
        TurnHandle& operator=(const TurnHandle&) = delete;
        ~TurnHandle()
        {
            for (auto& f : whenGone)
                f();
        }
    };
    using Turn = std::shared_ptr<TurnHandle>;

    // The room the story-bible grounding of a turn may take.
    static constexpr qint64 trackedStoryContextCharacters = 3500;
    // Told to the model when a turn carries no manuscript text.
    static const QString& noManuscriptAttachedNote();
    // A quick action's task as its request's system prompt carries it.
    static QString taskInstructionSection(const QString& instruction)
    {
        return QStringLiteral("\n\n## Your Current Task:\n") + instruction;
    }
    // Estimated tokens of a text at four characters per token, in 64 bits.
    static qint64 estimatedTokens(qint64 characters);

    // ---- the chat's parts, store and settings ----
    virtual ChatModelChoice& models() = 0;
    virtual AIChatSessions& sessions() = 0;
    virtual AIChatAttachments& attachments() = 0;
    virtual AIChatRouting& routing() = 0;
    virtual store::ModelContext* modelContext() const = 0;
    virtual AISettings* settings() const = 0;
    virtual AIServiceManager& serviceManager() const = 0;
    virtual ChatSession* currentSession() const = 0;
    // Ends every wait of a turn once the chat is gone (TaskScopeEnded).
    virtual const TaskScope& scope() const = 0;
    virtual std::optional<QString> buildTrackedStoryContext(qint64 maxCharacters) const = 0;
    // Writes the chat's store; false when there is none or the write failed (the store says so).
    virtual bool saveContext() = 0;
    // Names the current chat from its first message; the wait for the name is bounded.
    virtual QCoro::Task<void> generateSessionTitle() = 0;

    // ---- the claim on the chat ----
    // The turn with this id now writes into the chat; the chat stops it through `handle`.
    virtual void claimChat(const QUuid& turnId, const Turn& handle) = 0;
    virtual bool holdsChat(const QUuid& turnId) const = 0;
    // Gives the chat up when this turn still holds it (true), with the stream it was reading.
    virtual bool releaseChat(const QUuid& turnId) = 0;
    // A streamed turn holds the chat while it writes into `reply`, a stored message of its own:
    // only removing that message's chat stops it, and the chat shows the message as streaming.
    virtual void claimReply(const QUuid& turnId, const Turn& handle, ChatMessage* reply) = 0;
    // The streamed turn ended: when it still holds the chat, the chat is free and shows no
    // reply being written.
    virtual void endReply(const QUuid& turnId) = 0;
    // The stream the turn reads now, so that stopping the turn stops its transfer at once.
    virtual void watchStream(const std::shared_ptr<AIStream>& stream) = 0;
    // The provider's stream, failing after the stall timeout without a chunk.
    virtual std::shared_ptr<AIStream> streamWithStallTimeout(std::shared_ptr<AIStream> source) const = 0;

    // ---- what the author sees ----
    virtual bool isStreaming() const = 0;
    // A turn of the current chat runs on another surface: no turn starts here meanwhile.
    virtual bool turnRunsElsewhere() const = 0;
    // The current chat runs a turn, here or on another surface: a new turn waits for it to end.
    bool chatTaken() const { return isStreaming() || turnRunsElsewhere(); }
    virtual const QString& streamingContent() const = 0;
    virtual void setIsStreaming(bool value) = 0;
    virtual void setStreamingContent(const QString& value) = 0;
    virtual void appendStreamingContent(const QString& value) = 0;
    virtual void setChatError(const std::optional<QString>& message) = 0;
    virtual void reportChatError(const std::exception_ptr& failure) = 0;
    virtual void reportChatError(const std::exception& error) = 0;
    // A provider call's failure, shown as the error's own description like any other.
    virtual void reportProviderFailure(const std::exception_ptr& failure,
                                       const std::optional<ConfiguredChatTarget>& target) = 0;
    virtual void setShowChatProviderSettings(bool value) = 0;
    virtual void setHistoryTruncationMessage(const std::optional<QString>& value) = 0;
    // A whole reply's proposals (parsed, not yet reviewed) and how many blocks could not be read.
    virtual void publishProposals(const std::vector<AIProposal>& proposals, qint64 unreadable) = 0;

    // ---- the model's limits ----
    // False, with the reason as the chat's error, when the chosen model cannot take a turn.
    virtual bool selectedModelCanSend(AISettings& settings) = 0;
    virtual qint64 extractionOutputLimit(const AISettings& settings) const = 0;

protected:
    ~AIChatTurnHost() = default;
};

} // namespace ai
} // namespace mirefell
