#pragma once

// Right after a series is duplicated its copies still name the old series' records inside their
// fields (a culture's linked factions, an event's participants, a faction's relations...). This
// makes them name the copies: CopyState records, per kind, which record stands in the new series
// for each old id; RemapIndex turns that into old-id -> new-id maps; the rewriters change the JSON
// forms ids are kept in; the passes rewrite every reference field of the copies. An id of a
// record that was not copied is kept, and data that is not in the expected shape is kept byte for
// byte. Nothing here saves.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {
class Culture;
class EntityProfile;
class Faction;
class GeographicRegion;
class HistoricalEra;
class Language;
class MagicSystem;
class Religion;
class Species;
class Technology;
class TimelineEvent;
class WorldLore;
class WorldSetting;
} // namespace mirefell

namespace mirefell::story {

using IdMap = QHash<QString, QString>;
using OptionalData = std::optional<QByteArray>;

struct CopyState {
    QHash<QString, EntityProfile*> profiles;
    QHash<QString, WorldSetting*> worldSettings;
    QHash<QString, MagicSystem*> magicSystems;
    QHash<QString, Culture*> cultures;
    QHash<QString, Religion*> religions;
    QHash<QString, Faction*> factions;
    QHash<QString, GeographicRegion*> regions;
    QHash<QString, HistoricalEra*> eras;
    QHash<QString, Technology*> technologies;
    QHash<QString, WorldLore*> loreEntries;
    QHash<QString, Language*> languages;
    QHash<QString, Species*> species;
    QHash<QString, TimelineEvent*> timelineEvents;
};

struct RemapIndex {
    explicit RemapIndex(const CopyState& state);

    IdMap profileIDs, worldSettingIDs, magicSystemIDs, cultureIDs, religionIDs, factionIDs, regionIDs, eraIDs,
        technologyIDs, loreIDs, languageIDs, speciesIDs, timelineEventIDs;
    // The name (title for lore and events) of every record standing in the new series, by its id.
    QHash<QString, QString> displayNamesByCurrentID;

    // The id's new value from the first map that has it (profiles first, events last); the id
    // itself when none has it; none for none.
    std::optional<QString> remapAnyID(const std::optional<QString>& id) const;
};

// Id list (a JSON array of strings): each id through the maps in turn.
OptionalData remapStringArrayData(const OptionalData& data, const std::vector<const IdMap*>& maps);
// Object keyed by ids with text values: the keys through the map. Kept unchanged when two keys
// would become one.
OptionalData remapStringDictionaryKeysData(const OptionalData& data, const IdMap& map);
// Faction relations: each target faction id through the map, its name from the copy's name.
OptionalData remapFactionRelationData(const OptionalData& data, const IdMap& factionIDs,
                                      const QHash<QString, QString>& displayNames);
// Era events: each linked timeline event id through the map.
OptionalData remapMajorEraEventData(const OptionalData& data, const IdMap& timelineEventIDs);
// A profile's legacy relationships: each target profile id through the map.
OptionalData remapProfileRelationshipData(const OptionalData& data, const IdMap& profileIDs);

void remapCopiedProfiles(const QHash<QString, EntityProfile*>& profiles, const RemapIndex& index);
void remapCopiedWorldbuilding(const CopyState& state, const RemapIndex& index);
void remapCopiedTimelineEvents(const QHash<QString, TimelineEvent*>& events, const RemapIndex& index);

} // namespace mirefell::story
