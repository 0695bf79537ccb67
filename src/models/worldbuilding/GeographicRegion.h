/*
 * Describes places of an invented world as a stored record, together with the enums and JSON
 * sections it is built from. Each enum comes with a table of texts and a default case, and the
 * record keeps the chosen case in a `...Raw` string field. Lists and sections sit in DataField
 * members. The views at the end of the class are built on those same fields, so the fields hold
 * the state and the views give typed access to it.
 */
#pragma once

#include "models/worldbuilding/WorldbuildingRecord.h"

namespace mirefell {

// An enumerator carries no text of its own, so a new case needs a row in the table below as well.
enum class RegionType {
    continent,
    country,
    kingdom,
    empire,
    province,
    city,
    town,
    village,
    district,
    wilderness,
    ocean,
    island,
    mountain,
    forest,
    desert,
    plane,
    other,
};

template <>
struct EnumTable<RegionType> {
    // Columns go by position: enumerator, identifier, label, symbol name. Identifier and label are
    // not interchangeable: ocean has "ocean" for the one and "Ocean/Sea" for the other.
    static constexpr EnumCase<RegionType> cases[] = {
        {RegionType::continent, "continent", "Continent", "globe.americas.fill"},
        {RegionType::country, "country", "Country", "flag.fill"},
        {RegionType::kingdom, "kingdom", "Kingdom", "crown.fill"},
        {RegionType::empire, "empire", "Empire", "building.columns.fill"},
        {RegionType::province, "province", "Province", "map.fill"},
        {RegionType::city, "city", "City", "building.2.crop.circle.fill"},
        {RegionType::town, "town", "Town", "house.fill"},
        {RegionType::village, "village", "Village", "house.lodge.fill"},
        {RegionType::district, "district", "District", "square.grid.2x2.fill"},
        {RegionType::wilderness, "wilderness", "Wilderness", "leaf.fill"},
        {RegionType::ocean, "ocean", "Ocean/Sea", "water.waves"},
        {RegionType::island, "island", "Island", "circle.fill"},
        {RegionType::mountain, "mountain", "Mountain/Range", "mountain.2.fill"},
        {RegionType::forest, "forest", "Forest", "tree.fill"},
        {RegionType::desert, "desert", "Desert", "sun.max.fill"},
        {RegionType::plane, "plane", "Plane/Dimension", "sparkles"},
        {RegionType::other, "other", "Other", "mappin.circle.fill"},
    };
};
template <>
struct worldbuilding::DefaultCase<RegionType> {
    // Used twice: as the constructor's default argument and, through defaultRaw, as the starting
    // value of `regionTypeRaw`. Changing it here keeps both in step.
    static constexpr auto value = RegionType::country;
};

enum class ClimateType { tropical, arid, mediterranean, temperate, continental, polar, alpine, oceanic, magical, varied, other };

template <>
struct EnumTable<ClimateType> {
    // Rows stop after the label, which leaves the remaining EnumCase columns at their defaults;
    // climates name no symbol, unlike region types.
    static constexpr EnumCase<ClimateType> cases[] = {
        {ClimateType::tropical, "tropical", "Tropical"},
        {ClimateType::arid, "arid", "Arid/Desert"},
        {ClimateType::mediterranean, "mediterranean", "Mediterranean"},
        {ClimateType::temperate, "temperate", "Temperate"},
        {ClimateType::continental, "continental", "Continental"},
        {ClimateType::polar, "polar", "Polar/Arctic"},
        {ClimateType::alpine, "alpine", "Alpine/Mountain"},
        {ClimateType::oceanic, "oceanic", "Oceanic"},
        {ClimateType::magical, "magical", "Magical/Unnatural"},
        {ClimateType::varied, "varied", "Varied"},
        {ClimateType::other, "other", "Other"},
    };
};
template <>
struct worldbuilding::DefaultCase<ClimateType> {
    static constexpr auto value = ClimateType::temperate;
};

// All members are optional, so a list that was not given (nullopt) stays distinct from one that is
// given but empty.
struct GeographyDetails {
    std::optional<QStringList> terrain;
    std::optional<QStringList> landforms;
    std::optional<QStringList> bodies_of_water; // the one key of the section written in snake case
    std::optional<QStringList> vegetation;
    std::optional<QStringList> wildlife;
    std::optional<QStringList> naturalResources;
    std::optional<QStringList> naturalHazards;
    std::optional<QStringList> seasons;
    // Member names double as JSON keys, so renaming a member changes the key, and a new member has
    // to be listed here too.
    MIREFELL_JSON_FIELDS(GeographyDetails, terrain, landforms, bodies_of_water, vegetation, wildlife,
                         naturalResources, naturalHazards, seasons)
};

struct RegionDemographics {
    // Text rather than a number, so that "about 40,000" fits; code that wants to sum or sort
    // populations has to parse it first.
    std::optional<QString> population;
    std::optional<QString> populationDensity;
    std::optional<QStringList> dominantRaces;
    std::optional<QStringList> minorities;
    std::optional<QStringList> languages;
    std::optional<QString> lifeExpectancy;
    MIREFELL_JSON_FIELDS(RegionDemographics, population, populationDensity, dominantRaces, minorities, languages,
                         lifeExpectancy)
};

// One notable place inside a region.
struct PointOfInterest {
    // A fresh id is made only when none is supplied. Copying a point copies its id as well, so a
    // duplicate meant as a separate place needs a new one.
    QString id = Uuid::make();
    QString name;
    QString type; // free text
    std::optional<QString> description;
    std::optional<QString> significance;
    // Holds a bare id that does not tell which kind of entity it refers to.
    std::optional<QString> linkedEntityId;
    MIREFELL_JSON_FIELDS(PointOfInterest, id, name, type, description, significance, linkedEntityId)
};

// A place of the world of any size, from a continent to a village or another plane.
// `parentRegionId` and `linkedChildRegionIds` are kept independently of each other.
class GeographicRegion final : public store::Record {
    MIREFELL_RECORD(GeographicRegion)
public:
    // With all three arguments defaulted this is also the default constructor; `explicit` stops a
    // plain QString from turning into a region unnoticed.
    explicit GeographicRegion(const QString& name = QString(),
                              RegionType regionType = worldbuilding::DefaultCase<RegionType>::value,
                              const std::optional<QString>& documentId = std::nullopt);

    store::Field<QString> name{this, "name"};
    worldbuilding::DataField alternateNames{this, "alternateNames"};
    store::Field<std::optional<QString>> regionDescription{this, "regionDescription"};
    store::Field<std::optional<QString>> history{this, "history"};
    store::Field<QString> regionTypeRaw{this, "regionTypeRaw", worldbuilding::defaultRaw<RegionType>()};
    store::Field<QString> climateTypeRaw{this, "climateTypeRaw", worldbuilding::defaultRaw<ClimateType>()};
    // Because the two directions are independent, moving a village from one region to another
    // takes three edits: this id, the old parent's child list and the new parent's.
    store::Field<std::optional<QString>> parentRegionId{this, "parentRegionId"};
    // New regions all start at 0 and so tie until a position is assigned.
    store::Field<qint64> displayOrder{this, "displayOrder", 0};
    worldbuilding::DataField geographyData{this, "geographyData"};
    store::Field<std::optional<QString>> size{this, "size"};
    store::Field<std::optional<QString>> borders{this, "borders"};
    worldbuilding::DataField referenceImageData{this, "referenceImageData"};
    store::Field<std::optional<QString>> referenceImageName{this, "referenceImageName"};
    worldbuilding::DataField demographicsData{this, "demographicsData"};
    // An id, whereas `currentRuler` is plain text; neither is derived from the other.
    store::Field<std::optional<QString>> rulingFactionId{this, "rulingFactionId"};
    store::Field<std::optional<QString>> governmentDescription{this, "governmentDescription"};
    store::Field<std::optional<QString>> currentRuler{this, "currentRuler"};
    worldbuilding::DataField pointsOfInterestData{this, "pointsOfInterestData"};
    store::Field<std::optional<QString>> currentStatus{this, "currentStatus"};
    worldbuilding::DataField knownFor{this, "knownFor"};
    worldbuilding::DataField dangers{this, "dangers"};
    MIREFELL_WORLDBUILDING_SCOPE
    store::Field<std::optional<QString>> worldSettingId{this, "worldSettingId"};
    // The linked id lists have no typed view at the end of the class, so callers work with the
    // DataField itself.
    worldbuilding::DataField linkedCultureIds{this, "linkedCultureIds"};
    worldbuilding::DataField linkedFactionIds{this, "linkedFactionIds"};
    worldbuilding::DataField linkedLocationIds{this, "linkedLocationIds"};
    worldbuilding::DataField linkedChildRegionIds{this, "linkedChildRegionIds"};
    MIREFELL_WORLDBUILDING_TIMESTAMPS
    store::Field<std::optional<QString>> notes{this, "notes"};

    // The views must stay below the fields they are built from, since members are initialised in
    // declaration order. They take no key, as they are not fields of their own.
    worldbuilding::Kind<RegionType> regionType{regionTypeRaw};
    worldbuilding::Kind<ClimateType> climateType{climateTypeRaw};
    worldbuilding::Section<GeographyDetails> geography{geographyData};
    worldbuilding::Section<RegionDemographics> demographics{demographicsData};
    worldbuilding::ItemList<PointOfInterest> pointsOfInterest{pointsOfInterestData};
    // The plain name already belongs to the DataField, hence the `List` suffix on the three text
    // views.
    worldbuilding::TextList alternateNamesList{alternateNames};
    worldbuilding::TextList knownForList{knownFor};
    worldbuilding::TextList dangersList{dangers};
};

} // namespace mirefell
