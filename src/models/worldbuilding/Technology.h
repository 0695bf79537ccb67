/*
 * Describes a technology as a stored record, classified by age and by field of use, with a list of
 * inventions inside it. Level and category are held as raw texts and read or set through typed
 * views. Resources, skills, uses, limits, dangers and holders are data fields seen through
 * text-list views, while the inventions are structs with ids of their own. The constructor sets
 * the two classifications through their views, which works because every member is constructed
 * before its body runs.
 */
#pragma once

#include "models/worldbuilding/WorldbuildingRecord.h"

namespace mirefell {

// The technological age of a technology. Only the listing order relates the cases; there is no
// comparison of levels.
enum class TechnologyLevel { primitive, ancient, medieval, earlyModern, industrial, atomic, information, spacefaring, advanced, magical, mixed };

template <>
struct EnumTable<TechnologyLevel> {
    // Text and label can both depart from the enumerator: earlyModern has the text "early_modern",
    // and magical is labelled Magitech. Use the table's columns rather than building either from
    // the name.
    static constexpr EnumCase<TechnologyLevel> cases[] = {
        {TechnologyLevel::primitive, "primitive", "Primitive", "flame.fill"},
        {TechnologyLevel::ancient, "ancient", "Ancient", "hammer.fill"},
        {TechnologyLevel::medieval, "medieval", "Medieval", "shield.fill"},
        {TechnologyLevel::earlyModern, "early_modern", "Early Modern", "gearshape.fill"},
        {TechnologyLevel::industrial, "industrial", "Industrial", "train.side.front.car"},
        {TechnologyLevel::atomic, "atomic", "Atomic Age", "atom"},
        {TechnologyLevel::information, "information", "Information Age", "cpu.fill"},
        {TechnologyLevel::spacefaring, "spacefaring", "Spacefaring", "airplane"},
        {TechnologyLevel::advanced, "advanced", "Advanced", "sparkles"},
        {TechnologyLevel::magical, "magical", "Magitech", "wand.and.stars"},
        {TechnologyLevel::mixed, "mixed", "Mixed", "square.grid.2x2.fill"},
    };
};
template <>
struct worldbuilding::DefaultCase<TechnologyLevel> {
    // The third case (2), so a technology created without a level is medieval, whereas a
    // value-initialised TechnologyLevel would be primitive (0).
    static constexpr auto value = TechnologyLevel::medieval;
};

enum class TechnologyCategory {
    transportation,
    communication,
    weaponry,
    medicine,
    agriculture,
    construction,
    energy,
    computing,
    manufacturing,
    domestic,
    scientific,
    magical,
    other,
};

template <>
struct EnumTable<TechnologyCategory> {
    // The text "magical" also exists in TechnologyLevel, where its label is Magitech instead of
    // Magical. A raw text must therefore be read with the enum of the field it came from, levelRaw
    // or categoryRaw.
    static constexpr EnumCase<TechnologyCategory> cases[] = {
        {TechnologyCategory::transportation, "transportation", "Transportation", "car.fill"},
        {TechnologyCategory::communication, "communication", "Communication", "antenna.radiowaves.left.and.right"},
        {TechnologyCategory::weaponry, "weaponry", "Weaponry", "shield.lefthalf.filled"},
        {TechnologyCategory::medicine, "medicine", "Medicine", "cross.fill"},
        {TechnologyCategory::agriculture, "agriculture", "Agriculture", "leaf.fill"},
        {TechnologyCategory::construction, "construction", "Construction", "hammer.fill"},
        {TechnologyCategory::energy, "energy", "Energy", "bolt.fill"},
        {TechnologyCategory::computing, "computing", "Computing", "desktopcomputer"},
        {TechnologyCategory::manufacturing, "manufacturing", "Manufacturing", "gearshape.2.fill"},
        {TechnologyCategory::domestic, "domestic", "Domestic", "house.fill"},
        {TechnologyCategory::scientific, "scientific", "Scientific", "flask.fill"},
        {TechnologyCategory::magical, "magical", "Magical", "wand.and.stars"},
        {TechnologyCategory::other, "other", "Other", "questionmark.circle.fill"},
    };
};
template <>
struct worldbuilding::DefaultCase<TechnologyCategory> {
    // other is the last case (12), so a technology with no category given is not mistaken for
    // transportation, which is 0.
    static constexpr auto value = TechnologyCategory::other;
};

struct Invention {
    // Made when no id is given and carried along by a copy, so two copies of one invention share
    // it.
    QString id = Uuid::make();
    QString name;
    std::optional<QString> description;
    std::optional<QString> inventor;
    std::optional<QString> dateInvented; // free wording, not a date
    // Texts, not ids: the struct does not link an invention to the ones it builds on.
    std::optional<QStringList> prerequisites;
    std::optional<QStringList> materials;
    // limitations and socialImpact describe this one invention; Technology has fields of the same
    // names for the technology as a whole.
    std::optional<QStringList> limitations;
    std::optional<QString> socialImpact;
    MIREFELL_JSON_FIELDS(Invention, id, name, description, inventor, dateInvented, prerequisites, materials,
                         limitations, socialImpact)
};

// A technology of the world: its age and field, how it works and came about, its inventions,
// needs, impact, uses, limits and who holds it where.
class Technology final : public store::Record {
    MIREFELL_RECORD(Technology)
public:
    // The level comes before the category, so giving a category means writing the level too, as in
    // (name, TechnologyLevel::medieval, TechnologyCategory::energy). Both are scoped enums, so
    // passing them in the wrong order does not compile.
    explicit Technology(const QString& name = QString(),
                        TechnologyLevel level = worldbuilding::DefaultCase<TechnologyLevel>::value,
                        TechnologyCategory category = worldbuilding::DefaultCase<TechnologyCategory>::value,
                        const std::optional<QString>& documentId = std::nullopt);

    store::Field<QString> name{this, "name"};
    store::Field<std::optional<QString>> technologyDescription{this, "technologyDescription"};
    store::Field<std::optional<QString>> mechanics{this, "mechanics"};
    store::Field<std::optional<QString>> developmentHistory{this, "developmentHistory"};
    store::Field<QString> levelRaw{this, "levelRaw", worldbuilding::defaultRaw<TechnologyLevel>()};
    store::Field<QString> categoryRaw{this, "categoryRaw", worldbuilding::defaultRaw<TechnologyCategory>()};
    store::Field<std::optional<QString>> availability{this, "availability"};
    worldbuilding::DataField inventionsData{this, "inventionsData"};
    worldbuilding::DataField requiredResources{this, "requiredResources"};
    worldbuilding::DataField requiredSkills{this, "requiredSkills"};
    store::Field<std::optional<QString>> socialImpact{this, "socialImpact"};
    store::Field<std::optional<QString>> economicImpact{this, "economicImpact"};
    worldbuilding::DataField militaryApplications{this, "militaryApplications"};
    worldbuilding::DataField civilianApplications{this, "civilianApplications"};
    worldbuilding::DataField limitations{this, "limitations"};
    worldbuilding::DataField dangers{this, "dangers"};
    worldbuilding::DataField vulnerabilities{this, "vulnerabilities"};
    // Presented as texts by accessibleToList, while the linked culture and faction fields below
    // are for ids. The two are separate fields, and setting one does not fill the other.
    worldbuilding::DataField accessibleTo{this, "accessibleTo"};
    store::Field<std::optional<QString>> controlledBy{this, "controlledBy"};
    worldbuilding::DataField usedInRegions{this, "usedInRegions"};
    MIREFELL_WORLDBUILDING_SCOPE
    store::Field<std::optional<QString>> worldSettingId{this, "worldSettingId"};
    worldbuilding::DataField linkedCultureIds{this, "linkedCultureIds"};
    worldbuilding::DataField linkedFactionIds{this, "linkedFactionIds"};
    worldbuilding::DataField linkedItemIds{this, "linkedItemIds"};
    MIREFELL_WORLDBUILDING_TIMESTAMPS
    store::Field<std::optional<QString>> notes{this, "notes"};

    // Bound to levelRaw, which is declared further up and so already exists when this view is
    // constructed; category relies on categoryRaw in the same way.
    worldbuilding::Kind<TechnologyLevel> level{levelRaw};
    worldbuilding::Kind<TechnologyCategory> category{categoryRaw};
    worldbuilding::ItemList<Invention> inventions{inventionsData};
    // From here down the views are all lists of texts, each named after its field with List added,
    // since the field itself already has the plain name.
    worldbuilding::TextList requiredResourcesList{requiredResources};
    worldbuilding::TextList limitationsList{limitations};
    worldbuilding::TextList dangersList{dangers};
    worldbuilding::TextList requiredSkillsList{requiredSkills};
    worldbuilding::TextList militaryApplicationsList{militaryApplications};
    worldbuilding::TextList civilianApplicationsList{civilianApplications};
    worldbuilding::TextList vulnerabilitiesList{vulnerabilities};
    worldbuilding::TextList accessibleToList{accessibleTo};
    worldbuilding::TextList usedInRegionsList{usedInRegions};
};

} // namespace mirefell
