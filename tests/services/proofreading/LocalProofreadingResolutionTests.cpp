// Placing the model's edits in the passage, the evidence checks, narrowing and the merge with
// the native findings.

#include "services/proofreading/LocalProofreadingSource.h"

#include "platform/spelling/SpellChecker.h"
#include "platform/text/LexicalTagger.h"

#include "ProofreadingTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::test::selectionSource;
using mirefell::test::u16;
using mirefell::test::wholeSource;

namespace local_proofreading_resolution_tests {

// The defaults give an acceptable category and a reason that is not blank, so a row that names
// neither can only be dropped because of its words, its punctuation or its place in the passage.
LocalProofreadingCandidate edit(const QString& original, const QString& replacement,
                                const QString& category = QStringLiteral("grammar"),
                                const QString& reason = QStringLiteral("Fix it."))
{
    return {original, replacement, category, reason};
}

// Keeps the order of the list, so a comparison with it checks the order of the suggestions as well
// as which ones were kept.
QStringList originals(const std::vector<LocalProofreadingSuggestion>& list)
{
    QStringList out;
    for (const auto& s : list)
        out << s.original;
    return out;
}

TEST(LocalProofreadingResolution, EachRuleDropsOnlyTheCandidateItConcerns)
{
    // `extended` goes to resolve() as its second argument, and `kept` tells whether the lone
    // candidate must come back.
    struct Case {
        const char* name;
        QString text;
        LocalProofreadingCandidate candidate;
        bool extended;
        bool kept;
    };
    // Several rows are near twins that show where a rule ends. "its tail" to "it's tail" is
    // dropped in plain coverage and kept in extended. "Well I" may gain a comma, but not a comma
    // and a new word. A comma may become a full stop, but not the other way round. Inside a
    // quotation a comma may be added, while a word may not change. A new row should differ from
    // its neighbour in one thing only.
    const std::vector<Case> cases{
        {"style category", "The cat sat.", edit("cat", "dog", "Style"), false, false},
        {"blank reason", "The cat sat.", edit("sat", "sits", "grammar", "  "), false, false},
        {"spaced category", "The cat sat.", edit("sat", "sits", " Grammar\n"), false, true},
        {"unchanged", "The cat sat.", edit("sat", "sat"), false, false},
        {"not in the passage", "The cat sat.", edit("dog", "dogs"), false, false},
        {"twice, plain", "The cat saw the cat.", edit("cat", "cats"), false, false},
        {"he to she", "Then he left.", edit("he left", "she left"), false, false},
        {"not to now", "It was not late.", edit("not late", "now late"), false, false},
        {"two to three", "I saw two dogs.", edit("two dogs", "three dogs"), false, false},
        {"pronouns reordered", "he and she left.", edit("he and she", "she and he"), false, false},
        {"its plain", "The dog wagged its tail.", edit("its tail", "it's tail"), false, false},
        {"its extended", "The dog wagged its tail.", edit("its tail", "it's tail"), true, true},
        {"comma added", "Well I left.", edit("Well I", "Well, I", "punctuation"), false, true},
        {"comma and a word", "Well I left.", edit("Well I", "Well, we", "punctuation"), false, false},
        {"full stop to comma", "It ended. Then", edit("ended.", "ended,", "punctuation"), false, false},
        {"comma to full stop", "It ended, then it rained.", edit("ended,", "ended.", "punctuation"), false, true},
        {"word in a quotation", u16(u"She said, “The cat sat.” Then"), edit("cat sat", "cat sits"), false, false},
        {"comma in a quotation", u16(u"She said, “Well I know.” Then"), edit("Well I", "Well, I", "punctuation"),
         false, true},
        {"speech-tag comma", u16(u"“Go home,” she said."), edit(u16(u"home,” she"), u16(u"home.” she"), "punctuation"),
         false, false},
        {"doubled punctuation", "It was late, and dark.", edit("late,", "late,.", "punctuation"), false, false},
        // Word boundaries are decided on whole code points: an emoji is no letter, a letter
        // beyond the first plane is one.
        {"between emoji, extended", u16(u"The cat 🙂sat🙂 here."), edit("sat", "sits"), true, true},
        {"after a far letter, extended", u16(u"The cat 𝑥sat here."), edit("sat", "sits"), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = wholeSource(c.text);
        // Each candidate is resolved alone, so no row can lose its edit by overlapping another
        // one.
        const auto placed = source.resolve({c.candidate}, c.extended);
        EXPECT_EQ(placed.size(), c.kept ? 1u : 0u);
        // EXPECT_EQ lets the test go on after a mismatch, so the emptiness check keeps placed[0]
        // from being read when a candidate was wrongly dropped.
        if (c.kept && !placed.empty()) {
            // Positions count UTF-16 units, as QString does. In the row between emoji the first
            // emoji fills units 8 and 9, so "sat" is expected at 10. The first match is the right
            // one because the original occurs once in each kept row.
            EXPECT_EQ(placed[0].range.location, int(c.text.indexOf(c.candidate.original)));
            EXPECT_EQ(placed[0].reason, c.candidate.reason.trimmed());
            // The category is compared after tidying: " Grammar\n" goes in with white space around
            // it and must come out as "Grammar".
            EXPECT_TRUE(placed[0].category == "Grammar" || placed[0].category == "Punctuation");
        }
    }
}

TEST(LocalProofreadingResolution, ManuscriptRangesOverlapsAndRepeatedSpans)
{
    // "sat" stands in both sentences of the manuscript but only once in the selected one. The
    // plain-coverage checks below rely on that, since an original found twice in the passage is
    // dropped.
    const QString manuscript = QStringLiteral("Chapter One\nThe cat sat on teh mat. The dog sat too.\n");
    const auto source = selectionSource(manuscript, QStringLiteral("The cat sat on teh mat."));
    // Placed in manuscript positions, sorted; a category comes back capitalised.
    auto placed = source.resolve({edit("teh", "the", "spelling"), edit("The cat", "A cat")}, false);
    ASSERT_EQ(placed.size(), 2u);
    // The heading and its line break take 12 units, so "The cat", at 0 in the passage, lies at 12
    // in the manuscript. It was given second and comes back first.
    EXPECT_EQ(placed[0].range, (TextRange{12, 7}));
    // "teh" is at 15 in the passage, and 12 + 15 = 27.
    EXPECT_EQ(placed[1].range, (TextRange{27, 3}));
    EXPECT_EQ(placed[1].category, "Spelling");
    // Overlapping by one unit: both go; touching: both stay.
    EXPECT_TRUE(source.resolve({edit("cat sat", "cat sits"), edit("sat on", "sits on")}, false).empty());
    // "cat " covers units 4 to 7 of the passage and "sat" starts at 8. The end of a range is
    // exclusive, so the two share nothing.
    EXPECT_EQ(source.resolve({edit("cat ", "dog "), edit("sat", "sits")}, false).size(), 2u);

    // A repeated span: extended coverage keeps the one occurrence at word boundaries outside
    // quoted speech.
    const auto repeated = wholeSource(u16(u"“I know the there,” she said. He saw there house."));
    // Plain coverage does not choose between the two occurrences of "there", so the edit is
    // dropped altogether.
    EXPECT_TRUE(repeated.resolve({edit("there", "their")}, false).empty());
    const auto anchored = repeated.resolve({edit("there", "their")}, true);
    ASSERT_EQ(anchored.size(), 1u);
    // Searching for "there house" finds the second occurrence, because the quoted one is followed
    // by a comma.
    EXPECT_EQ(anchored[0].range.location, int(repeated.text().indexOf("there house")));
    // Extended coverage: a span starting inside a word is dropped.
    EXPECT_TRUE(wholeSource("The cathedral.").resolve({edit("hedral", "hedrals")}, true).empty());
}

TEST(LocalProofreadingResolution, ExtendedCoverageAdoptsTheDocumentsApostrophes)
{
    const auto source = wholeSource(u16(u"The dog’s bowl was in the nurses room."));
    // The candidate has a straight apostrophe and the passage a curly one, so a literal search
    // would find nothing. The suggestion must carry the curly form in both strings: the original
    // then equals the text it replaces, and the replacement does not bring a second style into the
    // manuscript.
    const auto placed = source.resolve({edit("dog's bowl was", "dog's bowl is")}, true);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].original, u16(u"dog’s bowl was"));
    EXPECT_EQ(placed[0].replacement, u16(u"dog’s bowl is"));
}

TEST(LocalProofreadingResolution, MaskedRepliesStayBetweenPlaceholders)
{
    const QString text = u16(u"She said, “Come here now,” and he walked home slowly.");
    const auto source = wholeSource(text);
    const auto masked = source.maskingQuotedSpeech();
    // The result is empty when a passage has no speech to mask, so this must hold before it is
    // dereferenced below.
    ASSERT_TRUE(masked);
    ASSERT_TRUE(masked->contains(LocalProofreadingSource::quotedSpeechPlaceholder));
    // These words lie wholly in the narration after the placeholder, so they read the same in the
    // masked text and in the passage.
    EXPECT_EQ(originals(source.resolvingMaskedCandidates({edit("walked home slowly", "walks home slowly")}, *masked)),
              QStringList{"walked home slowly"});
    // This original runs from the narration into the speech. The masked text has a placeholder
    // where "Come" stood, so the edit has no place there.
    EXPECT_TRUE(source.resolvingMaskedCandidates({edit(u16(u"said, “Come"), u16(u"said, “Go"))}, *masked).empty());
    // "home" can be placed, but the replacement holds the placeholder itself, which would end up
    // in the manuscript as text.
    EXPECT_TRUE(source.resolvingMaskedCandidates({edit("home", "[QUOTE]")}, *masked).empty());
}

class LocalProofreadingEvidence : public ::testing::Test {
protected:
    // Builds a suggestion as if the model's edit had already been placed, so the evidence checks
    // can be tested without resolve(). It takes the first occurrence of the original, which must
    // therefore be the one the test means.
    static LocalProofreadingSuggestion at(const LocalProofreadingSource& source, const QString& original,
                                          const QString& replacement, const QString& category)
    {
        const int offset = int(source.text().indexOf(original));
        // ASSERT_GE cannot be used here: it returns without a value, and this function has to
        // return a suggestion.
        EXPECT_GE(offset, 0);
        // The offset counts from the start of the passage, so the start of the source's range is
        // added to make it a manuscript position.
        return {{source.range().location + offset, int(original.size())}, original, replacement, category, "r"};
    }
};

TEST_F(LocalProofreadingEvidence, SpellingAndGrammarNeedTheirEvidence)
{
    SpellChecker& checker = SpellChecker::shared();
    // The "colour" row needs a British dictionary that accepts the word although the American one
    // does not.
    ASSERT_TRUE(checker.availableLanguages().contains("en_GB") && checker.availableLanguages().contains("en_US"))
        << "both English dictionaries are needed (scripts/bootstrap installs hunspell-en-us and hunspell-en-gb)";
    const auto source = wholeSource("I recieve the colour. The stack were there. He walk home. The The dog barked.");
    struct Case {
        QString original, replacement, category;
        bool kept;
        bool needsTagger = false;
    };
    // "recieve" appears with three edits: it passes as Spelling, fails when the capital changes,
    // and fails as Punctuation. The evidence has to fit the category, not just the words.
    const std::vector<Case> cases{
        {"recieve", "receive", "Spelling", true},
        {"colour", "color", "Spelling", false},     // right in British English
        {"recieve", "Receive", "Spelling", false},  // capitals changed
        {"were", "was", "Grammar", true},           // an auxiliary: no tagging
        {"walk", "walks", "Grammar", true, true},   // a verb in the corrected sentence
        {"The The", "The the", "Grammar", false},   // capitals alone
        {"stack were", "stack, was", "Grammar", false}, // a comma too
        {"recieve", "receive", "Punctuation", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.original + " -> " + c.replacement).toStdString());
        // Only the "walk" row depends on WordNet, so it alone is skipped when the tagger is absent
        // and the other rows still run.
        if (c.needsTagger && !LexicalTagger::isAvailable())
            continue;
        const auto kept = source.evidenceCheckedModelSuggestions({at(source, c.original, c.replacement, c.category)},
                                                                 false, false, false, false);
        EXPECT_EQ(kept.size(), c.kept ? 1u : 0u);
    }
}

TEST_F(LocalProofreadingEvidence, ANounIsNoAgreementEdit)
{
    // Stops instead of skipping: without the tagger an empty result would not show that "dog" was
    // turned down as a noun.
    ASSERT_TRUE(LexicalTagger::isAvailable()) << "WordNet is needed (scripts/bootstrap installs wordnet-base)";
    const auto source = wholeSource("I fed the dog yesterday.");
    // "dog" to "dogs" adds the same letter as "walk" to "walks", which passes above. The word's
    // role in the sentence decides, not its ending.
    EXPECT_TRUE(source.evidenceCheckedModelSuggestions({at(source, "dog", "dogs", "Grammar")}, false, false, false, false)
                    .empty());
}

// An auxiliary change needs no tagging, and so no place in the passage to tag it in; another
// verb does.
TEST_F(LocalProofreadingEvidence, AnAuxiliaryPassesWithoutTagging)
{
    const QString manuscript = QStringLiteral("The stack were there. They walk home.");
    const auto source = selectionSource(manuscript, QStringLiteral("The stack were there."));
    // The selected sentence and the space after it take 22 units, so both suggestions below start
    // beyond the passage.
    const int after = int(manuscript.indexOf("They"));
    // The manuscript has "They" at this place, not "were". The edit passes all the same, because
    // the pair "were" and "was" is enough evidence.
    const LocalProofreadingSuggestion auxiliary{{after, 4}, "were", "was", "Grammar", "r"};
    // "walk" really is at 27 in the manuscript, but outside the passage there is no corrected
    // sentence to tag it in, so it is dropped.
    const LocalProofreadingSuggestion verb{{after + 5, 4}, "walk", "walks", "Grammar", "r"};
    EXPECT_EQ(source.evidenceCheckedModelSuggestions({auxiliary, verb}, false, false, false, false),
              std::vector<LocalProofreadingSuggestion>{auxiliary});
}

// A plain word starts with a small or a capital letter; one that starts with a letter that has
// no case is not plain, and its spelling is left to the author.
TEST(LocalProofreadingSpellingEvidence, APlainWordStartsWithACasedLetter)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A failed ASSERT inside a helper leaves only that helper. The wrapper ends this test too, so
    // it does not go on with a half-written dictionary.
    ASSERT_NO_FATAL_FAILURE(mirefell::test::writeDictionary(folder.path(), "fr_FR", {"rose", u16(u"אab")}));
    SpellChecker checker(QStringList{folder.path()}, nullptr);
    ASSERT_TRUE(checker.setLanguage("fr_FR"));
    const auto source = wholeSource(u16(u"orse אba"));
    const auto spelling = [&](int at, const QString& original, const QString& replacement) {
        return LocalProofreadingSuggestion{{at, int(original.size())}, original, replacement, "Spelling", "r"};
    };
    // Makes sure the dictionary does offer the second correction. Otherwise that suggestion could
    // be dropped for want of a guess, and the rule about the first letter would go untested.
    ASSERT_TRUE(checker.guesses(u16(u"אba")).contains(u16(u"אab"))) << "the dictionary offers no swap";
    // Both edits swap two neighbouring letters to reach a word in the dictionary, so they differ
    // only in how the word begins. The checker is passed in so that this small dictionary decides.
    EXPECT_EQ(source.evidenceCheckedModelSuggestions({spelling(0, "orse", "rose"), spelling(5, u16(u"אba"), u16(u"אab"))},
                                                     false, false, false, false, &checker)
                  .size(),
              1u);
}

TEST(LocalProofreadingNarrowing, EditsShrinkToTheWordsTheyChange)
{
    const QString manuscript = QStringLiteral("Intro. I saw teh cat. You dont know.");
    const auto source = selectionSource(manuscript, "I saw teh cat. You dont know.");
    const int teh = int(manuscript.indexOf("teh")), you = int(manuscript.indexOf("You"));
    const auto narrowed = source.minimizingAnchoredSuggestion({{teh, 7}, "teh cat", "the cat", "Spelling", "r"});
    // The shared " cat" is cut off, but narrowing stops at whole words. By letters alone the
    // shared "t" would go too and leave "eh" to "he".
    EXPECT_EQ(narrowed, (LocalProofreadingSuggestion{{teh, 3}, "teh", "the", "Spelling", "r"}));
    const auto apostrophe = source.minimizingAnchoredSuggestion({{you, 9}, "You dont ", "You don't ", "Punctuation", "r"});
    // Only an apostrophe is added, yet the whole word is kept: "You " and the trailing space go,
    // which moves the start from 22 to 26.
    EXPECT_EQ(apostrophe, (LocalProofreadingSuggestion{{you + 4, 4}, "dont", "don't", "Punctuation", "r"}));
    // An emoji beside the change is no part of its word.
    const QString moon = u16(u"Intro. 🌙teh cat.");
    const auto afterMoon = selectionSource(moon, u16(u"🌙teh cat.")).minimizingAnchoredSuggestion(
        {{7, 5}, u16(u"🌙teh"), u16(u"🌙the"), "Spelling", "r"});
    // The moon takes units 7 and 8, so the word starts at 9 and the length falls from 5 to 3.
    EXPECT_EQ(afterMoon, (LocalProofreadingSuggestion{{9, 3}, "teh", "the", "Spelling", "r"}));
    // Text that is not at the suggestion's place is left alone.
    const LocalProofreadingSuggestion elsewhere{{teh, 7}, "the dog", "a dog", "Grammar", "r"};
    // The manuscript has "teh cat" at this range, not "the dog". Narrowing would move the range on
    // the strength of words that are not there.
    EXPECT_EQ(source.minimizingAnchoredSuggestion(elsewhere), elsewhere);
}

TEST(LocalProofreadingMerge, NativeFindingsWin)
{
    // Covers units 10 to 13, so 14 is the first free position after it. The rows below are placed
    // around these two edges.
    const LocalProofreadingSuggestion native{{10, 4}, "were", "was", "Grammar", "n"};
    // The default words are fillers whose length need not match the range, so those rows are
    // decided by position alone.
    const auto model = [](int location, int length, QString original = "xx", QString replacement = "yy") {
        return LocalProofreadingSuggestion{{location, length}, original, replacement, "Grammar", "m"};
    };
    struct Case {
        const char* name;
        LocalProofreadingSuggestion suggestion;
        bool kept;
    };
    // The two comma rows have the same range, which ends at 10 and touches the native finding
    // without overlapping it. "late" to "late," is dropped because the comma is new; "lat," to
    // "late," stays because the comma was already there.
    const std::vector<Case> cases{
        {"overlaps by one", model(13, 3), false},
        {"ends where the native starts", model(6, 4), true},
        {"adds a comma right before it", model(6, 4, "late", "late,"), false},
        {"already ended in a comma", model(6, 4, "lat,", "late,"), true},
        {"after it", model(14, 2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto merged = LocalProofreadingSource::mergingNativeSuggestions({native}, {c.suggestion});
        // The native finding is in every result, so the count is 2 when the model's suggestion is
        // kept and 1 when it is not.
        EXPECT_EQ(merged.size(), c.kept ? 2u : 1u);
    }
    // Equal locations: the native one first.
    const auto tie = LocalProofreadingSource::mergingNativeSuggestions({model(20, 2, "ab", "cd")}, {model(20, 0, "", "x")});
    // The model's edit is an insertion with an empty range at 20, which does not count as
    // overlapping the native range that starts there.
    ASSERT_EQ(tie.size(), 2u);
    // Ordering by location and then by length would put the empty range first, so this pins the
    // native one ahead of it.
    EXPECT_EQ(tie[0].replacement, "cd");
}

} // namespace local_proofreading_resolution_tests

using namespace local_proofreading_resolution_tests;
