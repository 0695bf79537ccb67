#pragma once
// TextToSpeechService reads a document's text aloud from any position and reports where it is:
// the playback state, the document offset reached, the fraction spoken and the document range of
// the word being heard (UTF-16 offsets of the document text), which the editor highlights.
//
// The text from the start position on is cut into sentence-packed utterances of at most 700
// code units, all queued at once; the synthesizer's word ranges, relative to one utterance, are
// mapped back to document offsets. One engine serves the whole application (shared()), so
// starting in one window stops reading in another. Main thread only; the synthesizer's reports
// arrive from its own threads and are handled here on the main thread.

#include "platform/speech/SpeechSynthesizer.h"
#include "platform/text/AttributedString.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <optional>

namespace mirefell {

enum class PlaybackState { idle, speaking, paused, interrupted };

enum class TextToSpeechError { emptyText, invalidStartIndex };
QString description(TextToSpeechError error);

// The read-aloud voice settings: language tag, optional voice, rate (on the engine's scale),
// pitch multiplier and volume.
struct TextToSpeechConfiguration {
    QString languageCode = QStringLiteral("en-US");
    std::optional<QString> voiceIdentifier;
    float rate = SpeechRate::defaultRate;
    float pitchMultiplier = 1.0f;
    float volume = 1.0f;

    TextToSpeechConfiguration() = default;
    // Clamps the rate, the pitch multiplier (0.5...2) and the volume (0...1); later
    // assignments to the fields are not clamped.
    TextToSpeechConfiguration(QString languageCode, std::optional<QString> voiceIdentifier, float rate = SpeechRate::defaultRate,
                  float pitchMultiplier = 1.0f, float volume = 1.0f);
    bool operator==(const TextToSpeechConfiguration&) const = default;
    SpeechUtterance utterance(const QString& text) const;
};

class TextToSpeechService : public QObject {
    Q_OBJECT
public:
    using Configuration = TextToSpeechConfiguration;

    static constexpr int maxChunkLength = 700;

    // The application's engine, speaking through espeak-ng; created on first use.
    static TextToSpeechService& shared();
    // An engine over another synthesizer (tests); it takes ownership.
    explicit TextToSpeechService(SpeechSynthesizer* synthesizer, QObject* parent = nullptr);
    ~TextToSpeechService() override;

    // Stops whatever is being read and reads `text` from `from` to its end.
    std::optional<TextToSpeechError> start(const QString& text, int from,
                                           const Configuration& configuration = Configuration());
    void stop(bool resetProgress);
    void pause();
    void resume();
    // The voices whose language tag equals `languageCode` exactly; all voices for none or "".
    QList<SpeechVoice> availableVoices(const std::optional<QString>& languageCode = std::nullopt) const;
    QList<SpeechVoice> allVoices() const;

    PlaybackState playbackState() const { return m_playbackState; }
    double progress() const { return m_progress; }
    qint64 spokenCharacterCount() const { return m_spokenCharacterCount; }
    std::optional<TextRange> currentWordRange() const { return m_currentWordRange; }
    SpeechSynthesizer* synthesizer() const { return m_synthesizer; }

signals:
    // Emitted on every assignment, also of an equal value.
    void playbackStateChanged(mirefell::PlaybackState state);
    void progressChanged(double progress);
    void spokenCharacterCountChanged(qint64 count);
    // The document range of the word being heard (UTF-16 offsets), or none.
    void currentWordRangeChanged(std::optional<mirefell::TextRange> range);
    // Speech could not be heard (for example, no sound device); reading has stopped.
    void errorOccurred(const QString& message);

private:
    void onStarted(quint64 id, int length);
    void onWord(quint64 id, int location, int rangeLength, int length);
    void onFinished(quint64 id, int length);
    void onCancelled(quint64 id);
    void onFailed(const QString& message);
    void updateProgress(quint64 id, int utteranceLength, std::optional<int> characterLocation);
    int chunkOffset(quint64 id) const;

    void publishState(PlaybackState state);
    void publishProgress(double value);
    void publishSpoken(qint64 value);
    void publishWord(std::optional<TextRange> range);

    SpeechSynthesizer* m_synthesizer;
    PlaybackState m_playbackState = PlaybackState::idle;
    double m_progress = 0;
    qint64 m_spokenCharacterCount = 0;
    std::optional<TextRange> m_currentWordRange;
    int m_baseStartIndex = 0;
    int m_totalCharacterCount = 0;
    std::map<quint64, int> m_chunkOffsetsByUtterance;
    quint64 m_nextUtteranceId = 1;
};

} // namespace mirefell

Q_DECLARE_METATYPE(mirefell::PlaybackState)
Q_DECLARE_METATYPE(std::optional<mirefell::TextRange>)
