#pragma once

// The plain values of a chat's turns: the visible window of a chat, the manuscript attachment
// and its status, the context-health summary, the result of a compaction, who answers a turn and
// the notice that a request leaves the device and the timings of a
// streamed turn (injectable so tests need not wait a minute for a stall).

#include "models/ai/AIProviderType.h"
#include "services/ai/providers/AIServiceTypes.h"
#include "services/ai/series/OnDeviceChatClient.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace mirefell {

class ChatMessage;

// The newest messages of the current chat prepared for display, oldest first.
struct ChatHistoryWindow {
    std::vector<ChatMessage*> messages;
    bool hasOlderMessages = false;
    static ChatHistoryWindow empty() { return {}; }
};

// State of the manuscript attachment of the current chat.
struct DocumentContextStatus {
    enum class Kind { current, unavailable, stale, rebuilding, forceResend };
    Kind kind = Kind::unavailable;
    bool condensed = false; // meaningful for `current` only

    static DocumentContextStatus current(bool condensed) { return {Kind::current, condensed}; }
    static DocumentContextStatus unavailable() { return {Kind::unavailable, false}; }
    static DocumentContextStatus stale() { return {Kind::stale, false}; }
    static DocumentContextStatus rebuilding() { return {Kind::rebuilding, false}; }
    static DocumentContextStatus forceResend() { return {Kind::forceResend, false}; }

    bool operator==(const DocumentContextStatus& other) const
    {
        return kind == other.kind && (kind != Kind::current || condensed == other.condensed);
    }
    QString label() const;
    QString systemImage() const;
    QString helpText() const;
};

// The manuscript attachment of one turn.
struct DocumentContextPayload {
    QString artifact;
    QString fingerprint;
    qint64 sourceWordCount = 0;
    qint64 artifactWordCount = 0;
    qint64 sourceCharacterCount = 0;
    qint64 artifactCharacterCount = 0;
    bool isCondensed() const { return artifactCharacterCount < sourceCharacterCount; }
};

enum class ContextHealthState { healthy, elevated, high, critical };

struct ContextHealthSummary {
    ContextHealthState state = ContextHealthState::healthy;
    std::optional<qint64> usagePercent;
    qint64 estimatedTotalChars = 0;
    qint64 omittedHistoryCount = 0;
    qint64 includedHistoryCount = 0;
    qint64 historyLimit = 0;
    bool includesDocumentContext = false;
    bool isNearHistoryCutoff = false;
    bool suggestsCompaction = false;
    bool shouldShowNotice = false;
    QString headline;
    bool operator==(const ContextHealthSummary&) const = default;
};

struct ContextHealthThresholds {
    qint64 warning = 70;
    qint64 compactSuggestion = 85;
    qint64 critical = 92;
    bool operator==(const ContextHealthThresholds&) const = default;
};

struct ManualCompactionResult {
    std::optional<QString> failureMessage; // none on success
    static ManualCompactionResult success() { return {}; }
    static ManualCompactionResult failure(QString message) { return {std::move(message)}; }
    bool isSuccess() const { return !failureMessage; }
    bool operator==(const ManualCompactionResult&) const = default;
};

// The configured provider, model and endpoint that answer a turn.
struct ConfiguredChatTarget {
    AIProviderType provider = AIProviderType::ollama;
    QString model;
    QString endpoint;
    bool operator==(const ConfiguredChatTarget&) const = default;

    // Where a request goes when it leaves the author's machine or network; none otherwise.
    std::optional<QString> cloudDestination(bool usesRelay) const;
    QString label(bool usesRelay) const;
};

// The notice that a turn goes to a destination outside the device.
struct ChatProviderNotice {
    QUuid id = QUuid::createUuid();
    QString destination;
    std::optional<QString> reason;
    bool sendsManuscriptToCloud = false;
    QString message() const;
};

// The name under which on-device replies are recorded.
QString onDeviceModelName();

namespace ai {
// A caller's own decision whether a series question needs the books searched (true: search),
// asked with the routing messages instead of a model.
using SeriesChatClassifier = std::function<QCoro::Task<bool>(std::vector<ChatMessageData>)>;
} // namespace ai

// How long a streamed turn waits. The defaults are the product's; tests shorten them.
struct AssistantTimings {
    double streamStallTimeoutSeconds = 60.0;
    int watchdogIntervalMs = 5000;
    // Multiplies every pause before a retry (1.5 s, 3 s; 2 s, 4 s).
    double retryDelayScale = 1.0;
};

// The failure of the library assistant's prompt that cannot be made to fit.
class AssistantMessageError final : public ai::AIError {
public:
    explicit AssistantMessageError(QString text) : m_text(std::move(text)) {}
    QString description() const override { return m_text; }

private:
    QString m_text;
};

} // namespace mirefell
