/*
 * Describes a species as a stored record, with four enums that classify it and the structs that
 * fill its sections. Physical traits, lifecycle, abilities and society are single sections, while
 * relations and subspecies are lists of structs with their own ids. The record holds each of these
 * in a keyed data field and each classification as raw text, then declares typed views on them at
 * the end. Only the type can be chosen in the constructor; origin, intelligence and rarity are set
 * afterwards through their views. Views must stay below the fields they refer to, since members
 * are constructed in declaration order.
 */
#pragma once

#include "models/worldbuilding/WorldbuildingRecord.h"

namespace mirefell {

enum class SpeciesType {
    humanoid,
    beast,
    avian,
    aquatic,
    reptilian,
    insectoid,
    plant,
    elemental,
    spirit,
    construct,
    shapeshifter,
    composite,
    other,
};

template <>
struct EnumTable<SpeciesType> {
    // The label is not always the capitalised text: plant is shown as Plant-Based.
    static constexpr EnumCase<SpeciesType> cases[] = {
        {SpeciesType::humanoid, "humanoid", "Humanoid", "figure.stand"},
        {SpeciesType::beast, "beast", "Beast", "pawprint.fill"},
        {SpeciesType::avian, "avian", "Avian", "bird.fill"},
        {SpeciesType::aquatic, "aquatic", "Aquatic", "fish.fill"},
        {SpeciesType::reptilian, "reptilian", "Reptilian", "lizard.fill"},
        {SpeciesType::insectoid, "insectoid", "Insectoid", "ant.fill"},
        {SpeciesType::plant, "plant", "Plant-Based", "leaf.fill"},
        {SpeciesType::elemental, "elemental", "Elemental", "flame.fill"},
        {SpeciesType::spirit, "spirit", "Spirit", "wind"},
        {SpeciesType::construct, "construct", "Construct", "gearshape.fill"},
        {SpeciesType::shapeshifter, "shapeshifter", "Shapeshifter", "arrow.triangle.2.circlepath"},
        {SpeciesType::composite, "composite", "Composite", "square.on.square"},
        {SpeciesType::other, "other", "Other", "questionmark.circle.fill"},
    };
};
template <>
struct worldbuilding::DefaultCase<SpeciesType> {
    static constexpr auto value = SpeciesType::humanoid;
};

enum class SpeciesOrigin { natural, created, magical, engineered, evolved, extraterrestrial, dimensional, cursed, blessed, hybrid, unknown };

template <>
struct EnumTable<SpeciesOrigin> {
    // Labels say more than the texts: natural reads Natural Evolution, created reads Divine
    // Creation and cursed reads Cursed/Corrupted. evolved is a case of its own, separate from
    // natural despite that label.
    static constexpr EnumCase<SpeciesOrigin> cases[] = {
        {SpeciesOrigin::natural, "natural", "Natural Evolution", "leaf.fill"},
        {SpeciesOrigin::created, "created", "Divine Creation", "sun.max.fill"},
        {SpeciesOrigin::magical, "magical", "Magical Origin", "wand.and.stars"},
        {SpeciesOrigin::engineered, "engineered", "Engineered", "cpu.fill"},
        {SpeciesOrigin::evolved, "evolved", "Evolved", "arrow.triangle.branch"},
        {SpeciesOrigin::extraterrestrial, "extraterrestrial", "Extraterrestrial", "sparkles"},
        {SpeciesOrigin::dimensional, "dimensional", "Dimensional", "circle.hexagongrid.fill"},
        {SpeciesOrigin::cursed, "cursed", "Cursed/Corrupted", "moon.fill"},
        {SpeciesOrigin::blessed, "blessed", "Blessed/Elevated", "star.fill"},
        {SpeciesOrigin::hybrid, "hybrid", "Hybrid", "arrow.triangle.merge"},
        {SpeciesOrigin::unknown, "unknown", "Unknown", "questionmark.circle.fill"},
    };
};
template <>
struct worldbuilding::DefaultCase<SpeciesOrigin> {
    // A species whose origin was never set reads as Natural Evolution, not as Unknown; unknown has
    // to be chosen.
    static constexpr auto value = SpeciesOrigin::natural;
};

// The order is not a strict scale. hiveMind is 6 and variable is 8, so comparing the underlying
// numbers would place a variable species above a transcendent one (7).
enum class IntelligenceLevel { nonSentient, animalLevel, preSentient, sentient, sapient, advanced, hiveMind, transcendent, variable };

template <>
struct EnumTable<IntelligenceLevel> {
    // Several texts are not the enumerator names: animalLevel is written "animal", nonSentient
    // "non_sentient" and hiveMind "hive_mind". No row has the text "animalLevel", so take texts
    // from this table and not from the enumerators.
    static constexpr EnumCase<IntelligenceLevel> cases[] = {
        {IntelligenceLevel::nonSentient, "non_sentient", "Non-Sentient"},
        {IntelligenceLevel::animalLevel, "animal", "Animal Intelligence"},
        {IntelligenceLevel::preSentient, "pre_sentient", "Pre-Sentient"},
        {IntelligenceLevel::sentient, "sentient", "Sentient"},
        {IntelligenceLevel::sapient, "sapient", "Sapient"},
        {IntelligenceLevel::advanced, "advanced", "Advanced"},
        {IntelligenceLevel::hiveMind, "hive_mind", "Hive Mind"},
        {IntelligenceLevel::transcendent, "transcendent", "Transcendent"},
        {IntelligenceLevel::variable, "variable", "Variable"},
    };
};
template <>
struct worldbuilding::DefaultCase<IntelligenceLevel> {
    static constexpr auto value = IntelligenceLevel::sapient;
};

// Separate from MagicRarity, though both records have a field called rarityRaw. Texts such as
// "common" and "rare" occur in both enums, but "dominant", "very_rare" and "extinct" only here, so
// a raw rarity must be read with its own record's enum.
enum class SpeciesRarity { dominant, common, uncommon, rare, veryRare, legendary, extinct, unique };

template <>
struct EnumTable<SpeciesRarity> {
    // Rows are filled by position. The nullptr leaves the icon column empty so that a colour name
    // can go in the fifth; without it "blue" would land in the icon column.
    static constexpr EnumCase<SpeciesRarity> cases[] = {
        {SpeciesRarity::dominant, "dominant", "Dominant", nullptr, "blue"},
        {SpeciesRarity::common, "common", "Common", nullptr, "green"},
        {SpeciesRarity::uncommon, "uncommon", "Uncommon", nullptr, "yellow"},
        {SpeciesRarity::rare, "rare", "Rare", nullptr, "orange"},
        {SpeciesRarity::veryRare, "very_rare", "Very Rare", nullptr, "red"},
        {SpeciesRarity::legendary, "legendary", "Legendary", nullptr, "purple"},
        {SpeciesRarity::extinct, "extinct", "Extinct", nullptr, "gray"},
        {SpeciesRarity::unique, "unique", "Unique", nullptr, "gold"},
    };
};
template <>
struct worldbuilding::DefaultCase<SpeciesRarity> {
    // The second case: a species whose rarity was never set is common (1), not dominant (0).
    static constexpr auto value = SpeciesRarity::common;
};

// Heights, ages, rates and populations in these sections are texts as the author types them.
struct PhysicalCharacteristics {
    // An optional starts empty with or without the nullopt written out, so a new section has
    // nothing set. An absent text still differs from one that is present but empty.
    std::optional<QString> averageHeight = std::nullopt;
    std::optional<QString> averageWeight = std::nullopt;
    std::optional<QString> bodyType = std::nullopt;
    std::optional<QStringList> skinTypes = std::nullopt;
    std::optional<QStringList> colorations = std::nullopt;
    std::optional<QStringList> distinguishingFeatures = std::nullopt;
    std::optional<QString> limbs = std::nullopt;
    std::optional<QStringList> senses = std::nullopt;
    std::optional<QStringList> specialOrgans = std::nullopt;
    std::optional<QString> dimorphism = std::nullopt;
    std::optional<QStringList> variations = std::nullopt;
    // Takes every member by name, so adding, renaming or removing a member above means changing
    // this list as well.
    MIREFELL_JSON_FIELDS(PhysicalCharacteristics, averageHeight, averageWeight, bodyType, skinTypes, colorations,
                         distinguishingFeatures, limbs, senses, specialOrgans, dimorphism, variations)
};

struct LifecycleInfo {
    // Being texts, ages cannot be compared as numbers: as strings, "100" sorts before "80". The
    // struct therefore sets no order between average and maximum lifespan, or between maturity and
    // elder age.
    std::optional<QString> averageLifespan = std::nullopt;
    std::optional<QString> maxLifespan = std::nullopt;
    std::optional<QString> maturityAge = std::nullopt;
    std::optional<QString> elderAge = std::nullopt;
    std::optional<QString> agingRate = std::nullopt;
    std::optional<QStringList> lifeStages = std::nullopt;
    std::optional<QString> reproduction = std::nullopt;
    std::optional<QString> birthRate = std::nullopt;
    std::optional<QStringList> mortality = std::nullopt;
    MIREFELL_JSON_FIELDS(LifecycleInfo, averageLifespan, maxLifespan, maturityAge, elderAge, agingRate, lifeStages,
                         reproduction, birthRate, mortality)
};

struct AbilitiesAndWeaknesses {
    std::optional<QStringList> naturalAbilities = std::nullopt;
    std::optional<QString> magicalAffinity = std::nullopt;
    std::optional<QStringList> physicalStrengths = std::nullopt;
    std::optional<QStringList> physicalWeaknesses = std::nullopt;
    std::optional<QStringList> immunities = std::nullopt;
    std::optional<QStringList> vulnerabilities = std::nullopt;
    std::optional<QStringList> dietaryNeeds = std::nullopt;
    // What the species needs to live. The environments it prefers are kept apart from this
    // section, in Species::preferredEnvironments.
    std::optional<QStringList> environmentalNeeds = std::nullopt;
    MIREFELL_JSON_FIELDS(AbilitiesAndWeaknesses, naturalAbilities, magicalAffinity, physicalStrengths,
                         physicalWeaknesses, immunities, vulnerabilities, dietaryNeeds, environmentalNeeds)
};

struct SpeciesSociety {
    std::optional<QString> socialStructure = std::nullopt;
    std::optional<QString> familyUnit = std::nullopt;
    std::optional<QString> genderRoles = std::nullopt;
    std::optional<QString> leadership = std::nullopt;
    std::optional<QStringList> values = std::nullopt;
    std::optional<QStringList> taboos = std::nullopt;
    std::optional<QStringList> traditions = std::nullopt;
    std::optional<QStringList> arts = std::nullopt;
    std::optional<QString> technology = std::nullopt;
    std::optional<QString> warfare = std::nullopt;
    MIREFELL_JSON_FIELDS(SpeciesSociety, socialStructure, familyUnit, genderRoles, leadership, values, taboos,
                         traditions, arts, technology, warfare)
};

// A relation with another species, named as free text (not a record id).
struct InterspeciesRelation {
    QString id = Uuid::make();
    // The name and the relationship are plain strings, so an entry always has both, though either
    // may be empty. The remaining details are optional.
    QString speciesName;
    QString relationship;
    std::optional<QString> history;
    std::optional<QString> currentStatus;
    std::optional<QStringList> commonInteractions;
    std::optional<QStringList> prejudices;
    // Check for a value before reading it. An optional that holds false is itself true in a
    // condition, so if (canInterbreed) would also pass when the answer given was no.
    std::optional<bool> canInterbreed; // absent: not stated
    MIREFELL_JSON_FIELDS(InterspeciesRelation, id, speciesName, relationship, history, currentStatus,
                         commonInteractions, prejudices, canInterbreed)
};

// A variety described inside its parent species' data. It is not a Species record and has none of
// that record's sections, whereas ancestorSpeciesId on Species is meant for the id of a whole
// record.
struct Subspecies {
    QString id = Uuid::make();
    QString name;
    std::optional<QString> region;
    std::optional<QStringList> distinctiveTraits;
    std::optional<QStringList> culturalDifferences;
    std::optional<QString> population;
    std::optional<QString> status;
    MIREFELL_JSON_FIELDS(Subspecies, id, name, region, distinctiveTraits, culturalDifferences, population, status)
};

// A species or race of the world: kinds, physical traits, lifecycle, abilities, society,
// relations with other species and subspecies. It has no world setting of its own.
class Species final : public store::Record {
    MIREFELL_RECORD(Species)
public:
    // With only the name "Elf" given, the result is a humanoid of natural origin, sapient, common
    // and playable, with no document id. All but the name come from the default cases and field
    // defaults.
    explicit Species(const QString& name = QString(), SpeciesType type = worldbuilding::DefaultCase<SpeciesType>::value,
                     const std::optional<QString>& documentId = std::nullopt);

    store::Field<QString> name{this, "name"};
    store::Field<std::optional<QString>> formalName{this, "formalName"};
    store::Field<std::optional<QString>> selfName{this, "selfName"};
    store::Field<std::optional<QString>> speciesDescription{this, "speciesDescription"};
    store::Field<std::optional<QString>> history{this, "history"};
    store::Field<std::optional<QString>> originStory{this, "originStory"};
    store::Field<QString> typeRaw{this, "typeRaw", worldbuilding::defaultRaw<SpeciesType>()};
    store::Field<QString> originRaw{this, "originRaw", worldbuilding::defaultRaw<SpeciesOrigin>()};
    store::Field<QString> intelligenceRaw{this, "intelligenceRaw", worldbuilding::defaultRaw<IntelligenceLevel>()};
    store::Field<QString> rarityRaw{this, "rarityRaw", worldbuilding::defaultRaw<SpeciesRarity>()};
    store::Field<bool> isPlayable{this, "isPlayable", true};
    worldbuilding::DataField physicalData{this, "physicalData"};
    worldbuilding::DataField lifecycleData{this, "lifecycleData"};
    // Holds one AbilitiesAndWeaknesses section. MagicSystem uses the same key for a list of
    // MagicAbility items, so the key alone does not tell the shape of the data.
    worldbuilding::DataField abilitiesData{this, "abilitiesData"};
    worldbuilding::DataField societyData{this, "societyData"};
    // The main language has a field of its own, apart from the list in otherLanguageIds, so
    // finding all of a species' languages means reading both.
    store::Field<std::optional<QString>> primaryLanguageId{this, "primaryLanguageId"};
    worldbuilding::DataField otherLanguageIds{this, "otherLanguageIds"};
    store::Field<std::optional<QString>> primaryReligionId{this, "primaryReligionId"};
    worldbuilding::DataField interspeciesRelationsData{this, "interspeciesRelationsData"};
    worldbuilding::DataField subspeciesData{this, "subspeciesData"};
    store::Field<std::optional<QString>> ancestorSpeciesId{this, "ancestorSpeciesId"};
    store::Field<std::optional<QString>> homeland{this, "homeland"};
    worldbuilding::DataField linkedRegionIds{this, "linkedRegionIds"};
    worldbuilding::DataField preferredEnvironments{this, "preferredEnvironments"};
    MIREFELL_WORLDBUILDING_SCOPE
    worldbuilding::DataField linkedCultureIds{this, "linkedCultureIds"};
    worldbuilding::DataField linkedFactionIds{this, "linkedFactionIds"};
    MIREFELL_WORLDBUILDING_TIMESTAMPS
    store::Field<std::optional<QString>> notes{this, "notes"};
    // The same field type as the sections, but with no typed view on it. The image and its name
    // are separate fields, so replacing or clearing one leaves the other as it was.
    worldbuilding::DataField referenceImageData{this, "referenceImageData"};
    store::Field<std::optional<QString>> referenceImageName{this, "referenceImageName"};

    worldbuilding::Kind<SpeciesType> type{typeRaw};
    worldbuilding::Kind<SpeciesOrigin> origin{originRaw};
    worldbuilding::Kind<IntelligenceLevel> intelligence{intelligenceRaw};
    worldbuilding::Kind<SpeciesRarity> rarity{rarityRaw};
    worldbuilding::Section<PhysicalCharacteristics> physical{physicalData};
    worldbuilding::Section<LifecycleInfo> lifecycle{lifecycleData};
    worldbuilding::Section<AbilitiesAndWeaknesses> abilities{abilitiesData};
    worldbuilding::Section<SpeciesSociety> society{societyData};
    worldbuilding::ItemList<InterspeciesRelation> interspeciesRelations{interspeciesRelationsData};
    // Despite the List ending, which elsewhere marks a list of texts, this one holds Subspecies
    // structs with ids.
    worldbuilding::ItemList<Subspecies> subspeciesList{subspeciesData};
    // The view's name drops the word preferred, but it is built on preferredEnvironments and not
    // on the environmentalNeeds of the abilities section.
    worldbuilding::TextList environments{preferredEnvironments};
};

} // namespace mirefell
