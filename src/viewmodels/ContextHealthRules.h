#pragma once
// The rules of the chat's context-health notice: the author's three thresholds put in order,
// the state a usage percentage is in, and the summary the notice shows before a message is sent.

#include "services/ai/chat/AIChatTurnTypes.h"

#include <optional>

namespace mirefell {

struct ContextHealthRules {
    // 1 <= warning < compact suggestion < critical <= 100, each moved as little as it must.
    static ContextHealthThresholds normalizedContextHealthThresholds(qint64 warning, qint64 compactSuggestion,
                                                                     qint64 critical);
    static ContextHealthState contextHealthState(qint64 usagePercent, qint64 warning, qint64 compactSuggestion,
                                                 qint64 critical);
    static ContextHealthSummary makeContextHealthSummary(std::optional<qint64> modelContextLimitChars,
                                                         qint64 estimatedPromptChars, qint64 reservedOutputChars,
                                                         qint64 includedHistoryCount, qint64 omittedHistoryCount,
                                                         qint64 historyLimit, bool includesDocumentContext,
                                                         qint64 warningThresholdPercent = 70,
                                                         qint64 compactSuggestionThresholdPercent = 85,
                                                         qint64 criticalThresholdPercent = 92,
                                                         bool suggestCompactionAutomatically = true);
    // Whether to advise compacting the chat before the next message goes out.
    static bool shouldRecommendCompactionBeforeSend(bool isStreaming, const ContextHealthSummary& summary)
    {
        return !isStreaming && summary.state == ContextHealthState::critical && summary.suggestsCompaction;
    }
};

} // namespace mirefell
