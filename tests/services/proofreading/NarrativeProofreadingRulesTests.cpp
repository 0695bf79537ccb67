// The narrative rules: their fixed vocabulary and patterns, the rules over a selection, and the
// ownership rules that read the paragraph and the chapter around it.

#include "services/proofreading/ProofreadingTestSupport.h"

#include "platform/text/IcuRegex.h"
#include "services/proofreading/NarrativeProofreadingRules.h"

#include <QtConcurrent>

using namespace mirefell;
using mirefell::test::selectionSource;
using mirefell::test::u16;
using mirefell::test::wholeSource;

namespace {

using Finding = std::tuple<QString, QString, QString>; // original, replacement, reason

// Flattens the suggestions into comparable triples and keeps the order in which the rules return
// them, so an expected list pins the order and the number of findings as well as their texts. The
// protecting spans go through unchanged; most rows leave them empty.
std::vector<Finding> narrative(const LocalProofreadingSource& source, const QString& manuscript,
                               const std::vector<TextSpan>& protecting = {})
{
    std::vector<Finding> out;
    for (const auto& s : NarrativeProofreadingRules::suggestions(source, manuscript, protecting)) {
        // Ranges count from the start of the manuscript, not of the selection, so cutting the
        // manuscript at the range must give back the original. EXPECT is used because an ASSERT
        // cannot return from a function with a result.
        EXPECT_EQ(manuscript.mid(s.range.location, s.range.length), s.original);
        EXPECT_EQ(s.category, QStringLiteral("Grammar"));
        out.emplace_back(s.original, s.replacement, s.reason);
    }
    return out;
}

// Built from UTF-16 literals so that curly quotes and apostrophes compare code unit for code unit
// with what the rules write.
Finding finding(const char16_t* original, const char16_t* replacement, const char16_t* reason)
{
    return {u16(original), u16(replacement), u16(reason)};
}

} // namespace

TEST(NarrativeVocabulary, SetsAndPatternsHoldWhatTheRulesNeed)
{
    const auto& v = NarrativeProofreadingRules::vocabulary();
    // The sizes pin the word lists: adding or dropping a word has to be matched by a new number
    // here. They do not notice one word being swapped for another.
    EXPECT_EQ(v.vowelSound.size(), 66);
    EXPECT_EQ(v.consonantSound.size(), 75);
    EXPECT_EQ(v.agreementNouns.size(), 33);
    EXPECT_EQ(v.ownershipRoles.size(), 21);
    EXPECT_EQ(v.ownershipItems.size(), 17);
    EXPECT_EQ(v.nonNameSubjects.size(), 41);
    // Three ways to a plural: “box” and “latch” take “es”, while “key” takes a plain “s” because a
    // vowel stands before its “y”.
    for (const char* word : {"boxes", "latches", "keys"})
        EXPECT_TRUE(v.pluralAgreementNouns.contains(QString::fromUtf8(word))) << word;
    // The forms a careless plural rule would produce. If one got into the set, a misspelled noun
    // would be read as a plural subject.
    for (const char* word : {"boxs", "keies"})
        EXPECT_FALSE(v.pluralAgreementNouns.contains(QString::fromUtf8(word))) << word;

    const auto& p = NarrativeProofreadingRules::patterns();
    // The word guard: the "a" of "banana" is no article, and no word runs into an apostrophe.
    EXPECT_FALSE(p.article.found(QStringLiteral("banana apple")));
    // The engine may give letters back and try “appl”, but the closing guard refuses each shorter
    // word because a letter follows it, and refuses “apple” because of the apostrophe.
    EXPECT_FALSE(p.article.found(QStringLiteral("a apple's")));
    // The hyphenated word is taken as a whole, which lets the rules judge the sound of “one-way”
    // and not of a fragment.
    EXPECT_TRUE(p.article.found(QStringLiteral("an one-way street")));
    // The statement must be followed by a full stop and then a blank, so it counts only when more
    // text comes after it. The same sentence at the very end of the text is not found.
    EXPECT_TRUE(p.ownershipStatement.found(QStringLiteral("Three bakers shared a bench. Then")));
    EXPECT_FALSE(p.ownershipStatement.found(QStringLiteral("Three bakers shared a bench.")));
    struct Lead {
        const char16_t* text;
        bool decorative;
    };
    // The pattern is anchored at both ends and needs at least one run of symbols followed by a
    // blank. A letter breaks the match, and the empty lead fails because nothing fills the
    // required run.
    for (const Lead& lead : {Lead{u"🌙 ", true}, Lead{u"★ ★ ", true}, Lead{u"a ", false}, Lead{u"", false}})
        EXPECT_EQ(p.decorativeClauseLead.found(u16(lead.text)), lead.decorative) << QString::fromUtf16(lead.text).toStdString();
}

// The patterns exactly as the rules were written: a stray character changes what they find.
TEST(NarrativeVocabulary, PatternTextsStandAsWritten)
{
    const auto& p = NarrativeProofreadingRules::patterns();
    // Pairs each compiled pattern with its text. Raw literals keep the backslashes as the regex
    // engine reads them; an escape such as \x{FE0F} is resolved by that engine and not by C++.
    const std::pair<const IcuRegex*, const char16_t*> pins[] = {
        {&p.article, uR"re((?<![\p{L}\p{M}\p{N}_’'\-])([Aa]n?)[ \t]+([\p{L}]+(?:-\p{L}+)*)(?![\p{L}\p{M}\p{N}_’'\-]))re"},
        {&p.missingArticle, uR"re((?<![\p{L}\p{M}\p{N}_’'\-])(?:brought|fetched|grabbed|carried|held|lifted|opened|closed|drew|found|took|put|placed|built|bought|used)[ \t]+(chipped|dark|heavy|narrow|old|rusty|sharp|small|sturdy|wooden)[ \t]+(?:bag|bottle|bowl|box|bucket|candle|chair|coat|crate|cup|door|envelope|key|knife|ladder|lantern|map|path|saucer|table|window)(?=[ \t]*(?:[.!?]|\z)|[ \t]+(?:against|along|by|from|in|into|onto|on|to|under|with)\b))re"},
        {&p.agreement, uR"re((?<![\p{L}\p{M}\p{N}_’'\-])([Aa]n?|[Tt]he|[Tt]his|[Tt]hat|[Tt]hese|[Tt]hose|[Mm]y|[Hh]is|[Hh]er|[Oo]ur|[Tt]heir)[ \t]+([a-z]+)[ \t]+(?:of|with|from|in|on|near|behind|beside|under|outside)[ \t]+(?:(?:the|an?|this|that|these|those|their|its|her|his|two|three|several)[ \t]+)?(?:(?:brass|bronze|copper|glass|iron|little|old|silver|small|steel|wooden)[ \t]+){0,2}([a-z]+)[ \t]+(is|are|was|were|has|have)(?![\p{L}\p{M}\p{N}_’'\-]))re"},
        {&p.possession, uR"re((?<![\p{L}\p{M}\p{N}_’'\-])(put|carried|hung|packed|removed|wrapped|folded|gathered|collected|grabbed)[ \t]+(there)[ \t]+([a-z]+)(?![\p{L}\p{M}\p{N}_’'\-])(?:[ \t]+([a-z]+)(?![\p{L}\p{M}\p{N}_’'\-]))?)re"},
        {&p.possessiveHomophone, uR"re(\b(?:opened|closed|packed|lifted|held|checked|fastened|lost|took|carried)[ \t]+(it['’]s|you['’]re)[ \t]+(?:apron|bag|box|coat|collar|cup|door|handle|hat|lid|satchel|strap|window)(?=[ \t]*[.!?]|[ \t]+(?:against|along|before|by|from|in|into|onto|on|under|with)\b))re"},
        {&p.contractionHomophone, uR"re(\b([Ii]ts|[Yy]our)[ \t]+(?:(?:already|still|almost|too|quite)[ \t]+)?(?:finished|late|ready|missing|raining|empty|closed)(?=[ \t]*[.!?]))re"},
        {&p.manuscriptApostrophe, uR"re(\p{L}(['’])\p{L})re"},
        {&p.missingPossessive, uR"re((?<![\p{L}\p{M}\p{N}_’'\-])(?:[Tt]he|[Tt]his|[Tt]hat)[ \t]+([a-z]+)[ \t]+([a-z]+)(?=[ \t]+(?:fell|hung|is|lay|remained|sagged|sat|stayed|stood|was)\b(?![’'\-])))re"},
        {&p.ownershipStatement, uR"re((?:\A|(?<=[.!?]))[ \t]*(?:[\p{So}\x{FE0F}]+[ \t]+)*(?i:(one|the only|the|both|two|three|four|five|several))[ \t]+([a-z]+)[ \t]+(owned|shared|kept|bought)[ \t]+(an?|one|the|that|a single)[ \t]+(?:(?:heavy|large|old|small|wooden)[ \t]+)?([a-z]+)([ \t]+together)?(?=\.[ \t]))re"},
        {&p.titledCharacter, uR"re(\b((?:Mr\.|Mrs\.|Ms\.|Dr\.|Miss|Sir|Lady|Lord|Captain)[ \t]+\p{Lu}[\p{Ll}\p{M}]+)(?=(?:['’]s\b|[,;:!?]|\.(?!\p{L})|[ \t]+(?:was|were|had|said|asked|replied|answered|entered|left)\b)))re"},
        {&p.decorativeClauseLead, uR"re(\A[ \t]*(?:[\p{So}\x{FE0F}]+[ \t]+)+\z)re"},
        {&p.joinedDialogueClause, uR"re([”"][ \t]+(?:[\p{L}]+[ \t]+){1,2}(?:said|asked|replied|whispered|called|shouted),[ \t]+(?:and|but|as)[ \t]+\z)re"},
        {&p.namedOwnershipStatement, uR"re(\b((?:(?:Mr\.|Mrs\.|Ms\.|Dr\.|Miss|Sir|Lady|Lord|Captain)[ \t]+)?\p{Lu}[\p{L}\p{M}’'\-]*)[ \t]+(?:owned|kept)[ \t]+(?:an?|one|the|that|a single)[ \t]+(?:(?:heavy|large|old|small|wooden)[ \t]+)?([a-z]+)(?=[.!?]))re"},
        {&p.namedPossessive, uR"re((?<![\p{L}\p{M}\p{N}_’'\-])((?:Mr\.|Mrs\.|Ms\.|Dr\.|Miss|Sir|Lady|Lord|Captain)[ \t]+)?(\p{Lu}[\p{Ll}\p{M}]+)[ \t]+([a-z]+)[ \t]+(fell|hung|is|lay|remained|sagged|sat|stayed|stood|was|sparkled|glistened|twinkled|widened|narrowed)\b(?![’'\-]))re"},
        {&p.agreementWithPersonVisits, uR"re((?<![\p{L}\p{M}\p{N}_’'\-])([Aa]n?|[Tt]he|[Tt]his|[Tt]hat|[Tt]hese|[Tt]hose|[Mm]y|[Hh]is|[Hh]er|[Oo]ur|[Tt]heir)[ \t]+(visits)[ \t]+to[ \t]+(?:Mr\.|Mrs\.|Ms\.|Dr\.|Miss|Sir|Lady|Lord|Captain)[ \t]+\p{Lu}[\p{Ll}\p{M}]+[ \t]+(was|is|has)(?![\p{L}\p{M}\p{N}_’'\-]))re"},
        {&p.agreementWithPersonInquiries, uR"re((?<![\p{L}\p{M}\p{N}_’'\-])([Aa]n?|[Tt]he|[Tt]his|[Tt]hat|[Tt]hese|[Tt]hose|[Mm]y|[Hh]is|[Hh]er|[Oo]ur|[Tt]heir)[ \t]+(inquiries)[ \t]+after[ \t]+(?:her|his|their|my|our|the)[ \t]+(?:sister|brother|mother|father|aunt|uncle|cousin|friend)[ \t]+(was|is)(?=[ \t]+(?:not[ \t]+)?(?:very[ \t]+)?(?:[a-z]+ly[ \t]+)?answered[ \t]*[.!?]))re"},
    };
    for (const auto& [regex, text] : pins) {
        // Checked apart from the text, because a pattern can carry exactly the expected characters
        // and still fail to compile.
        EXPECT_TRUE(regex->isValid());
        EXPECT_EQ(regex->pattern(), QString::fromUtf16(text));
    }
    // This one is handed out as text rather than as a compiled regex, so only its characters are
    // compared.
    EXPECT_EQ(LocalProofreadingSource::dialogueTagPattern(),
              QString::fromUtf16(uR"re((?:(?:he|she|they|(?:(?:Mr\.|Mrs\.|Ms\.|Dr\.|Miss|Sir|Lady|Lord|Captain)[ \t]+)?\p{Lu}[\p{L}\p{M}’'\-]*)[ \t]+(?:said|asked|replied|whispered|shouted|murmured)\b|(?:said|asked|replied|whispered|shouted|murmured)[ \t]+(?:(?:Mr\.|Mrs\.|Ms\.|Dr\.|Miss|Sir|Lady|Lord|Captain)[ \t]+)?\p{Lu}[\p{L}\p{M}’'\-]*(?=[ \t]*(?:[,.!?;:]|\z))))re"));
}

TEST(NarrativeRules, FindTheMistakesOfNarration)
{
    // An empty expected list is a claim of its own: the rules must stay silent on that text.
    struct Row {
        const char16_t* text;
        std::vector<Finding> expected;
    };
    // Near pairs show where a rule stops. “FBI” is read letter by letter and takes “an”, but “fbi”
    // is left alone. “The key of the doors are” is corrected at the start of a sentence and not
    // after “She waited, and”. “These key” and “This keys” stay silent because determiner and noun
    // already disagree. “Its” becomes “It's” when “Don't” stands earlier in the text and “It’s”
    // when no apostrophe does. The French row holds “a apple” too, but its language keeps the
    // rules quiet.
    const Row rows[] = {
        {u"She ate a apple.", {finding(u"a", u"an", u"Use ‘an’ before a vowel sound.")}},
        {u"An car waited.", {finding(u"An", u"A", u"Use ‘a’ before a consonant sound.")}},
        {u"He was a FBI agent.", {finding(u"a", u"an", u"Use ‘an’ before a vowel sound.")}},
        {u"He was a fbi agent.", {}},
        {u"He was a honest man.", {finding(u"a", u"an", u"Use ‘an’ before a vowel sound.")}},
        {u"It was an one-way street.", {finding(u"an", u"a", u"Use ‘a’ before a consonant sound.")}},
        {u"She wore an uniform.", {finding(u"an", u"a", u"Use ‘a’ before a consonant sound.")}},
        {u"It took an hour. She saw a unicorn and a European and a Apple.", {}},
        {u"She took heavy key.", {finding(u"heavy", u"a heavy", u"Add ‘a’ before this singular noun phrase.")}},
        {u"He brought old lantern into the hall.", {finding(u"old", u"an old", u"Add ‘an’ before this singular noun phrase.")}},
        {u"The key of the doors are rusty.", {finding(u"are", u"is", u"Use ‘is’ to agree with the subject ‘key’.")}},
        {u"She waited, and the key of the doors are rusty.", {}},
        {u"These key of the doors are rusty.", {}},
        {u"This keys of the door is rusty.", {}},
        {u"The keys of the door is rusty.", {finding(u"is", u"are", u"Use ‘are’ to agree with the subject ‘keys’.")}},
        {u"His visits to Mr. Hale was brief.", {finding(u"was", u"were", u"Use ‘were’ to agree with the subject ‘visits’.")}},
        {u"The inquiries after her sister was not answered.",
         {finding(u"was", u"were", u"Use ‘were’ to agree with the subject ‘inquiries’.")}},
        {u"She opened it's lid.", {finding(u"it's", u"its", u"Use ‘its’ to show possession before this noun.")}},
        {u"Its raining.", {finding(u"Its", u"It’s", u"Use ‘It’s’ for ‘it is’.")}},
        {u"Don't stop. Its raining.", {finding(u"Its", u"It's", u"Use ‘It's’ for ‘it is’.")}},
        {u"Your late.", {finding(u"Your", u"You’re", u"Use ‘You’re’ for ‘you are’.")}},
        {u"They hung there coats on the hooks.", {finding(u"there", u"their", u"Use ‘their’ when the following things belong to someone.")}},
        {u"They hung there coats by the door.", {finding(u"there", u"their", u"Use ‘their’ when the following things belong to someone.")}},
        {u"They packed there heavy bags.", {finding(u"there", u"their", u"Use ‘their’ when the following things belong to someone.")}},
        {u"They packed there own bags.", {finding(u"there", u"their", u"Use ‘their’ when the following things belong to someone.")}},
        {u"They put there days ago.", {}},
        {u"They stayed there years.", {}},
        {u"Elle a mangé a apple dans le jardin de sa grand-mère ce matin avec ses amis.", {}},
    };
    for (const Row& row : rows) {
        // The whole text is the selection here and also serves as the manuscript, so no finding
        // can be lost at a selection edge.
        const QString text = u16(row.text);
        EXPECT_EQ(narrative(wholeSource(text), text), row.expected) << text.toStdString();
    }
}

TEST(NarrativeRules, TheLanguageGateReadsTheFirstTwoThousandCharacters)
{
    // Holds exactly one mistake, “a apple”, so the number of findings tells whether the rules ran
    // at all.
    const QString english = QStringLiteral("She ate a apple. The morning was bright, and the children were playing in "
                                           "the garden behind the old house while their mother baked bread.");
    const QString french = QStringLiteral("Le matin était clair et les enfants jouaient dans le jardin derrière la "
                                          "vieille maison pendant que leur mère faisait du pain. ");
    // The lead goes in front of the English text and alone decides whether the language gate
    // opens.
    struct Row {
        const char* name;
        QString lead;
        bool found;
    };
    // The moons with their blank take 1,200 × 2 + 1 = 2,401 code units but only 1,201 characters,
    // so a limit counted in code units would end before the first English word. The French lead is
    // 126 characters long: 2000 / 126 gives 15, one more repeat makes 16, and 16 × 126 = 2,016
    // fills the whole window.
    const Row rows[] = {
        // 1,200 characters of two code units each: the English text starts within 2,000 characters.
        {"moons", QString::fromUtf16(u"🌙").repeated(1200) + u' ', true},
        {"French first", french.repeated(2000 / int(french.size()) + 1), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = row.lead + english;
        // The English part is the same in both rows, so a count of zero can only come from the
        // gate.
        EXPECT_EQ(narrative(wholeSource(text), text).size(), row.found ? 1u : 0u);
    }
}

TEST(NarrativeRules, OwnershipNeedsTheStoryToSayWhoOwns)
{
    // Each text carries its own evidence of ownership, or lacks it; an empty list means the
    // evidence does not suffice.
    struct Row {
        const char16_t* text;
        std::vector<Finding> expected;
    };
    // For a role such as “baker” the statement has to be the sentence right before, has to agree
    // in number with the phrase, and for several owners has to say that they own the thing
    // jointly: “shared” or “bought … together” does, plain “kept” does not. A named owner must be
    // the only one stated for that thing, so Tobin's satchel silences Mara's. “Hales” is read as
    // “Hale” plus a lost apostrophe until the text uses “Mr. Hales” as a name itself.
    const Row rows[] = {
        {u"Two bakers shared a workbench. The bakers workbench sat by the oven.",
         {finding(u"bakers", u"bakers’", u"Add the apostrophe after ‘s’ because the workbench belongs to more than one baker.")}},
        {u"The baker owned a cupboard. The baker cupboard stood open.",
         {finding(u"baker", u"baker’s", u"Use ‘baker’s’ to show who owns the cupboard.")}},
        {u"The baker's dog slept. The baker owned a cupboard. The baker cupboard stood open.",
         {finding(u"baker", u"baker's", u"Use ‘baker's’ to show who owns the cupboard.")}},
        {u"The baker apron hung there.", {}},
        {u"The baker owned an apron. Two bakers shared an apron. The baker apron hung there.", {}},
        {u"The baker owned a cupboard. It was old. The baker cupboard stood open.", {}},
        {u"One baker owned a vat together. The baker vat stood there.", {}},
        {u"Two bakers bought a vat together. The bakers vat stood there.",
         {finding(u"bakers", u"bakers’", u"Add the apostrophe after ‘s’ because the vat belongs to more than one baker.")}},
        {u"Two bakers kept a vat. The bakers vat stood there.", {}},
        {u"Mara owned a satchel. Mara satchel lay on the bench.",
         {finding(u"Mara", u"Mara’s", u"Use ‘Mara’s’ to show that the satchel belongs to Mara.")}},
        {u"Mara owned a satchel. Tobin owned a satchel. Mara satchel lay on the bench.", {}},
        {u"Mr. Hale said nothing. Mr. Hales eyes narrowed.",
         {finding(u"Hales", u"Hale’s", u"Use ‘Hale’s’ to show that the eyes belongs to Mr. Hale.")}},
        {u"Mr. Hale said nothing. Mr. Hales said more. Mr. Hales eyes narrowed.", {}},
        {u"She eyes widened. Each satchel hung.", {}},
        {u"✦ Mara owned a satchel. Mara satchel lay on the bench.",
         {finding(u"Mara", u"Mara’s", u"Use ‘Mara’s’ to show that the satchel belongs to Mara.")}},
        // The statement is not the sentence right before the match.
        {u"The baker owned an apron. “We’re late,” he said, and the baker apron fell.", {}},
    };
    // The apostrophe of the expected replacement follows the text as well: the row with “The
    // baker's dog” expects a straight one, the others a curly one.
    for (const Row& row : rows) {
        const QString text = u16(row.text);
        EXPECT_EQ(narrative(wholeSource(text), text), row.expected) << text.toStdString();
    }
    // A statement inside speech is no evidence.
    const QString spoken = u16(u"“The baker owned a cupboard. The baker cupboard stood open.”");
    // The protected span covers the words between the quotes. Both sentences lie inside it, so the
    // pair that is corrected in plain narration yields nothing here.
    EXPECT_TRUE(narrative(wholeSource(spoken), spoken, {{1, int(spoken.size()) - 1}}).empty());
    // A possessive after a decorative bullet does not start a clause.
    EXPECT_FALSE(NarrativeProofreadingRules::startsNarrativeClause(u16(u"✦ Mara satchel"), 2, false));
    // Same text and same position, the “M” after one symbol and one blank; only the last argument
    // differs. It decides whether a decorative lead may stand before a clause.
    EXPECT_TRUE(NarrativeProofreadingRules::startsNarrativeClause(u16(u"✦ Mara satchel"), 2, true));
    // After a joined dialogue tag a new clause starts.
    const QString joined = u16(u"“We’re late,” he said, and the baker apron fell.");
    // The text before this position ends in a closing quote, “he said,” and “and ”, which is what
    // the joined-dialogue pattern wants right up to its end.
    EXPECT_TRUE(NarrativeProofreadingRules::startsNarrativeClause(joined, int(joined.indexOf(QStringLiteral("the baker"))), false));
    // One word further on, “the ” stands between the tag and the position. The pattern has to
    // reach the position itself, so this is the middle of a clause.
    EXPECT_FALSE(NarrativeProofreadingRules::startsNarrativeClause(joined, int(joined.indexOf(QStringLiteral("baker"))), false));
}

TEST(NarrativeRules, ReplacementsWriteTheApostropheThePatternFindsFirst)
{
    // The mark is group 1 of the pattern's first match in the whole text, or ’ without one; the
    // pattern itself is the yardstick around letters, digits and surrogates.
    const IcuRegex& pattern = NarrativeProofreadingRules::patterns().manuscriptApostrophe;
    // Each lead puts different marks in front of the same mistake. The letters outside the BMP
    // take two code units, so a search that looks at single units would see half a letter beside
    // the mark and pass over it. The lone surrogates test the opposite: they must not be taken for
    // halves of a letter.
    const char16_t* leads[] = {
        u"",
        u"' ' 7'x x'7 'x x' ’",        // no letter on one side
        u"Mara's cat.",                 // straight first
        u"Mara’s cat. Don't.",          // curly first
        u"x '’ Don't",                  // two marks side by side, then a straight one
        u"\U0001D400's \U0001D400’\U0001D401", // letters outside the BMP on both sides
        u"\xD835's \xDC00’s",           // lone surrogates are no letters
    };
    for (const char16_t* lead : leads) {
        // Far ahead of the selection, so the whole book is searched for the mark.
        const QString text = u16(lead) + QStringLiteral(" The wind moved over the fell.").repeated(200)
            + QStringLiteral(" Its raining.");
        // Searches the text from its start, as the rule must. The filler has no apostrophe, so a
        // match can come only from the lead.
        const auto first = pattern.firstMatch(text);
        // Without a match the curly mark is the default. That happens for the empty lead, for
        // marks without a letter on both sides and for lone surrogates.
        const QString mark = first ? first->text(text, 1) : QStringLiteral("’");
        // Only the last sentence is selected. The filler of 200 × 30 = 6,000 characters separates
        // it from the lead, so a search limited to the selection or its surroundings would write
        // the default mark.
        const auto found = narrative(selectionSource(text, QStringLiteral("Its raining.")), text);
        // Stops here on a wrong count, because the next line reads the first finding.
        ASSERT_EQ(found.size(), 1u) << text.left(40).toStdString();
        EXPECT_EQ(std::get<1>(found[0]), QStringLiteral("It") + mark + u's') << text.left(40).toStdString();
    }
}

TEST(NarrativeRules, ChapterAndSelectionBoundTheCharacterPossessives)
{
    // The first line states the ownership and the two later lines each miss the possessive. The
    // line between statement and selection shows how far back the evidence may lie.
    const QString text = QStringLiteral("Mara owned a satchel.\nLater that day Mara satchel lay on the bench.\nMara satchel fell.");
    // “Mara satchel” occurs twice; the added “fell” picks the last one.
    const int second = int(text.indexOf(QStringLiteral("Mara satchel fell")));
    // A name that starts in the selection but runs past it is no candidate.
    const auto partial = LocalProofreadingSource::make(QStringLiteral("DOC"), test::proofreadingRevision(), text,
                                                       {second, 2}, std::vector<TextRange>{{0, int(text.size())}});
    // The selection holds only “Ma”. The phrase must lie wholly inside it, or the correction would
    // reach text the author did not select.
    EXPECT_TRUE(narrative(*partial, text).empty());
    // Here the chapter spans the whole text, so the statement in the first line belongs to the
    // same chapter as the selection.
    const auto whole = selectionSource(text, QStringLiteral("Mara satchel fell."), std::vector<TextRange>{{0, int(text.size())}});
    // One finding, although another line lies between statement and phrase: a named owner, unlike
    // a role, needs no statement in the sentence right before.
    EXPECT_EQ(narrative(whole, text).size(), 1u);
    // The owner's statement lies in another chapter.
    const auto otherChapter = selectionSource(text, QStringLiteral("Mara satchel fell."),
                                              std::vector<TextRange>{{second, int(text.size()) - second}});
    // The chapter now begins at the selected sentence. The words are the same as before, and only
    // the chapter range takes the evidence away.
    EXPECT_TRUE(narrative(otherChapter, text).empty());
    // No chapter ranges: no character possessives.
    EXPECT_TRUE(narrative(selectionSource(text, QStringLiteral("Mara satchel fell."), std::vector<TextRange>{}), text).empty());
}

TEST(NarrativeRules, OwnershipComesFirstUnsortedWhenNothingElseMatchesAndThreadsAgree)
{
    // No pattern of the other rules matches: ownership, then character possessives, unsorted.
    const QString text = QStringLiteral("Mara owned one satchel. Mara satchel lay there. The baker owned one cupboard. "
                                        "The baker cupboard stood open.");
    // The text mentions Mara first and the baker second, while the findings come the other way
    // round. The order is that of the rules and not of the positions, so a caller cannot rely on
    // ascending ranges here.
    const auto findings = narrative(wholeSource(text), text);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(std::get<0>(findings[0]), QStringLiteral("baker"));
    EXPECT_EQ(std::get<0>(findings[1]), QStringLiteral("Mara"));

    // Each of the 40 lines carries five mistakes: “are”, “a”, “there”, “bakers” and “Its”. The
    // sentence about the shared workbench is only the evidence for the one after it.
    QString book;
    for (int i = 0; i < 40; ++i)
        book += u16(u"The key of the doors are rusty. She ate a apple. They hung there coats by the door. "
                    u"Two bakers shared a workbench. The bakers workbench sat by the oven. Its raining.\n");
    const auto source = wholeSource(book);
    // Captures the source and the book by reference, so both have to outlive the two tasks. They
    // do, because each result is waited for before the test ends.
    auto run = [&] { return narrative(source, book); };
    auto a = QtConcurrent::run(run);
    auto b = QtConcurrent::run(run);
    const auto first = a.result();
    // 40 lines × 5 mistakes. The fixed total rules out that both threads agree on the same
    // incomplete list.
    EXPECT_EQ(first.size(), 200u);
    EXPECT_EQ(first, b.result());
}
