/*
 * Describes a religion as a stored record, along with the structs for its deities, practices,
 * hierarchy, sacred elements and afterlife. Each struct is a plain value with a JSON field list,
 * and the record keeps such values in data fields that have string keys. Views declared at the end
 * of the class give typed access to those fields: one for the kind, one for the list of deities,
 * and others for single sections and lists of texts. The fields come first so that they exist when
 * the views are constructed.
 */
#pragma once

#include "models/worldbuilding/WorldbuildingRecord.h"

#include <map>

namespace mirefell {

enum class ReligionType {
    monotheistic,
    polytheistic,
    animistic,
    ancestral,
    philosophical,
    naturalistic,
    dualistic,
    pantheistic,
    atheistic,
    cultic,
    shamanic,
    mystery,
    other,
};

template <>
struct EnumTable<ReligionType> {
    // The text and the label can differ by more than a capital: cultic is labelled Cult and
    // mystery is labelled Mystery Religion. A label therefore cannot be worked out from the text
    // by changing its case.
    static constexpr EnumCase<ReligionType> cases[] = {
        {ReligionType::monotheistic, "monotheistic", "Monotheistic", "sun.max.fill"},
        {ReligionType::polytheistic, "polytheistic", "Polytheistic", "sparkles"},
        {ReligionType::animistic, "animistic", "Animistic", "leaf.fill"},
        {ReligionType::ancestral, "ancestral", "Ancestral", "figure.2.and.child.holdinghands"},
        {ReligionType::philosophical, "philosophical", "Philosophical", "brain.head.profile"},
        {ReligionType::naturalistic, "naturalistic", "Naturalistic", "globe.americas.fill"},
        {ReligionType::dualistic, "dualistic", "Dualistic", "circle.lefthalf.filled"},
        {ReligionType::pantheistic, "pantheistic", "Pantheistic", "infinity"},
        {ReligionType::atheistic, "atheistic", "Atheistic", "circle.slash"},
        {ReligionType::cultic, "cultic", "Cult", "eye.fill"},
        {ReligionType::shamanic, "shamanic", "Shamanic", "flame.fill"},
        {ReligionType::mystery, "mystery", "Mystery Religion", "questionmark.circle.fill"},
        {ReligionType::other, "other", "Other", "star.fill"},
    };
};
template <>
struct worldbuilding::DefaultCase<ReligionType> {
    // Not the first enumerator: a value-initialised ReligionType is monotheistic (0), while a
    // Religion built without a type is polytheistic (1).
    static constexpr auto value = ReligionType::polytheistic;
};

// One entry of the deities view. Only id and name are plain strings; everything else may be
// absent, which is not the same as present but empty.
struct Deity {
    // Made anew for each deity constructed without an id, so two deities with the same name can
    // still be told apart.
    QString id = Uuid::make();
    QString name;
    std::optional<QStringList> titles;
    std::optional<QStringList> domains;
    std::optional<QStringList> symbols;
    std::optional<QString> appearance;
    std::optional<QString> personality;
    std::optional<QStringList> worshipPractices;
    std::optional<QString> mythology;
    std::optional<QStringList> relationships; // free texts
    std::optional<QString> alignment;
    MIREFELL_JSON_FIELDS(Deity, id, name, titles, domains, symbols, appearance, personality, worshipPractices, mythology,
                         relationships, alignment)
};

struct ReligiousPractices {
    std::optional<QStringList> dailyPractices;
    std::optional<QStringList> weeklyRituals;
    std::optional<QStringList> holyDays;
    std::optional<QStringList> pilgrimages;
    std::optional<QStringList> sacrifices;
    std::optional<QStringList> prayers;
    std::optional<QStringList> prohibitions;
    std::optional<QStringList> requirements;
    MIREFELL_JSON_FIELDS(ReligiousPractices, dailyPractices, weeklyRituals, holyDays, pilgrimages, sacrifices, prayers,
                         prohibitions, requirements)
};

struct ReligiousHierarchy {
    std::optional<QStringList> ranks;
    std::optional<QStringList> titles;
    // std::map keeps one text per role name and iterates in QString order, not in order of entry.
    // That order goes by character code, so "Zealot" comes before "abbot", and "Abbot" and "abbot"
    // are two separate roles.
    std::optional<std::map<QString, QString>> roles; // keyed by the role's name
    std::optional<QString> pathToLeadership;
    std::optional<QString> centralAuthority;
    MIREFELL_JSON_FIELDS(ReligiousHierarchy, ranks, titles, roles, pathToLeadership, centralAuthority)
};

struct SacredElements {
    std::optional<QStringList> holyTexts;
    std::optional<QStringList> holyPlaces;
    std::optional<QStringList> holyObjects;
    std::optional<QStringList> sacredAnimals;
    std::optional<QStringList> sacredPlants;
    // Numbers are held as texts, so an entry need not parse as a number.
    std::optional<QStringList> sacredNumbers;
    std::optional<QStringList> sacredColors;
    MIREFELL_JSON_FIELDS(SacredElements, holyTexts, holyPlaces, holyObjects, sacredAnimals, sacredPlants, sacredNumbers,
                         sacredColors)
};

struct AfterlifeBeliefs {
    std::optional<QString> afterlifeDescription;
    std::optional<QString> realmOfDead;
    std::optional<QString> judgmentProcess;
    std::optional<QStringList> rewards;
    std::optional<QStringList> punishments;
    // A text rather than a flag: absent means nothing was said, while a statement that there is
    // none is itself a text.
    std::optional<QString> reincarnation;
    std::optional<QStringList> funeralPractices;
    MIREFELL_JSON_FIELDS(AfterlifeBeliefs, afterlifeDescription, realmOfDead, judgmentProcess, rewards, punishments,
                         reincarnation, funeralPractices)
};

// A faith of the world: its kind, deities, practices, hierarchy, sacred elements, afterlife and
// moral code.
class Religion final : public store::Record {
    MIREFELL_RECORD(Religion)
public:
    // Religion() has an empty name, is polytheistic and has no document id. Whether it is
    // organized or dominant cannot be passed here; those start from their field defaults and are
    // set afterwards.
    explicit Religion(const QString& name = QString(),
                      ReligionType religionType = worldbuilding::DefaultCase<ReligionType>::value,
                      const std::optional<QString>& documentId = std::nullopt);

    store::Field<QString> name{this, "name"};
    // This is the stored side; alternateNamesList at the end of the class is the view that
    // presents it as texts.
    worldbuilding::DataField alternateNames{this, "alternateNames"};
    store::Field<std::optional<QString>> religionDescription{this, "religionDescription"};
    store::Field<std::optional<QString>> history{this, "history"};
    store::Field<std::optional<QString>> coreBeliefs{this, "coreBeliefs"};
    store::Field<QString> religionTypeRaw{this, "religionTypeRaw", worldbuilding::defaultRaw<ReligionType>()};
    // This flag and the next are plain bools with no unset state: a new religion counts as
    // organized but not dominant until changed.
    store::Field<bool> isOrganized{this, "isOrganized", true};
    store::Field<bool> isDominant{this, "isDominant", false};
    store::Field<std::optional<QString>> followerCount{this, "followerCount"}; // free text
    worldbuilding::DataField deitiesData{this, "deitiesData"};
    worldbuilding::DataField practicesData{this, "practicesData"};
    worldbuilding::DataField hierarchyData{this, "hierarchyData"};
    worldbuilding::DataField sacredElementsData{this, "sacredElementsData"};
    worldbuilding::DataField afterlifeData{this, "afterlifeData"};
    worldbuilding::DataField moralCode{this, "moralCode"};
    worldbuilding::DataField sins{this, "sins"};
    store::Field<std::optional<QString>> pathToSalvation{this, "pathToSalvation"};
    worldbuilding::DataField interfaithRelations{this, "interfaithRelations"};
    worldbuilding::DataField sects{this, "sects"};
    MIREFELL_WORLDBUILDING_SCOPE
    store::Field<std::optional<QString>> worldSettingId{this, "worldSettingId"};
    // The class declares no view for the three linked id fields, so they are reached through the
    // data fields themselves.
    worldbuilding::DataField linkedCultureIds{this, "linkedCultureIds"};
    worldbuilding::DataField linkedCharacterIds{this, "linkedCharacterIds"};
    worldbuilding::DataField linkedLocationIds{this, "linkedLocationIds"};
    MIREFELL_WORLDBUILDING_TIMESTAMPS
    store::Field<std::optional<QString>> notes{this, "notes"};

    worldbuilding::Kind<ReligionType> religionType{religionTypeRaw};
    // deities is a list of structs with ids, while practices, hierarchy, sacredElements and
    // afterlife each present a single struct.
    worldbuilding::ItemList<Deity> deities{deitiesData};
    worldbuilding::Section<ReligiousPractices> practices{practicesData};
    worldbuilding::Section<ReligiousHierarchy> hierarchy{hierarchyData};
    worldbuilding::Section<SacredElements> sacredElements{sacredElementsData};
    worldbuilding::Section<AfterlifeBeliefs> afterlife{afterlifeData};
    worldbuilding::TextList moralCodeList{moralCode};
    worldbuilding::TextList sinsList{sins};
    worldbuilding::TextList interfaithRelationsList{interfaithRelations};
    worldbuilding::TextList sectsList{sects};
    worldbuilding::TextList alternateNamesList{alternateNames};
};

} // namespace mirefell
