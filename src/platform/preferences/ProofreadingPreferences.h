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
    // Absent reads as off in the analysis and in the panel's switches alike: a switch shown on
    // while the analysis runs without its AI check would tell the author something untrue.
    static inline const Preference<bool> useAISpelling{"AISettings.useAISpelling", false};
    static inline const Preference<bool> useAIGrammar{"AISettings.useAIGrammar", false};
};

} // namespace mirefell
