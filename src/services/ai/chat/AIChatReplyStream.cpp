/*
 * Drains a provider's reply into the chat and sums up how it ended, so the caller can tell a
 * finished reply from one cut short.
 */
#include "services/ai/chat/AIChatReplyStream.h"

#include "services/ai/providers/AIStream.h"

namespace mirefell::ai {

QCoro::Task<ReadReplyStream> readReplyStream(AIChatTurnHost& host, std::shared_ptr<AIStream> source,
                                             std::function<bool()> holds)
{
    ReadReplyStream read;
    auto stream = host.streamWithStallTimeout(std::move(source));
    // Registered before the first wait, so a turn stopped early already has a stream to cancel.
    host.watchStream(stream);
    while (true) {
        auto chunk = co_await host.scope()(stream->next());
        if (!chunk)
            break;
        if (!holds()) {
            read.lost = true;
            break;
        }
        host.appendStreamingContent(chunk->content);
        // Completion does not end the loop: a later chunk can still update `usage`.
        if (chunk->isComplete) {
            read.finishReason = chunk->finishReason.value_or(QStringLiteral("stop"));
            read.completed = true;
            if (chunk->usage)
                read.completionUsage = *chunk->usage;
        }
        if (chunk->usage)
            read.usage = *chunk->usage;
    }
    co_return read;
}

} // namespace mirefell::ai
