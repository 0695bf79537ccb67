/*
 * These tests pin down two ways of counting words, and the counting of characters. One rule works
 * on whole characters, so a combining mark belongs to what it follows; the other works on single
 * scalars. Counts updated after an edit are compared with a fresh count of the edited text, first
 * on chosen edits and then on a long chain of random ones. The last test compares the end offset
 * of the first so many characters with a plain walk by Qt's grapheme finder.
 */
#include "platform/text/WordCount.h"

#include <QTextBoundaryFinder>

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
    // Characters are what a reader sees as one, not code units. The row with the two emoji counts
    // 5: an e with a combining accent, t, é, a space, and one joined emoji sequence. A dash with
    // spaces around it is a word of its own, while one without spaces joins its neighbours into a
    // single word.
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
        // The function that counts only words has to agree with the combined one.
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
    // U+200B has a space in its name but does not separate words. The lone surrogate is written as
    // a cast because a character literal cannot name one.
    for (char32_t other : {U'a', U'-', U'\u200B', U'\U0001F600', char32_t(0xD800)})
        EXPECT_FALSE(wordcount::isWhiteSpace(other)) << int(other);
}

// Counting again after an edit, from the counts before it, gives what counting the whole
// edited text gives: at either end, across paragraph breaks, where the edit joins or splits
// a character (CR and LF, a combining mark, an emoji sequence) and after many random edits.
TEST(WordCountTest, CountsAfterAnEditMatchACountOfTheWholeText)
{
    const auto check = [](const QString& before, const QString& after) {
        const auto expected = wordcount::textStats(after);
        EXPECT_EQ(wordcount::textStatsAfterEdit(before, wordcount::textStats(before), after), expected)
            << before.toStdString() << " -> " << after.toStdString();
    };
    // Some edits change the length but not the count: "a\rb\nc" has 5 characters, and still 5 once
    // a line feed follows the CR. Putting a joiner in place of the space between the two emoji
    // turns three characters into one and two words into one.
    const std::vector<std::pair<QString, QString>> edits = {
        {QString(), QStringLiteral("one two")},
        {QStringLiteral("one two"), QString()},
        {QStringLiteral("one\ntwo\nthree"), QStringLiteral("one\ntwo\nthree")},
        {QStringLiteral("one\ntwo\nthree"), QStringLiteral("xone\ntwo\nthree")},
        {QStringLiteral("one\ntwo\nthree"), QStringLiteral("one\ntwo\nthree four")},
        {QStringLiteral("one\ntwo\nthree"), QStringLiteral("one\ntwothree")},
        {QStringLiteral("one\ntwo three\nfour"), QStringLiteral("one\ntwo\nthree\nfour")},
        {QStringLiteral("one\ntwo\nthree"), QStringLiteral("one\n\ntwo\nthree")},
        {QStringLiteral("a\rb\nc"), QStringLiteral("a\r\nb\nc")},
        {QStringLiteral("a\r\nb\nc"), QStringLiteral("a\rb\nc")},
        {QStringLiteral("a\nb c\nd"), QStringLiteral("a\n\u0301b c\nd")},
        {QStringLiteral("a \nb"), QStringLiteral("a \u0301\nb")},
        {QStringLiteral("x\n\U0001F468 \U0001F469\ny"), QStringLiteral("x\n\U0001F468\u200D\U0001F469\ny")},
        {QStringLiteral("same\nsame\nsame"), QStringLiteral("same\nsame\nsame\nsame")},
        {QStringLiteral("\n\n\n"), QStringLiteral("\n\nword\n")},
    };
    for (const auto& [before, after] : edits)
        check(before, after);

    // The pieces are ones that merge with their neighbours, so random edits often join or split a
    // character or a CR LF.
    const QStringList pieces = {QStringLiteral("word"), QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\r"),
                                QStringLiteral("\u0301"), QStringLiteral("\u200D"), QStringLiteral("\U0001F469"),
                                QStringLiteral("caf\u00E9"), QStringLiteral("\t")};
    // A fixed seed gives the same edits on each run, so a failing round number can be reproduced.
    quint32 seed = 7;
    const auto next = [&seed](quint32 bound) {
        // The product wraps modulo 2^32, which unsigned arithmetic allows. The upper 16 bits are
        // used, so bound must be above 0 and not exceed 65536 for every value below it to be
        // reachable.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    QString text;
    for (int i = 0; i < 200; ++i)
        text += pieces[next(quint32(pieces.size()))];
    auto stats = wordcount::textStats(text);
    for (int round = 0; round < 300; ++round) {
        QString edited = text;
        // The + 1 lets the edit fall at the very end. Offsets are code units, so an edit may also
        // cut an emoji's surrogate pair in two.
        const qsizetype at = next(quint32(edited.size() + 1));
        // Up to five units are removed, clipped to what is left after the offset.
        const qsizetype removed = std::min<qsizetype>(next(6), edited.size() - at);
        QString inserted;
        for (quint32 k = next(4); k > 0; --k)
            inserted += pieces[next(quint32(pieces.size()))];
        edited.replace(at, removed, inserted);
        // The previous round's result is the input here, so an error in one round would carry into
        // the next. That is why the check below stops at the first mismatch.
        stats = wordcount::textStatsAfterEdit(text, stats, edited);
        ASSERT_EQ(stats, wordcount::textStats(edited)) << "round " << round;
        // The text has to move on together with its counts, because the next round passes them as
        // a pair.
        text = edited;
    }
}

TEST(WordCountTest, LeadingCharactersEndWhereTheWholeTextsGraphemesDo)
{
    // Clusters that span several code units, put where a segmented prefix would end.
    const QString pieces[] = {
        QStringLiteral("e\u0301"),                                           // combining mark
        QStringLiteral("\r\n"),                                              // one character
        QString::fromUcs4(U"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 4),   // two flags
        QString::fromUcs4(U"\U0001F469\u200D\U0001F467\u200D\U0001F466", 5), // a family
        QString::fromUcs4(U"\U0001D400", 1),                                 // a pair
        QStringLiteral("a"),
    };
    // This is the slow reference: it steps through the whole text boundary by boundary. A count of
    // 0 gives 0, and a count beyond the last character gives the end of the text.
    const auto wholeTextEnd = [](const QString& text, int count) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype end = 0;
        for (int seen = 0; seen < count; ++seen) {
            const qsizetype next = finder.toNextBoundary();
            if (next < 0)
                break;
            end = next;
        }
        return end;
    };
    for (const QString& piece : pieces) {
        for (int lead = 0; lead < 8; ++lead) {
            // Each x is one unit, so the first cluster starts at every offset from 58 to 65 in
            // turn. The counts from 60 to 65 end close to that place, and 5000 is more than any of
            // these texts holds.
            const QString text = QString(lead + 58, u'x') + piece.repeated(300) + QStringLiteral(" tail");
            for (const int count : {0, 1, 5, 20, 60, 61, 62, 63, 64, 65, 70, 200, 5000})
                EXPECT_EQ(wordcount::leadingCharactersEnd(text, count), wholeTextEnd(text, count))
                    << "lead " << lead << " count " << count << " piece " << piece.size();
        }
    }
    EXPECT_EQ(wordcount::leadingCharactersEnd(QString(), 3), 0);
}
