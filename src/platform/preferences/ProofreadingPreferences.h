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
    static inline const Preference<bool> useAISpelling{"AISettings.useAISpelling", false};
    static inline const Preference<bool> useAIGrammar{"AISettings.useAIGrammar", false};
};

} // namespace mirefell
