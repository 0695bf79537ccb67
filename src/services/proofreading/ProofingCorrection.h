#pragma once

// Corrections chosen in a correction session, applied only while every expected text still
// stands; and the session's issue ranges, moved along with the author's edits.

#include "models/editor/WritingAnalysisResult.h"
#include "platform/text/AttributedString.h"

#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

struct ProofingCorrection {
    TextRange range;
    QString expectedText;
    QString replacement;

    ProofingCorrection(TextRange range, QString expectedText, QString replacement)
        : range(range), expectedText(std::move(expectedText)), replacement(std::move(replacement))
    {
    }
    ProofingCorrection(const WritingIssue& issue, QString replacement);
};

// The answer of applying a batch: the whole new text, or stale (nothing was changed).
struct ProofingCorrectionApplicationResult {
    std::optional<AttributedString> applied;

    bool isStale() const { return !applied.has_value(); }
    static ProofingCorrectionApplicationResult stale() { return {}; }
};

namespace ProofingCorrectionApplier {

// Applies the whole batch or nothing. Stale when a correction's range is invalid, splits a
// character, no longer holds its expected text (case ignored), or overlaps the one before it.
// `text` is never modified.
ProofingCorrectionApplicationResult apply(const std::vector<ProofingCorrection>& corrections,
                                          const AttributedString& text);

} // namespace ProofingCorrectionApplier

namespace ProofingSessionRangeUpdater {

// The issues that survive the change from `oldText` to `newText`, in order: those before the
// changed span unchanged, those after it moved (as new issues), those touching it dropped.
std::vector<WritingIssue> updating(const std::vector<WritingIssue>& issues, const QString& oldText,
                                   const QString& newText);

// Where `word` stands within ten code units of `location` (exact case first, then any case).
std::optional<TextRange> nearbyRange(const QString& word, int location, const QString& text);

int commonPrefixLength(const QString& a, const QString& b);
int commonSuffixLength(const QString& a, const QString& b, int prefixLength);

} // namespace ProofingSessionRangeUpdater

} // namespace mirefell
