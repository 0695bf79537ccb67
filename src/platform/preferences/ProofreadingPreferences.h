#pragma once
// Proofreading: the author's own dictionary, the issue filter of the editor panel and the
// switches that add AI checks to the local ones.

#include "platform/Preference.h"

#include <QStringList>

namespace mirefell {

struct ProofreadingPreferences {
    // The words the author taught the spell checker, sorted.
    static inline const Preference<QStringList> learnedWords{"Lorvane.CustomDictionary.LearnedWords", {}};
    // Raw value of the editor panel's issue filter.
    static inline const Preference<QString> issueFilter{"proofingFilterType", QStringLiteral("All")};
    // Whether the editor panel keeps showing issues the author has already dealt with.
    static inline const Preference<bool> showAppliedIssues{"proofingShowApplied", true};
    // The panel's switches read an absent key as on; the analysis reads it as off
    // (valueOr(settings, false)), so no text reaches a provider until the author has set a switch.
    static inline const Preference<bool> useAISpelling{"AISettings.useAISpelling", true};
    static inline const Preference<bool> useAIGrammar{"AISettings.useAIGrammar", true};
};

} // namespace mirefell
