/*
 * These tests cover three layers of text analysis: regular expressions limited to a range,
 * guessing the language of a text, and tagging words with class and lemma. Offsets and ranges are
 * UTF-16 units throughout, which the emoji cases check. The regex and language tests use short
 * literal texts, while the tagger tests also need the WordNet tables to be installed. The final
 * test compares answers computed on other threads with those computed on the test's own thread.
 */
#include "platform/text/IcuRegex.h"
#include "platform/text/LanguageRecognizer.h"
#include "platform/text/LexicalTagger.h"

#include <gtest/gtest.h>

#include <QtConcurrent>

using namespace mirefell;

TEST(IcuRegex, TransparentBoundsLetLookAroundsSeeOutsideTheRange)
{
    // The look-behind refuses an article that directly follows a letter, so the result depends on
    // whether the character before the range can be seen.
    const IcuRegex article(QStringLiteral("(?<![\\p{L}])(an?)[ ]+(\\p{L}+)"));
    const QString text = QStringLiteral("banana apple");
    // Searching from the final "a" of "banana": with transparent bounds the look-behind sees the
    // "n" before the range, so that "a" is no article.
    EXPECT_TRUE(article.matches(text, IcuRegex::Options{TextRange{5, 7}, true}).empty());
    // The same seven characters match once nothing stands before them, so the empty result above
    // came from the "n" and not from the pattern.
    EXPECT_EQ(article.matches(QStringLiteral("a apple"), IcuRegex::Options{TextRange{0, 7}, true}).size(), 1u);
    // Opaque bounds hide what follows the range from a look-ahead.
    const IcuRegex notPie(QStringLiteral("apple(?! pie)"));
    // The third option is left at its default here and the second too, so the range ends the
    // visible text: " pie" is hidden and the negative look-ahead succeeds. The next line changes
    // only the transparency, and the match disappears.
    EXPECT_EQ(notPie.matches(QStringLiteral("apple pie"), IcuRegex::Options{TextRange{0, 5}}).size(), 1u);
    EXPECT_TRUE(notPie.matches(QStringLiteral("apple pie"), IcuRegex::Options{TextRange{0, 5}, true}).empty());

    // Anchoring bounds decide whether \z holds at the end of the range.
    const IcuRegex atEnd(QStringLiteral("key(?=\\z)"));
    const QString two = QStringLiteral("key and more");
    // Transparency is on in both calls, so the last flag alone decides. With it, \z holds at
    // offset 3 although " and more" follows; without it, \z holds only at the end of the text.
    EXPECT_EQ(atEnd.matches(two, IcuRegex::Options{TextRange{0, 3}, true, true}).size(), 1u);
    EXPECT_TRUE(atEnd.matches(two, IcuRegex::Options{TextRange{0, 3}, true, false}).empty());
}

TEST(IcuRegex, GroupsAreUtf16RangesAndAbsentGroupsHaveNoLocation)
{
    const IcuRegex pattern(QStringLiteral("(\\p{So}+) (x)(y)?"));
    const QString text = QStringLiteral("a 🌙 x");
    const auto match = pattern.firstMatch(text);
    ASSERT_TRUE(match);
    // The moon is one character but a surrogate pair, so group 1 starts at 2 and is 2 units long.
    EXPECT_EQ(match->group(1), (TextRange{2, 2}));
    EXPECT_EQ(match->text(text, 2), QStringLiteral("x"));
    // The optional (y) took no part in the match. has() tells such a group apart before its range
    // is used.
    EXPECT_FALSE(match->has(3));
    EXPECT_FALSE(IcuRegex(QStringLiteral("(unclosed")).isValid());
    // A pattern that does not compile yields no matches when it is used, so a caller who needs to
    // know the reason for an empty result has to ask isValid().
    EXPECT_TRUE(IcuRegex(QStringLiteral("(unclosed")).matches(text).empty());
}

TEST(LanguageRecognizer, NamesTheLanguageAndItsReliableShare)
{
    const auto english = LanguageRecognizer::topHypothesis(
        QStringLiteral("The baker hung his apron by the door and walked out into the cold morning air."));
    ASSERT_TRUE(english);
    EXPECT_EQ(english->language, QStringLiteral("en"));
    EXPECT_GT(english->probability, 0.9);
    EXPECT_EQ(LanguageRecognizer::dominantLanguage(
                  QStringLiteral("Elle a mangé une pomme dans le jardin de sa grand-mère ce matin.")),
              QStringLiteral("fr"));
    EXPECT_EQ(LanguageRecognizer::dominantLanguage(QStringLiteral("She ate a apple.")), QStringLiteral("en"));
    // Digits and a dash give no evidence of a language, so the answer is empty instead of a guess.
    EXPECT_FALSE(LanguageRecognizer::dominantLanguage(QStringLiteral("1234 — 5678")));
    EXPECT_FALSE(LanguageRecognizer::dominantLanguage(QString()));
    EXPECT_EQ(LanguageRecognizer::languageCode(QStringLiteral("fr_CA")), QStringLiteral("fr"));
}

// The words the proofreading rules depend on, in the contexts they meet them.
TEST(LexicalTagger, ClassesTheWordsTheRulesQuote)
{
    ASSERT_TRUE(LexicalTagger::isAvailable()) << "WordNet tables missing (package wordnet-base)";
    // An empty expected class means the tagger must give none, but a lemma is still checked for
    // that row.
    struct Row {
        const char16_t* text;
        const char16_t* word;
        std::optional<LexicalClass> expected;
        const char16_t* lemma;
    };
    // Several words recur in different surroundings: "walks" is a verb after "She" and a noun
    // after "The", so a lookup of the word alone could not satisfy both rows.
    const Row rows[] = {
        {u"They hung their coats by the door.", u"coats", LexicalClass::noun, u"coat"},
        {u"They packed there heavy bags.", u"heavy", LexicalClass::adjective, u"heavy"},
        {u"They packed their heavy bags.", u"bags", LexicalClass::noun, u"bag"},
        {u"She walks to the mill.", u"walks", LexicalClass::verb, u"walk"},
        {u"The walks were long.", u"walks", LexicalClass::noun, u"walk"},
        {u"The dogs slept.", u"dogs", LexicalClass::noun, u"dog"},
        {u"The dog wagged its tail.", u"wagged", LexicalClass::verb, u"wag"},
        {u"He said its name.", u"said", LexicalClass::verb, u"say"},
        {u"The fire crackled.", u"crackled", LexicalClass::verb, u"crackle"},
        {u"The cat scratched the door.", u"scratched", LexicalClass::verb, u"scratch"},
        {u"She looked in the mirror.", u"mirror", LexicalClass::noun, u"mirror"},
        {u"A stack of letters.", u"stack", LexicalClass::noun, u"stack"},
        {u"He opened the tins.", u"tins", LexicalClass::noun, u"tin"},
        {u"She wept and he left.", u"and", LexicalClass::conjunction, u"and"},
        {u"She wept and he left.", u"She", LexicalClass::pronoun, u"she"},
        {u"The key of the door.", u"the", std::nullopt, u"the"},
        {u"Tavrin slept.", u"Tavrin", std::nullopt, u"tavrin"},
        // Irregular forms come from the exception lists.
        {u"The geese flew.", u"geese", LexicalClass::noun, u"goose"},
        {u"She ran home.", u"ran", LexicalClass::verb, u"run"},
        {u"The fatter cat.", u"fatter", LexicalClass::adjective, u"fat"},
        // A collocation of the index is never one word of running text.
        {u"The fell_walker rested.", u"fell_walker", std::nullopt, u"fell_walker"},
    };
    for (const Row& row : rows) {
        const QString text = QString::fromUtf16(row.text);
        // The search is case-sensitive and takes the first hit. In "The key of the door." the word
        // "the" is therefore found at 11, not at the capitalised word at 0.
        const int at = int(text.indexOf(QString::fromUtf16(row.word)));
        LexicalTagger tagger(text);
        EXPECT_EQ(tagger.tag(at), row.expected) << text.toStdString() << " / " << QString::fromUtf16(row.word).toStdString();
        EXPECT_EQ(tagger.lemma(at), QString::fromUtf16(row.lemma)) << text.toStdString();
    }
    LexicalTagger tagger(QStringLiteral("a 🌙b"));
    EXPECT_FALSE(tagger.tag(3)); // between the halves of a surrogate pair
    // The text has five units, so 99 lies beyond its end and must give no class.
    EXPECT_FALSE(tagger.tag(99));
}

TEST(LexicalTagger, AnswersAlikeFromSeveralThreads)
{
    const QString text = QStringLiteral("The dogs wagged their tails while she walks the heavy bags to the mill.");
    auto run = [&] {
        QList<int> answers;
        for (int round = 0; round < 50; ++round) {
            LexicalTagger tagger(text);
            // Every offset is asked, spaces and punctuation included, and -1 records that there
            // was no class. A new tagger is built in each round, so its construction is exercised
            // across threads as well.
            for (int i = 0; i < text.size(); ++i)
                answers.append(tagger.tag(i) ? int(*tagger.tag(i)) : -1);
        }
        return answers;
    };
    auto first = QtConcurrent::run(run);
    // Both runs are started before either result is awaited, so they can overlap. result() blocks
    // until its run is done, which keeps the captured text alive long enough.
    auto second = QtConcurrent::run(run);
    EXPECT_EQ(first.result(), second.result());
    EXPECT_EQ(first.result(), run());
}
