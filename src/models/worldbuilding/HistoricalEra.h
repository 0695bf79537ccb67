/*
 * Models a span of invented history as a stored record with a kind, free-text dates and several
 * JSON sections. The kind lives in a string field and the sections in DataField members, while the
 * views at the end of the class wrap those fields as enums, structs and lists. Events and
 * conflicts are small structs with ids of their own, held inside the era rather than as separate
 * records.
 */
#pragma once

#include "models/worldbuilding/WorldbuildingRecord.h"

namespace mirefell {

enum class EraType {
    mythological,
    ancient,
    classical,
    medieval,
    renaissance,
    industrial,
    modern,
    futuristic,
    apocalyptic,
    postApocalyptic,
    golden,
    dark,
    wartime,
    peacetime,
    transitional,
    other,
};

template <>
struct EnumTable<EraType> {
    // Here the rows also fill a fifth column with a colour name. Colours repeat: medieval,
    // industrial, dark and other are all "gray", so a colour cannot be traced back to one era
    // type.
    static constexpr EnumCase<EraType> cases[] = {
        {EraType::mythological, "mythological", "Mythological", "sparkles", "purple"},
        {EraType::ancient, "ancient", "Ancient", "building.columns.fill", "brown"},
        {EraType::classical, "classical", "Classical", "scroll.fill", "orange"},
        {EraType::medieval, "medieval", "Medieval", "shield.fill", "gray"},
        {EraType::renaissance, "renaissance", "Renaissance", "paintbrush.fill", "yellow"},
        {EraType::industrial, "industrial", "Industrial", "gearshape.fill", "gray"},
        {EraType::modern, "modern", "Modern", "building.2.fill", "blue"},
        {EraType::futuristic, "futuristic", "Futuristic", "cpu.fill", "cyan"},
        {EraType::apocalyptic, "apocalyptic", "Apocalyptic", "bolt.fill", "red"},
        {EraType::postApocalyptic, "post_apocalyptic", "Post-Apocalyptic", "leaf.arrow.circlepath", "green"},
        {EraType::golden, "golden", "Golden Age", "sun.max.fill", "yellow"},
        {EraType::dark, "dark", "Dark Age", "moon.fill", "gray"},
        {EraType::wartime, "wartime", "Wartime", "flame.fill", "red"},
        {EraType::peacetime, "peacetime", "Peacetime", "leaf.fill", "green"},
        {EraType::transitional, "transitional", "Transitional", "arrow.triangle.2.circlepath", "orange"},
        {EraType::other, "other", "Other", "clock.fill", "gray"},
    };
};
template <>
struct worldbuilding::DefaultCase<EraType> {
    // Supplies both the constructor's default argument and the initial `eraTypeRaw`, so an era
    // created without a kind is medieval.
    static constexpr auto value = EraType::medieval;
};

// Seven of the members are single texts and only `culturalTrends` is a list; all are optional, so
// an unanswered question stays apart from an empty answer.
struct EraCharacteristics {
    std::optional<QString> technologyLevel;
    std::optional<QString> dominantPolitics;
    std::optional<QString> socialStructure;
    std::optional<QString> economicSystem;
    std::optional<QStringList> culturalTrends;
    std::optional<QString> religiousClimate;
    std::optional<QString> militaryState;
    std::optional<QString> populationTrends;
    MIREFELL_JSON_FIELDS(EraCharacteristics, technologyLevel, dominantPolitics, socialStructure, economicSystem,
                         culturalTrends, religiousClimate, militaryState, populationTrends)
};

struct MajorEraEvent {
    // Made anew for each event built without an id, and carried along when an event is copied, so
    // two copies share one id until it is replaced.
    QString id = Uuid::make();
    QString name;
    std::optional<QString> date; // in-world free text
    std::optional<QString> description;
    std::optional<QString> significance;
    std::optional<QStringList> participants;
    std::optional<QStringList> consequences;
    // Points at a single timeline event, separately from the era-wide `linkedTimelineEventIds`;
    // filling in one does not fill in the other.
    std::optional<QString> linkedTimelineEventId;
    MIREFELL_JSON_FIELDS(MajorEraEvent, id, name, date, description, significance, participants, consequences,
                         linkedTimelineEventId)
};

struct EraConflict {
    QString id = Uuid::make();
    QString name;
    // Not backed by an enum, so spellings such as "war" and "War" are different values to any
    // exact comparison.
    QString type; // free text, as are duration and outcome
    std::optional<QString> duration;
    // Absent and empty differ here too: nullopt leaves the parties unstated, while an empty list
    // states that there are none.
    std::optional<QStringList> belligerents;
    std::optional<QString> outcome;
    std::optional<QString> casualties;
    std::optional<QStringList> consequences;
    MIREFELL_JSON_FIELDS(EraConflict, id, name, type, duration, belligerents, outcome, casualties, consequences)
};

// One span of the world's history. Eras are ordered by `timelineOrder` (lowest first) by the
// screens that list them; the record itself imposes no order and keeps dates as written.
class HistoricalEra final : public store::Record {
    MIREFELL_RECORD(HistoricalEra)
public:
    // Can be called without arguments, giving an era with an empty name, the default kind and no
    // document id.
    explicit HistoricalEra(const QString& name = QString(), EraType eraType = worldbuilding::DefaultCase<EraType>::value,
                           const std::optional<QString>& documentId = std::nullopt);

    store::Field<QString> name{this, "name"};
    worldbuilding::DataField alternateNames{this, "alternateNames"};
    store::Field<std::optional<QString>> eraDescription{this, "eraDescription"};
    store::Field<std::optional<QString>> detailedHistory{this, "detailedHistory"};
    store::Field<QString> eraTypeRaw{this, "eraTypeRaw", worldbuilding::defaultRaw<EraType>()};
    store::Field<std::optional<QString>> startDate{this, "startDate"};
    store::Field<std::optional<QString>> endDate{this, "endDate"};
    // Stored as its own text, not computed from `startDate` and `endDate`. Changing a date
    // therefore leaves the old duration standing until it is edited too.
    store::Field<std::optional<QString>> duration{this, "duration"};
    // Since dates are free text they cannot be sorted reliably, so this number carries the order.
    // New eras start at 0 and tie with one another.
    store::Field<qint64> timelineOrder{this, "timelineOrder", 0};
    // A plain flag, derived neither from the dates nor from `timelineOrder`.
    store::Field<bool> isCurrentEra{this, "isCurrentEra", false};
    worldbuilding::DataField characteristicsData{this, "characteristicsData"};
    // Text describing what opened the era, not an id of an entry in `majorEvents`; the same holds
    // for `endingEvent`.
    store::Field<std::optional<QString>> beginningEvent{this, "beginningEvent"};
    store::Field<std::optional<QString>> endingEvent{this, "endingEvent"};
    worldbuilding::DataField majorEventsData{this, "majorEventsData"};
    worldbuilding::DataField conflictsData{this, "conflictsData"};
    worldbuilding::DataField keyFigures{this, "keyFigures"};
    store::Field<std::optional<QString>> legacyDescription{this, "legacyDescription"};
    worldbuilding::DataField lastingImpacts{this, "lastingImpacts"};
    worldbuilding::DataField artifacts{this, "artifacts"};
    // The `worldSettingId` that follows is declared by this class directly, next to what the scope
    // macro brings in.
    MIREFELL_WORLDBUILDING_SCOPE
    store::Field<std::optional<QString>> worldSettingId{this, "worldSettingId"};
    worldbuilding::DataField linkedCultureIds{this, "linkedCultureIds"};
    worldbuilding::DataField linkedFactionIds{this, "linkedFactionIds"};
    worldbuilding::DataField linkedTimelineEventIds{this, "linkedTimelineEventIds"};
    worldbuilding::DataField linkedCharacterIds{this, "linkedCharacterIds"};
    MIREFELL_WORLDBUILDING_TIMESTAMPS
    store::Field<std::optional<QString>> notes{this, "notes"};

    // Declared after their backing fields because members are initialised top to bottom; moving a
    // view above its field would hand it a field whose lifetime has not begun.
    worldbuilding::Kind<EraType> eraType{eraTypeRaw};
    worldbuilding::Section<EraCharacteristics> characteristics{characteristicsData};
    worldbuilding::ItemList<MajorEraEvent> majorEvents{majorEventsData};
    worldbuilding::ItemList<EraConflict> conflicts{conflictsData};
    worldbuilding::TextList alternateNamesList{alternateNames};
    worldbuilding::TextList keyFiguresList{keyFigures};
    worldbuilding::TextList lastingImpactsList{lastingImpacts};
    worldbuilding::TextList artifactsList{artifacts};
    // Breaks the naming pattern: the view drops "Timeline" instead of adding `List`. The culture,
    // faction and character links have no such view.
    worldbuilding::TextList linkedEventIds{linkedTimelineEventIds};
};

} // namespace mirefell
