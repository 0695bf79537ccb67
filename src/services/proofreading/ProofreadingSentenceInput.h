#pragma once
// The numbered sentence catalogue of a proofreading passage. The on-device model reads the
// passage as a list of sentences and answers by sentence number; the catalogue writes that list
// (plain, or annotated with reading aids for plural owners and narrative auxiliaries), the prompt
// aimed at one sentence, and checks an answer's entries before they become candidates.
//
// A pure value computation: it reads the passage, keeps nothing between calls and may run on any
// thread. JSON texts are compact with sorted keys.

#include "services/proofreading/LocalProofreadingSource.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace mirefell {

class ProofreadingSentenceInput {
public:
    // One answer entry: the sentence it corrects and the whole corrected sentence.
    struct Entry {
        int sentence = 0;
        QString replacement;
        QString category;
        QString reason;
        bool operator==(const Entry&) const = default;
    };

    enum class BatchFailure { excessEntries, invalidID, duplicateID, conflictingReplacement, conflictingCategory };
    static QString toRaw(BatchFailure failure);

    struct Target {
        int id = 0;
        // Where the sentence stands in the passage's text (offsets from its start).
        TextRange range;
        QString prompt;
        bool accepts(const std::vector<int>& ids) const;
        bool contains(const LocalProofreadingSuggestion& suggestion, const LocalProofreadingSource& source) const;
    };

    struct ReviewTarget {
        enum class Kind { ownership, agreement };
        Kind kind = Kind::ownership;
        int sentenceID = 0;
        TextRange localRange;
        int sentenceOffset = 0;
        QString phrase;
        static QString toRaw(Kind kind);
        TextRange documentRange(const LocalProofreadingSource& source) const
        {
            return {source.range().location + sentenceOffset + localRange.location, localRange.length};
        }
    };

    struct Contextual {
        QString text;
        QSet<int> omittedIDs;
        bool hasOwnershipTargets = false;
        std::vector<ReviewTarget> reviewTargets;
    };

    explicit ProofreadingSentenceInput(const QString& text);

    const QStringList& sentences() const { return m_sentences; }

    // [{"sentence": ID, "source": text}, ...]
    QString promptText() const;
    // Nothing for an ID outside the catalogue or when a sentence cannot be found again in the
    // passage; throws json::DecodingError when the catalogue text is not JSON.
    std::optional<Target> target(int id, const LocalProofreadingSource& source, const QString& catalogue) const;
    Contextual contextualPrompt(const LocalProofreadingSource& source, bool omitStandaloneDialogue,
                                bool addressPluralOwnership, bool collectReviewTargets) const;

    std::optional<BatchFailure> batchFailure(const std::vector<Entry>& entries, bool coalescingIdentical) const;
    std::optional<std::vector<LocalProofreadingCandidate>> candidates(const std::vector<Entry>& entries,
                                                                      bool coalescingIdentical) const;
    std::optional<LocalProofreadingCandidate> candidate(int sentence, const QString& replacement,
                                                        const QString& category, const QString& reason) const;
    bool acceptsIDs(const std::vector<int>& ids) const;

private:
    QStringList m_sentences;
};

} // namespace mirefell
