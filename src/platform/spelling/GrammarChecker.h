#pragma once

// The grammar half of the system spelling and grammar checker.
//
// A checker answers, for a text and an offset, the next sentence with grammar findings and the
// details of each finding. Implementations must be safe to call from several threads at once.
//
// The parsers that were measured for this job flag far too much of well-formed fiction
// (dialogue, fragments, long sentences) to be shown to an author. The application's checker is
// RuleGrammarChecker (services/proofreading): the proofreading engine's narrow English rules,
// which keep quiet on well-formed fiction. Code below the services layer gets the quiet one.

#include "platform/text/AttributedString.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace mirefell {

struct GrammarDetail {
    // Where the finding lies in the checked text; none means the whole sentence.
    std::optional<TextRange> range;
    std::optional<QString> userDescription;
    std::optional<QStringList> corrections; // best first
};

struct GrammarFinding {
    TextRange sentenceRange{-1, 0}; // location -1 when nothing was found
    std::vector<GrammarDetail> details;

    bool found() const { return sentenceRange.location >= 0; }
};

class GrammarChecker {
public:
    virtual ~GrammarChecker() = default;

    // The quiet checker; the analysis services use RuleGrammarChecker::shared().
    static GrammarChecker& shared();

    // The first sentence with findings that starts at or after `startingAt`, without wrapping.
    virtual GrammarFinding checkGrammar(const QString& text, int startingAt,
                                        const QString& language = {}) const = 0;
};

// Finds nothing, ever.
class QuietGrammarChecker final : public GrammarChecker {
public:
    GrammarFinding checkGrammar(const QString&, int, const QString& = {}) const override { return {}; }
};

} // namespace mirefell
