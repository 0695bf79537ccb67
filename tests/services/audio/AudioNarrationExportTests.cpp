/*
 * Exports short texts to real M4A and M4B files and inspects them with ffprobe and, where the
 * exact bytes matter, by reading the MP4 boxes directly. The export tasks run on the event loop
 * through waitForResult, and the files are compared with the timings and chapter markers the
 * service kept from its last export. A successful export hands its own temporary folder to the
 * caller, so the tests delete it, while a refused or cancelled one must leave no folder. The
 * closing tests check file names, stored speech settings and cover art without producing audio.
 */
#include "platform/PrivateFolder.h"
#include "services/audio/AudioNarrationExportService.h"
#include "services/audio/Mp4BoxReader.h"

#include "models/workspace/WorkspaceAsset.h"
#include "models/writing/WritingDocument.h"
#include "services/export/DocumentExportService.h"
#include "platform/Settings.h"
#include "support/TestFolders.h"

#include <QBuffer>
#include <QtEndian>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cerrno>

#include <gtest/gtest.h>

using namespace mirefell;
using Kind = AudioExportError::Kind;

namespace {

// Runs a task to its end on the event loop (its result type has no default value).
template <class T>
T waitForResult(QCoro::Task<T> task)
{
    // The task is a parameter held by value, so it lives in this frame for the whole wait. The
    // optional is filled when the awaited export ends.
    std::optional<T> result;
    QCoro::waitFor([&]() -> QCoro::Task<void> { result.emplace(co_await std::move(task)); }());
    return std::move(*result);
}

QJsonObject ffprobe(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"), {"-v", "error", "-print_format", "json", "-show_streams", "-show_format",
                                              "-show_chapters", path});
    // waitForFinished also returns false when the program could not be started, so that case ends
    // here too.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// Lists the export folders now present. Other runs may have left some, so tests compare a listing
// from before with one from after and do not expect an empty list.
QStringList exportFolders()
{
    return QDir(privateTemporaryRootPath()).entryList({QStringLiteral("Mirefell_AudioExport_*")}, QDir::Dirs);
}

// Encoding the same picture gives the same bytes on each call, so a test may write one result and
// compare it with another.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A line before the first heading, then one plain heading and one with a subtitle. The two
// sentences in each chapter give the audio enough length for the start of the second chapter to be
// told from the first.
const QString bookText = QStringLiteral(
    "For the ones who listen.\n"
    "Chapter 1\nThe marsh was quiet at dawn. Mira walked to the river.\n"
    "Chapter 2: The Bells\nThe bells rang over the frozen fields. Nobody answered.\n");

AudioNarrationExportService::Result run(AudioNarrationExportService& service, const QString& text,
                                        AudioNarrationFileFormat format,
                                        const std::optional<AudiobookExportOptions>& options = std::nullopt)
{
    // The fixed title "Book" is where the file names "Book.m4a" and "Book.m4b" in the tests come
    // from.
    return waitForResult(service.exportContent(AttributedString(text), QStringLiteral("Book"),
                                                TextToSpeechService::Configuration(), format, options));
}

} // namespace

TEST(AudioNarrationExport, NarrationIsAacInAnM4aFileAndOnlyTheOutputRemains)
{
    AudioNarrationExportService service;
    const auto result = run(service, QStringLiteral("A short narration. It has two sentences."),
                            AudioNarrationFileFormat::narration);
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_TRUE(result->filePath.endsWith(QStringLiteral("/Book.m4a")));
    const QDir folder = QFileInfo(result->filePath).dir();
    EXPECT_TRUE(folder.dirName().startsWith(QStringLiteral("Mirefell_AudioExport_")));
    // Whatever the export wrote on the way to the result must be gone from the folder.
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{QStringLiteral("Book.m4a")});

    const QJsonObject probe = ffprobe(result->filePath);
    const QJsonArray streams = probe[QStringLiteral("streams")].toArray();
    // A narration has neither a chapter track nor a cover, so the audio is its only stream.
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(streams[0][QStringLiteral("codec_name")].toString(), QStringLiteral("aac"));
    const double duration = probe[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble();
    // A lower limit for two spoken sentences, which catches silence of no length and audio that
    // was cut off.
    EXPECT_GT(duration, 1.5);
    // The length in the file must match the seconds the service counted while speaking. AAC is
    // coded in whole frames, so the two may differ slightly.
    EXPECT_NEAR(duration, service.lastTimings().audioSeconds, 0.1);
    // A brand is four characters long and this one is filled up with a space, so only its start is
    // compared.
    EXPECT_TRUE(probe[QStringLiteral("format")][QStringLiteral("tags")][QStringLiteral("major_brand")]
                    .toString().startsWith(QStringLiteral("M4A")));
    EXPECT_TRUE(service.lastAudiobookChapterMarkers().empty());
    EXPECT_FALSE(service.isExporting());
    EXPECT_EQ(service.exportProgress(), 1.0);
    // QDir takes an empty path to mean the current folder, so the removal is skipped for one.
    folder.absolutePath().isEmpty() ? void() : void(QDir(folder.absolutePath()).removeRecursively());
}

TEST(AudioNarrationExport, AudiobookHasChapterTrackTagsAndCover)
{
    AudioNarrationExportService service;
    const QByteArray cover = pngBytes();
    // The title has blanks and a line break around it and must arrive in the tags as "The Marsh".
    const auto result = run(service, bookText, AudioNarrationFileFormat::audiobook,
                            AudiobookExportOptions{QStringLiteral("  The Marsh \n"), QStringLiteral("Ada Vell"), cover});
    ASSERT_TRUE(result) << result.error().description().toStdString();
    const QDir folder = QFileInfo(result->filePath).dir();
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{QStringLiteral("Book.m4b")}); // no "-chapters-" copy left

    // The markers: the dedication before the first heading is not narrated and has none, so
    // chapter 1 starts the audio.
    const auto& markers = service.lastAudiobookChapterMarkers();
    // The markers are checked first, because below they serve as the expected values for what
    // ffprobe reads from the file.
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].title, QStringLiteral("Chapter 1"));
    // An exact comparison is right here: the first narrated chapter starts the audio, with no
    // offset for the skipped dedication.
    EXPECT_EQ(markers[0].startTime, 0.0);
    EXPECT_EQ(markers[1].title, QStringLiteral("Chapter 2: The Bells"));
    // The first chapter is two sentences long, so a start within the first second would mean that
    // its length was not counted.
    EXPECT_GT(markers[1].startTime, 1.0);

    const QJsonObject probe = ffprobe(result->filePath);
    const QJsonObject tags = probe[QStringLiteral("format")][QStringLiteral("tags")].toObject();
    EXPECT_EQ(tags[QStringLiteral("title")].toString(), QStringLiteral("The Marsh"));
    EXPECT_EQ(tags[QStringLiteral("artist")].toString(), QStringLiteral("Ada Vell"));
    const QJsonArray chapters = probe[QStringLiteral("chapters")].toArray();
    ASSERT_EQ(chapters.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(chapters[i][QStringLiteral("tags")][QStringLiteral("title")].toString(), markers[size_t(i)].title);
        // The file stores times in whole ticks of a time scale, so they may be off by a fraction
        // from the marker.
        EXPECT_NEAR(chapters[i][QStringLiteral("start_time")].toString().toDouble(), markers[size_t(i)].startTime, 0.01);
    }
    const double duration = probe[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble();
    // No heading follows the last chapter, so it must run to the end of the audio.
    EXPECT_NEAR(chapters[1][QStringLiteral("end_time")].toString().toDouble(), duration, 0.05);
    bool hasAudio = false, hasCover = false;
    // The chapter text and the cover show up as streams beside the audio, so the loop looks for
    // each kind and relies on neither their number nor their order.
    for (const auto& s : probe[QStringLiteral("streams")].toArray()) {
        hasAudio |= s[QStringLiteral("codec_name")].toString() == u"aac";
        // Both conditions must hold for the same stream: marked as the attached picture and
        // recognised as PNG.
        hasCover |= s[QStringLiteral("disposition")][QStringLiteral("attached_pic")].toInt() == 1
            && s[QStringLiteral("codec_name")].toString() == u"png";
    }
    EXPECT_TRUE(hasAudio);
    EXPECT_TRUE(hasCover);

    // The chapter samples, byte for byte, and the audio track's chapter-list reference.
    QFile file(result->filePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto tracks = test::mp4Tracks(bytes);
    // Tracks are told apart by their handler type: "text" for the chapter titles and "soun" for
    // the audio.
    const auto text = std::find_if(tracks.begin(), tracks.end(), [](const auto& t) { return t.handler == "text"; });
    const auto audio = std::find_if(tracks.begin(), tracks.end(), [](const auto& t) { return t.handler == "soun"; });
    ASSERT_NE(text, tracks.end());
    ASSERT_NE(audio, tracks.end());
    // The audio track must name exactly one chapter track, by its id. Without this reference the
    // text track would be there, but a player would not know it as the chapter list.
    EXPECT_EQ(test::mp4ChapterReferences(bytes, *audio), std::vector<quint32>{text->trackId});
    // The chapter track's sample description: display flags 1, justification 1, the rest 0.
    const auto stsd = test::mp4Path(bytes, text->trak, {"mdia", "minf", "stbl", "stsd"});
    ASSERT_TRUE(stsd);
    // The payload opens with 4 bytes of version and flags and 4 bytes of entry count. The first
    // entry then starts with its 4-byte length, which puts its type at offset 12.
    EXPECT_EQ(bytes.mid(stsd->payloadOffset + 12, 4), QByteArray("text"));
    // Skips the 8 bytes before the entry and the 16 bytes that open it: length, type, six reserved
    // bytes and the data reference index. What remains are the fields particular to text.
    EXPECT_EQ(bytes.mid(stsd->payloadOffset + 8 + 16, stsd->payloadSize - 8 - 16),
              AudiobookChapterTrack::textSampleDescriptionFields());
    const auto samples = test::mp4SampleBytes(bytes, *text);
    ASSERT_EQ(samples.size(), 2u);
    // The first sample is compared with the helper's own output and the second with bytes written
    // out by hand, so a mistake shared by the helper and the writer would still show.
    EXPECT_EQ(samples[0], *AudiobookChapterTrack::textSample(QStringLiteral("Chapter 1")));
    // The sample starts with the length of the text in two bytes, high byte first: 0x0014 is 20,
    // the number of characters in "Chapter 2: The Bells".
    EXPECT_EQ(samples[1], QByteArray::fromHex("0014") + "Chapter 2: The Bells" + QByteArray::fromHex("0000000C656E636400000100"));
    QDir(folder.absolutePath()).removeRecursively();
}

// A plain string is narrated with the settings it is given, not the stored ones: a slow rate
// makes a longer file than a fast one, and headings in the text make no chapters.
TEST(AudioNarrationExport, ATextIsNarratedWithExactlyTheGivenSettings)
{
    AudioNarrationExportService service;
    // The two arrays go together by index: 0 is the slow reading and 1 the fast one.
    double durations[2] = {0, 0};
    const float rates[2] = {0.2f, 0.8f};
    for (int i = 0; i < 2; ++i) {
        TextToSpeechService::Configuration configuration;
        configuration.rate = rates[i];
        const auto result = waitForResult(service.exportText(bookText, QStringLiteral("Slow/Tale"), configuration));
        ASSERT_TRUE(result) << result.error().description().toStdString();
        // Only "Tale" is left of the title "Slow/Tale" in the name of the file.
        EXPECT_TRUE(result->filePath.endsWith(QStringLiteral("/Tale.m4a"))) << result->filePath.toStdString();
        // The text has two headings that an audiobook export turns into chapters, so an empty list
        // shows that exportText does not look for them.
        EXPECT_TRUE(service.lastAudiobookChapterMarkers().empty());
        durations[i] = ffprobe(result->filePath)[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble();
        QDir(QFileInfo(result->filePath).absolutePath()).removeRecursively();
    }
    // A failed probe gives a length of 0, and against that the comparison below would pass for
    // nearly any slow reading. This lower limit rules it out.
    EXPECT_GT(durations[1], 0.5);
    // The rates differ by a factor of four, but pauses and the voice need not follow the rate
    // exactly, so a clear difference is all that is asked.
    EXPECT_GT(durations[0], durations[1] * 1.3);
    // Text of blanks and line breaks alone counts as no content, as it does for exportContent.
    EXPECT_EQ(waitForResult(service.exportText(QStringLiteral(" \n "), QStringLiteral("Tale"), {})).error().kind,
              Kind::noContent);
}

// An audiobook exported without options carries no title, artist or cover, but keeps its
// chapters.
TEST(AudioNarrationExport, TheDocumentExportPassesAbsentAudiobookOptionsOn)
{
    WritingDocument document;
    // The document has a title of its own, so the check below would notice if it were used in
    // place of the absent option.
    document.title = QStringLiteral("The Marsh");
    document.content = AttributedString(bookText);
    const auto result = waitForResult(
        DocumentExportService::shared().exportDocument(document, DocumentExportFormat::audiobook));
    ASSERT_TRUE(result) << result.error().message.toStdString();
    const QJsonObject probe = ffprobe(*result);
    const QJsonObject tags = probe[QStringLiteral("format")][QStringLiteral("tags")].toObject();
    // Asks whether the tag is there at all, since reading its value would not tell an absent title
    // from an empty one.
    EXPECT_FALSE(tags.contains(QStringLiteral("title"))) << tags[QStringLiteral("title")].toString().toStdString();
    EXPECT_FALSE(tags.contains(QStringLiteral("artist")));
    EXPECT_EQ(probe[QStringLiteral("chapters")].toArray().size(), 2);
    // No stream may be marked as an attached picture, wherever it stands in the list.
    for (const auto& s : probe[QStringLiteral("streams")].toArray())
        EXPECT_NE(s[QStringLiteral("disposition")][QStringLiteral("attached_pic")].toInt(), 1);
    QDir(QFileInfo(*result).absolutePath()).removeRecursively();
}

// The cover goes into the audiobook's cover atom byte for byte, whatever the picture: PNG is named
// PNG there, any other bytes JPEG; a reader of the file finds it as the attached picture.
TEST(AudioNarrationExport, AnyCoverBytesReachTheAudiobookUnchanged)
{
    AudioNarrationExportService service;
    // One narration is exported and then serves as the audio source for every cover, so the rounds
    // differ only in the picture.
    const auto narration = run(service, QStringLiteral("Plain words for a cover."), AudioNarrationFileFormat::narration);
    ASSERT_TRUE(narration);
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("out.m4b"));
    // `type` is the picture code stored in the atom, 14 for PNG and 13 for JPEG. `codec` is what
    // ffprobe reports because of it, so the GIF bytes are listed as "mjpeg".
    const struct {
        const char* name;
        QByteArray bytes;
        quint32 type;
        const char* codec;
    } covers[] = {{"png", pngBytes(), 14, "png"},
                  {"gif", QByteArray("GIF89a\x08\x00\x08\x00") + QByteArray(300, '\x11'), 13, "mjpeg"}};
    for (const auto& cover : covers) {
        SCOPED_TRACE(cover.name);
        const AudiobookExportOptions options{QStringLiteral("Marsh"), QStringLiteral("Ada"), cover.bytes};
        // Both rounds write to the same destination, so the second also replaces the file of the
        // first.
        ASSERT_TRUE(AudioNarrationExportService::writeAudiobookChapterTrack(
            narration->filePath, destination, {{QStringLiteral("Only"), {0, 4}, 0}}, options));
        const QByteArray file = test::readFile(destination);
        // covr, then its data atom: length, "data", the picture type, a locale of 0, the bytes.
        const qsizetype covr = file.indexOf("covr");
        // The four-byte length of the atom stands before its name, so a real match cannot start
        // before offset 4. A search without a match gives -1 and stops here as well.
        ASSERT_GE(covr, 4);
        // Starts after the name, so offset 0 is now the length of the inner data atom and offset 4
        // its name.
        const QByteArray data = file.mid(covr + 4);
        ASSERT_EQ(data.mid(4, 4), QByteArray("data"));
        // The length counts its own header of 16 bytes: 4 for the length, 4 for the name, 4 for
        // the picture type and 4 for the locale. The picture follows at offset 16.
        EXPECT_EQ(qFromBigEndian<quint32>(data.constData()), quint32(16 + cover.bytes.size()));
        EXPECT_EQ(qFromBigEndian<quint32>(data.constData() + 8), cover.type);
        EXPECT_TRUE(data.mid(16, cover.bytes.size()) == cover.bytes);
        // The bytes alone do not show that the atom sits where players look for it, so a separate
        // reader has to find the picture too.
        bool attached = false;
        for (const auto& stream : ffprobe(destination)[QStringLiteral("streams")].toArray())
            attached |= stream[QStringLiteral("disposition")][QStringLiteral("attached_pic")].toInt() == 1
                && stream[QStringLiteral("codec_name")].toString() == QLatin1String(cover.codec);
        EXPECT_TRUE(attached);
    }
    QDir(QFileInfo(narration->filePath).path()).removeRecursively();
}

TEST(AudioNarrationExport, ChapterTrackWriterCopiesAudioOrWritesNothing)
{
    AudioNarrationExportService service;
    const auto narration = run(service, QStringLiteral("Plain words for a copy."), AudioNarrationFileFormat::narration);
    ASSERT_TRUE(narration);
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("out.m4b"));
    const AudiobookChapterMarker marker{QStringLiteral("Only"), {0, 4}, 0};

    // No usable marker: success without creating the file.
    ASSERT_TRUE(AudioNarrationExportService::writeAudiobookChapterTrack(narration->filePath, destination,
                                                                        {{QStringLiteral(" "), {0, 1}, 0}}, std::nullopt));
    // A marker with a blank title is not usable. Success therefore does not mean that the
    // destination exists, and a caller has to check before using it.
    EXPECT_FALSE(QFileInfo::exists(destination));
    // An existing destination is replaced; without options no title or artist is written.
    ASSERT_TRUE(test::writeFile(destination, "old"));
    ASSERT_TRUE(AudioNarrationExportService::writeAudiobookChapterTrack(narration->filePath, destination, {marker}, std::nullopt));
    const QJsonObject probe = ffprobe(destination);
    EXPECT_EQ(probe[QStringLiteral("chapters")].toArray().size(), 1);
    EXPECT_FALSE(probe[QStringLiteral("format")][QStringLiteral("tags")].toObject().contains(QStringLiteral("title")));
    // A source without audio fails and leaves the destination as it was.
    const QString notAudio = dir.filePath(QStringLiteral("not-audio.m4a"));
    ASSERT_TRUE(test::writeFile(notAudio, "not an audio file"));
    // Puts known bytes in place, so that both the failed and the cancelled call below can be seen
    // to leave them alone.
    ASSERT_TRUE(test::writeFile(destination, "keep"));
    const auto failed = AudioNarrationExportService::writeAudiobookChapterTrack(notAudio, destination, {marker}, std::nullopt);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, Kind::failedToEncodeOutput);
    EXPECT_EQ(test::readFile(destination), QByteArray("keep"));
    // Cancelled before it starts: the cancellation error, nothing touched.
    std::atomic_bool cancel{true};
    EXPECT_TRUE(AudioNarrationExportService::writeAudiobookChapterTrack(narration->filePath, destination, {marker},
                                                                        std::nullopt, &cancel).error().isCancellation());
    EXPECT_EQ(test::readFile(destination), QByteArray("keep"));
    QDir(QFileInfo(narration->filePath).path()).removeRecursively();
}

TEST(AudioNarrationExport, CancellingAtAnyMomentLeavesNothingBehind)
{
    QString text;
    // Six chapters of forty sentences each make the export long enough for the later delays to
    // have a chance of meeting it at work.
    for (int i = 1; i <= 6; ++i)
        text += QStringLiteral("Chapter %1\n").arg(i) + QStringLiteral("The river ran on past the stones. ").repeated(40) + u'\n';
    const QStringList before = exportFolders();
    // The delays aim at different stages of the export. Which stage each one meets depends on the
    // speed of the computer, so the loop accepts a finished export as well as a cancelled one.
    for (int delayMs : {0, 30, 150, 400}) {
        AudioNarrationExportService service;
        // The service is the context of the timer, which drops the callback once the service is
        // destroyed. Without it, an export that finished before its delay would leave a timer
        // calling into a dead object in a later round.
        QTimer::singleShot(delayMs, &service, [&service] { service.cancelExport(); });
        const auto result = run(service, text, AudioNarrationFileFormat::audiobook);
        if (result) { // finished before the cancel arrived: the caller owns the folder
            QDir(QFileInfo(result->filePath).path()).removeRecursively();
            continue;
        }
        EXPECT_TRUE(result.error().isCancellation()) << delayMs;
        // Compared with the listing from before, so a folder with half-written audio would show up
        // here.
        EXPECT_EQ(exportFolders(), before) << delayMs;
        EXPECT_FALSE(service.isExporting());
        // Progress stands at 1.0 after a cancellation too, so it tells that the service is idle
        // and not that an export succeeded.
        EXPECT_EQ(service.exportProgress(), 1.0);
    }
}

TEST(AudioNarrationExport, RefusesBlankContentButNotASecondExport)
{
    AudioNarrationExportService service;
    const QStringList before = exportFolders();
    auto blank = run(service, QStringLiteral(" \n\t"), AudioNarrationFileFormat::narration);
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error().kind, Kind::noContent);
    EXPECT_EQ(blank.error().description(), QStringLiteral("No text available for audio export."));
    // Blank text is refused without leaving a folder behind.
    EXPECT_EQ(exportFolders(), before);

    // A second export while one runs is not refused: both finish, each with its own file, and
    // the state they share is reset when the first ends.
    auto first = service.exportContent(AttributedString(QStringLiteral("Words to say. ").repeated(50)), QStringLiteral("One"),
                                       TextToSpeechService::Configuration(), AudioNarrationFileFormat::narration, std::nullopt);
    // The task starts running when it is created, not when it is awaited, so the flag is already
    // set.
    EXPECT_TRUE(service.isExporting());
    // Waiting for the second export turns the event loop, and the first one moves on during that
    // time as well.
    const auto second = run(service, QStringLiteral("Another."), AudioNarrationFileFormat::narration);
    ASSERT_TRUE(second) << second.error().description().toStdString();
    // The flag is cleared by whichever export ends first, so it is false here even if the first is
    // still at work.
    EXPECT_FALSE(service.isExporting());
    // The first task may have finished during the wait above or still be running; awaiting it
    // works in both cases.
    const auto firstResult = waitForResult(std::move(first));
    ASSERT_TRUE(firstResult);
    // Both exports ran under the title "One" or "Book" in folders of their own, so removing one
    // result cannot take the other with it.
    EXPECT_NE(QFileInfo(firstResult->filePath).path(), QFileInfo(second->filePath).path());
    EXPECT_TRUE(QFileInfo(second->filePath).size() > 0);
    QDir(QFileInfo(firstResult->filePath).path()).removeRecursively();
    QDir(QFileInfo(second->filePath).path()).removeRecursively();

    EXPECT_EQ(AudioExportError::of(Kind::failedToCreateOutput).description(), QStringLiteral("Failed to generate audio narration file."));
    EXPECT_EQ(AudioExportError::of(Kind::failedToEncodeOutput).description(),
              QStringLiteral("Failed to encode audio narration as an M4A file."));
}

// When the temporary folder cannot be made, the export ends with the file system's own words.
TEST(AudioNarrationExport, AFolderThatCannotBeMadeGivesTheFileSystemsError)
{
    QTemporaryDir tmp;
    // A plain file takes the name that the private folder would have inside the new temporary
    // folder. The name is worked out before TMPDIR changes, and only its last part is used.
    ASSERT_TRUE(test::writeFile(QDir(tmp.path()).filePath(QFileInfo(privateTemporaryRootPath()).fileName()), "in the way"));
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toUtf8());
    AudioNarrationExportService service;
    const auto result = run(service, QStringLiteral("Words."), AudioNarrationFileFormat::narration);
    // Put back before the first ASSERT: a failure there ends the test at once and would leave
    // later tests with the blocked folder.
    qputenv("TMPDIR", saved);
    ASSERT_FALSE(result);
    // Asks the system for the text of this error, so the comparison holds in other languages too.
    EXPECT_EQ(result.error().description(), qt_error_string(EEXIST));
    EXPECT_FALSE(service.isExporting());
}

TEST(AudioNarrationExport, FileNamesAndStoredSettings)
{
    // Each forbidden character becomes one underscore and the ends are trimmed, so the six marks
    // after "Tale" give six underscores. A blank title falls back to "Narration", but ":" does
    // not, since it leaves an underscore.
    const std::pair<const char*, const char*> names[] = {
        {"a/b:c", "a_b_c"}, {"   ", "Narration"}, {":", "_"}, {" Tale *?<>|\" ", "Tale ______"}, {"", "Narration"}};
    for (const auto& [in, out] : names)
        EXPECT_EQ(AudioNarrationExportService::sanitizeFilename(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;

    // Settings held in memory start empty, so the first load shows the plain defaults and the
    // author's stored settings are not touched.
    auto settings = Settings::inMemory();
    auto configuration = AudioNarrationExportService::loadTTSConfigurationFromDefaults(*settings);
    EXPECT_EQ(configuration, TextToSpeechService::Configuration());
    EXPECT_EQ(configuration.languageCode, QStringLiteral("en-US"));
    // The stored values are out of range or of the wrong type on purpose. A volume of 1.5 is
    // brought down to 1.0 and a pitch of 3 to 2.0, while "fast" is no number and gives the default
    // rate.
    settings->setValue(QStringLiteral("tts.volume"), 1.5);
    settings->setValue(QStringLiteral("tts.pitchMultiplier"), 3);
    settings->setValue(QStringLiteral("tts.speechRate"), QStringLiteral("fast"));
    settings->setValue(QStringLiteral("tts.selectedVoiceIdentifier"), QStringLiteral("gmw/en"));
    configuration = AudioNarrationExportService::loadTTSConfigurationFromDefaults(*settings);
    EXPECT_EQ(configuration.volume, 1.0f);
    EXPECT_EQ(configuration.pitchMultiplier, 2.0f);
    EXPECT_EQ(configuration.rate, SpeechRate::defaultRate);
    EXPECT_EQ(configuration.voiceIdentifier, QStringLiteral("gmw/en"));
}

// A cover asset's file becomes the artwork as it is, whatever its format or size; an asset of
// another kind needs an image content type.
TEST(AudiobookCoverArt, ACoverAssetsBytesBecomeTheArtworkUnchecked)
{
    QTemporaryDir root;
    // Makes a record titled "Front", the name the failure messages below begin with. The path is
    // relative to the root that is passed to coverArtData.
    auto asset = [](WorkspaceAssetKind kind, const QString& type, const QString& path) {
        auto a = std::make_unique<WorkspaceAsset>();
        a->setKind(kind);
        a->title = QStringLiteral("Front");
        a->contentTypeIdentifier = type;
        a->storageRelativePath = path;
        return a;
    };
    // Larger than any cap a cover might be held to, and no image a player knows.
    const QByteArray large = QByteArray("GIF89a") + QByteArray(21 * 1024 * 1024, 'x');
    ASSERT_TRUE(test::writeFile(root.filePath(QStringLiteral("cover.png")), pngBytes()));
    ASSERT_TRUE(test::writeFile(root.filePath(QStringLiteral("cover.bin")), QByteArray("not an image at all")));
    ASSERT_TRUE(test::writeFile(root.filePath(QStringLiteral("cover.gif")), large));

    const struct {
        const char* file;
        QByteArray bytes;
    } covers[] = {{"cover.png", pngBytes()}, {"cover.bin", QByteArray("not an image at all")}, {"cover.gif", large}};
    for (const auto& cover : covers) {
        SCOPED_TRACE(cover.file);
        auto a = asset(WorkspaceAssetKind::cover, QStringLiteral("public.data"), QString::fromLatin1(cover.file));
        // The content type is "public.data" for all three files, so being a cover is enough by
        // itself to be eligible.
        EXPECT_TRUE(AudiobookCoverArtValidator::isEligible(*a));
        const AudiobookCoverArtResult result = AudiobookCoverArtValidator::coverArtData(*a, root.path());
        EXPECT_TRUE(result.isSuccess()) << result.failureMessage.toStdString();
        // Compared inside EXPECT_TRUE so that a failure does not print 21 megabytes of picture.
        EXPECT_TRUE(result.data == cover.bytes);
    }

    // The path leads to a real PNG, yet the asset is refused: the kind and type in the record
    // decide, not the bytes of the file.
    auto notImage = asset(WorkspaceAssetKind::research, QStringLiteral("com.adobe.pdf"), QStringLiteral("cover.png"));
    EXPECT_EQ(AudiobookCoverArtValidator::coverArtData(*notImage, root.path()).failureMessage,
              QStringLiteral("Front is not an eligible audiobook cover image."));
    // This asset is eligible and only its file is absent, which gives a different message. It
    // tells the author that the audiobook was still made.
    auto missing = asset(WorkspaceAssetKind::image, QStringLiteral("public.png"), QStringLiteral("gone.png"));
    EXPECT_EQ(AudiobookCoverArtValidator::coverArtData(*missing, root.path()).failureMessage,
              QStringLiteral("Front could not be read, so the audiobook was exported without cover art."));
    // Kind and type would both be accepted here, so the refusal has to come from the path, which
    // climbs out of the root.
    auto escaping = asset(WorkspaceAssetKind::cover, QStringLiteral("public.png"), QStringLiteral("../../etc/passwd"));
    EXPECT_FALSE(AudiobookCoverArtValidator::coverArtData(*escaping, root.path()).isSuccess());

    // A map is accepted through its content type, even though "public.image.custom" is not the
    // name of a common picture format.
    EXPECT_TRUE(AudiobookCoverArtValidator::isEligible(*asset(WorkspaceAssetKind::map, QStringLiteral("public.image.custom"), {})));

    // Blank options come out as empty values, the same as having no title and no cover.
    const AudiobookExportOptions blank{QStringLiteral(" \n"), QStringLiteral("  "), std::nullopt};
    EXPECT_TRUE(blank.metadata().title.isEmpty());
    EXPECT_TRUE(blank.metadata().artwork.isEmpty());
}
