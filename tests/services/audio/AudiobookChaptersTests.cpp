/*
 * Checks how headings in a text become audiobook chapters: the sections to narrate, the timeline
 * of chapter starts, the timed title metadata and the text samples of a chapter track. Expected
 * values are written out as literal bytes, offsets and ticks, so a change of layout or scale shows
 * up here. The last test builds a tiny movie file in memory, has its sample description patched in
 * place and reads the result back through the box reader, looking the boxes up again because the
 * patch moves them.
 */
#include "services/audio/AudiobookChapters.h"
#include "services/audio/Mp4BoxReader.h"

#include <QtEndian>
#include "services/audio/AudioNarrationExportService.h"

#include <gtest/gtest.h>

using namespace mirefell;

TEST(AudiobookChapters, TextSampleBytesFollowTheChapterTrackLayout)
{
    // A sample is a two-byte big-endian title length, the UTF-8 title and a fixed 12-byte box. For
    // "abc" that is 2 + 3 + 12 = 17 bytes, and the length counts the title alone.
    EXPECT_EQ(*AudiobookChapterTrack::textSample(QStringLiteral("abc")),
              QByteArray::fromHex("0003616263" "0000000C656E636400000100"));
    const auto trimmed = AudiobookChapterTrack::textSample(QStringLiteral("  Chapter 1\n"));
    // Nine title bytes are left after trimming, plus 2 for the length and 12 for the trailing box.
    EXPECT_EQ(trimmed->size(), 9 + 14);
    EXPECT_EQ(trimmed->left(2), QByteArray::fromHex("0009"));
    // A title of nothing but whitespace yields no sample at all, not one of length zero.
    EXPECT_FALSE(AudiobookChapterTrack::textSample(QStringLiteral(" \n")));
    // Over 65,535 bytes: cut on a whole character.
    const QByteArray long8 = AudiobookChapterTrack::utf8TitleBytes(QString(40000, QChar(0x00E9)));
    // Each of these characters takes two bytes in UTF-8, so 65,535 would split one; the cut falls
    // at 32,767 * 2 = 65,534.
    EXPECT_EQ(long8.size(), 65534);
    EXPECT_TRUE(QString::fromUtf8(long8) == QString(32767, QChar(0x00E9)));
    EXPECT_EQ(fileExtension(AudioNarrationFileFormat::audiobook), QStringLiteral("m4b"));
    EXPECT_EQ(fileExtension(AudioNarrationFileFormat::narration), QStringLiteral("m4a"));
}

TEST(AudiobookChapters, SectionsFollowTheHeadingsAndLeaveOutTheTextBeforeThem)
{
    const QString text = QStringLiteral("An epigraph.\nChapter 1\nOne.\nPart 2\nChapter 2\nTwo.");
    const AttributedString content(text);
    const auto chapters = AudiobookChapterBuilder::chapters(content);
    ASSERT_EQ(chapters.size(), 3u);
    // The first line takes 13 characters with its line break, "Chapter 1" 10 and "One." 5, so
    // "Part 2" starts at 28; its length of 7 includes the line break. The extra parentheses keep
    // the macro from splitting the braces at their commas.
    EXPECT_EQ(chapters[1], (AudiobookChapter{QStringLiteral("Part 2"), {28, 7}})); // only its own line

    // The epigraph before the first heading belongs to no chapter and is not narrated.
    const auto sections = AudiobookChapterTrack::sections(content, AudioNarrationFileFormat::audiobook);
    // "Part 2" has no text before the next heading, yet it still gets a section of its own.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].chapter->title, QStringLiteral("Chapter 1"));
    EXPECT_EQ(sections[0].text, QStringLiteral("Chapter 1\nOne.\n"));
    EXPECT_EQ(sections[2].chapter->title, QStringLiteral("Chapter 2"));
    for (const auto& section : sections)
        EXPECT_FALSE(section.text.contains(QStringLiteral("epigraph")));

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
    // Starts are in seconds. The text range is the same dummy for each marker, as these checks
    // compare titles and times only.
    auto marker = [](const char* title, double start) {
        return AudiobookChapterMarker{QString::fromUtf8(title), {0, 1}, start};
    };
    struct Case {
        std::vector<AudiobookChapterMarker> markers;
        double duration;
        std::vector<AudiobookTimelineEntry> expected;
    };
    // In turn: A loses its place because B starts at the same moment; markers out of order are
    // sorted; a start of -5 is raised to 0, while a marker at the very end and one with a blank
    // title are dropped without cutting A short; a duration of zero gives no entries.
    const Case cases[] = {
        {{marker("A", 0), marker("B", 0), marker("C", 10)}, 30, {{"B", 0, 10}, {"C", 10, 30}}},
        {{marker("C", 10), marker("A", 0)}, 30, {{"A", 0, 10}, {"C", 10, 30}}},
        {{marker("A", -5), marker("Late", 30), marker(" ", 2)}, 30, {{"A", 0, 30}}},
        {{marker("A", 0)}, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudiobookChapterTrack::timeline(c.markers, c.duration), c.expected);

    int scale = 0;
    // The duration is a tick count with its scale, here 3 seconds at 44,100. B starts at 1.5 *
    // 44,100 = 66,150 and lasts until tick 132,300, the end of the audio.
    const auto chapters = AudiobookChapterTrack::trackChapters({marker("A", 0), marker("B", 1.5)}, {44100 * 3, 44100}, &scale);
    EXPECT_EQ(scale, 44100);
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[1].start, 66150);
    EXPECT_EQ(chapters[1].end, 132300);
    AudiobookChapterTrack::trackChapters({marker("A", 0)}, {1, 1}, &scale);
    // A duration counted in whole seconds is too coarse for chapter starts, and the track gets a
    // scale of 600 in its place.
    EXPECT_EQ(scale, 600);
}

TEST(AudiobookChapters, MetadataGroupsFollowTheTimelineAtScale600)
{
    auto marker = [](const char* title, double start) {
        return AudiobookChapterMarker{QString::fromUtf8(title), {0, 1}, start};
    };
    // Over 30 s at scale 44100: A (followed at once by B) has none; the titles are trimmed.
    const auto groups = AudiobookChapterTrack::audiobookChapterMetadataGroups(
        {marker("A", 0), marker(" B \n", 0), marker("C", 10)}, {44100 * 30, 44100});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].title, QStringLiteral("B"));
    EXPECT_EQ(groups[0].start, 0);
    // Ticks are at 600 whatever the scale of the duration: C starts at 10 * 600 = 6,000 and ends
    // at 30 * 600 = 18,000.
    EXPECT_EQ(groups[0].end, 6000);
    EXPECT_EQ(groups[1].start, 6000);
    EXPECT_EQ(groups[1].end, 18000);
    EXPECT_EQ(groups[1].timeScale, 600);
    EXPECT_EQ(groups[1].extendedLanguageTag, QStringLiteral("en-US"));
    EXPECT_EQ(groups[1].locale, QStringLiteral("en_US"));
    EXPECT_TRUE(AudiobookChapterTrack::audiobookChapterMetadataGroups({marker("A", 0)}, {0, 600}).empty());
}

namespace {

QByteArray chapterTestBox(const char* type, const QByteArray& payload)
{
    // The size field counts its own four bytes and the four of the type, hence the 8. The type
    // must be four characters without a zero byte, since it is appended as a C string.
    QByteArray box(4, '\0');
    qToBigEndian<quint32>(quint32(8 + payload.size()), box.data());
    return box + type + payload;
}

QByteArray chapterTestU32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// A movie box ahead of its media data, with one text track whose sample description is the
// muxer's own (43 bytes after the entry header) and whose one chunk lies in the media data.
QByteArray chapterTestFile(quint32 mdatPayloadOffset)
{
    // After the 8-byte header come six reserved bytes and a two-byte index, then the 43 bytes that
    // the patch replaces.
    const QByteArray entry = chapterTestBox("text", QByteArray(6, '\0') + QByteArray::fromHex("0001")
                                                        + QByteArray::fromHex("00000001") + QByteArray(39, '\x07'));
    const QByteArray stsd = chapterTestBox("stsd", chapterTestU32(0) + chapterTestU32(1) + entry);
    // One fixed size of 6 for a single sample, matching the six bytes of "sample" in the media
    // data.
    const QByteArray stsz = chapterTestBox("stsz", chapterTestU32(0) + chapterTestU32(6) + chapterTestU32(1));
    const QByteArray stsc = chapterTestBox("stsc", chapterTestU32(0) + chapterTestU32(1) + chapterTestU32(1)
                                                       + chapterTestU32(1) + chapterTestU32(1));
    const QByteArray stco = chapterTestBox("stco", chapterTestU32(0) + chapterTestU32(1) + chapterTestU32(mdatPayloadOffset));
    const QByteArray hdlr = chapterTestBox("hdlr", chapterTestU32(0) + chapterTestU32(0) + "text" + QByteArray(12, '\0') + '\0');
    // In this version 0 layout the track id, 2, follows four bytes of version and flags and two
    // four-byte times.
    const QByteArray tkhd = chapterTestBox("tkhd", chapterTestU32(0) + QByteArray(8, '\0') + chapterTestU32(2) + QByteArray(68, '\0'));
    const QByteArray trak = chapterTestBox(
        "trak", tkhd + chapterTestBox("mdia", hdlr + chapterTestBox("minf", chapterTestBox("stbl", stsd + stsz + stsc + stco))));
    return chapterTestBox("ftyp", "M4A ") + chapterTestBox("moov", trak) + chapterTestBox("mdat", "sample");
}

} // namespace

// The chapter track's sample description is rewritten to the chapter list's values; the boxes
// around it grow with it and, with the movie box ahead of the media, the chunk offsets follow.
TEST(AudiobookChapters, TheTextSampleDescriptionIsRewrittenAndTheSamplesStayFound)
{
    // The offset is a fixed four-byte field, so a first build with 0 has the final size, and the
    // media payload is its last six bytes.
    const qint64 mdatPayload = chapterTestFile(0).size() - 6;
    QByteArray file = chapterTestFile(quint32(mdatPayload));
    const auto before = test::mp4Tracks(file);
    ASSERT_EQ(before.size(), 1u);
    // Proves that the offset is right before the patch, so a later mismatch can only come from the
    // patch.
    ASSERT_EQ(test::mp4SampleBytes(file, before[0]), std::vector<QByteArray>{"sample"});

    ASSERT_TRUE(AudiobookChapterTrack::patchTextSampleDescriptions(file));
    const auto fields = AudiobookChapterTrack::textSampleDescriptionFields();
    EXPECT_EQ(fields.size(), 44);
    EXPECT_EQ(fields.left(8), QByteArray::fromHex("0000000100000001")); // display flags 1, justification 1
    EXPECT_EQ(fields.mid(8), QByteArray(36, '\0'));
    const auto tracks = test::mp4Tracks(file);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].handler, QByteArray("text"));
    // Found again in the patched file, because the boxes in `before` describe the old bytes.
    const auto stsd = test::mp4Path(file, tracks[0].trak, {"mdia", "minf", "stbl", "stsd"});
    ASSERT_TRUE(stsd);
    // Skips 8 bytes of version, flags and entry count, then the entry's 8-byte header and 8 bytes
    // of reserved space and index. What remains must be exactly the 44 new bytes.
    EXPECT_EQ(file.mid(stsd->payloadOffset + 8 + 16, stsd->payloadSize - 8 - 16), fields);
    // The description grew from 43 to 44 bytes, so the media moved by one. With the old chunk
    // offset this would read "tsampl", starting on the last letter of the "mdat" type.
    EXPECT_EQ(test::mp4SampleBytes(file, tracks[0]), std::vector<QByteArray>{"sample"});

    // The literal is split because the "f" of "ftyp" would otherwise be read as another digit of
    // the hex escape. The explicit length is needed as the bytes start with zeros.
    QByteArray noMovie = QByteArray("\0\0\0\x0C" "ftypM4A ", 12);
    EXPECT_FALSE(AudiobookChapterTrack::patchTextSampleDescriptions(noMovie));
    EXPECT_EQ(noMovie.size(), 12);
}
