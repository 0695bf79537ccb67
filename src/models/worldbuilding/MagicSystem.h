/*
 * Describes a system of magic as a stored record, with the enums and nested structs its contents
 * are made of. The record has two layers: keyed fields, which hold plain values, raw enum text or
 * data, and typed views such as sourceType, rules and abilities, each built on one of those
 * fields. The constructor assigns the source type through its view. Views are declared after the
 * fields they refer to, because C++ constructs members in declaration order.
 */
#pragma once

#include "models/worldbuilding/WorldbuildingRecord.h"

namespace mirefell {

// Where a magic's power comes from.
enum class MagicSourceType { innate, learned, divine, natural, technological, emotional, sacrificial, contractual, inherited, ambient, other };

template <>
struct EnumTable<MagicSourceType> {
    // Each row names its own enumerator, so the pairing does not hang on row order. A new
    // enumerator has no text, label or icon in this table until a row is added.
    static constexpr EnumCase<MagicSourceType> cases[] = {
        {MagicSourceType::innate, "innate", "Innate", "star.fill"},
        {MagicSourceType::learned, "learned", "Learned", "book.fill"},
        {MagicSourceType::divine, "divine", "Divine", "sun.max.fill"},
        {MagicSourceType::natural, "natural", "Natural", "leaf.fill"},
        {MagicSourceType::technological, "technological", "Technological", "cpu.fill"},
        {MagicSourceType::emotional, "emotional", "Emotional", "heart.fill"},
        {MagicSourceType::sacrificial, "sacrificial", "Sacrificial", "drop.fill"},
        {MagicSourceType::contractual, "contractual", "Contractual", "doc.text.fill"},
        {MagicSourceType::inherited, "inherited", "Inherited", "figure.2.and.child.holdinghands"},
        {MagicSourceType::ambient, "ambient", "Ambient", "sparkles"},
        {MagicSourceType::other, "other", "Other", "questionmark.circle.fill"},
    };
};
template <>
struct worldbuilding::DefaultCase<MagicSourceType> {
    static constexpr auto value = MagicSourceType::innate;
};

// How common a magic is, from most to least common.
enum class MagicRarity { ubiquitous, common, uncommon, rare, legendary, unique };

template <>
struct EnumTable<MagicRarity> {
    // These rows stop after the label: a rarity is given no icon, unlike a source type.
    static constexpr EnumCase<MagicRarity> cases[] = {
        {MagicRarity::ubiquitous, "ubiquitous", "Ubiquitous"},
        {MagicRarity::common, "common", "Common"},
        {MagicRarity::uncommon, "uncommon", "Uncommon"},
        {MagicRarity::rare, "rare", "Rare"},
        {MagicRarity::legendary, "legendary", "Legendary"},
        {MagicRarity::unique, "unique", "Unique"},
    };
};
template <>
struct worldbuilding::DefaultCase<MagicRarity> {
    // uncommon is the third case (2), so the default differs from a value-initialised MagicRarity,
    // which is ubiquitous (0).
    static constexpr auto value = MagicRarity::uncommon;
};

// The value type behind the rules view. Every list is optional, so a list never given (nullopt)
// stays distinct from one that was given but is empty.
struct MagicRules {
    std::optional<QStringList> fundamentalLaws;
    std::optional<QStringList> costs;
    std::optional<QStringList> limitations;
    std::optional<QStringList> prohibitions;
    std::optional<QStringList> consequences;
    std::optional<QStringList> balancingFactors;
    // The members are listed a second time here by hand. One that is added above but not here is
    // unknown to the macro.
    MIREFELL_JSON_FIELDS(MagicRules, fundamentalLaws, costs, limitations, prohibitions, consequences, balancingFactors)
};

struct MagicAbility {
    // A fresh id is made for each ability constructed without one. Copying an ability copies its
    // id too, so a copy meant as a separate item needs a new id.
    QString id = Uuid::make();
    QString name;
    std::optional<QString> description;
    std::optional<QString> cost;
    std::optional<QStringList> limitations;
    std::optional<QStringList> sideEffects;
    std::optional<QString> rarity; // free text, not a MagicRarity
    std::optional<QStringList> prerequisites;
    MIREFELL_JSON_FIELDS(MagicAbility, id, name, description, cost, limitations, sideEffects, rarity, prerequisites)
};

struct PractitionerType {
    QString id = Uuid::make();
    QString name;
    std::optional<QString> description;
    std::optional<QStringList> requirements;
    // Plain texts: nothing in the type ties them to the id of a MagicAbility.
    std::optional<QStringList> abilities;
    std::optional<QStringList> restrictions;
    std::optional<QString> socialStatus;
    MIREFELL_JSON_FIELDS(PractitionerType, id, name, description, requirements, abilities, restrictions, socialStatus)
};

// A system of magic: source, rarity, hardness (higher is harder; the forms offer 0 to 100, the
// record keeps any value), rules, abilities, practitioners, manifestations, weaknesses, counters.
class MagicSystem final : public store::Record {
    MIREFELL_RECORD(MagicSystem)
public:
    // Every argument has a default, so this is also the default constructor. explicit keeps a bare
    // QString from converting silently into a record.
    explicit MagicSystem(const QString& name = QString(),
                         MagicSourceType sourceType = worldbuilding::DefaultCase<MagicSourceType>::value,
                         const std::optional<QString>& documentId = std::nullopt);

    store::Field<QString> name{this, "name"};
    store::Field<std::optional<QString>> systemDescription{this, "systemDescription"};
    store::Field<std::optional<QString>> lore{this, "lore"};
    store::Field<QString> sourceTypeRaw{this, "sourceTypeRaw", worldbuilding::defaultRaw<MagicSourceType>()};
    store::Field<QString> rarityRaw{this, "rarityRaw", worldbuilding::defaultRaw<MagicRarity>()};
    // Starts at 50, the middle of the range the forms offer.
    store::Field<qint64> hardnessScale{this, "hardnessScale", 50};
    worldbuilding::DataField rulesData{this, "rulesData"};
    worldbuilding::DataField abilitiesData{this, "abilitiesData"};
    worldbuilding::DataField practitionerTypesData{this, "practitionerTypesData"};
    store::Field<std::optional<QString>> visualManifestation{this, "visualManifestation"};
    store::Field<std::optional<QString>> auditoryManifestation{this, "auditoryManifestation"};
    store::Field<std::optional<QString>> otherSensoryEffects{this, "otherSensoryEffects"};
    worldbuilding::DataField weaknesses{this, "weaknesses"};
    worldbuilding::DataField counters{this, "counters"};
    MIREFELL_WORLDBUILDING_SCOPE
    store::Field<std::optional<QString>> worldSettingId{this, "worldSettingId"};
    worldbuilding::DataField linkedEntityIds{this, "linkedEntityIds"};
    worldbuilding::DataField linkedCultureIds{this, "linkedCultureIds"};
    MIREFELL_WORLDBUILDING_TIMESTAMPS
    store::Field<std::optional<QString>> notes{this, "notes"};

    // From here on the members are views. They take no key, only the field they are built on, so a
    // renamed field must be renamed here too.
    worldbuilding::Kind<MagicSourceType> sourceType{sourceTypeRaw};
    worldbuilding::Kind<MagicRarity> rarity{rarityRaw};
    worldbuilding::Section<MagicRules> rules{rulesData};
    worldbuilding::ItemList<MagicAbility> abilities{abilitiesData};
    worldbuilding::ItemList<PractitionerType> practitionerTypes{practitionerTypesData};
    worldbuilding::TextList weaknessList{weaknesses};
    worldbuilding::TextList counterList{counters};
};

} // namespace mirefell
