// The checks a proofreading source makes of itself, against the real Hunspell dictionaries,
// ICU, CLD2 and the WordNet tables.

#include "services/proofreading/ProofreadingTestSupport.h"

#include "platform/spelling/SpellChecker.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace mirefell;
using mirefell::test::selectionSource;
using mirefell::test::u16;
using mirefell::test::wholeSource;

namespace proofreading_rule_checks_tests {

// A suggestion reduced to what the tables spell out. The position is left out so that rows need
// not count units; foundBy checks it first.
struct Found {
    QString original;
    QString replacement;
    QString reason;
    bool operator==(const Found&) const = default;
};

std::vector<Found> foundBy(const std::vector<LocalProofreadingSuggestion>& suggestions, const QString& manuscript)
{
    std::vector<Found> out;
    for (const auto& s : suggestions) {
        // Each range is checked against the manuscript before it is dropped, so a suggestion with
        // the right words at the wrong place still fails.
        EXPECT_EQ(manuscript.mid(s.range.location, s.range.length), s.original);
        out.push_back({s.original, s.replacement, s.reason});
    }
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Found.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Found& f, std::ostream* os)
{
    *os << "{" << f.original.toStdString() << " -> " << f.replacement.toStdString() << ": " << f.reason.toStdString() << "}";
}

class ProofreadingSpelling : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // A tiny French dictionary beside the system's English ones.
        QFile aff(folder.filePath(QStringLiteral("fr_FR.aff")));
        ASSERT_TRUE(aff.open(QIODevice::WriteOnly));
        // The encoding must be declared, because the word list below holds "fenêtre" in UTF-8.
        aff.write("SET UTF-8\n");
        aff.close();
        QFile dic(folder.filePath(QStringLiteral("fr_FR.dic")));
        ASSERT_TRUE(dic.open(QIODevice::WriteOnly));
        // A Hunspell word list opens with its number of entries, here 17, so a word added below
        // should raise that number too.
        dic.write("17\nelle\nregarde\nle\nciel\nde\nla\nnuit\ndepuis\nfenêtre\nsa\npetite\nmaison\nau\nbord\nmer\nune\nest\n");
        // Both files are closed, and so written out, before the checker is made and can look for
        // them.
        dic.close();
        // The checker gets both folders but is set to English. French is thus at hand for the
        // tests on foreign sentences without being the language in use.
        checker = std::make_unique<SpellChecker>(QStringList{QStringLiteral("/usr/share/hunspell"), folder.path()}, nullptr);
        ASSERT_TRUE(checker->setLanguage(QStringLiteral("en_US")));
    }

    // Runs the spelling check over the whole text with the fixture's checker. Words in learned are
    // not to be reported.
    std::vector<Found> spelling(const QString& text, const QSet<QString>& learned = {})
    {
        return foundBy(wholeSource(text).spellingSuggestions(learned, {}, checker.get()), text);
    }

    // Declared before the checker, so the folder is removed after the checker is gone.
    QTemporaryDir folder;
    std::unique_ptr<SpellChecker> checker;
};

} // namespace proofreading_rule_checks_tests

using namespace proofreading_rule_checks_tests;

TEST_F(ProofreadingSpelling, OffersOnlyAdjacentSwapsOfPlainLowerCaseWords)
{
    const Found teh{QStringLiteral("teh"), QStringLiteral("the"), QStringLiteral("Possible spelling error.")};
    struct Row {
        const char* text;
        std::vector<Found> expected;
    };
    // The first row is the pattern, and each "teh" row after it changes one thing about the word:
    // a capital, an apostrophe on either side or a digit joined to it. Each of these is enough to
    // keep the check silent.
    const Row rows[] = {
        {"She opened teh door.", {teh}},
        {"She definately left.", {}},           // no guess is a swap
        {"Teh door opened.", {}},               // a capital
        {"She took teh's coat.", {}},           // an apostrophe after
        {"She said l'teh twice.", {}},          // an apostrophe before
        {"She opened teh2 door.", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(spelling(QString::fromUtf8(row.text)), row.expected) << row.text;
    // The same sentence gave a suggestion in the table, so the empty result comes from the learned
    // word.
    EXPECT_TRUE(spelling(QStringLiteral("She opened teh door."), {QStringLiteral("teh")}).empty());

    // The range is in manuscript positions.
    const QString text = QStringLiteral("First line.\nShe opened teh door.");
    const auto suggestions = selectionSource(text, QStringLiteral("She opened teh door."))
                                 .spellingSuggestions({}, {}, checker.get());
    ASSERT_EQ(suggestions.size(), 1u);
    // "First line." and its line break take 12 units and "teh" stands 11 units into the selection,
    // so the range must start at 23 and not at 11.
    EXPECT_EQ(suggestions[0].range, (TextRange{int(text.indexOf(QStringLiteral("teh"))), 3}));
    EXPECT_EQ(suggestions[0].category, QStringLiteral("Spelling"));
}

// A small word whose accent is written as a combining mark (as text from other programs often
// comes) is still a word of small letters.
TEST(ProofreadingSpellingWords, AnAccentWrittenApartBelongsToItsLetter)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The word is five units long: four letters and the combining accent, which is no letter by
    // itself. A check that asked each unit to be a small letter would refuse the word.
    const QString cafe = u16(u"cafe\u0301");
    // A fatal failure inside a helper leaves just the helper, so this wrapper is needed to stop
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(mirefell::test::writeDictionary(folder.path(), QStringLiteral("fr_FR"), {cafe, "un"}));
    SpellChecker checker(QStringList{folder.path()}, nullptr);
    ASSERT_TRUE(checker.setLanguage(QStringLiteral("fr_FR")));
    const QString swapped = u16(u"acfe\u0301");
    // Makes sure that Hunspell offers the swap at all. Otherwise an empty result below would say
    // nothing about how the accent is treated.
    ASSERT_TRUE(checker.guesses(swapped).contains(cafe)) << "the dictionary offers no swap";
    const QString text = QStringLiteral("un ") + swapped;
    EXPECT_EQ(foundBy(wholeSource(text).spellingSuggestions({}, {}, &checker), text),
              (std::vector<Found>{{swapped, cafe, QStringLiteral("Possible spelling error.")}}));
}

TEST_F(ProofreadingSpelling, LeavesWordsOfAForeignSentenceToItsDictionary)
{
    // "nuit" is flagged in English with the swap "unit"; the sentence is plainly French.
    const QString french =
        QString::fromUtf8("Elle regarde le ciel de la nuit depuis la fenêtre de sa petite maison au bord de la mer.");
    // Shows first that "nuit" is reported in an English sentence. Without this, the empty result
    // for the French one could simply mean that no swap was on offer.
    const auto english = spelling(QStringLiteral("She saw the nuit by the door."));
    ASSERT_FALSE(english.empty()) << "en_US no longer offers a swap for 'nuit'";
    EXPECT_EQ(spelling(french), std::vector<Found>{});
    // A word the French dictionary does not know stays flagged.
    const QString unknown = QString::fromUtf8("Elle regarde le ciel de la nuit depuis la fenêtre de sa petite maison au bord de la mer avec le chien.");
    // "avec" and "chien" are not among the 17 words of the French list, so the sentence being
    // French does not silence the check by itself.
    EXPECT_FALSE(spelling(unknown).empty());
    // Without a French dictionary the same word stays.
    SpellChecker englishOnly(QStringList{QStringLiteral("/usr/share/hunspell")}, nullptr);
    englishOnly.setLanguage(QStringLiteral("en_US"));
    // The sentence is the same one as above, but this checker was not given the temporary folder.
    // The word is let through because a dictionary knows it, not because the language was
    // recognised.
    EXPECT_FALSE(wholeSource(french).spellingSuggestions({}, {}, &englishOnly).empty());
}

TEST(ProofreadingRuleChecks, DialoguePunctuation)
{
    const QString reason = QStringLiteral("Separate the quoted dialogue from its speech tag with a comma.");
    struct Row {
        const char16_t* text;
        std::vector<Found> expected;
    };
    // A range takes in the words beside the quotation mark, not the mark alone. Before speech the
    // comma follows "said"; after speech it goes inside the closing mark, so that ” she said
    // becomes ,” she said. Speech that already ends in a comma, an exclamation mark or a dash
    // needs none.
    const Row rows[] = {
        {u"And then she said “Come in,” and left.", {{u16(u"said “"), u16(u"said, “"), reason}}},
        {u"“Come in” she said.", {{u16(u"” she said"), u16(u",” she said"), reason}}},
        {u"\"Come in\" said Mara.", {{u16(u"\" said Mara"), u16(u",\" said Mara"), reason}}},
        {u"“Come in,” she said.", {}},
        {u"“Come in!” said Mara.", {}},
        {u"“Wait—” he said.", {}},
    };
    for (const Row& row : rows) {
        const QString text = u16(row.text);
        const auto suggestions = wholeSource(text).dialoguePunctuationSuggestions();
        EXPECT_EQ(foundBy(suggestions, text), row.expected) << text.toStdString();
        for (const auto& s : suggestions)
            EXPECT_EQ(s.category, QStringLiteral("Punctuation"));
    }
}

TEST(ProofreadingRuleChecks, OneOfAgreementAndRepeatedArticles)
{
    const QString oneReason =
        u16(u"The subject ‘one’ takes a singular verb; the noun after ‘of’ does not determine agreement.");
    const QString articleReason =
        QStringLiteral("Possible repeated article. Remove the adjacent duplicate if the repetition is unintended.");
    struct Row {
        const char16_t* text;
        std::vector<Found> one;
        std::vector<Found> repeated;
    };
    // An article is removed together with the space before it: taking " the" out of "opened the
    // the door" leaves "opened the door" with single spaces. If the article alone were removed,
    // two spaces would remain.
    const Row rows[] = {
        {u"One of the keys were missing.", {{u16(u"were"), u16(u"was"), oneReason}}, {}},
        {u"He looked. One of his dogs have gone.", {{u16(u"have"), u16(u"has"), oneReason}}, {}},
        {u"He said “One of the keys were gone.”", {}, {}},        // inside quoted speech
        {u"‘Hello,’ she said. One of the keys were missing.", {}, {}}, // single-quoted passage: not checked
        {u"and one of the keys were missing.", {}, {}},             // not at a sentence start
        {u"She opened the the door.", {}, {{u16(u" the"), QString(), articleReason}}},
        {u"It was a a dream.", {}, {{u16(u" a"), QString(), articleReason}}},
        {u"The the door.", {}, {}},                                  // case differs
        {u"He wrote “the the end” there.", {}, {}},
        {u"‘Hello,’ she said, opening the the door.", {}, {}},
    };
    // Both checks run on each row, so a row written for one of them also shows that the other
    // stays silent.
    for (const Row& row : rows) {
        const QString text = u16(row.text);
        const auto source = wholeSource(text);
        EXPECT_EQ(foundBy(source.singularOneAgreementSuggestions(), text), row.one) << text.toStdString();
        EXPECT_EQ(foundBy(source.repeatedArticleSuggestions(), text), row.repeated) << text.toStdString();
    }
}

TEST(ProofreadingRuleChecks, NarrativeMechanicsLeaveSpeechAlone)
{
    const QString text = u16(u"“She ate a apple,” he said. She ate a apple.");
    const auto source = wholeSource(text);
    const auto suggestions = source.narrativeMechanicsSuggestions();
    ASSERT_EQ(suggestions.size(), 1u);
    // The same mistake stands at 9 inside the speech and at 36 in the narration. The position
    // proves that the one left is the narrator's.
    EXPECT_EQ(suggestions[0].range.location, int(text.lastIndexOf(QStringLiteral("a apple"))));
    // A finding that merely touches the end of a quotation is kept.
    const int end = int(text.indexOf(u16(u"”")));
    // The spans passed in are treated as quotations. This one stops at 36, exactly where the
    // finding begins, and does not cover it; the next one spans the whole text and so hides both
    // mistakes.
    EXPECT_EQ(source.narrativeMechanicsSuggestions(std::vector<TextSpan>{{0, suggestions[0].range.location}}).size(), 1u);
    EXPECT_TRUE(source.narrativeMechanicsSuggestions(std::vector<TextSpan>{{0, int(text.size())}}).empty());
    EXPECT_EQ(source.narrativeMechanicsSuggestions(std::vector<TextSpan>{{1, end}}).size(), 1u);
    auto cancel = std::make_shared<CancelFlag>();
    // The flag is raised before the call, which must then return nothing, although the same source
    // gave one suggestion above. No spans are passed, as in that first call.
    cancel->cancelled = true;
    EXPECT_TRUE(source.narrativeMechanicsSuggestions(std::nullopt, cancel).empty());
}

TEST(ProofreadingRuleChecks, GuardsKeepConstructionsThatOnlyLookWrong)
{
    // Builds a suggestion at the first occurrence of the original, with Grammar as its category
    // unless another is given. The guards below answer true when a suggestion may stand and false
    // when it would spoil a construction that is right as it is.
    auto suggestionAt = [](const QString& text, const QString& original, const QString& replacement,
                           const QString& category = QStringLiteral("Grammar")) {
        return LocalProofreadingSuggestion{{int(text.indexOf(original)), int(original.size())}, original, replacement,
                                           category, QStringLiteral("Because.")};
    };
    const QString relative = QStringLiteral("She kept one of the keys that were rusty.");
    const auto r = wholeSource(relative);
    // "Were" belongs to "keys that were rusty" and not to "one", so "was" would be wrong here. The
    // same change marked Spelling passes, since this guard does not judge that category.
    EXPECT_FALSE(r.preservesPluralRelativeAgreement(suggestionAt(relative, QStringLiteral("were"), QStringLiteral("was"))));
    EXPECT_TRUE(r.preservesPluralRelativeAgreement(
        suggestionAt(relative, QStringLiteral("were"), QStringLiteral("was"), QStringLiteral("Spelling"))));

    const QString hypothetical = QStringLiteral("If I were you I would go to teh house.");
    const auto h = wholeSource(hypothetical);
    EXPECT_FALSE(h.preservesSubjunctiveAgreement(suggestionAt(hypothetical, QStringLiteral("were"), QStringLiteral("was"))));
    EXPECT_TRUE(h.preservesSubjunctiveAgreement(suggestionAt(hypothetical, QStringLiteral("teh"), QStringLiteral("the"))));
    // The inverted form has no "if" to go by, and its verb is capitalised at the start of the
    // sentence.
    const QString opening = QStringLiteral("Were it not so, she would stay.");
    EXPECT_FALSE(wholeSource(opening).preservesSubjunctiveAgreement(
        suggestionAt(opening, QStringLiteral("Were"), QStringLiteral("Was"))));

    const QString voiced = u16(u"‘We was late,’ she said, and we was.");
    const auto v = wholeSource(voiced);
    EXPECT_FALSE(v.preservesSingleQuotedVoice(suggestionAt(voiced, QStringLiteral("We was"), QStringLiteral("We were"))));
    // The last "was" lies after the closing quotation mark. This suggestion is built by hand
    // because suggestionAt would pick the first "was", inside the speech.
    const int later = int(voiced.lastIndexOf(QStringLiteral("was")));
    EXPECT_TRUE(v.preservesSingleQuotedVoice({{later, 3}, QStringLiteral("was"), QStringLiteral("were"),
                                              QStringLiteral("Punctuation"), {}}));
    // Dialogue grammar: a word changed inside speech is refused, a comma is not.
    const QString spoken = u16(u"“He go home,” she said.");
    const auto d = wholeSource(spoken);
    // The spans are worked out once and handed to both calls, so the two suggestions are judged
    // against the same stretch of speech.
    const auto spans = d.dialogueSpansForSelection();
    EXPECT_FALSE(d.preservesDialogueGrammar(suggestionAt(spoken, QStringLiteral("He go"), QStringLiteral("He goes")), spans));
    EXPECT_TRUE(d.preservesDialogueGrammar(suggestionAt(spoken, QStringLiteral("go home"), QStringLiteral("go home,")), spans));
}
