#pragma once
// AudioNarrationExportService renders a draft to spoken audio and hands back a finished file: a
// narration (AAC in an MPEG-4 audio file, ".m4a") or an audiobook (".m4b") with a chapter-list
// text track, title, author and cover art. The voice settings are the author's read-aloud
// settings, so an export sounds like the read-aloud bar.
//
// The text is spoken section by section, in sentence-packed chunks of at most 700 code units;
// the speech samples are encoded to AAC while they are made (never gathered in memory) on a
// worker thread, and an audiobook's audio is then copied unchanged into a file with its chapter
// track. All work files live in a private temporary folder ("Mirefell_AudioExport_" + UUID): a
// failed or cancelled export leaves nothing behind, a successful one leaves the folder holding
// the output file alone, which the caller moves to the author's destination.
//
// A second export started while one runs is not refused: the two share the published state, the
// first to end resets it, and cancelling stops every running export. The service's state lives
// on the main thread; nothing there waits on the speech engine or the encoder.

#include "platform/Expected.h"
#include "services/audio/AudiobookChapters.h"
#include "services/audio/AudiobookCoverArtValidator.h"
#include "services/audio/TextToSpeechService.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>

namespace mirefell {

class Settings;
class WritingDocument;

struct AudioExportError {
    enum class Kind {
        noContent,            // "No text available for audio export."
        failedToCreateOutput, // "Failed to generate audio narration file."
        failedToEncodeOutput, // "Failed to encode audio narration as an M4A file."
        cancelled,            // a silent stop
        other,                // a file-system or media error, with its own message
    };
    Kind kind = Kind::other;
    QString message; // for `other`

    static AudioExportError of(Kind kind) { return {kind, {}}; }
    QString description() const;
    bool isCancellation() const { return kind == Kind::cancelled; }
    bool operator==(const AudioExportError&) const = default;
};

struct AudioExportResult {
    QString filePath;
};

// Where an export's time went (seconds); synthesis and encoding overlap.
struct AudioNarrationTimings {
    double synthesis = 0;
    double encoding = 0;
    double chapters = 0;
    double total = 0;
    double audioSeconds = 0;
};

class AudioNarrationExportService : public QObject {
    Q_OBJECT
public:
    static constexpr int maxChunkLength = 700;
    using Result = Expected<AudioExportResult, AudioExportError>;

    static AudioNarrationExportService& shared();
    explicit AudioNarrationExportService(QObject* parent = nullptr);
    ~AudioNarrationExportService() override;

    // The document's plain text as a narration, with the stored read-aloud settings.
    QCoro::Task<Result> exportDocument(const WritingDocument& document);
    // A plain string as a narration, with exactly the given file name and settings.
    QCoro::Task<Result> exportText(const QString& text, const QString& fileName,
                                   const TextToSpeechService::Configuration& configuration);
    // The document as an audiobook, chapters from its headings.
    QCoro::Task<Result> exportAudiobook(const WritingDocument& document, const std::optional<AudiobookExportOptions>& options);
    // The pipeline itself.
    QCoro::Task<Result> exportContent(const AttributedString& content, const QString& fileName,
                                      const TextToSpeechService::Configuration& configuration,
                                      AudioNarrationFileFormat format,
                                      const std::optional<AudiobookExportOptions>& options);
    // Stops the running exports; each ends with the cancellation error and removes its files.
    void cancelExport();

    bool isExporting() const { return m_isExporting; }
    double exportProgress() const { return m_exportProgress; }
    const std::vector<AudiobookChapterMarker>& lastAudiobookChapterMarkers() const { return m_lastMarkers; }
    const AudioNarrationTimings& lastTimings() const { return m_lastTimings; }

    // The read-aloud settings ("tts." keys) as a configuration, clamped.
    static TextToSpeechService::Configuration loadTTSConfigurationFromDefaults(const Settings& defaults);
    static QString sanitizeFilename(const QString& name);

    // Copies `source`'s audio unchanged into `destination` with the markers' chapter track and,
    // when options are given, their title, artist and cover. No chapter entry (no positive
    // duration, no usable marker) succeeds without writing anything. Any failure after the
    // destination was touched removes it. Blocking; runs off the main thread.
    static Expected<void, AudioExportError> writeAudiobookChapterTrack(
        const QString& source, const QString& destination, const std::vector<AudiobookChapterMarker>& markers,
        const std::optional<AudiobookExportOptions>& options, const std::atomic_bool* cancel = nullptr);

signals:
    void isExportingChanged(bool exporting);
    void exportProgressChanged(double progress);

private:
    struct Job;
    void setExporting(bool value);
    void setProgress(double value);

    bool m_isExporting = false;
    double m_exportProgress = 0;
    std::vector<AudiobookChapterMarker> m_lastMarkers;
    AudioNarrationTimings m_lastTimings;
    std::vector<std::shared_ptr<Job>> m_jobs; // the exports running, newest last
};

} // namespace mirefell
