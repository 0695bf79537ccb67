/*
 * Turns the relationship lists held inside entity profiles into relationship records of their own.
 * A flag in the settings makes migrateIfNeeded do this once, while migrate does the conversion
 * without looking at the flag. All new records and emptied lists are written by a single save at
 * the end.
 */
#include "services/story/RelationshipMigrationService.h"

#include "models/story/EntityProfile.h"
#include "models/writing/WritingSeries.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/store/ModelContext.h"
#include "platform/preferences/LibraryPreferences.h"

#include <QHash>
#include <QSet>

MIREFELL_LOG(lcRelationshipMigration, "RelationshipMigration")

namespace mirefell::story {

bool RelationshipMigrationService::isMigrationCompleted(const Settings& settings)
{
    return LibraryPreferences::relationshipMigrationCompleted.value(settings);
}

// The next migrateIfNeeded call runs the conversion again.
void RelationshipMigrationService::resetMigrationFlag(Settings& settings)
{
    LibraryPreferences::relationshipMigrationCompleted.remove(settings);
}

void RelationshipMigrationService::migrateIfNeeded(store::ModelContext& context, Settings& settings)
{
    if (isMigrationCompleted(settings))
        return;
    const auto migrated = migrate(context);
    if (!migrated) {
        qCWarning(lcRelationshipMigration).noquote()
            << "relationship-migration failed error=" + migrated.error().description();
        // The flag stays unset after an error, so the next call tries again; the caller sees the
        // failure only in the log.
        return;
    }
    LibraryPreferences::relationshipMigrationCompleted.setValue(settings, true);
}

Expected<void, store::StoreError> RelationshipMigrationService::migrate(store::ModelContext& context)
{
    const auto fetched = context.fetch<EntityProfile>();
    if (!fetched)
        return Unexpected(fetched.error());
    // The map is complete before any list is read, since a target may come later in the fetch than
    // its source. For a repeated id the first profile fetched is used.
    QHash<QString, EntityProfile*> byId;
    for (EntityProfile* profile : *fetched)
        if (!byId.contains(profile->id()))
            byId.insert(profile->id(), profile);

    QSet<QString> keys;
    for (EntityProfile* source : *fetched) {
        const auto legacy = source->relationships();
        if (legacy.empty())
            continue;
        for (const EntityRelationshipData& element : legacy) {
            EntityProfile* target = byId.value(element.targetEntityId);
            if (!target)
                continue;
            // A stored type that is not recognized becomes "knows", so the link survives; its
            // custom text is carried over regardless.
            const RelationshipType type = fromRaw<RelationshipType>(element.relationshipType).value_or(RelationshipType::knows);
            QString key;
            // A two-way link may be listed by both profiles, so its ids are sorted: A listing B
            // and B listing A give the same key and one record. One-way links keep their direction
            // in the key, so A to B and B to A stay two records.
            if (element.bidirectional) {
                const QString a = std::min(source->id(), target->id());
                const QString b = std::max(source->id(), target->id());
                key = a + QLatin1Char('-') + b;
            } else {
                key = source->id() + QLatin1Char('-') + target->id();
            }
            key += QLatin1Char('-') + toRaw(type);
            if (keys.contains(key))
                continue;
            keys.insert(key);
            auto* relationship = context.create<EntityRelationship>(source, target, type, element.customType,
                                                                    element.description, element.bidirectional,
                                                                    element.confidence, source->documentId());
            relationship->isVerified = element.isVerified;
            relationship->startChapter = element.startChapter;
            relationship->endChapter = element.endChapter;
            relationship->createdAt = element.createdAt;
            // The new relationship names no series: it is found from its profiles.
        }
        // Cleared in the same save that writes the new records, so stored data does not end up
        // with the list gone and its replacements absent.
        source->relationshipsData = std::nullopt;
    }
    const auto saved = context.save();
    if (!saved)
        return Unexpected(saved.error());
    return {};
}

} // namespace mirefell::story
