#pragma once
// Values shared by the speech engine layers: a voice, the settings of one utterance, and a word
// that the engine is about to speak.

#include <QString>

#include <optional>

namespace mirefell {

// One installed voice: identifier (stable, e.g. "gmw/en-US"), display name and language tag
// in the "en-US" form.
struct SpeechVoice {
    QString identifier;
    QString name;
    QString languageCode;
    bool operator==(const SpeechVoice&) const = default;
};

// What to say and how. `rate` is on the engine's own scale (SpeechRate below), the pitch
// multiplier 0.5 to 2.0 and the volume 0 to 1; the engine clamps what lies outside.
struct SpeechUtterance {
    QString text;
    std::optional<QString> voiceIdentifier;
    QString languageCode = QStringLiteral("en-US");
    float rate = 0.5f;
    float pitchMultiplier = 1.0f;
    float volume = 1.0f;
};

// The engine's speech-rate scale: 0 is the slowest speech, 1 the fastest, 0.5 a natural pace.
namespace SpeechRate {
inline constexpr float minimum = 0.0f;
inline constexpr float defaultRate = 0.5f;
inline constexpr float maximum = 1.0f;
} // namespace SpeechRate

// A word the engine is about to speak: its range in the utterance's text (UTF-16 code units)
// and the sample at which its sound begins.
struct SpeechWordEvent {
    int location = 0;
    int length = 0;
    qint64 sample = 0;
    bool operator==(const SpeechWordEvent&) const = default;
};

} // namespace mirefell
