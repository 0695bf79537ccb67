// The everyday slips the grammar checker finds in fiction, each with the replacement of its
// range, and the shapes nearby that it must leave alone.

#include "services/proofreading/FictionGrammarChecks.h"
#include "services/proofreading/RuleGrammarChecker.h"


#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// One row of the table: a line of prose, the exact part of it that must be reported, and the text
// to put in that part's place. The original is compared as written, case and apostrophe included,
// so a row also fixes how wide the reported range is.
struct Slip {
    const char16_t* line;
    const char16_t* original;
    const char16_t* replacement;
};

// Turns a table entry into a QString. QStringLiteral accepts only a literal, not a pointer, and
// with no length given the text is read up to its terminating zero.
QString q(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Lists findings for a failure message, for example "[a honour -> an honour] ". No findings give
// an empty string, so a missed slip reads as "gave" followed by nothing.
std::string describe(const std::vector<LocalProofreadingSuggestion>& findings)
{
    std::string out;
    for (const auto& f : findings)
        out += "[" + f.original.toStdString() + " -> " + f.replacement.toStdString() + "] ";
    return out;
}

} // namespace

// A row passes when at least one finding matches it in full. Further findings on the same line do
// not fail it; exact counts are checked in the tests below.
TEST(FictionGrammarChecks, FindsEachSlipWithTheReplacementOfItsRange)
{
    // The width of the original differs by kind of slip. "a" to "an" takes in the next word, while
    // "an" to "a" covers the article alone. A doubled word is replaced as a pair, and a missing
    // article is added to the first word of its phrase, so "rusty key" gives "rusty" to "a rusty".
    // Replacements keep the capital of what they replace. Where a line has no apostrophe of its
    // own, the contraction is expected with the curly one. In an "of" phrase the head noun
    // decides, not the nearest: "The sound of the bells" takes "was".
    const Slip slips[] = {
        // Articles, by sound rather than letter.
        {u"She handed him a envelope.", u"a envelope", u"an envelope"},
        {u"It was a honour to sail with him.", u"a honour", u"an honour"},
        {u"An bell rang across the marsh.", u"An", u"A"},
        {u"She wore an uniform too large for her.", u"an", u"a"},
        {u"It was an useful lesson.", u"an", u"a"},
        {u"He had a uneasy feeling.", u"a uneasy", u"an uneasy"},
        // its / it's
        {u"The dog chased it’s own tail.", u"it’s", u"its"},
        {u"The boat lay on it's side in the mud.", u"it's", u"its"},
        {u"“Its a long way,” she warned.", u"Its", u"It’s"},
        {u"Its been three days.", u"Its", u"It’s"},
        // ... where the next word decides: a thing after "it's", a verb form after "its"
        {u"The fox bared it's teeth at the hounds.", u"it's", u"its"},
        {u"The regiment lost it's colonel at Salamanca.", u"it's", u"its"},
        {u"The kettle rattled it's lid.", u"it's", u"its"},
        {u"Its snowing on the pass.", u"Its", u"It’s"},
        {u"“I reckon its ruined,” said the carter.", u"its", u"it’s"},
        {u"Its over now, so go home.", u"Its", u"It’s"},
        {u"Its clear what happened here.", u"Its", u"It’s"},
        // their / there / they're
        {u"Their is a light in the boathouse.", u"Their", u"There"},
        {u"The twins grabbed there coats.", u"there", u"their"},
        {u"“Their going to find out soon.”", u"Their", u"They’re"},
        {u"They kept to they're own side.", u"they're", u"their"},
        {u"“Leave it over their,” he said.", u"their", u"there"},
        {u"The drovers counted there sheep at the ford.", u"there", u"their"},
        {u"There wagon lost a wheel on the hill.", u"There", u"Their"},
        {u"They're mother was a Pennington.", u"They're", u"Their"},
        {u"There going to close the mill.", u"There", u"They’re"},
        {u"“Their waiting by the church,” said Noll.", u"Their", u"They’re"},
        {u"“Their early for once.”", u"Their", u"They’re"},
        {u"“Their not staying the night,” said the innkeeper.", u"Their", u"They’re"},
        // your / you're
        {u"“Your late again,” her mother said.", u"Your", u"You’re"},
        {u"“Your a fool,” he said.", u"Your", u"You’re"},
        {u"Is that you're father's coat?", u"you're", u"your"},
        {u"I know your not telling me everything.", u"your", u"you’re"},
        {u"“Where is you're saddle?”", u"you're", u"your"},
        {u"“I think your brave,” she said.", u"your", u"you’re"},
        // whose / who's
        {u"“Whose coming with me?”", u"Whose", u"Who’s"},
        {u"The girl who's father kept the inn ran to meet us.", u"who's", u"whose"},
        // then in a comparison
        {u"The cliff was higher then she remembered.", u"then", u"than"},
        {u"I'd rather walk then wait.", u"then", u"than"},
        {u"There were more then forty letters.", u"then", u"than"},
        {u"She would rather drown then marry him.", u"then", u"than"},
        // a word written twice, at a sentence's start too
        {u"The the lamp had gone out.", u"The the", u"The"},
        {u"He rode on to the the inn.", u"the the", u"the"},
        {u"She went up the stairs with with a candle.", u"with with", u"with"},
        {u"He tipped his hat hat and went.", u"hat hat", u"hat"},
        // to for too
        {u"It was to late to turn back.", u"to", u"too"},
        {u"The soup was to hot, so she left it.", u"to", u"too"},
        {u"There were far to many of them.", u"to", u"too"},
        {u"He felt to tired for supper.", u"to", u"too"},
        // could of
        {u"“You should of told me,” Ilse said.", u"should of", u"should have"},
        {u"Someone must of filled the lantern.", u"must of", u"must have"},
        // agreement with the head of an "of" phrase
        {u"The crates of salt was stacked by the wall.", u"was", u"were"},
        {u"The letters from her father was tied with string.", u"was", u"were"},
        {u"The sound of the bells were carried across the water.", u"were", u"was"},
        {u"The men of the village was on the quay.", u"was", u"were"},
        {u"The answers to his letter was all the same.", u"was", u"were"},
        // a singular thing with no article
        {u"She opened door and stepped inside.", u"door", u"a door"},
        {u"He found rusty key under the mat.", u"rusty", u"a rusty"},
        {u"Brannock brought old chair from the back.", u"old", u"an old"},
        {u"The boy grabbed stick and ran.", u"stick", u"a stick"},
        // ... a describing word and any single thing after the verb
        {u"Mabel hung faded portrait over the fire.", u"faded", u"a faded"},
        {u"He drew narrow blade from the sheath.", u"narrow", u"a narrow"},
        {u"She carried tin cup to the pump.", u"tin", u"a tin"},
    };
    for (const Slip& slip : slips) {
        const QString line = q(slip.line);
        // Goes through the full rule checker, not the fiction checks alone, so a row also proves
        // that the slip reaches the checker's own results.
        const auto findings = RuleGrammarChecker::findings(line);
        bool hit = false;
        for (const auto& f : findings) {
            // The range must cut exactly the original out of the line, which catches an offset
            // that is wrong while the words are right. For "An bell rang" that means location 0
            // and length 2. The category and a non-empty reason are required too. The |= keeps an
            // earlier match when a later finding does not fit.
            hit |= f.original == q(slip.original) && f.replacement == q(slip.replacement)
                && line.mid(f.range.location, f.range.length) == f.original && f.category == QLatin1String("Grammar")
                && !f.reason.isEmpty();
        }
        EXPECT_TRUE(hit) << line.toStdString() << " gave " << describe(findings);
    }
}

// The counterpart of the table above. No finding of any kind is allowed on these lines, so a new
// rule elsewhere in the checker can fail this test as well.
TEST(FictionGrammarChecks, LeavesNearMissesAlone)
{
    // Many lines are close partners of a slip above, and a rule loosened to catch more will
    // usually show up here first. "higher then she remembered" is a slip, but "happier then in the
    // little house" speaks of a time. "was to late" is a slip, but "was to marry" is a verb, and
    // so is "was to close", though "close" can also describe a thing. "hat hat" is a slip, but
    // "had had" and "that that" can be right. Agreement is left alone in the quoted "The lads of
    // the village was here", while "should of" is reported even in speech.
    const char16_t* lines[] = {
        u"They waited an hour at the gate.", u"She studied at a university in the north.",
        u"It was a one-off, he insisted.", u"An hour's walk brought them to the ridge.",
        u"A European coach passed the inn.", u"A eulogy was read, and a hymn was sung.",
        u"She took an MRI scan to the specialist.", u"Plan A had failed.", u"“An it please you, my lord.”",
        u"The house kept its own hours.", u"Its walls were thick and its windows narrow.",
        u"“There, there,” her mother said.", u"Were there children in the house?", u"Out there, hands were needed.",
        u"Their going was sudden.", u"I could not bear their not knowing.", u"He said their names aloud.",
        u"Your welcome was warmer than we expected.", u"“Turn to your right,” the guide said.",
        u"Things were better then, before the mine closed.", u"She was happier then in the little house.",
        u"It was quieter then than it is now.", u"The other then turned away.", u"He was taller then, before the war.",
        u"He could have gone to sea.", u"She could of course have refused.",
        u"The best of the men were at sea.", u"A number of the letters were missing.",
        u"The three of them were on the wall.", u"The captain of the guard and his men were waiting.",
        u"Two weeks of rain was more than the roof could take.", u"The Sons of Liberty was a tavern.",
        u"The herd of cattle were restless.", u"He took heart from her voice.", u"The meeting took place at the inn.",
        u"He lit candle after candle.", u"The soldiers drew sword and charged.",
        u"“The lads of the village was here,” he said.", u"“I— you can't,” she said. “I won't let you.”",
        u"“’Tis a poor night,” the ferryman called. “Ye’ll be wanting a light.”",
        u"“I ain't saying nothing,” said young Hennessy.", u"“It was a— a um, a sort of door,” he said.",
        u"“A a-apple,” the child said.", u"She wrote the letter a in the margin.",
        // the same words used rightly
        u"An historian would disagree.", u"It's time we left.", u"She said it's time.", u"It's magic, that's what.",
        u"The owl turned its head and stared.", u"Its crying woke the house.", u"Its howling could be heard for miles.",
        u"The stream and its winding course.", u"The engine and its endless grinding kept us awake.",
        u"He loved its singing.", u"They're soldiers, not farmers.", u"They're family now.", u"They're ready.",
        u"There lay the village, small and grey.", u"There came a knock at the door.",
        u"Up there people are kinder.", u"There being no answer, she left.", u"Their coming caused a stir.",
        u"Their late father had built the barn.", u"Their not knowing was a mercy.", u"You're family.", u"You're welcome here.", u"You're mine now.",
        u"Who's next?", u"Who's boss here?", u"Whose is this?", u"The boy whose dog had died sat alone.",
        u"He had had enough.", u"She knew that that was true.", u"“No no no,” said the baby.",
        u"“Well well,” said the sergeant.", u"“I— I don't know,” he said.", u"Will will come tomorrow, said Nan.",
        u"He would rather die than beg.", u"She bought fresh bread at the baker's.", u"He carried dry wood in.",
        u"She wore black velvet to the ball.", u"He held high office for ten years.", u"She found new hope in the letter.",
        u"They drew first blood.", u"He took great care with the glass.", u"She brought good luck to the ship.",
        u"The road to the mines was long.", u"The letters to his mother were never sent.",
        u"He was to blame, and he knew it.", u"She was to marry the squire in June.", u"It was to be a quiet wedding.",
        u"They had far to go before dark.", u"Much to his surprise, she agreed.", u"It was to London that they went.",
        u"The gift was to please her mother.", u"He was to close the shop at six.", u"It was to little avail.",
        u"The money was put to good use.",
    };
    for (const char16_t* text : lines) {
        const QString line = q(text);
        const auto findings = RuleGrammarChecker::findings(line);
        // The message names the line and what was wrongly found in it, since the loop goes on
        // after a failure.
        EXPECT_TRUE(findings.empty()) << line.toStdString() << " gave " << describe(findings);
    }
}

// A slip that the narrative rules also find is told once.
TEST(FictionGrammarChecks, TellsASlipTheNarrativeRulesAlsoFindOnce)
{
    // Each line holds one slip that two sets of rules recognise, so a count of two means the
    // duplicate was not dropped and zero means that both missed it. Only the number is checked
    // here, not the replacement.
    for (const char* text : {"An car waited by the gate.", "She ate a apple.", "The key of the doors are rusty.",
                             "She took heavy key."}) {
        const QString line = QString::fromLatin1(text);
        EXPECT_EQ(RuleGrammarChecker::findings(line).size(), 1u) << text << " gave " << describe(RuleGrammarChecker::findings(line));
    }
}

// Contractions take the manuscript's own apostrophe, and a passage in another language is left
// to itself.
TEST(FictionGrammarChecks, WritesTheManuscriptsApostropheAndKeepsToEnglish)
{
    // "Don't" and "we'll" set the straight apostrophe for this text. The same "Its a long way" in
    // the table above, with no apostrophe to follow, is expected to become the curly form.
    const QString straight = QStringLiteral("Don't worry. Its a long way, but we'll manage.");
    // Calls the fiction checks directly over the whole text, and passes in the apostrophe found in
    // that same text. The caller supplies the apostrophe, so a call made with another text's mark
    // would write that one instead.
    const auto s = FictionGrammarChecks::suggestions(straight, {0, int(straight.size())}, {},
                                                     FictionGrammarChecks::apostropheOf(straight));
    // Must stop the test on any other count: front() on an empty vector is undefined.
    ASSERT_EQ(s.size(), 1u) << describe(s);
    EXPECT_EQ(s.front().replacement, QStringLiteral("It's"));

    // "a une heure" has the shape of an English "a" before a vowel, the very slip reported in "a
    // uneasy feeling". It must go unreported because the passage around it is French.
    const QString french = QStringLiteral(
        "Elle ouvrit la porte et vit un homme assis près du feu, qui lisait une lettre à voix basse. "
        "Il leva les yeux vers elle, sourit, et lui dit que le bateau partirait a une heure du matin.");
    EXPECT_TRUE(RuleGrammarChecker::findings(french).empty()) << describe(RuleGrammarChecker::findings(french));
}

// The grammar pass of the editor walks the checker sentence by sentence and gets each slip once.
TEST(FictionGrammarChecks, ReachTheCheckerSentenceBySentence)
{
    // Three slips in three sentences, with a heading that has no full stop before them and a clean
    // sentence, "She slept.", in between. The slips are spread over two paragraphs so that the
    // offsets have to hold across line breaks.
    const QString text = QStringLiteral("Chapter One\nThe crates of salt was stacked by the wall. She slept.\n"
                                        "They shook there heads. It was colder then the night before.\n");
    RuleGrammarChecker checker;
    QStringList found;
    int offset = 0;
    // Each call searches from the offset and returns a sentence with something to report. It has
    // to pass over clean sentences by itself: the loop ends at the first empty finding, so
    // stopping at "She slept." would lose the two slips after it.
    while (true) {
        const GrammarFinding finding = checker.checkGrammar(text, offset, QStringLiteral("en_GB"));
        if (!finding.found())
            break;
        // Detail ranges count from the start of the whole text, not of the sentence, which is why
        // they are cut out of text directly. A detail is expected to carry both a range and at
        // least one correction, as both are read without a check.
        for (const GrammarDetail& d : finding.details)
            found << text.mid(d.range->location, d.range->length) + QStringLiteral(" -> ") + d.corrections->front();
        // Moves past the sentence just reported. Without this step the same sentence would be
        // found again and the loop would not end.
        offset = finding.sentenceRange.end();
    }
    // Order and number both count: one entry for each slip, in the order of the text. A sentence
    // visited twice would repeat its entry, and one skipped would leave a gap.
    EXPECT_EQ(found, (QStringList{QStringLiteral("was -> were"), QStringLiteral("there -> their"),
                                  QStringLiteral("then -> than")}));
}
