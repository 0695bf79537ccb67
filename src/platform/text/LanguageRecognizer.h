#pragma once

#include <QString>

#include <optional>

namespace mirefell {

// The language of a text, by CLD2. Codes are CLD2's ISO 639-1 codes ("en", "fr", "de").
// Pure functions of the text: safe from any thread at once.
class LanguageRecognizer {
public:
    struct Hypothesis {
        QString language;
        // CLD2's share of the text for the language, as a fraction, when CLD2 calls its guess
        // reliable; 0 when it does not.
        double probability = 0;
    };

    // CLD2's best guess, reliable or not; none when the text holds no letters CLD2 can place.
    static std::optional<QString> dominantLanguage(const QString& text);
    // The most likely language with its probability; none as for dominantLanguage.
    static std::optional<Hypothesis> topHypothesis(const QString& text);
    // "fr" of "fr_CA" or "fr-CA".
    static QString languageCode(const QString& identifier);
};

} // namespace mirefell
