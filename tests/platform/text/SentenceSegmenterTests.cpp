/*
 * These tests check how SentenceSegmenter cuts text into sentences and words. It answers with
 * ranges, and a helper turns them back into strings so that expectations can be read as text. One
 * test checks the offsets themselves, and the last calls the segmenter from several threads at
 * once.
 */
#include "platform/text/SentenceSegmenter.h"

#include <gtest/gtest.h>

#include <QtConcurrent>

using namespace mirefell;

namespace {

QStringList pieces(const QString& text, const QList<TextRange>& ranges)
{
    QStringList out;
    for (const TextRange& range : ranges)
        out << text.mid(range.location, range.length);
    return out;
}

} // namespace

TEST(SentenceSegmenter, SentencesKeepTitlesAndCoverTheText)
{
    struct Case {
        QString text;
        QStringList expected;
    };
    // The expected pieces joined together give the input again: the space or line feed after a
    // sentence belongs to that sentence, and empty text has none.
    const Case cases[] = {
        {"Mr. Hale looked up. Dr. Moss did not.", {"Mr. Hale looked up. ", "Dr. Moss did not."}},
        {"“Come in,” she said. He came in!", {"“Come in,” she said. ", "He came in!"}},
        {"One\nTwo.", {"One\n", "Two."}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pieces(c.text, SentenceSegmenter::sentences(c.text)), c.expected) << c.text.toStdString();
}

TEST(SentenceSegmenter, RangesAreUtf16OffsetsOfTheWholeText)
{
    // The emoji is a surrogate pair: offsets after it count two units.
    const QString text = QStringLiteral("Skip this. 😀 Then she ran. And stopped.");
    const int from = int(text.indexOf("Then"));
    // Only the tail is segmented, yet locations count from the start of the whole text: the first
    // is 14, not 0.
    const auto ranges = SentenceSegmenter::sentences(text, {from, int(text.size()) - from});
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0].location, from);
    EXPECT_EQ(text.mid(ranges[1].location, ranges[1].length), "And stopped.");

    const auto words = SentenceSegmenter::words(text);
    EXPECT_EQ(pieces(text, words), (QStringList{"Skip", "this", "Then", "she", "ran", "And", "stopped"}));
}

TEST(SentenceSegmenter, WordsJoinContractionsAndPossessives)
{
    const QString text = QStringLiteral("She didn't take Mother's key, did she?");
    EXPECT_EQ(pieces(text, SentenceSegmenter::words(text)),
              (QStringList{"She", "didn't", "take", "Mother's", "key", "did", "she"}));
}

TEST(SentenceSegmenter, ThreadsAnswerAlike)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Mr. Hale counted %1 coins. Then he stopped! ").arg(i);
    const auto expected = SentenceSegmenter::sentences(text);
    ASSERT_EQ(expected.size(), 400);
    // The eight values are never read; they only set the number of calls. blockingMapped waits for
    // them all, so capturing locals by reference is fine.
    QList<int> runs(8);
    const QList<bool> same = QtConcurrent::blockingMapped(runs, [&](int) {
        return SentenceSegmenter::sentences(text) == expected;
    });
    for (bool s : same)
        EXPECT_TRUE(s);
}
