#pragma once
// Whether a model's proofreading edit may be offered on the strength of the words around it
// alone: three narrow families (an indefinite article inserted or swapped, one apostrophe added
// or removed, "there" to "their" and "break" to "brake"), judged by word classes and by evidence
// in the passage's own narration. Everything else is refused. Stateless; safe on any thread.

#include "services/proofreading/LocalProofreadingSource.h"

namespace mirefell {

class ProofreadingCoveragePolicy {
public:
    static bool permits(const LocalProofreadingSuggestion& suggestion, const LocalProofreadingSource& source,
                        bool articleAttachmentChecks, bool ownershipEvidenceChecks, bool protectPluralSubjects);
    static bool isArticleChange(const QString& original, const QString& revised);
    static bool apostropheOnlyChange(const QString& a, const QString& b);
    static bool ownershipNumberSupported(const QString& before, const QString& after, const LocalProofreadingSource& source);
    // The article placement check on whole texts before and after the edit.
    static bool permitsArticlePlacement(const QString& original, const QString& revised);
};

} // namespace mirefell
