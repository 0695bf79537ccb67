#pragma once
// Where an audiobook's chapters are, what each section of the narration speaks, and the chapter
// list inside the file: one text sample per chapter, timed from chapter start to chapter start.

#include "platform/media/Mp4Audio.h"
#include "platform/text/AttributedString.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

enum class AudioNarrationFileFormat { narration, audiobook };
QString fileExtension(AudioNarrationFileFormat format); // "m4a", "m4b"

struct AudiobookChapter {
    QString title;
    TextRange textRange;
    bool operator==(const AudiobookChapter&) const = default;
};

struct AudiobookChapterMarker {
    QString title;
    TextRange textRange;
    double startTime = 0; // seconds from the start of the narration
    bool operator==(const AudiobookChapterMarker&) const = default;
};

struct AudiobookSynthesisSection {
    std::optional<AudiobookChapter> chapter;
    QString text;
    bool operator==(const AudiobookSynthesisSection&) const = default;
};

class AudiobookChapterBuilder {
public:
    // One chapter per outline heading, from the heading to the next one (or the end).
    static std::vector<AudiobookChapter> chapters(const AttributedString& text);
};

// One entry of the chapter timeline, in seconds.
struct AudiobookTimelineEntry {
    QString title;
    double start = 0;
    double end = 0;
    bool operator==(const AudiobookTimelineEntry&) const = default;
};

namespace AudiobookChapterTrack {

// The sections a narration speaks. A narration, or an audiobook without headings, is one
// section of the whole text; an audiobook with chapters speaks one section per chapter, and the
// text before the first heading is not spoken.
std::vector<AudiobookSynthesisSection> sections(const AttributedString& content, AudioNarrationFileFormat format);

// The title bytes of a chapter sample: trimmed, UTF-8, at most 65,535 bytes cut on a whole
// character. Empty for a blank title.
QByteArray utf8TitleBytes(const QString& title);
// The whole sample: big-endian title length, title, then the 12-byte "encd" atom (encoding
// 256). None for a blank title.
std::optional<QByteArray> textSample(const QString& title);

// The chapter timeline over audio of `durationSeconds`: blank titles dropped, markers in
// start-time order (stable), each entry from its start (clamped to the audio) to the next
// marker's start or the end; entries that would be empty are left out.
std::vector<AudiobookTimelineEntry> timeline(const std::vector<AudiobookChapterMarker>& markers, double durationSeconds);

// The chapters of the text track in units of the returned time scale: the duration's own
// scale, at least 600. Empty when the duration is not positive or no marker yields an entry.
std::vector<Mp4Chapter> trackChapters(const std::vector<AudiobookChapterMarker>& markers, MediaTime duration,
                                      int* timeScale);

// One timed title of the chapter timeline as timed metadata: the trimmed title (UTF-8 text,
// language "en-US", locale "en_US") over [start, end) in units of `timeScale` (always 600).
struct AudiobookChapterMetadataGroup {
    QString title;
    QString dataType = QStringLiteral("com.apple.metadata.datatype.UTF-8");
    QString extendedLanguageTag = QStringLiteral("en-US");
    QString locale = QStringLiteral("en_US");
    qint64 start = 0;
    qint64 end = 0;
    int timeScale = 600;
    bool operator==(const AudiobookChapterMetadataGroup&) const = default;
};

// The chapter timeline over audio of `duration` as timed metadata groups, one per entry, timed
// at scale 600 whatever the duration's scale. None when the duration is not positive.
std::vector<AudiobookChapterMetadataGroup> audiobookChapterMetadataGroups(const std::vector<AudiobookChapterMarker>& markers,
                                                                          MediaTime duration);

// The text track's sample description as the chapter list wants it, in the QuickTime text
// layout after the 16-byte sample entry header: display flags 1, justification 1, background
// colour, text box, style and foreground colour 0, an empty font name.
QByteArray textSampleDescriptionFields();

// Rewrites the sample description of every text track of the MPEG-4 file `mp4` with
// textSampleDescriptionFields(), fixing the sizes of the boxes around it and, when the movie
// box stands before the media data, every chunk offset. False (the bytes untouched) when the
// file holds no text track or its boxes cannot be followed.
bool patchTextSampleDescriptions(QByteArray& mp4);

} // namespace AudiobookChapterTrack

} // namespace mirefell
