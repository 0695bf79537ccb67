#pragma once
// Reading aloud and narrated exports: the voice language, the voice and how it speaks.

#include "platform/Preference.h"
#include "platform/speech/SpeechTypes.h"

namespace mirefell {

struct ReadAloudPreferences {
    static inline const Preference<QString> languageCode{"tts.selectedLanguageCode", QStringLiteral("en-US")};
    // Absent (or empty) when no voice was chosen: the language's first voice speaks.
    static inline const Preference<QString> voiceIdentifier{"tts.selectedVoiceIdentifier", QString()};
    static inline const Preference<double> speechRate{"tts.speechRate", double(SpeechRate::defaultRate)};
    static inline const Preference<double> pitchMultiplier{"tts.pitchMultiplier", 1.0};
    static inline const Preference<double> volume{"tts.volume", 1.0};

    // Whether a changed key is one of this group's.
    static bool isReadAloudKey(const QString& key) { return key.startsWith(QLatin1String("tts.")); }
};

} // namespace mirefell
