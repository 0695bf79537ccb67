#pragma once

// The provider-neutral values that every AI feature speaks: a request of messages, a whole
// reply or streamed chunks, the models a provider offers, token counts and cost, the outcome of
// an availability check, and the failures. Nothing outside the provider layer sees a provider's
// own format. All are plain values that may be copied between threads.

#include "models/ai/AIProviderType.h"
#include "platform/JsonCoding.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace mirefell::ai {

using mirefell::AIProviderType;
using mirefell::MessageRole;

// The texts and groupings of a provider.
QString providerDisplayName(AIProviderType provider);
bool isSelfHosted(AIProviderType provider);
inline bool requiresAPIKey(AIProviderType provider) { return !isSelfHosted(provider); }
inline bool isCloudProvider(AIProviderType provider) { return !isSelfHosted(provider); }
std::vector<AIProviderType> allProviders();

// ---- failures ---------------------------------------------------------------------------

// Everything a provider call can throw: its description is the text shown to the author.
class AIError : public std::exception {
public:
    virtual QString description() const = 0;
    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

// The provider-neutral failure.
class AIServiceError final : public AIError {
public:
    enum class Kind {
        httpError,
        decodingError,
        networkError,
        streamingError,
        rateLimited,
        invalidURL,
        invalidResponse,
        noAPIKey,
        noModelSelected,
        providerUnavailable,
        cancelled,
        contextLengthExceeded,
        proxyUnavailable,
    };

    explicit AIServiceError(Kind kind) : m_kind(kind) {}
    static AIServiceError httpError(qint64 statusCode, std::optional<QString> message);
    static AIServiceError decodingError(QString what);
    static AIServiceError networkError(QString what);
    static AIServiceError streamingError(QString what);
    static AIServiceError rateLimited(std::optional<QString> detail = std::nullopt);
    // `decodingError` or `networkError` carrying the description of the failure.
    static AIServiceError fromDecodingError(const std::exception_ptr& failure);
    static AIServiceError fromDecodingError(const std::exception& failure);
    static AIServiceError fromNetworkError(const std::exception_ptr& failure);
    static AIServiceError fromNetworkError(const std::exception& failure);

    Kind kind() const { return m_kind; }
    qint64 statusCode() const { return m_statusCode; }
    const std::optional<QString>& message() const { return m_message; }

    std::optional<QString> errorDescription() const { return description(); }
    QString description() const override;

    // A copy whose texts no longer contain `secret` (replaced by "[redacted]").
    AIServiceError redacting(const QString& secret) const;

    friend bool operator==(const AIServiceError& a, const AIServiceError& b)
    {
        return a.m_kind == b.m_kind && a.m_statusCode == b.m_statusCode && a.m_message == b.m_message;
    }

private:
    Kind m_kind;
    qint64 m_statusCode = 0;
    std::optional<QString> m_message; // the payload of the cases that carry one
};

// A failure of the platform itself, passed to the caller unconverted: no connection, a time-out,
// a body that could not be encoded or decoded, a request cancelled before it was sent.
class PlatformError final : public AIError {
public:
    enum class Kind { transport, timedOut, decoding, encoding, cancelled };
    PlatformError(Kind kind, QString description) : m_kind(kind), m_description(std::move(description)) {}
    Kind kind() const { return m_kind; }
    QString description() const override { return m_description; }
    PlatformError redacting(const QString& secret) const;

private:
    Kind m_kind;
    QString m_description;
};

// The text to show for whatever a provider call threw.
QString describeFailure(const std::exception_ptr& failure);
QString describeFailure(const std::exception& failure);

// ---- values -----------------------------------------------------------------------------

struct ChatMessageData {
    QString id;
    MessageRole role = MessageRole::user;
    QString content;
    QDateTime timestamp;

    ChatMessageData(MessageRole role, QString content);
    ChatMessageData(QString id, MessageRole role, QString content, QDateTime timestamp);
    ChatMessageData() : ChatMessageData(MessageRole::user, {}) {}

    static ChatMessageData fromJson(const json::Json& j);
    json::OrderedJson toJson() const;
};

struct TokenUsage {
    qint64 promptTokens = 0;
    qint64 completionTokens = 0;
    qint64 totalTokens = 0;
    double estimatedCost = 0.0;

    static TokenUsage make(qint64 promptTokens = 0, qint64 completionTokens = 0, double estimatedCost = 0.0)
    {
        return {promptTokens, completionTokens, promptTokens + completionTokens, estimatedCost};
    }
    static TokenUsage zero() { return {}; }

    static TokenUsage fromJson(const json::Json& j);
    json::OrderedJson toJson() const;
};

struct AIChatRequest {
    std::vector<ChatMessageData> messages;
    QString model;
    double temperature = 0.7;
    qint64 maxTokens = 4096;
    std::optional<qint64> contextTokens;
    bool stream = true;

    AIChatRequest(std::vector<ChatMessageData> messages, QString model, double temperature = 0.7,
                  qint64 maxTokens = 4096, std::optional<qint64> contextTokens = std::nullopt,
                  bool stream = true);

    // A copy whose model is settled: its own model trimmed, else the trimmed default; throws
    // AIServiceError::noModelSelected when both are blank.
    AIChatRequest resolvingModel(const QString& defaultModel) const;
};

struct AIChatResponse {
    QString content;
    TokenUsage usage;
    std::optional<QString> finishReason;
    QString model;
};

struct AIStreamChunk {
    QString content;
    bool isComplete = false;
    std::optional<TokenUsage> usage;
    std::optional<QString> finishReason;

    // "stop", "end_turn", "stop_sequence" or "completed" in any letter case.
    static bool isNormalCompletion(const std::optional<QString>& finishReason);
};

struct AIModelInfo {
    QString id;
    QString name;
    AIProviderType provider = AIProviderType::ollama;
    std::optional<qint64> contextLength = std::nullopt;
    std::optional<qint64> maxOutputTokens = std::nullopt;
    std::optional<QString> description = std::nullopt;

    friend bool operator==(const AIModelInfo&, const AIModelInfo&) = default;
    static AIModelInfo fromJson(const json::Json& j);
    json::OrderedJson toJson() const;
};

// Over all six fields, like equality: entries sharing an id but differing in a detail differ.
size_t qHash(const AIModelInfo& info, size_t seed = 0);

struct AIProviderStatus {
    AIProviderType provider = AIProviderType::ollama;
    bool isAvailable = false;
    QDateTime lastChecked;
    std::optional<AIServiceError> error;
    std::optional<qint64> latencyMs;
};

enum class ModelDiscoveryCachePolicy { useCache, reloadIgnoringCache };

// The one title rule: the reply trimmed; over 50 characters it becomes its first five pieces
// split at single spaces; empty becomes "New Chat".
QString titleFromReply(const QString& reply);
// The title request's instructions.
QString titleSystemPrompt();
AIChatRequest titleRequest(const QString& text, const QString& model);

} // namespace mirefell::ai
