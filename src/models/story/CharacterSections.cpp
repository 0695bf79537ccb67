/*
 * Generates the JSON reading and writing of the three character profile sections from one field
 * list per section. Each list is a macro that applies another macro to its type and name pairs,
 * once to read and once to write, so both directions cover the same fields. Reading anything but a
 * JSON object throws a DecodingError.
 */
#include "models/story/CharacterSections.h"

namespace mirefell {

// Each section's fields, listed once for both directions.
#define MIREFELL_SECTION_CODING(Type, FIELDS)                  \
    Type Type::fromJson(const json::Json& j)                   \
    {                                                          \
        if (!j.is_object())                                    \
            throw json::DecodingError("expected an object");   \
        Type s;                                                \
        FIELDS(MIREFELL_SECTION_READ)                          \
        return s;                                              \
    }                                                          \
    json::OrderedJson Type::toJson() const                     \
    {                                                          \
        json::OrderedJson j = json::OrderedJson::object();     \
        FIELDS(MIREFELL_SECTION_WRITE)                         \
        return j;                                              \
    }
// The field name doubles as the JSON key: X(QString, height) becomes s.height =
// json::optional<QString>(j, "height"). Renaming a field therefore changes the key, and data
// stored under the old one is no longer found.
#define MIREFELL_SECTION_READ(T, name) s.name = json::optional<T>(j, #name);
#define MIREFELL_SECTION_WRITE(T, name) json::put(j, #name, name);

// The types here are those inside the optionals of the struct, and must change together with them.
#define PHYSICAL(X) X(QString, appearance) X(QString, height) X(QString, build) X(QString, hairColor) \
    X(QString, eyeColor) X(QString, skinTone) X(QString, age) X(QStringList, distinguishingFeatures)
#define PERSONALITY(X) X(QStringList, traits) X(QStringList, motivations) X(QStringList, fears) \
    X(QStringList, strengths) X(QStringList, weaknesses) X(QStringList, speechPatterns) \
    X(QStringList, habits) X(QStringList, mannerisms)
#define BACKGROUND(X) X(QString, birthplace) X(QString, occupation) X(QString, education) \
    X(QStringList, skills) X(QString, backstory)

MIREFELL_SECTION_CODING(CharacterPhysical, PHYSICAL)
MIREFELL_SECTION_CODING(CharacterPersonality, PERSONALITY)
MIREFELL_SECTION_CODING(CharacterBackground, BACKGROUND)

} // namespace mirefell
