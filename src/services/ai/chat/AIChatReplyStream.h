#pragma once

// Reading a provider's reply stream into the reply the author watches being written: the stream
// is wrapped so that it fails after the stall timeout without a chunk, handed to the chat so that
// stopping the turn stops its transfer at once, and read chunk by chunk until it ends or the turn
// no longer holds the chat. A failure of the stream is thrown on to the turn.

#include "services/ai/chat/AIChatTurnHost.h"
#include "services/ai/providers/AIServiceTypes.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace mirefell::ai {

class AIStream;

struct ReadReplyStream {
    // The turn lost the chat while it read; nothing was appended after that.
    bool lost = false;
    // A chunk said the reply was complete, with its finish reason ("stop" when it named none).
    bool completed = false;
    QString finishReason = QStringLiteral("incomplete");
    // The usage the last chunk that carried one reported, and the completing chunk's own.
    std::optional<TokenUsage> usage;
    std::optional<TokenUsage> completionUsage;
};

// `holds` says whether the turn still holds the chat; it is asked after every chunk.
QCoro::Task<ReadReplyStream> readReplyStream(AIChatTurnHost& host, std::shared_ptr<AIStream> source,
                                             std::function<bool()> holds);

} // namespace mirefell::ai
