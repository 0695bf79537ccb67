/*
 * Defines the head record of a world with its genre and scale kinds and two optional groups of
 * details. Single kinds are kept as raw text, while secondary genres, rules and overview are each
 * kept as one JSON value in a byte field. The views at the end of the record decode those fields
 * on every read and replace the whole stored value on assignment, so two edits made from separate
 * earlier reads do not merge: the later one wins.
 */
#pragma once

#include "models/worldbuilding/WorldbuildingRecord.h"

namespace mirefell {

enum class WorldGenre { fantasy, scienceFiction, historical, contemporary, horror, postApocalyptic, steampunk, urban, mythological, custom };

template <>
struct EnumTable<WorldGenre> {
    static constexpr EnumCase<WorldGenre> cases[] = {
        {WorldGenre::fantasy, "fantasy", "Fantasy", "wand.and.stars"},
        {WorldGenre::scienceFiction, "science_fiction", "Science Fiction", "sparkles"},
        {WorldGenre::historical, "historical", "Historical", "scroll.fill"},
        {WorldGenre::contemporary, "contemporary", "Contemporary", "building.2.fill"},
        {WorldGenre::horror, "horror", "Horror", "moon.fill"},
        {WorldGenre::postApocalyptic, "post_apocalyptic", "Post-Apocalyptic", "bolt.trianglebadge.exclamationmark.fill"},
        {WorldGenre::steampunk, "steampunk", "Steampunk", "gearshape.2.fill"},
        {WorldGenre::urban, "urban", "Urban", "building.fill"},
        {WorldGenre::mythological, "mythological", "Mythological", "laurel.leading"},
        {WorldGenre::custom, "custom", "Custom", "star.fill"},
    };
};
template <>
struct worldbuilding::DefaultCase<WorldGenre> {
    // Serves as the constructor's default, the initial genreRaw and the reading of unknown text,
    // so changing it also changes how records with unrecognized genres read.
    static constexpr auto value = WorldGenre::fantasy;
};

enum class WorldScale { local, regional, continental, planetary, multiWorld, galactic, multiversal };

template <>
struct EnumTable<WorldScale> {
    // The raw text is matched exactly: "multi_world" gives multiWorld, while "multiWorld" matches
    // no row and reads as regional.
    static constexpr EnumCase<WorldScale> cases[] = {
        {WorldScale::local, "local", "Local"},
        {WorldScale::regional, "regional", "Regional"},
        {WorldScale::continental, "continental", "Continental"},
        {WorldScale::planetary, "planetary", "Planetary"},
        {WorldScale::multiWorld, "multi_world", "Multi-World"},
        {WorldScale::galactic, "galactic", "Galactic"},
        {WorldScale::multiversal, "multiversal", "Multiversal"},
    };
};
template <>
struct worldbuilding::DefaultCase<WorldScale> {
    static constexpr auto value = WorldScale::regional;
};

// Every member is optional, so a list that was never filled in can be told from one that is
// present but empty.
struct WorldRules {
    std::optional<QStringList> physicsRules;
    std::optional<QStringList> magicRules;
    std::optional<QString> technologyLevel; // free text
    std::optional<QStringList> socialNorms;
    std::optional<QStringList> taboos;
    std::optional<QStringList> uniqueMechanics;
    MIREFELL_JSON_FIELDS(WorldRules, physicsRules, magicRules, technologyLevel, socialNorms, taboos, uniqueMechanics)
};

struct WorldOverview {
    std::optional<QString> premise;
    std::optional<QString> tone;
    std::optional<QStringList> themes;
    std::optional<QStringList> conflicts;
    std::optional<QStringList> inspirations;
    MIREFELL_JSON_FIELDS(WorldOverview, premise, tone, themes, conflicts, inspirations)
};

// The head record of a story world: genre, scale, rules, overview and the ids of the magic
// systems, cultures, factions, regions and eras it gathers.
class WorldSetting final : public store::Record {
    MIREFELL_RECORD(WorldSetting)
public:
    // The default name repeats that of the name field because the constructor assigns its argument
    // over it; keep the two alike. An empty string passed in is stored as empty, not replaced by
    // "Untitled World".
    explicit WorldSetting(const QString& name = QStringLiteral("Untitled World"),
                          WorldGenre genre = worldbuilding::DefaultCase<WorldGenre>::value,
                          const std::optional<QString>& documentId = std::nullopt);

    store::Field<QString> name{this, "name", QStringLiteral("Untitled World")};
    store::Field<std::optional<QString>> tagline{this, "tagline"};
    store::Field<std::optional<QString>> worldDescription{this, "worldDescription"};
    store::Field<QString> genreRaw{this, "genreRaw", worldbuilding::defaultRaw<WorldGenre>()};
    // Entries that name no genre are skipped on reading: ["horror", "noir", "urban"] gives horror
    // and urban. Storing that result, as modify() does, drops "noir" for good, and isUnreadable()
    // gives no warning since the bytes are a valid list of texts.
    worldbuilding::DataField secondaryGenresData{this, "secondaryGenresData"};
    // The constructor takes no scale, so a new world is regional until scale is assigned.
    store::Field<QString> scaleRaw{this, "scaleRaw", worldbuilding::defaultRaw<WorldScale>()};
    worldbuilding::DataField rulesData{this, "rulesData"};
    worldbuilding::DataField overviewData{this, "overviewData"};
    // Shares the byte field type of the JSON fields, but no view is bound to it.
    worldbuilding::DataField referenceImageData{this, "referenceImageData"};
    store::Field<std::optional<QString>> referenceImageName{this, "referenceImageName"};
    MIREFELL_WORLDBUILDING_SCOPE
    MIREFELL_WORLDBUILDING_TIMESTAMPS
    store::Field<std::optional<QString>> notes{this, "notes"};
    // These id lists have no views; idList() reads an absent one as empty. A listed id may name no
    // existing record.
    worldbuilding::DataField linkedMagicSystemIds{this, "linkedMagicSystemIds"};
    worldbuilding::DataField linkedCultureIds{this, "linkedCultureIds"};
    worldbuilding::DataField linkedFactionIds{this, "linkedFactionIds"};
    worldbuilding::DataField linkedRegionIds{this, "linkedRegionIds"};
    worldbuilding::DataField linkedEraIds{this, "linkedEraIds"};

    worldbuilding::Kind<WorldGenre> genre{genreRaw};
    worldbuilding::Kind<WorldScale> scale{scaleRaw};
    // Duplicates stay, and the primary genre may be among them.
    worldbuilding::KindList<WorldGenre> secondaryGenres{secondaryGenresData};
    // Reads as std::nullopt when the bytes are absent, null or undecodable; isUnreadable() is true
    // only for the last. A change passed to modify() receives the optional itself, so it has to
    // create a WorldRules before setting a member when there is none.
    worldbuilding::Section<WorldRules> rules{rulesData};
    worldbuilding::Section<WorldOverview> overview{overviewData};
};

} // namespace mirefell
