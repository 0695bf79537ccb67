#pragma once
// The process's one espeak-ng engine. espeak-ng keeps a single global synthesis state per
// process, so every synthesis takes the engine in turn: one utterance at a time, whatever
// thread asks. Callers run synthesis on worker threads of their own, never on the GUI thread.

#include "platform/speech/SpeechTypes.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace mirefell {

class EspeakEngine {
public:
    static EspeakEngine& shared();

    // True once espeak-ng has found its data; errorString() says why not otherwise.
    bool isAvailable();
    QString errorString();
    // Mono signed 16-bit samples at this rate (22,050 Hz for espeak-ng).
    int sampleRate();

    // The installed voices, in the engine's order. A voice's language tag is the first language
    // the voice names, written "en-US".
    QList<SpeechVoice> voices();
    // The voice with this identifier, else the first voice of the language tag (exact match,
    // then the same primary language), else none.
    std::optional<SpeechVoice> voice(const std::optional<QString>& identifier, const QString& languageCode);

    // Receives the samples of one utterance as they are made, with the words whose sound
    // starts within them (ranges in UTF-16 code units of the utterance's text; samples counted
    // from the start of the utterance). Returning false stops the synthesis.
    using Sink = std::function<bool(const qint16* samples, int count, const std::vector<SpeechWordEvent>& words)>;

    enum class Result { finished, stopped, failed };
    // Speaks `utterance` into `sink`, blocking the calling thread until done. `stop`, when
    // given, is polled between blocks; setting it ends the synthesis with `stopped`.
    Result synthesize(const SpeechUtterance& utterance, const Sink& sink, const std::atomic_bool* stop = nullptr);

private:
    EspeakEngine() = default;
    bool initializeLocked();

    std::mutex m_mutex;
    bool m_initialized = false;
    bool m_available = false;
    int m_sampleRate = 22050;
    QString m_error;
    QList<SpeechVoice> m_voices;
};

// The UTF-16 offset of each code point of `text`, plus the length at the end: word positions
// of the engine count code points, the document counts UTF-16 units.
std::vector<int> codePointOffsets(const QString& text);

} // namespace mirefell
