#pragma once

// The optional physical, personality and background sections of a character profile, each
// stored as one JSON object whose keys are the field names; absent fields are left out.

#include "platform/KeyedJson.h"

namespace mirefell {

struct CharacterPhysical {
    std::optional<QString> appearance;
    std::optional<QString> height;
    std::optional<QString> build;
    std::optional<QString> hairColor;
    std::optional<QString> eyeColor;
    std::optional<QString> skinTone;
    std::optional<QString> age;
    std::optional<QStringList> distinguishingFeatures;

    MIREFELL_JSON_FIELDS(CharacterPhysical, appearance, height, build, hairColor, eyeColor, skinTone, age,
                         distinguishingFeatures)
};

struct CharacterPersonality {
    std::optional<QStringList> traits;
    std::optional<QStringList> motivations;
    std::optional<QStringList> fears;
    std::optional<QStringList> strengths;
    std::optional<QStringList> weaknesses;
    std::optional<QStringList> speechPatterns;
    std::optional<QStringList> habits;
    std::optional<QStringList> mannerisms;

    MIREFELL_JSON_FIELDS(CharacterPersonality, traits, motivations, fears, strengths, weaknesses, speechPatterns,
                         habits, mannerisms)
};

struct CharacterBackground {
    std::optional<QString> birthplace;
    std::optional<QString> occupation;
    std::optional<QString> education;
    std::optional<QStringList> skills;
    std::optional<QString> backstory;

    MIREFELL_JSON_FIELDS(CharacterBackground, birthplace, occupation, education, skills, backstory)
};

} // namespace mirefell
