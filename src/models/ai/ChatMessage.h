#pragma once

// One message of an AI chat: the author's question or the model's reply (also while it streams
// in), with the usage, model, finish reason, series-answer sources and library actions of its
// turn. It belongs to at most one ChatSession, which deletes it when the session goes.

#include "models/ai/AIProviderType.h"
#include "models/ai/LibraryAction.h"
#include "models/ai/SeriesAnswerSources.h"
#include "platform/store/Record.h"

#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class ChatSession;

class ChatMessage final : public store::Record {
    MIREFELL_RECORD(ChatMessage)
public:
    // Not inserted anywhere and not appended to the session: the caller inserts the message
    // and appends it (ChatSession::appendMessage).
    explicit ChatMessage(MessageRole role = MessageRole::user, const QString& content = QString(),
                         ChatSession* session = nullptr);

    static std::unique_ptr<ChatMessage> userMessage(const QString& content, ChatSession* session = nullptr);
    static std::unique_ptr<ChatMessage> assistantMessage(const QString& content, ChatSession* session = nullptr);
    static std::unique_ptr<ChatMessage> systemMessage(const QString& content, ChatSession* session = nullptr);
    // An empty assistant reply that is streaming.
    static std::unique_ptr<ChatMessage> streamingMessage(ChatSession* session = nullptr,
                                                         const std::optional<QString>& model = std::nullopt);

    store::Field<QString> roleRaw{this, "roleRaw", QStringLiteral("user")};
    store::Field<QString> content{this, "content"};
    store::Field<QDateTime> timestamp{this, "timestamp", QDateTime::currentDateTimeUtc()};
    store::Field<qint64> promptTokens{this, "promptTokens", 0};
    store::Field<qint64> completionTokens{this, "completionTokens", 0};
    store::Field<double> estimatedCost{this, "estimatedCost", 0.0};
    store::ToOne<ChatSession> session{this, "session"};
    store::Field<std::optional<QString>> model{this, "model"};
    store::Field<std::optional<QByteArray>> seriesAnswerSourcesData{this, "seriesAnswerSourcesData"};
    store::Field<std::optional<QByteArray>> libraryActionsData{this, "libraryActionsData"};
    store::Field<std::optional<bool>> includesManuscriptContext{this, "includesManuscriptContext"};
    store::Field<bool> isStreaming{this, "isStreaming", false};
    store::Field<bool> wasCancelled{this, "wasCancelled", false};
    store::Field<std::optional<QString>> finishReason{this, "finishReason"};

    // An unknown stored role (the empty one too) reads as user.
    MessageRole role() const { return roleFromStored(roleRaw()); }
    void setRole(MessageRole value) { roleRaw = toRaw(value); }
    bool isUser() const { return role() == MessageRole::user; }
    bool isAssistant() const { return role() == MessageRole::assistant; }
    bool isSystem() const { return role() == MessageRole::system; }

    qint64 totalTokens() const { return promptTokens() + completionTokens(); }

    void appendContent(const QString& text) { content = content() + text; }
    // Replaces the turn's usage; the session keeps the running totals.
    void setUsage(qint64 promptTokens, qint64 completionTokens, double cost);
    void finishStreaming(const std::optional<QString>& reason);
    void markCancelled();

    // The notice under an assistant reply that ended without a normal finish reason; none while
    // it streams, after a cancel, without a reason, and for the author's and system messages.
    // A reply that failed before any text arrived has none either: there is no partial text to
    // speak of, and the chat's error says what went wrong.
    std::optional<QString> incompleteResponseMessage() const;

    // None when absent, unreadable or of another version than 1.
    std::optional<SeriesAnswerSources> seriesAnswerSources() const;
    void setSeriesAnswerSources(const std::optional<SeriesAnswerSources>& sources);

    // Empty when absent or when any element is unreadable; an empty list is stored as "[]".
    std::vector<LibraryAction> libraryActions() const;
    void setLibraryActions(const std::vector<LibraryAction>& actions);
};

} // namespace mirefell
