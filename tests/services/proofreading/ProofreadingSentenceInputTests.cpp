// The numbered sentence catalogue: splitting, the plain and contextual JSON texts, the target
// sentence, and the checks an answer's entries pass before they become candidates.

#include "services/proofreading/ProofreadingSentenceInput.h"

#include "platform/text/LexicalTagger.h"

#include "ProofreadingTestSupport.h"

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::test::u16;
using mirefell::test::wholeSource;
using Entry = ProofreadingSentenceInput::Entry;
using BatchFailure = ProofreadingSentenceInput::BatchFailure;

namespace {

TEST(ProofreadingSentenceInput, SentencesAreTrimmedAndNumbered)
{
    // Text without a closing mark still makes one sentence. Blank input makes none, so its prompt
    // is an empty JSON array rather than an empty string.
    EXPECT_EQ(ProofreadingSentenceInput("  no punctuation here  ").sentences(), QStringList{"no punctuation here"});
    EXPECT_TRUE(ProofreadingSentenceInput(" \n\t ").sentences().isEmpty());
    EXPECT_EQ(ProofreadingSentenceInput(" \n ").promptText(), "[]");
    const ProofreadingSentenceInput input("The cat sat.  \n\nIt was late! Why? ");
    EXPECT_EQ(input.sentences(), (QStringList{"The cat sat.", "It was late!", "Why?"}));
    // The prompt is compared as exact text, so the key order and the absence of spaces count as
    // well as the values. Numbering starts at 0.
    EXPECT_EQ(input.promptText(),
              R"([{"sentence":0,"source":"The cat sat."},{"sentence":1,"source":"It was late!"},{"sentence":2,"source":"Why?"}])");
}

TEST(ProofreadingSentenceInput, TheTargetSentenceIsFoundInTurn)
{
    // The first two sentences read alike, so a target looked up by its text alone would land on
    // the first one.
    const auto source = wholeSource("It rained. It rained. Then it stopped.");
    const ProofreadingSentenceInput input(source.text());
    const QString catalogue = input.promptText();
    const auto target = input.target(1, source, catalogue);
    ASSERT_TRUE(target);
    // The first "It rained." takes 0 to 9 and the space takes 10, so sentence 1 starts at 11 and
    // is 10 long. A search from the start of the text would give location 0.
    EXPECT_EQ(target->range, (TextRange{11, 10}));
    EXPECT_EQ(target->prompt, R"({"sentences":)" + catalogue + R"(,"targetSentence":1})");
    // Three sentences have the numbers 0 to 2, so 3 is the first number past the end.
    EXPECT_FALSE(input.target(3, source, catalogue));
    EXPECT_FALSE(input.target(-1, source, catalogue));
    // An answer that names no sentence is accepted, and so is one that repeats the target. A
    // single foreign number, here 2, makes the whole list fail.
    EXPECT_TRUE(target->accepts({}));
    EXPECT_TRUE(target->accepts({1, 1}));
    EXPECT_FALSE(target->accepts({1, 2}));
    // The target covers 11 up to but not including 21. This suggestion covers 12 to 17 and lies
    // inside; the next covers 18 to 22 and runs past the full stop into "Then".
    const LocalProofreadingSuggestion inside{{12, 6}, "t rain", "t rains", "Grammar", "r"};
    const LocalProofreadingSuggestion across{{18, 5}, "ed. T", "ed, t", "Punctuation", "r"};
    EXPECT_TRUE(target->contains(inside, source));
    EXPECT_FALSE(target->contains(across, source));
}

TEST(ProofreadingSentenceInput, BatchChecksInTheirOrder)
{
    // Ten sentences give the valid numbers 0 to 9, so nine entries can have valid, distinct
    // numbers and still be too many.
    const ProofreadingSentenceInput input(
        "It rained. The fen rose. Mara ran. The reeds bent. Night fell. The heron left. Dawn came. The tide turned. "
        "Boats moved. Gulls cried.");
    ASSERT_EQ(input.sentences().size(), 10);
    const auto entry = [](int id, QString replacement = "X.", QString category = "grammar", QString reason = "r") {
        return Entry{id, replacement, category, reason};
    };
    // With coalescing on, a repeated number is merged if replacement and category agree, and the
    // differing part is named if they do not. With it off, a repeat is a duplicate even when the
    // entries are identical.
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        bool coalescing;
        std::optional<BatchFailure> failure;
    };
    std::vector<Entry> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back(entry(i));
    // Eight entries pass the limit and nine do not. The second case has eight, with number 0
    // repeated at the front and the unknown 10 at the end, and must report the unknown one: the
    // numbers of the whole batch are checked before repeats are.
    const std::vector<Case> cases{
        {"nine valid entries", nine, false, BatchFailure::excessEntries},
        {"invalid last beats an early duplicate",
         {entry(0), entry(0), entry(2), entry(3), entry(4), entry(5), entry(6), entry(10)}, false, BatchFailure::invalidID},
        {"negative", {entry(-1)}, false, BatchFailure::invalidID},
        {"duplicate", {entry(2), entry(2)}, false, BatchFailure::duplicateID},
        {"identical repeat coalesced", {entry(2, "X.", "grammar", "one"), entry(2, "X.", "grammar", "two")}, true, std::nullopt},
        {"other replacement", {entry(2), entry(2, "Y.")}, true, BatchFailure::conflictingReplacement},
        {"other category", {entry(2), entry(2, "X.", "spelling")}, true, BatchFailure::conflictingCategory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(input.batchFailure(c.entries, c.coalescing), c.failure);
        // Both calls must agree: candidates come back exactly when no failure is reported, so a
        // rejected batch yields nothing, not its valid part.
        EXPECT_EQ(input.candidates(c.entries, c.coalescing).has_value(), !c.failure);
    }
    const auto made = input.candidates({entry(2, "X.", "grammar", "one"), entry(2, "X.", "grammar", "two")}, true);
    ASSERT_TRUE(made);
    ASSERT_EQ(made->size(), 1u);
    // The reason plays no part in merging, and the first entry's reason is kept. The original text
    // is taken from the catalogue under number 2, since an entry does not carry it.
    EXPECT_EQ(made->front(), (LocalProofreadingCandidate{"Mara ran.", "X.", "grammar", "one"}));
    EXPECT_EQ(ProofreadingSentenceInput::toRaw(BatchFailure::conflictingCategory), "conflictingCategory");
    EXPECT_TRUE(input.acceptsIDs({0, 9}));
    EXPECT_FALSE(input.acceptsIDs({0, 0}));
}

TEST(ProofreadingSentenceInput, ContextualCatalogueMarksOwnersAndAuxiliaries)
{
    ASSERT_TRUE(LexicalTagger::isAvailable()) << "WordNet is needed (scripts/bootstrap installs wordnet-base)";
    // Plural owners in narration, once the text shows the owners are many; the possessive with a
    // right single quotation mark. Without such evidence nothing is asked about them.
    const auto bare = wholeSource("The nurses radio crackled.");
    const auto bareInput = ProofreadingSentenceInput(bare.text()).contextualPrompt(bare, false, true, true);
    EXPECT_FALSE(bareInput.text.contains("inspectPossiblePluralOwners")) << bareInput.text.toStdString();
    EXPECT_FALSE(bareInput.hasOwnershipTargets);

    const auto nurses = wholeSource("Two nurses waited. The nurses radio crackled.");
    const ProofreadingSentenceInput input(nurses.text());
    // With the three switches off, the possible owners are still listed in the prompt, but no
    // ownership question or target is made from them.
    const auto plain = input.contextualPrompt(nurses, false, false, false);
    const auto owned = input.contextualPrompt(nurses, true, true, true);
    EXPECT_EQ(plain.text, R"([{"sentence":0,"source":"Two nurses waited."},)"
                          R"({"inspectPossiblePluralOwners":["nurses"],"sentence":1,"source":"The nurses radio crackled."}])");
    EXPECT_FALSE(plain.hasOwnershipTargets);
    EXPECT_TRUE(owned.hasOwnershipTargets);
    EXPECT_TRUE(owned.text.contains(
        u16(u"\"checkPluralOwnership\":[{\"possessiveIfConfirmed\":\"nurses’ radio\",\"sentenceID\":1,\"sourcePhrase\":\"nurses radio\"}]")))
        << owned.text.toStdString();
    ASSERT_EQ(owned.reviewTargets.size(), 1u);
    EXPECT_EQ(owned.reviewTargets[0].phrase, "nurses radio");
    // A target's range counts from the start of the document: "Two nurses waited. " is 19 long and
    // "The " adds 4, which gives 23. Within its own sentence the phrase starts at 4.
    EXPECT_EQ(owned.reviewTargets[0].documentRange(nurses), (TextRange{23, 12}));

    // Auxiliaries only next to speech; a tagged dialogue line goes only when omission is asked
    // and narration with an auxiliary follows.
    const auto scene = wholeSource(u16(u"“Go,” Mara said. The stack of tins were toppling. The dogs were asleep."));
    const ProofreadingSentenceInput sceneInput(scene.text());
    ASSERT_EQ(sceneInput.sentences().size(), 3);
    const auto kept = sceneInput.contextualPrompt(scene, false, false, true);
    EXPECT_TRUE(kept.omittedIDs.isEmpty());
    // Sentence 1 follows the spoken line directly and gets the hint. Sentence 2 also has "were"
    // but stands one sentence further from the speech, so it gets none.
    EXPECT_TRUE(kept.text.contains(R"("inspectNarrativeAuxiliaries":["were"],"sentence":1)"));
    EXPECT_FALSE(kept.text.contains(R"("inspectNarrativeAuxiliaries":["were"],"sentence":2)"));
    ASSERT_EQ(kept.reviewTargets.size(), 1u);
    EXPECT_EQ(kept.reviewTargets[0].kind, ProofreadingSentenceInput::ReviewTarget::Kind::agreement);
    const auto omitted = sceneInput.contextualPrompt(scene, true, false, false);
    // The dropped sentence is reported by its catalogue number, so a caller can tell what was left
    // out of the prompt.
    EXPECT_EQ(omitted.omittedIDs, QSet<int>{0});
    EXPECT_FALSE(omitted.text.contains(R"("sentence":0)"));
}

} // namespace
