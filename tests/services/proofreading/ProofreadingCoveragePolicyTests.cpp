/*
 * Puts single model suggestions before ProofreadingCoveragePolicy and checks which ones the
 * surrounding words support. The table rows go through policyPermits, which builds a manuscript, a
 * source that selects part of it and a suggestion in manuscript positions, then calls permits with
 * the row's three switches. The predicates for article and apostrophe changes and for article
 * placement are also called directly on pairs of strings. Many rows differ from a neighbour in one
 * word, mark or switch, so that a failure points at one condition.
 */
#include "services/proofreading/ProofreadingTestSupport.h"

#include "services/proofreading/ProofreadingCoveragePolicy.h"

using namespace mirefell;
using mirefell::test::u16;

namespace {

// One question to the policy with its expected answer. The three switches are passed to permits in
// the order they stand here, and permitted is what it must return.
struct PermitRow {
    const char16_t* text;     // the source text; the selection starts at 100 in the manuscript
    const char16_t* original; // its first occurrence is the suggestion's range
    const char16_t* replacement;
    const char* category;
    bool articleChecks, ownershipChecks, protectPlural;
    bool permitted;
};

bool policyPermits(const PermitRow& row)
{
    const QString text = u16(row.text);
    // The 100 filler units and the line break put the text at 101, so a policy that mixed up
    // selection positions and manuscript positions would read the wrong words.
    const QString manuscript = QString(100, u'x') + u'\n' + text;
    const auto source = LocalProofreadingSource::make(QStringLiteral("DOC"), test::proofreadingRevision(), manuscript,
                                                      {101, int(text.size())});
    const QString original = u16(row.original);
    // The first occurrence counts, so a row whose word also stands earlier needs a longer
    // original. In "Two dogs barked. The dogs bowl was empty." plain "dogs" would hit the barking
    // ones, hence "dogs bowl".
    const int at = int(text.indexOf(original));
    // A row whose original is not in its text shows up here. The check cannot be a fatal one,
    // because those need a function that returns void.
    EXPECT_GE(at, 0);
    // For "cat" in "She saw cat by the door." at is 8, which gives the range 109 with length 3.
    const LocalProofreadingSuggestion s{{101 + at, int(original.size())}, original, u16(row.replacement),
                                        QString::fromUtf8(row.category), QStringLiteral("Because.")};
    return ProofreadingCoveragePolicy::permits(s, *source, row.articleChecks, row.ownershipChecks, row.protectPlural);
}

} // namespace

TEST(ProofreadingCoveragePolicy, RecognisesArticleAndApostropheChanges)
{
    // An article may be added or switched between "a" and "an", but the noun must stay: "a cat" to
    // "an dog" changes both and is no article change.
    EXPECT_TRUE(ProofreadingCoveragePolicy::isArticleChange(QStringLiteral("cat"), QStringLiteral("a cat")));
    EXPECT_TRUE(ProofreadingCoveragePolicy::isArticleChange(QStringLiteral("a owl"), QStringLiteral("an owl")));
    EXPECT_FALSE(ProofreadingCoveragePolicy::isArticleChange(QStringLiteral("A cat"), QStringLiteral("An cat")));
    EXPECT_FALSE(ProofreadingCoveragePolicy::isArticleChange(QStringLiteral("a cat"), QStringLiteral("an dog")));
    // Taking out one apostrophe counts, the curly one as well. Moving it from "dog's" to "dogs'",
    // doubling it or changing the letters does not.
    EXPECT_TRUE(ProofreadingCoveragePolicy::apostropheOnlyChange(u16(u"dog’s"), QStringLiteral("dogs")));
    EXPECT_FALSE(ProofreadingCoveragePolicy::apostropheOnlyChange(QStringLiteral("dog's"), QStringLiteral("dogs'")));
    EXPECT_FALSE(ProofreadingCoveragePolicy::apostropheOnlyChange(QStringLiteral("dogs"), QStringLiteral("dog''s")));
    EXPECT_FALSE(ProofreadingCoveragePolicy::apostropheOnlyChange(QStringLiteral("dogs"), QStringLiteral("cat's")));
}

TEST(ProofreadingCoveragePolicy, PermitsOnlyWhatTheWordsAroundSupport)
{
    // The last four values of a row are articleChecks, ownershipChecks, protectPlural and the
    // expected answer. The two soldiers rows show a switch at work: the same change is refused
    // with protectPlural on and permitted with it off. In the ownership rows one sentence decides:
    // "One dog slept." supports "dog's", but with "Two dogs barked." beside a single dog the
    // number is open and the change is refused. A count in speech or in an if-clause is no
    // evidence. The break rows show that a capital or a second space before "pedal" is enough to
    // refuse.
    const PermitRow rows[] = {
        // Articles: at once without placement checks; with them only before a noun phrase.
        {u"She saw cat by the door.", u"cat", u"a cat", "Grammar", false, false, false, true},
        {u"She saw cat by the door.", u"cat", u"a cat", "Grammar", true, false, false, true},
        {u"She saw old black cat by the door.", u"old", u"an old", "Grammar", true, false, false, true},
        {u"She saw quickly by the door.", u"quickly", u"a quickly", "Grammar", true, false, false, false},
        {u"She ran very cat home.", u"cat", u"a cat", "Grammar", true, false, false, false},     // after an adverb
        {u"A cat slept.", u"A cat", u"An cat", "Grammar", false, false, false, false},
        {u"a cat slept.", u"a cat", u"an dog", "Grammar", false, false, false, false},
        {u"She saw cat.", u"cat", u"a cat", "Punctuation", false, false, false, false},
        // Possessives need evidence of the owners' number in the narration.
        {u"One dog slept. The dogs bowl was empty.", u"dogs", u"dog's", "Grammar", false, true, false, true},
        {u"Only dog here. Two dogs barked. The dogs bowl was empty.", u"dogs bowl", u"dog's bowl", "Grammar", false, true, false, false},
        {u"If one dog came, the dogs bowl was empty.", u"dogs bowl", u"dog's bowl", "Grammar", false, true, false, false},
        {u"“One dog,” she said. The dogs bowl was empty.", u"dogs bowl", u"dog's bowl", "Grammar", false, true, false, false},
        {u"Three dogs slept. The dogs bowl was empty.", u"dogs bowl", u"dogs' bowl", "Grammar", false, true, false, true},
        {u"3 dogs slept. The dogs bowl was empty.", u"dogs bowl", u"dogs' bowl", "Grammar", false, true, false, true},
        {u"The dogs Rex and Tam slept.", u"dogs", u"dog's", "Grammar", false, false, false, false},  // capital next
        {u"Dogs bowl was empty.", u"Dogs", u"Dog's", "Grammar", false, false, false, false},
        // The source word must be in small letters as Unicode counts them: ª and ʰ are lowercase
        // (though not Ll), the titlecase ǅ is not.
        {u"The ªdogs bowl was empty.", u"ªdogs", u"ªdog's", "Grammar", false, false, false, true},
        {u"The ʰdogs bowl was empty.", u"ʰdogs", u"ʰdog's", "Grammar", false, false, false, true},
        {u"The ǅdogs bowl was empty.", u"ǅdogs", u"ǅdog's", "Grammar", false, false, false, false},
        // "it's" to "its" after a verb, not after a reporting verb, never first.
        {u"The dog wagged it's tail.", u"it's", u"its", "Grammar", false, false, false, true},
        {u"He said it's name.", u"it's", u"its", "Grammar", false, false, false, false},
        {u"it's tail wagged.", u"it's", u"its", "Grammar", false, false, false, false},
        // Plural subjects stay plural.
        {u"The soldiers bread the boy ate.", u"soldiers", u"soldiers'", "Grammar", false, false, true, false},
        {u"The soldiers bread the boy ate.", u"soldiers", u"soldiers'", "Grammar", false, false, false, true},
        // Homophones.
        {u"They packed there bags.", u"there", u"their", "Grammar", false, false, false, true},
        {u"They packed there quickly.", u"there", u"their", "Grammar", false, false, false, false},
        {u"She hit the break pedal.", u"break", u"brake", "Spelling", false, false, false, true},
        {u"She hit the break Pedal.", u"break", u"brake", "Spelling", false, false, false, false},
        {u"The car's break failed.", u"break", u"brake", "Spelling", false, false, false, true},
        {u"The car’s break failed.", u"break", u"brake", "Spelling", false, false, false, true},
        {u"She hit the break  pedal.", u"break", u"brake", "Spelling", false, false, false, false},
        {u"They packed there bags.", u"there", u"their", "Punctuation", false, false, false, false},
        {u"They packed there bags.", u"packed there", u"stowed their", "Grammar", false, false, false, false},
    };
    // The checks are not fatal, so one run reports every row that fails, each with its text and
    // the change it asked about.
    for (const PermitRow& row : rows)
        EXPECT_EQ(policyPermits(row), row.permitted) << QString::fromUtf16(row.text).toStdString() << " : "
                                               << QString::fromUtf16(row.original).toStdString() << " -> "
                                               << QString::fromUtf16(row.replacement).toStdString();
}

TEST(ProofreadingCoveragePolicy, RefusesSuggestionsOutsideTheirSource)
{
    const QString text = QStringLiteral("They packed there bags.");
    const QString manuscript = QStringLiteral("Before. ") + text;
    // The selection starts at 8, after "Before. ", and is 23 units long, so it ends at 31.
    const auto source = LocalProofreadingSource::make(QStringLiteral("DOC"), test::proofreadingRevision(), manuscript,
                                                      {8, int(text.size())});
    // The first range ends at 7, before the selection begins. The second starts inside it at 29
    // but runs to 34, three units past its end, so checking the start alone would let it through.
    const LocalProofreadingSuggestion before{{2, 5}, QStringLiteral("efore"), QStringLiteral("their"), QStringLiteral("Grammar"), {}};
    const LocalProofreadingSuggestion past{{8 + int(text.size()) - 2, 5}, QStringLiteral("s."), QStringLiteral("x"),
                                           QStringLiteral("Grammar"), {}};
    // All three switches are off, so these refusals do not depend on the optional checks.
    EXPECT_FALSE(ProofreadingCoveragePolicy::permits(before, *source, false, false, false));
    EXPECT_FALSE(ProofreadingCoveragePolicy::permits(past, *source, false, false, false));
}

TEST(ProofreadingCoveragePolicy, ArticlePlacementRefusesTwoOrMoreWordsMore)
{
    // The revision has two words more than the original: earlier this walked past the
    // original's words.
    EXPECT_FALSE(ProofreadingCoveragePolicy::permitsArticlePlacement(QStringLiteral("She saw cat."),
                                                                      QStringLiteral("She saw a big cat.")));
    EXPECT_FALSE(ProofreadingCoveragePolicy::permitsArticlePlacement(QStringLiteral("cat"),
                                                                      QStringLiteral("an a cat sat")));
    // One word more, the article itself, is the permitted growth: three words become four. The
    // refused pairs above grow from three to five and from one to four.
    EXPECT_TRUE(ProofreadingCoveragePolicy::permitsArticlePlacement(QStringLiteral("She saw cat."),
                                                                     QStringLiteral("She saw a cat.")));
}
