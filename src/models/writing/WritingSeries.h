#pragma once

#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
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
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "models/writing/Manuscript.h"

namespace mirefell {

// A book series: its books in reading order and its series bible. Every list here is the owning
// side of the linked record's optional `series` link, with the rule nullify: deleting a series
// only clears that link.
//
// The bible's other record kinds (timeline events, world settings, magic systems, cultures,
// religions, factions, regions, historical eras, technologies, lore entries, languages, species
// and worldbuilding connections) join as one line each, once their record types exist: include
// the record's header here and add, for example,
//     store::ToMany<Culture> sharedCultures{this, "sharedCultures", "series", store::DeleteRule::Nullify};
// where the record declares `store::ToOne<WritingSeries> series{this, "series"};`. Nothing else
// changes: the store finds the new link by those two declarations.
class WritingSeries final : public store::Record {
    MIREFELL_RECORD(WritingSeries)
public:
    explicit WritingSeries(const QString& title = QStringLiteral("Untitled Series"));

    store::Field<QString> title{this, "title", QStringLiteral("Untitled Series")};
    store::Field<std::optional<QString>> subtitle{this, "subtitle"};
    store::Field<std::optional<QString>> summary{this, "summary"};
    store::Field<std::optional<QString>> notes{this, "notes"};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> updatedAt{this, "updatedAt", QDateTime::currentDateTimeUtc()};
    store::ToMany<Manuscript> manuscripts{this, "manuscripts", "series", store::DeleteRule::Nullify};
    store::ToMany<EntityProfile> sharedProfiles{this, "sharedProfiles", "series", store::DeleteRule::Nullify};
    store::ToMany<WorldSetting> sharedWorldSettings{this, "sharedWorldSettings", "series", store::DeleteRule::Nullify};
    store::ToMany<MagicSystem> sharedMagicSystems{this, "sharedMagicSystems", "series", store::DeleteRule::Nullify};
    store::ToMany<Culture> sharedCultures{this, "sharedCultures", "series", store::DeleteRule::Nullify};
    store::ToMany<Religion> sharedReligions{this, "sharedReligions", "series", store::DeleteRule::Nullify};
    store::ToMany<Faction> sharedFactions{this, "sharedFactions", "series", store::DeleteRule::Nullify};
    store::ToMany<GeographicRegion> sharedRegions{this, "sharedRegions", "series", store::DeleteRule::Nullify};
    store::ToMany<HistoricalEra> sharedHistoricalEras{this, "sharedHistoricalEras", "series", store::DeleteRule::Nullify};
    store::ToMany<Technology> sharedTechnology{this, "sharedTechnology", "series", store::DeleteRule::Nullify};
    store::ToMany<WorldLore> sharedLoreEntries{this, "sharedLoreEntries", "series", store::DeleteRule::Nullify};
    store::ToMany<Language> sharedLanguages{this, "sharedLanguages", "series", store::DeleteRule::Nullify};
    store::ToMany<Species> sharedSpecies{this, "sharedSpecies", "series", store::DeleteRule::Nullify};
    store::ToMany<WorldbuildingConnection> sharedConnections{this, "sharedConnections", "series",
                                                             store::DeleteRule::Nullify};
    store::ToMany<TimelineEvent> sharedTimelineEvents{this, "sharedTimelineEvents", "series", store::DeleteRule::Nullify};
    store::ToMany<EntityRelationship> sharedEntityRelationships{this, "sharedEntityRelationships", "series",
                                                                store::DeleteRule::Nullify};

    qint64 bookCount() const { return qint64(manuscripts.size()); }
    qint64 totalWordCount() const;
    // Positioned books by position, then the rest; ties: the more recently edited first (stable).
    std::vector<Manuscript*> orderedManuscripts() const;
    static bool precedesInReadingOrder(const Manuscript& a, const Manuscript& b);
    // The bible's character profiles by name (case-insensitive, current locale; stable).
    std::vector<EntityProfile*> sharedCharacterProfiles() const;
    qint64 sharedCharacterCount() const { return qint64(sharedCharacterProfiles().size()); }
    qint64 sharedWorldCount() const { return qint64(sharedWorldSettings.size()); }
    void touch();
};

} // namespace mirefell
