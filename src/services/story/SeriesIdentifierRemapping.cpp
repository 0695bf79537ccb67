/*
 * Rewrites the ids that copied series records hold so that they point at the copies. RemapIndex is
 * built from a filled CopyState and takes each copy's current id and name; the three passes then
 * walk the copies and send their reference fields through the map of the kind each field names,
 * using the rewriters for the ids kept as JSON. The passes only read the index, so they can run in
 * any order, and a record may refer to one that is visited later. A rewriter returns either newly
 * encoded data or the data it was given, never a half-rewritten mix.
 */
#include "services/story/SeriesIdentifierRemapping.h"

#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationshipData.h"
#include "models/story/TimelineEvent.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldSetting.h"
#include "platform/JsonCoding.h"
#include "platform/store/TypedViews.h"

#include <QSet>

namespace mirefell::story {

namespace {

// Turns "old id -> copy" into "old id -> the copy's own id": an entry "c1" holding a record whose
// id() is "c7" gives c1 -> c7. Each pointer is dereferenced, so the hash must not hold a null
// record.
template <class Record>
IdMap idsOf(const QHash<QString, Record*>& records)
{
    IdMap map;
    map.reserve(records.size());
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        map.insert(it.key(), it.value()->id());
    return map;
}

// Adds to a hash the caller owns, so that all kinds can share one. The key is the id the record
// has now, not the old id that the records hash is keyed by.
template <class Record, class Label>
void addNames(QHash<QString, QString>& names, const QHash<QString, Record*>& records, Label label)
{
    for (Record* record : records)
        names.insert(record->id(), label(*record));
}

// A miss returns the id itself, which is how references to records that were not copied survive
// the rewriters built on this.
QString mapped(const IdMap& map, const QString& id)
{
    const auto it = map.constFind(id);
    return it == map.cend() ? id : it.value();
}

// An unset reference stays unset and does not become an empty id.
std::optional<QString> mappedOptional(const IdMap& map, const std::optional<QString>& id)
{
    return id ? std::optional<QString>(mapped(map, *id)) : std::nullopt;
}

// Decodes the whole list strictly as elements of V; a list that does not decode stays as it is.
template <class V, class Rewrite>
OptionalData rewriteList(const OptionalData& data, Rewrite rewrite)
{
    if (!data)
        return std::nullopt;
    auto decoded = json::decode<std::vector<V>>(*data);
    if (!decoded)
        return data;
    std::vector<V> list = std::move(decoded.value());
    for (V& element : list)
        rewrite(element);
    // The list is encoded again from V even when rewrite changed nothing, so the bytes may differ
    // from the input and carry just what V holds.
    return store::encoded(list);
}

// Assigns every time, also when the value did not change.
void assignList(worldbuilding::DataField& field, const IdMap& map)
{
    field = remapStringArrayData(field(), {&map});
}
void assignSingle(store::Field<std::optional<QString>>& field, const IdMap& map)
{
    field = mappedOptional(map, field());
}

} // namespace

// The maps and names are a snapshot. A copy added to the state, or given another id or name, after
// this point is not seen by the passes, so the state must be complete first.
RemapIndex::RemapIndex(const CopyState& state)
    : profileIDs(idsOf(state.profiles)), worldSettingIDs(idsOf(state.worldSettings)),
      magicSystemIDs(idsOf(state.magicSystems)), cultureIDs(idsOf(state.cultures)), religionIDs(idsOf(state.religions)),
      factionIDs(idsOf(state.factions)), regionIDs(idsOf(state.regions)), eraIDs(idsOf(state.eras)),
      technologyIDs(idsOf(state.technologies)), loreIDs(idsOf(state.loreEntries)), languageIDs(idsOf(state.languages)),
      speciesIDs(idsOf(state.species)), timelineEventIDs(idsOf(state.timelineEvents))
{
    // Two labels are needed because lore entries and timeline events have a title where the other
    // kinds have a name.
    const auto name = [](const auto& record) { return record.name(); };
    const auto title = [](const auto& record) { return record.title(); };
    addNames(displayNamesByCurrentID, state.profiles, name);
    addNames(displayNamesByCurrentID, state.worldSettings, name);
    addNames(displayNamesByCurrentID, state.magicSystems, name);
    addNames(displayNamesByCurrentID, state.cultures, name);
    addNames(displayNamesByCurrentID, state.religions, name);
    addNames(displayNamesByCurrentID, state.factions, name);
    addNames(displayNamesByCurrentID, state.regions, name);
    addNames(displayNamesByCurrentID, state.eras, name);
    addNames(displayNamesByCurrentID, state.technologies, name);
    addNames(displayNamesByCurrentID, state.loreEntries, title);
    addNames(displayNamesByCurrentID, state.languages, name);
    addNames(displayNamesByCurrentID, state.species, name);
    addNames(displayNamesByCurrentID, state.timelineEvents, title);
}

// Serves a reference whose kind is not known. The search stops at the first map that has the id
// and does not look the new id up again, unlike remapStringArrayData, where the maps are chained.
std::optional<QString> RemapIndex::remapAnyID(const std::optional<QString>& id) const
{
    if (!id)
        return std::nullopt;
    for (const IdMap* map : {&profileIDs, &worldSettingIDs, &magicSystemIDs, &cultureIDs, &religionIDs, &factionIDs,
                             &regionIDs, &eraIDs, &technologyIDs, &loreIDs, &languageIDs, &speciesIDs,
                             &timelineEventIDs}) {
        const auto it = map->constFind(*id);
        if (it != map->cend())
            return it.value();
    }
    return id;
}

// The order and number of the entries are kept, duplicates included. Absent data stays absent and
// does not become an empty list.
OptionalData remapStringArrayData(const OptionalData& data, const std::vector<const IdMap*>& maps)
{
    if (!data)
        return std::nullopt;
    auto decoded = json::decode<QStringList>(*data);
    if (!decoded)
        return data;
    QStringList ids = std::move(decoded.value());
    // Each map works on the result of the one before it: with the maps {a -> b} and {b -> c}, "a"
    // ends as "c". The order of maps therefore matters when a new id in one is an old id in a
    // later one. Skipping an empty map only saves the lookup.
    for (QString& id : ids)
        for (const IdMap* map : maps)
            if (!map->isEmpty())
                id = mapped(*map, id);
    return store::encoded(ids);
}

// One unfit entry is enough to return the whole input, so keys are either all passed through the
// map or all left alone.
OptionalData remapStringDictionaryKeysData(const OptionalData& data, const IdMap& map)
{
    if (!data)
        return std::nullopt;
    // The last argument turns exceptions off, so malformed text gives a discarded value, which the
    // next check catches.
    json::OrderedJson parsed = json::OrderedJson::parse(data->constBegin(), data->constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return data;
    // The result is built in a fresh object because renaming keys in place could overwrite an
    // entry not yet read. With a -> b and b -> a, {"a":"x","b":"y"} becomes {"b":"x","a":"y"}.
    json::OrderedJson rewritten = json::OrderedJson::object();
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        if (!it.value().is_string())
            return data;
        // A clash can also come from a key that is not mapped: with only a -> b, the keys "a" and
        // "b" both end as "b", and the input is returned.
        const std::string key = json::toStd(mapped(map, json::fromStd(it.key())));
        if (rewritten.contains(key))
            return data; // two keys would become one: keep the data as it was
        rewritten[key] = it.value();
    }
    return QByteArray::fromStdString(rewritten.dump());
}

// A relation stores its target's name beside the id, so both have to change together or the copy
// would show a name that belongs to the old record.
OptionalData remapFactionRelationData(const OptionalData& data, const IdMap& factionIDs,
                                      const QHash<QString, QString>& displayNames)
{
    return rewriteList<FactionRelation>(data, [&](FactionRelation& relation) {
        relation.targetFactionId = mapped(factionIDs, relation.targetFactionId);
        // The lookup must follow the id rewrite, because the names are keyed by new ids. With f1
        // -> f9 and f9 named "Guild", a relation to f1 becomes f9, "Guild". A target that was not
        // copied is normally not found here and keeps its stored name.
        const auto name = displayNames.constFind(relation.targetFactionId);
        if (name != displayNames.cend())
            relation.targetFactionName = name.value();
    });
}

// An event without a link passes through without one; its other members are only decoded and
// encoded again.
OptionalData remapMajorEraEventData(const OptionalData& data, const IdMap& timelineEventIDs)
{
    return rewriteList<MajorEraEvent>(data, [&](MajorEraEvent& event) {
        event.linkedTimelineEventId = mappedOptional(timelineEventIDs, event.linkedTimelineEventId);
    });
}

// Works in two readings of the same bytes: the typed decode is only a check and its result is
// dropped, while the edit is made on the parsed JSON.
OptionalData remapProfileRelationshipData(const OptionalData& data, const IdMap& profileIDs)
{
    // The list must read as legacy relationships; then only each target id is rewritten in the
    // stored JSON itself, so every other member keeps its stored value exactly (a creation date
    // with microseconds is not rounded to the milliseconds a date value holds).
    if (!data || !json::decode<std::vector<EntityRelationshipData>>(*data))
        return data;
    auto list = json::OrderedJson::parse(data->constData(), data->constData() + data->size(), nullptr, false);
    if (!list.is_array())
        return data;
    for (auto& element : list) {
        auto target = element.find("targetEntityId");
        // Returning the input here also drops targets already rewritten in earlier elements, since
        // those changes were made in the local list only.
        if (target == element.end() || !target->is_string())
            return data;
        const QString id = QString::fromStdString(target->get<std::string>());
        *target = mapped(profileIDs, id).toStdString();
    }
    return QByteArray::fromStdString(list.dump());
}

// Writes to the copies, the hash values; the old ids in the keys are not used. The field is
// assigned for each profile, even when its data stays the same.
void remapCopiedProfiles(const QHash<QString, EntityProfile*>& profiles, const RemapIndex& index)
{
    for (EntityProfile* profile : profiles)
        profile->relationshipsData = remapProfileRelationshipData(profile->relationshipsData(), index.profileIDs);
}

// Each field goes through the map of the kind it refers to, which its name does not always tell:
// characters, locations and items are all profiles, so they use profileIDs. A field sent through
// the wrong map would find nothing and quietly keep naming the old series' records. A new
// reference field on one of these kinds needs its own line here.
void remapCopiedWorldbuilding(const CopyState& state, const RemapIndex& index)
{
    for (WorldSetting* r : state.worldSettings) {
        assignList(r->linkedMagicSystemIds, index.magicSystemIDs);
        assignList(r->linkedCultureIds, index.cultureIDs);
        assignList(r->linkedFactionIds, index.factionIDs);
        assignList(r->linkedRegionIds, index.regionIDs);
        assignList(r->linkedEraIds, index.eraIDs);
    }
    for (MagicSystem* r : state.magicSystems) {
        assignSingle(r->worldSettingId, index.worldSettingIDs);
        assignList(r->linkedEntityIds, index.profileIDs);
        assignList(r->linkedCultureIds, index.cultureIDs);
    }
    for (Culture* r : state.cultures) {
        assignSingle(r->worldSettingId, index.worldSettingIDs);
        assignList(r->linkedReligionIds, index.religionIDs);
        assignList(r->linkedCharacterIds, index.profileIDs);
        assignList(r->linkedLocationIds, index.profileIDs);
        assignList(r->linkedFactionIds, index.factionIDs);
        // The culture ids are the keys of this object and its texts are the values, so the list
        // rewriter would not fit.
        r->foreignRelations = remapStringDictionaryKeysData(r->foreignRelations(), index.cultureIDs);
    }
    for (Religion* r : state.religions) {
        assignSingle(r->worldSettingId, index.worldSettingIDs);
        assignList(r->linkedCultureIds, index.cultureIDs);
        assignList(r->linkedCharacterIds, index.profileIDs);
        assignList(r->linkedLocationIds, index.profileIDs);
        r->interfaithRelations = remapStringDictionaryKeysData(r->interfaithRelations(), index.religionIDs);
    }
    for (Faction* r : state.factions) {
        assignSingle(r->worldSettingId, index.worldSettingIDs);
        // The headquarters is a location and so a profile, not a geographic region.
        assignSingle(r->headquartersLocationId, index.profileIDs);
        assignList(r->linkedCharacterIds, index.profileIDs);
        assignList(r->linkedLocationIds, index.profileIDs);
        assignList(r->linkedCultureIds, index.cultureIDs);
        assignList(r->linkedReligionIds, index.religionIDs);
        // The names hash covers all kinds, but the lookup uses the rewritten faction id, so a
        // copied target gets its faction's name.
        r->relationsData = remapFactionRelationData(r->relationsData(), index.factionIDs, index.displayNamesByCurrentID);
    }
    for (GeographicRegion* r : state.regions) {
        assignSingle(r->worldSettingId, index.worldSettingIDs);
        // The parent region and the ruling faction are references like the others: a copied
        // series' regions sit under its own regions and are ruled by its own factions.
        assignSingle(r->parentRegionId, index.regionIDs);
        assignSingle(r->rulingFactionId, index.factionIDs);
        assignList(r->linkedCultureIds, index.cultureIDs);
        assignList(r->linkedFactionIds, index.factionIDs);
        assignList(r->linkedLocationIds, index.profileIDs);
        // Parent and child links both go through regionIDs, so the two directions of the region
        // tree keep agreeing in the copy.
        assignList(r->linkedChildRegionIds, index.regionIDs);
    }
    for (HistoricalEra* r : state.eras) {
        assignSingle(r->worldSettingId, index.worldSettingIDs);
        assignList(r->linkedCultureIds, index.cultureIDs);
        assignList(r->linkedFactionIds, index.factionIDs);
        assignList(r->linkedTimelineEventIds, index.timelineEventIDs);
        assignList(r->linkedCharacterIds, index.profileIDs);
        // An entry that is not the id of a copied profile is kept as it stands.
        assignList(r->keyFigures, index.profileIDs);
        // Events are referred to twice in an era, in the id list above and inside these entries;
        // both use the same map so that they name the same copies.
        r->majorEventsData = remapMajorEraEventData(r->majorEventsData(), index.timelineEventIDs);
    }
    for (Technology* r : state.technologies) {
        assignSingle(r->worldSettingId, index.worldSettingIDs);
        assignList(r->linkedCultureIds, index.cultureIDs);
        assignList(r->linkedFactionIds, index.factionIDs);
        assignList(r->linkedItemIds, index.profileIDs);
        // Holds faction ids, as the map shows, although the field name does not say so.
        assignList(r->accessibleTo, index.factionIDs);
        assignList(r->usedInRegions, index.regionIDs);
    }
    for (WorldLore* r : state.loreEntries) {
        assignSingle(r->worldSettingId, index.worldSettingIDs);
        assignList(r->linkedCultureIds, index.cultureIDs);
        assignList(r->linkedReligionIds, index.religionIDs);
        assignList(r->linkedCharacterIds, index.profileIDs);
        assignList(r->linkedLocationIds, index.profileIDs);
        assignList(r->linkedEraIds, index.eraIDs);
        // Tellers are profiles, like the linked characters.
        assignList(r->tellerIds, index.profileIDs);
    }
    for (Language* r : state.languages) {
        // Languages refer to other languages. This works in any visiting order because languageIDs
        // was filled before the loop began.
        assignSingle(r->parentLanguageId, index.languageIDs);
        assignList(r->relatedLanguageIds, index.languageIDs);
        assignList(r->linkedCultureIds, index.cultureIDs);
        assignList(r->linkedRegionIds, index.regionIDs);
    }
    for (Species* r : state.species) {
        assignSingle(r->primaryLanguageId, index.languageIDs);
        assignSingle(r->primaryReligionId, index.religionIDs);
        // An ancestor outside the copied species keeps its old id, as in the other single
        // references.
        assignSingle(r->ancestorSpeciesId, index.speciesIDs);
        assignList(r->otherLanguageIds, index.languageIDs);
        assignList(r->linkedRegionIds, index.regionIDs);
        assignList(r->linkedCultureIds, index.cultureIDs);
        assignList(r->linkedFactionIds, index.factionIDs);
    }
}

// The location and the participants of an event are both profiles, so one map serves both fields.
void remapCopiedTimelineEvents(const QHash<QString, TimelineEvent*>& events, const RemapIndex& index)
{
    for (TimelineEvent* event : events) {
        event->locationId = mappedOptional(index.profileIDs, event->locationId());
        event->participantIdsData = remapStringArrayData(event->participantIdsData(), {&index.profileIDs});
    }
}

} // namespace mirefell::story
