#include "services/audio/AudiobookChapters.h"
#include "services/audio/AudioNarrationExportService.h"

#include <gtest/gtest.h>

using namespace mirefell;

TEST(AudiobookChapters, TextSampleBytesFollowTheChapterTrackLayout)
{
    EXPECT_EQ(*AudiobookChapterTrack::textSample(QStringLiteral("abc")),
              QByteArray::fromHex("0003616263" "0000000C656E636400000100"));
    const auto trimmed = AudiobookChapterTrack::textSample(QStringLiteral("  Chapter 1\n"));
    EXPECT_EQ(trimmed->size(), 9 + 14);
    EXPECT_EQ(trimmed->left(2), QByteArray::fromHex("0009"));
    EXPECT_FALSE(AudiobookChapterTrack::textSample(QStringLiteral(" \n")));
    // Over 65,535 bytes: cut on a whole character.
    const QByteArray long8 = AudiobookChapterTrack::utf8TitleBytes(QString(40000, QChar(0x00E9)));
    EXPECT_EQ(long8.size(), 65534);
    EXPECT_TRUE(QString::fromUtf8(long8) == QString(32767, QChar(0x00E9)));
    EXPECT_EQ(fileExtension(AudioNarrationFileFormat::audiobook), QStringLiteral("m4b"));
    EXPECT_EQ(fileExtension(AudioNarrationFileFormat::narration), QStringLiteral("m4a"));
}

TEST(AudiobookChapters, SectionsFollowTheHeadingsAndKeepTheTextBeforeThem)
{
    const QString text = QStringLiteral("An epigraph.\nChapter 1\nOne.\nPart 2\nChapter 2\nTwo.");
    const AttributedString content(text);
    const auto chapters = AudiobookChapterBuilder::chapters(content);
    ASSERT_EQ(chapters.size(), 3u);
    EXPECT_EQ(chapters[1], (AudiobookChapter{QStringLiteral("Part 2"), {28, 7}})); // only its own line

    const auto sections = AudiobookChapterTrack::sections(content, AudioNarrationFileFormat::audiobook);
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_FALSE(sections[0].chapter); // the text before the first heading is narrated, untitled
    EXPECT_EQ(sections[0].text, QStringLiteral("An epigraph.\n"));
    EXPECT_EQ(sections[1].text, QStringLiteral("Chapter 1\nOne.\n"));
    EXPECT_EQ(sections[3].chapter->title, QStringLiteral("Chapter 2"));

    // No leading section when nothing precedes the first heading but white space.
    EXPECT_EQ(AudiobookChapterTrack::sections(AttributedString(QStringLiteral("\n Chapter 1\nx")),
                                              AudioNarrationFileFormat::audiobook).size(), 1u);
    // A narration, or an audiobook without headings: one section of the whole text.
    for (auto [value, format] : {std::pair{text, AudioNarrationFileFormat::narration},
                                 std::pair{QStringLiteral("No headings."), AudioNarrationFileFormat::audiobook}}) {
        const auto one = AudiobookChapterTrack::sections(AttributedString(value), format);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0], (AudiobookSynthesisSection{std::nullopt, value}));
    }
}

TEST(AudiobookChapters, TimelineRunsFromChapterStartToChapterStart)
{
    auto marker = [](const char* title, double start) {
        return AudiobookChapterMarker{QString::fromUtf8(title), {0, 1}, start};
    };
    struct Case {
        std::vector<AudiobookChapterMarker> markers;
        double duration;
        std::vector<AudiobookTimelineEntry> expected;
    };
    const Case cases[] = {
        {{marker("A", 0), marker("B", 0), marker("C", 10)}, 30, {{"B", 0, 10}, {"C", 10, 30}}},
        {{marker("C", 10), marker("A", 0)}, 30, {{"A", 0, 10}, {"C", 10, 30}}},
        {{marker("A", -5), marker("Late", 30), marker(" ", 2)}, 30, {{"A", 0, 30}}},
        {{marker("A", 0)}, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudiobookChapterTrack::timeline(c.markers, c.duration), c.expected);

    int scale = 0;
    const auto chapters = AudiobookChapterTrack::trackChapters({marker("A", 0), marker("B", 1.5)}, {44100 * 3, 44100}, &scale);
    EXPECT_EQ(scale, 44100);
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[1].start, 66150);
    EXPECT_EQ(chapters[1].end, 132300);
    AudiobookChapterTrack::trackChapters({marker("A", 0)}, {1, 1}, &scale);
    EXPECT_EQ(scale, 600);
}
