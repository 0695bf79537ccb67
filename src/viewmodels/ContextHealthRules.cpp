/*
 * Turns character counts, history counts and three thresholds into a state, a usage percentage and
 * the wording of a notice. The summary feeds its rounded percentage to contextHealthState(), which
 * puts the thresholds in order itself, so callers may pass them unsorted. The functions keep no
 * state between calls.
 */
#include "viewmodels/ContextHealthRules.h"

#include <algorithm>
#include <cmath>

namespace mirefell {

ContextHealthThresholds ContextHealthRules::normalizedContextHealthThresholds(qint64 w, qint64 c, qint64 k)
{
    ContextHealthThresholds t;
    // Each threshold pushes the next one up: 95, 90, 80 become 95, 96, 97. Capping the warning at
    // 98 leaves room for 99 and 100 above it.
    t.warning = std::clamp<qint64>(w, 1, 98);
    t.compactSuggestion = std::max(std::min<qint64>(c, 99), t.warning + 1);
    t.critical = std::max(std::min<qint64>(k, 100), t.compactSuggestion + 1);
    return t;
}

ContextHealthState ContextHealthRules::contextHealthState(qint64 usage, qint64 w, qint64 c, qint64 k)
{
    const auto t = normalizedContextHealthThresholds(w, c, k);
    // Tested from the top down, with a value equal to a threshold in the higher state: with 70, 85
    // and 92, a usage of 85 is high and 84 is elevated.
    if (usage >= t.critical)
        return ContextHealthState::critical;
    if (usage >= t.compactSuggestion)
        return ContextHealthState::high;
    if (usage >= t.warning)
        return ContextHealthState::elevated;
    return ContextHealthState::healthy;
}

ContextHealthSummary ContextHealthRules::makeContextHealthSummary(
    std::optional<qint64> limit, qint64 estimatedPromptChars, qint64 reservedOutputChars, qint64 includedHistoryCount,
    qint64 omittedHistoryCount, qint64 historyLimit, bool includesDocumentContext, qint64 warning, qint64 compact,
    qint64 critical, bool suggestAutomatically)
{
    ContextHealthSummary s;
    s.estimatedTotalChars = estimatedPromptChars + reservedOutputChars;
    // Without a limit there is no percentage, and only omitted history can raise the state.
    if (!limit) {
        s.state = omittedHistoryCount > 0 ? ContextHealthState::elevated : ContextHealthState::healthy;
    } else {
        // A limit of zero or less counts as 1, which avoids dividing by zero. For example, 60000
        // prompt and 8000 reserved characters against 80000 give 85 percent.
        const double usage = double(s.estimatedTotalChars) / double(std::max<qint64>(*limit, 1)) * 100.0;
        s.usagePercent = std::clamp<qint64>(qint64(std::round(usage)), 0, 100);
        s.state = contextHealthState(*s.usagePercent, warning, compact, critical);
    }
    const bool tight = s.state == ContextHealthState::high || s.state == ContextHealthState::critical;
    // Once messages have been omitted the cutoff is already passed, so "near" no longer applies; a
    // limit of zero or less has no cutoff to approach.
    if (omittedHistoryCount > 0 || historyLimit <= 0) {
        s.isNearHistoryCutoff = false;
        s.suggestsCompaction = suggestAutomatically && (omittedHistoryCount > 0 || tight);
    } else {
        // A limit of 20 is near from 16 included messages. Small limits need their own rule: with
        // a limit of 3, subtracting 4 gives -1, which even an empty history would reach.
        s.isNearHistoryCutoff = (historyLimit > 5 && includedHistoryCount >= historyLimit - 4)
            || (historyLimit >= 1 && historyLimit <= 5 && includedHistoryCount > 0);
        s.suggestsCompaction = suggestAutomatically && (tight || s.isNearHistoryCutoff);
    }
    // History notices outrank the usage ones, so a critical chat near its cutoff shows the cutoff
    // headline while its state stays critical.
    if (s.isNearHistoryCutoff) {
        s.headline = QStringLiteral("Older chat is about to be omitted");
        s.shouldShowNotice = true;
    } else if (omittedHistoryCount > 0) {
        s.headline = QStringLiteral("Older chat was omitted");
        s.shouldShowNotice = true;
    } else if (s.state == ContextHealthState::elevated) {
        s.headline = QStringLiteral("Context usage is elevated");
        s.shouldShowNotice = true;
    } else if (s.state == ContextHealthState::high) {
        s.headline = QStringLiteral("Context is getting tight");
        s.shouldShowNotice = true;
    } else if (s.state == ContextHealthState::critical) {
        s.headline = QStringLiteral("Context is nearly full");
        s.shouldShowNotice = true;
    } else {
        s.headline = QStringLiteral("Context healthy");
        s.shouldShowNotice = false;
    }
    s.omittedHistoryCount = omittedHistoryCount;
    s.includedHistoryCount = includedHistoryCount;
    s.historyLimit = historyLimit;
    s.includesDocumentContext = includesDocumentContext;
    return s;
}

} // namespace mirefell
