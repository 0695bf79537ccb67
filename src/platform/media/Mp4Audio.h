#pragma once
// AAC audio in MPEG-4 files (the M4A file type), written with the FFmpeg libraries:
// - Mp4AacWriter encodes mono 16-bit PCM to AAC as it arrives, so a book's audio is never
//   held in memory;
// - copyWithChapters() copies a file's audio unchanged into a new file with a chapter-list text
//   track (one text sample per chapter) and title, artist and artwork metadata;
// - mp4AudioDuration() reads the length of a file's audio track.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

struct MediaError {
    QString message;
    QString description() const { return message; }
};

// File-level metadata: blank texts and empty artwork are left out. Artwork bytes of any image
// format are stored unchanged.
struct Mp4Metadata {
    QString title;
    QString artist;
    QByteArray artwork;
};

// A length of media time: value / timeScale seconds.
struct MediaTime {
    qint64 value = 0;
    int timeScale = 1;
    double seconds() const { return timeScale > 0 ? double(value) / timeScale : 0.0; }
};

// One chapter of the chapter track: its title bytes (UTF-8, 1 to 65535 bytes, written as they
// are) and its time range in units of `timeScale`.
struct Mp4Chapter {
    QByteArray titleUtf8;
    qint64 start = 0;
    qint64 end = 0;
};

class Mp4AacWriter {
public:
    ~Mp4AacWriter();
    // Creates `path` (replacing a file there) for mono audio at `sampleRate`.
    static std::unique_ptr<Mp4AacWriter> create(const QString& path, int sampleRate,
                                                const std::optional<Mp4Metadata>& metadata, MediaError* error);

    bool write(const qint16* samples, int count, MediaError* error);
    // Flushes the encoder and closes the file. Without it the file is incomplete.
    bool finish(MediaError* error);
    // Seconds spent in the encoder and the muxer.
    double encodingSeconds() const;

private:
    Mp4AacWriter();
    struct Private;
    std::unique_ptr<Private> d;
};

// The duration of the first audio track of `path`, in the track's own time scale.
std::optional<MediaTime> mp4AudioDuration(const QString& path, MediaError* error);
// True when `path` has an audio track.
bool mp4HasAudio(const QString& path);

// Copies the first audio track of `source` packet by packet into `destination` (an M4A-type
// file), adds the chapters as a chapter-list text track timed in units of `timeScale`, and the
// metadata when given. `cancel`, when set, stops the copy (the result is then false with an
// empty message). The caller removes a partial destination.
bool copyWithChapters(const QString& source, const QString& destination, const std::vector<Mp4Chapter>& chapters,
                      int timeScale, const std::optional<Mp4Metadata>& metadata, const std::atomic_bool* cancel,
                      MediaError* error);

} // namespace mirefell
