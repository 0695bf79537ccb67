#include "services/audio/SpeechChunker.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// A sentence of `length` code units: capital letters, a full stop and a space (a capital after
// the space starts the next sentence).
QString sentence(int length, QChar letter = u'A')
{
    return QString(length - 2, letter) + QStringLiteral(". ");
}

std::vector<int> lengths(const std::vector<SpeechChunk>& chunks)
{
    std::vector<int> out;
    for (const auto& c : chunks)
        out.push_back(int(c.text.size()));
    return out;
}

} // namespace

TEST(SpeechChunker, PacksSentencesUpToTheLimit)
{
    // 300 + 300 + 200: the first two together, the third alone (trimmed of its trailing space).
    auto chunks = SpeechChunker::chunks(sentence(300) + sentence(300, u'B') + sentence(200, u'C'));
    EXPECT_EQ(lengths(chunks), (std::vector<int>{599, 199}));
    EXPECT_EQ(chunks[1].startOffset, 600);
    // 400 + 300 is exactly 700: one chunk; 400 + 301 gives two.
    EXPECT_EQ(SpeechChunker::chunks(sentence(400) + sentence(300, u'B')).size(), 1u);
    EXPECT_EQ(SpeechChunker::chunks(sentence(400) + sentence(301, u'B')).size(), 2u);
    EXPECT_TRUE(SpeechChunker::chunks(QStringLiteral(" \n\t ")).empty());
    EXPECT_TRUE(SpeechChunker::chunks(QString()).empty());
}

TEST(SpeechChunker, LongSentencesAreCutAtWordsAndNeverInsideASurrogatePair)
{
    // One unbroken word of 701 letters: 700 + 1, as graphemes allow.
    EXPECT_EQ(lengths(SpeechChunker::chunks(QString(701, u'x'))), (std::vector<int>{700, 1}));
    EXPECT_EQ(lengths(SpeechChunker::chunks(QString(1500, u'x'))), (std::vector<int>{700, 700, 100}));

    // A sentence of words: no chunk ends inside a word, and the chunks cover every word.
    QString words;
    while (words.size() < 2000)
        words += QStringLiteral("lantern ");
    const auto chunks = SpeechChunker::chunks(words, 10);
    ASSERT_GE(chunks.size(), 3u);
    QStringList rebuilt;
    for (const auto& c : chunks) {
        EXPECT_LE(c.text.size(), 700);
        EXPECT_TRUE(c.text.startsWith(QStringLiteral("lantern"))) << c.text.left(20).toStdString();
        EXPECT_TRUE(c.text.endsWith(QStringLiteral("lantern")));
        EXPECT_EQ(words.mid(c.startOffset - 10, c.text.size()), c.text); // offsets map back
        rebuilt << c.text;
    }
    EXPECT_EQ(rebuilt.join(u' '), words.trimmed());

    // Emoji (surrogate pairs) with no word boundary: a cut never separates the two halves.
    QString emoji;
    for (int i = 0; i < 400; ++i)
        emoji += QString::fromUtf8("😀");
    for (const auto& c : SpeechChunker::chunks(emoji)) {
        EXPECT_FALSE(c.text.front().isLowSurrogate());
        EXPECT_FALSE(c.text.back().isHighSurrogate());
    }
}

TEST(SpeechChunker, StartOffsetsSkipLeadingWhiteSpace)
{
    const QString text = QStringLiteral("First one. \n\n  Second one.");
    const auto chunks = SpeechChunker::chunks(text, 100, 14);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[1].text, QStringLiteral("Second one."));
    EXPECT_EQ(chunks[1].startOffset, 100 + text.indexOf(u'S'));
    // A piece of a long segment that begins with a space starts on its first letter.
    const auto pieces = SpeechChunker::splitLongSegment(QString(5, u'a') + QStringLiteral(" bbbb"), 0, 5);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1], (SpeechChunk{QStringLiteral("bbbb"), 6}));
}
