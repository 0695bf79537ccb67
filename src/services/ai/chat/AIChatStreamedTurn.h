#pragma once

// One streamed chat turn (a chat turn with no open book, or an extraction): the author's message
// and an empty reply are stored at once and the reply is written into as the provider streams it,
// the author watching. An empty or broken stream is tried again (at most maxRetries times) while
// nothing of the reply has come; a cancelled one keeps what came. The first exchange of a chat
// names the chat before the turn ends. The turn holds the chat through its id, checks that it
// still does after every wait and drops its work silently otherwise.

#include "services/ai/chat/AIChatTurnHost.h"
#include "services/ai/providers/AIServiceTypes.h"

#include <qcoro/qcorotask.h>

namespace mirefell {
class ChatMessage;
} // namespace mirefell

namespace mirefell::ai {

class AIChatStreamedTurn {
public:
    static constexpr qint64 maxRetries = 2;

    // The chat turn: `source` is the draft it attaches, if any. False when no chat could take it.
    // `taskInstruction` (a quick action's task) goes into the request's system prompt only.
    static bool start(AIChatTurnHost& r, const QString& text, const std::optional<QString>& source,
                      double retryDelayScale, const std::optional<QString>& taskInstruction = std::nullopt);
    // The extraction turn: `displayText` is what the chat shows, `fullPrompt` what is sent; a
    // prompt the model cannot take comes back as the provider's own refusal.
    static void startExtraction(AIChatTurnHost& r, const QString& displayText, const QString& fullPrompt,
                                double retryDelayScale);

    // The system prompt of every chat turn before its summary, grounding and attachment.
    static QString basePrompt();

    // Waits at least `seconds` by the clock that keeps counting while the machine sleeps; a
    // retry never goes out before its pause is over.
    static QCoro::Task<void> pauseAtLeast(double seconds);
    // That clock, in nanoseconds from an arbitrary start.
    static qint64 continuousNanoseconds();

    explicit AIChatStreamedTurn(AIChatTurnHost& host) : r(host) {}

private:
    // Stores the author's message and the empty reply the turn writes into.
    static std::shared_ptr<AIChatStreamedTurn> begin(AIChatTurnHost& r, ChatSession& session, const QString& text,
                                                     const QString& model, double retryDelayScale);
    static QCoro::Task<void> run(std::shared_ptr<AIChatStreamedTurn> turn);
    QString systemPrompt(ChatSession& session, const std::optional<QString>& source);
    // The whole reply: its proposals leave, and the reply keeps its text, finish and usage.
    void finish();
    bool isStale() const;
    static bool isRetryable(const std::exception_ptr& failure);
    static bool isCancellation(const std::exception_ptr& failure);
    QCoro::Task<void> pause(double seconds);

    AIChatTurnHost& r;
    QUuid id;
    AIChatTurnHost::Turn handle;
    AIChatRequest request{{}, QString()};
    ChatMessage* reply = nullptr;
    ChatSession* session = nullptr;
    AISettings* settings = nullptr;
    bool extraction = false;
    double retryDelayScale = 1.0;
    qint64 attempt = 0;
    QString finishReason = QStringLiteral("incomplete");
    bool completed = false;
    TokenUsage usage;
};

} // namespace mirefell::ai
