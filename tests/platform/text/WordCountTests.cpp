#include "platform/text/WordCount.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mirefell;

TEST(WordCountTest, WordsAreRunsOfCharactersThatAreNotWhiteSpace)
{
    struct Case {
        QString text;
        qint64 words;
        qint64 characters;
    };
    const std::vector<Case> cases = {
        {QString(), 0, 0},
        {QStringLiteral("  one \n\n two   three  "), 3, 22},
        {QStringLiteral("  one\ttwo\n\nthree\u2028four "), 4, 22},
        {QStringLiteral("don't stop"), 2, 10},
        {QStringLiteral("before - after"), 3, 14},
        {QStringLiteral(" \n\t\r\n "), 0, 5}, // CR LF is one character
        {QStringLiteral("word\u2014joined"), 1, 11},
        {QStringLiteral("no\u00A0break"), 2, 8},
        {QStringLiteral("e\u0301t\u00E9 \U0001F468\u200D\U0001F469"), 2, 5},
        // A combining mark after a space joins the space's character: no new word.
        {QStringLiteral("a \u0301"), 1, 2},
    };
    for (const Case& c : cases) {
        const auto stats = wordcount::textStats(c.text);
        EXPECT_EQ(stats.wordCount, c.words) << c.text.toStdString();
        EXPECT_EQ(stats.characterCount, c.characters) << c.text.toStdString();
        EXPECT_EQ(wordcount::words(c.text), c.words) << c.text.toStdString();
    }
}

TEST(WordCountTest, ScalarRuleCountsEveryRunOfScalars)
{
    EXPECT_EQ(wordcount::scalarWords(QStringLiteral("one two\u2029three")), 3);
    EXPECT_EQ(wordcount::scalarWords(QStringLiteral("\U0001F600 \U0001F600")), 2);
    // Unlike the character rule, a combining mark after a space starts a word.
    EXPECT_EQ(wordcount::scalarWords(QStringLiteral("a \u0301")), 2);
    for (char32_t blank : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u2028', U'\u2029', U'\u3000'})
        EXPECT_TRUE(wordcount::isWhiteSpace(blank)) << int(blank);
    for (char32_t other : {U'a', U'-', U'\u200B', U'\U0001F600', char32_t(0xD800)})
        EXPECT_FALSE(wordcount::isWhiteSpace(other)) << int(other);
}
