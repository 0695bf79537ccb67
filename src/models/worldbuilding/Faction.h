/*
 * Defines the stored record of a faction, the enums for its type and standing, and the structs for
 * its goals, resources, structure and relations. Type and standing are stored as raw text, the
 * lists and structs in data fields. The typed members at the end of the record are built on those
 * fields, one for each value or list they expose. Each enum has a table of raw texts and a default
 * case, which must be declared before the record uses them.
 */
#pragma once

#include "models/worldbuilding/WorldbuildingRecord.h"

namespace mirefell {

// What sort of group a faction is. A new case also needs a row in the table below, since that is
// where its stored text comes from.
enum class FactionType {
    political,
    military,
    religious,
    criminal,
    merchant,
    guild,
    secret,
    revolutionary,
    noble,
    academic,
    tribal,
    mercenary,
    artistic,
    other,
};

template <>
struct EnumTable<FactionType> {
    // Besides raw text, label and symbol name, these rows carry a colour name. Colours repeat, as
    // with red for military and revolutionary and gray for criminal, mercenary and other, so a
    // colour alone does not identify a type. Stored records hold the raw text: "secret" must stay
    // as it is, though its label is "Secret Society".
    static constexpr EnumCase<FactionType> cases[] = {
        {FactionType::political, "political", "Political", "building.columns.fill", "blue"},
        {FactionType::military, "military", "Military", "shield.fill", "red"},
        {FactionType::religious, "religious", "Religious", "sun.max.fill", "yellow"},
        {FactionType::criminal, "criminal", "Criminal", "exclamationmark.triangle.fill", "gray"},
        {FactionType::merchant, "merchant", "Merchant", "bag.fill", "orange"},
        {FactionType::guild, "guild", "Guild", "hammer.fill", "brown"},
        {FactionType::secret, "secret", "Secret Society", "eye.slash.fill", "purple"},
        {FactionType::revolutionary, "revolutionary", "Revolutionary", "flame.fill", "red"},
        {FactionType::noble, "noble", "Noble House", "crown.fill", "indigo"},
        {FactionType::academic, "academic", "Academic", "graduationcap.fill", "cyan"},
        {FactionType::tribal, "tribal", "Tribal", "leaf.fill", "green"},
        {FactionType::mercenary, "mercenary", "Mercenary", "person.badge.shield.checkmark.fill", "gray"},
        {FactionType::artistic, "artistic", "Artistic", "paintbrush.fill", "pink"},
        {FactionType::other, "other", "Other", "flag.fill", "gray"},
    };
};
// The type of a faction made without one; the constructor's default argument reads it from here.
template <>
struct worldbuilding::DefaultCase<FactionType> {
    static constexpr auto value = FactionType::political;
};

// A faction's standing.
enum class FactionStatus { dominant, rising, stable, declining, underground, disbanded, reformed };

// Standings have a raw text and a label but no symbol or colour, so code shared with FactionType
// must not count on those.
template <>
struct EnumTable<FactionStatus> {
    static constexpr EnumCase<FactionStatus> cases[] = {
        {FactionStatus::dominant, "dominant", "Dominant"},
        {FactionStatus::rising, "rising", "Rising"},
        {FactionStatus::stable, "stable", "Stable"},
        {FactionStatus::declining, "declining", "Declining"},
        {FactionStatus::underground, "underground", "Underground"},
        {FactionStatus::disbanded, "disbanded", "Disbanded"},
        {FactionStatus::reformed, "reformed", "Reformed"},
    };
};
// The constructor takes no status, so this is the standing a new faction has until one is set.
template <>
struct worldbuilding::DefaultCase<FactionStatus> {
    static constexpr auto value = FactionStatus::stable;
};

// What the faction wants, how it goes about it and what stands in its way. Every member is
// optional, so a goal never entered stays distinct from one entered as empty text.
struct FactionGoals {
    std::optional<QString> primaryGoal;
    std::optional<QStringList> secondaryGoals;
    std::optional<QStringList> methods;
    std::optional<QStringList> obstacles;
    std::optional<QStringList> redLines;
    std::optional<QString> timeline;
    // A member missing from this list is unknown to the macro, so extend both together.
    MIREFELL_JSON_FIELDS(FactionGoals, primaryGoal, secondaryGoals, methods, obstacles, redLines, timeline)
};

// What the faction has at its disposal, and where it is weak.
struct FactionResources {
    // Wealth, military strength and influence are free text, not numbers, so they cannot be
    // compared or ranked as they stand.
    std::optional<QString> wealth;
    std::optional<QString> militaryStrength;
    std::optional<QString> politicalInfluence;
    std::optional<QStringList> territory;
    std::optional<QStringList> keyAssets;
    std::optional<QStringList> uniqueResources;
    std::optional<QStringList> weaknesses;
    MIREFELL_JSON_FIELDS(FactionResources, wealth, militaryStrength, politicalInfluence, territory, keyAssets,
                         uniqueResources, weaknesses)
};

// How the faction is organised: its order of rank, its parts, and how members join, rise to
// decisions and are expelled.
struct FactionStructure {
    std::optional<QStringList> hierarchy;
    std::optional<QStringList> ranks;
    std::optional<QStringList> divisions;
    std::optional<QString> decisionMaking;
    std::optional<QString> recruitment;
    std::optional<QString> initiation;
    std::optional<QString> expulsion;
    MIREFELL_JSON_FIELDS(FactionStructure, hierarchy, ranks, divisions, decisionMaking, recruitment, initiation,
                         expulsion)
};

// One relation of a faction to another. `targetFactionId` is empty when the other faction is
// named only by `targetFactionName` (relations entered by hand).
struct FactionRelation {
    // Each relation made without an id gets a fresh one, so two relations to the same faction can
    // be told apart. Copying a relation copies its id too, so a duplicate meant as a new entry
    // needs a new id.
    QString id = Uuid::make();
    QString targetFactionId;
    QString targetFactionName;
    QString relationshipType; // free text
    // The optional texts can be left unset, while the id, the target and the kind of relation
    // above are always present, if perhaps empty.
    std::optional<QString> description;
    std::optional<QString> history;
    std::optional<QString> stability;
    // The id is listed with the other members, so it is part of the relation's stored form.
    MIREFELL_JSON_FIELDS(FactionRelation, id, targetFactionId, targetFactionName, relationshipType, description,
                         history, stability)
};

// An organised group of the story world: its kind and standing, identity, membership, goals,
// resources, structure and relations to other factions.
class Faction final : public store::Record {
    MIREFELL_RECORD(Faction)
public:
    // Explicit, so a string is not silently taken for a faction, and callable with no arguments,
    // because each one has a default.
    explicit Faction(const QString& name = QString(),
                     FactionType factionType = worldbuilding::DefaultCase<FactionType>::value,
                     const std::optional<QString>& documentId = std::nullopt);

    store::Field<QString> name{this, "name"};
    worldbuilding::DataField alternateNames{this, "alternateNames"};
    store::Field<std::optional<QString>> factionDescription{this, "factionDescription"};
    store::Field<std::optional<QString>> motto{this, "motto"};
    store::Field<std::optional<QString>> foundingHistory{this, "foundingHistory"};
    // The raw text behind factionType. Code that writes it directly must use a raw text from the
    // table, such as "guild", not the label "Guild".
    store::Field<QString> factionTypeRaw{this, "factionTypeRaw", worldbuilding::defaultRaw<FactionType>()};
    store::Field<QString> statusRaw{this, "statusRaw", worldbuilding::defaultRaw<FactionStatus>()};
    store::Field<std::optional<QString>> alignment{this, "alignment"};
    // The screens offer 1 to 10; the record keeps whatever it is given.
    store::Field<qint64> secrecyLevel{this, "secrecyLevel", 1};
    worldbuilding::DataField symbols{this, "symbols"};
    // The faction's own colours, entered as a list; they are separate from the colour name its
    // type has in the table.
    worldbuilding::DataField colors{this, "colors"};
    store::Field<std::optional<QString>> headquarters{this, "headquarters"};
    // Kept apart from the headquarters text, and nothing in this record keeps the two in step.
    // Code that changes one has to see to the other.
    store::Field<std::optional<QString>> headquartersLocationId{this, "headquartersLocationId"};
    worldbuilding::DataField goalsData{this, "goalsData"};
    worldbuilding::DataField resourcesData{this, "resourcesData"};
    worldbuilding::DataField structureData{this, "structureData"};
    // Text, so an estimate or a range fits as well as a number.
    store::Field<std::optional<QString>> memberCount{this, "memberCount"};
    worldbuilding::DataField membershipRequirements{this, "membershipRequirements"};
    worldbuilding::DataField membershipBenefits{this, "membershipBenefits"};
    worldbuilding::DataField relationsData{this, "relationsData"};
    MIREFELL_WORLDBUILDING_SCOPE
    store::Field<std::optional<QString>> worldSettingId{this, "worldSettingId"};
    // The linked ids are plain data fields in this record, with no typed list among the members
    // below.
    worldbuilding::DataField linkedCharacterIds{this, "linkedCharacterIds"};
    worldbuilding::DataField linkedLocationIds{this, "linkedLocationIds"};
    worldbuilding::DataField linkedCultureIds{this, "linkedCultureIds"};
    worldbuilding::DataField linkedReligionIds{this, "linkedReligionIds"};
    MIREFELL_WORLDBUILDING_TIMESTAMPS
    store::Field<std::optional<QString>> notes{this, "notes"};

    // The typed members are built from the fields above and must stay below them, because members
    // are initialised in order of declaration.
    worldbuilding::Kind<FactionType> factionType{factionTypeRaw};
    worldbuilding::Kind<FactionStatus> status{statusRaw};
    // A section stands for one struct in its data field, so goals, resources and structure each
    // need a field of their own.
    worldbuilding::Section<FactionGoals> goals{goalsData};
    worldbuilding::Section<FactionResources> resources{resourcesData};
    worldbuilding::Section<FactionStructure> structure{structureData};
    // Unlike the sections, this field holds any number of structs, one for each relation.
    worldbuilding::ItemList<FactionRelation> relations{relationsData};
    worldbuilding::TextList alternateNamesList{alternateNames};
    worldbuilding::TextList symbolsList{symbols};
    worldbuilding::TextList colorsList{colors};
    worldbuilding::TextList membershipRequirementsList{membershipRequirements};
    worldbuilding::TextList membershipBenefitsList{membershipBenefits};
};

} // namespace mirefell
