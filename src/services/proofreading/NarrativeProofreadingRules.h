#pragma once
// Fixed rules for a few grammar mistakes of English narration: a wrong or missing indefinite
// article, a verb agreeing with the noun of an "of" phrase, "there" for "their", "it's" for "its"
// and back, and missing possessive apostrophes whose owner the story itself establishes.
// Nothing is parsed: each rule is a narrow regular expression (ICU syntax) checked against fixed
// word classes, a lexical tagger and a language recognizer. Pure and safe on any thread.

#include "services/proofreading/LocalProofreadingSource.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

class IcuRegex;

class NarrativeProofreadingRules {
public:
    struct Vocabulary {
        QSet<QString> vowelSound, consonantSound, timeAndPlaceWords, hangingLocations, agreementNouns,
            pluralAgreementNouns, singularDeterminers, pluralDeterminers, ownershipRoles, ownershipItems,
            nonNameSubjects, eyePredicates;
        QHash<QString, QString> singularAuxiliary, pluralAuxiliary;
    };
    struct Patterns {
        const IcuRegex& article;
        const IcuRegex& missingArticle;
        const IcuRegex& agreement;
        const IcuRegex& agreementWithPersonVisits;
        const IcuRegex& agreementWithPersonInquiries;
        const IcuRegex& possession;
        const IcuRegex& possessiveHomophone;
        const IcuRegex& contractionHomophone;
        const IcuRegex& manuscriptApostrophe;
        const IcuRegex& missingPossessive;
        const IcuRegex& ownershipStatement;
        const IcuRegex& namedOwnershipStatement;
        const IcuRegex& namedPossessive;
        const IcuRegex& titledCharacter;
        const IcuRegex& decorativeClauseLead;
        const IcuRegex& joinedDialogueClause;
    };
    static const Vocabulary& vocabulary();
    static const Patterns& patterns();
    static const QString& characterNamePattern();

    // Every rule over `source`'s selection of `text` (the whole manuscript), in text order.
    // `protecting` lists spans of quoted speech in `text` positions.
    static std::vector<LocalProofreadingSuggestion> suggestions(const LocalProofreadingSource& source, const QString& text,
                                                                const std::vector<TextSpan>& protecting);

    // Whether a match at `location` stands where a clause of narration begins.
    static bool startsNarrativeClause(const QString& text, int location, bool allowingLeadingSymbols);
    static std::vector<LocalProofreadingSuggestion> ownershipSuggestions(const QString& text, TextRange selection,
                                                                         const QString& mark,
                                                                         const std::vector<TextSpan>& protecting);
    // How many owners the paragraph so far says `item` has: true plural, false singular.
    static std::optional<bool> ownerCountIsPlural(int location, const QString& singular, const QString& plural,
                                                  const QString& item, const QString& text,
                                                  const std::vector<TextSpan>& protecting);
    static std::vector<LocalProofreadingSuggestion> characterPossessives(const QString& text,
                                                                         const LocalProofreadingSource& selection,
                                                                         const QString& mark,
                                                                         const std::vector<TextSpan>& protecting);
};

} // namespace mirefell
