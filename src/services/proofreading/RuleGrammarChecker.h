#pragma once
// The application's grammar checker: the proofreading engine's fixed English rules (dialogue
// punctuation, "One of ..." agreement, repeated articles and the narrative rules, speech left
// alone) over a whole text, and the everyday slips of FictionGrammarChecks paragraph by paragraph.
// Spelling stays with the spelling pass.
//
// The rules run once per text, chapter by chapter (chapters as the document outline finds them);
// every call for the same text answers from that result, so a pass that walks the text sentence
// by sentence costs one run of the rules. Safe to call from several threads at once.

#include "platform/TaskScope.h"
#include "platform/spelling/GrammarChecker.h"
#include "services/proofreading/LocalProofreadingSource.h"

#include <memory>
#include <mutex>
#include <vector>

namespace mirefell {

class SpellChecker;

class RuleGrammarChecker final : public GrammarChecker {
public:
    static RuleGrammarChecker& shared();

    GrammarFinding checkGrammar(const QString& text, int startingAt, const QString& language = {}) const override;

    // Every finding of the rules over `text`, ordered by location, each widened to whole words
    // (ranges in `text`).
    static std::vector<LocalProofreadingSuggestion> findings(const QString& text, const CancelToken& cancel = {});
    // Every rule check of one source, spelling included (with `spellChecker`, the application's
    // when null), ordered by location: what a proofreading pass gets before any model is asked.
    static std::vector<LocalProofreadingSuggestion> sourceFindings(const LocalProofreadingSource& source,
                                                                   const QSet<QString>& learnedWords = {},
                                                                   const SpellChecker* spellChecker = nullptr,
                                                                   const CancelToken& cancel = {});

private:
    struct Analysis;
    std::shared_ptr<const Analysis> analysis(const QString& text) const;

    mutable std::mutex m_lock;
    mutable QString m_text;
    mutable std::shared_ptr<const Analysis> m_analysis;
};

} // namespace mirefell
