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

TEST(SpeechChunker, LongSentencesAreCutEvery700UnitsWhateverTheWords)
{
    EXPECT_EQ(lengths(SpeechChunker::chunks(QString(701, u'x'))), (std::vector<int>{700, 1}));

    // A 1,500-unit sentence of words after a chunk under construction: that chunk is flushed, the
    // sentence gives 700 / 700 / 100 cut through the words, and the next sentence starts afresh.
    QString words = QStringLiteral("Lantern ");
    while (words.size() < 1498)
        words += QStringLiteral("lantern ");
    words.truncate(1498);
    words += QStringLiteral(". ");
    const QString text = sentence(100) + words + sentence(50, u'B');
    const auto chunks = SpeechChunker::chunks(text, 10);
    ASSERT_EQ(chunks.size(), 5u);
    EXPECT_EQ(chunks[0].text.size(), 99);
    EXPECT_EQ(chunks[1].startOffset, 10 + 100);
    EXPECT_EQ(chunks[1].text, words.left(700).trimmed());
    EXPECT_EQ(chunks[2].startOffset, 10 + 800);
    EXPECT_EQ(chunks[2].text, words.mid(700, 700).trimmed()); // "tern lantern ...": mid-word
    EXPECT_EQ(chunks[3].text, words.mid(1400).trimmed());
    EXPECT_EQ(chunks[4].startOffset, 10 + 1600);
    EXPECT_EQ(chunks[4].text, QString(48, u'B') + u'.');

    // Emoji (surrogate pairs): a cut that would fall between the two halves moves back one unit,
    // so no piece holds a lone half and the pieces still cover the text.
    QString emoji = QStringLiteral("a");
    for (int i = 0; i < 400; ++i)
        emoji += QString::fromUtf8("😀");
    const auto pieces = SpeechChunker::splitLongSegment(emoji, 0);
    EXPECT_EQ(lengths(pieces), (std::vector<int>{699, 102}));
    EXPECT_EQ(pieces[1].startOffset, 699);
    for (const auto& c : pieces) {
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
