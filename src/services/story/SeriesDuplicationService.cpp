#include "services/story/SeriesDuplicationService.h"

#include "services/story/ScopeTransferEngine.h"
#include "services/story/SeriesIdentifierRemapping.h"

#include <QCollator>
#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace mirefell::story {

namespace {

using detail::Destination;

// Earliest update first; equal dates by the name compared without regard to case, in the
// author's language.
class BulkOrder {
public:
    BulkOrder() { m_collator.setCaseSensitivity(Qt::CaseInsensitive); }

    template <class T, class Key>
    std::vector<T*> sorted(std::vector<T*> records, Key key) const
    {
        std::stable_sort(records.begin(), records.end(), [&](const T* a, const T* b) {
            if (a->updatedAt() != b->updatedAt())
                return a->updatedAt() < b->updatedAt();
            return m_collator.compare(key(*a), key(*b)) < 0;
        });
        return records;
    }

private:
    QCollator m_collator;
};

const auto byName = [](const auto& record) { return record.name(); };
const auto byTitle = [](const auto& record) { return record.title(); };

class Duplication {
public:
    Duplication(store::ModelContext& context, const Destination& destination)
        : m_transfers(context), m_destination(destination)
    {
    }

    // Copies every record of one kind in bulk order, each through the transfer of a single record
    // (its preview and same-name search first, then the copy and its own save), and enters the
    // result under the old id. The first failure ends the copying; what was saved stays.
    template <class T, class Key>
    Expected<void, ScopeTransferFailure> copyKind(const std::vector<T*>& records, Key key, QHash<QString, T*>& map)
    {
        map.reserve(map.size() + qsizetype(records.size()));
        for (T* record : m_order.sorted(records, key)) {
            const auto standIn = copied(*record);
            if (!standIn)
                return Unexpected(standIn.error());
            map.insert(record->id(), *standIn);
        }
        return {};
    }

    // The profile standing for `profile` in the new series, copied (and saved) on first need.
    ScopeTransferResult<EntityProfile*> duplicatedProfile(EntityProfile& profile, CopyState& state)
    {
        const auto found = state.profiles.constFind(profile.id());
        if (found != state.profiles.cend())
            return found.value();
        const auto result = copied(profile);
        if (!result)
            return result;
        state.profiles.insert(profile.id(), *result);
        return result;
    }

    const BulkOrder& order() const { return m_order; }

private:
    // The copy for the new series, or the record itself when it already lies there.
    template <class T>
    ScopeTransferResult<T*> copied(T& record)
    {
        return m_transfers.transfer(record, WorldbuildingScopeTransferMode::copy, m_destination,
                                    WorldbuildingScopeTransferConflictResolution::createDuplicate);
    }

    ScopeTransferService m_transfers;
    const Destination& m_destination;
    BulkOrder m_order;
};

QString relationshipKey(const EntityRelationship& r)
{
    return r.sourceName() + u'|' + r.targetName() + u'|' + r.relationshipTypeRaw();
}

QString connectionKey(const WorldbuildingConnection& c)
{
    return c.sourceName() + u'|' + c.targetName() + u'|' + c.connectionTypeRaw();
}

} // namespace

SeriesDuplicationService::SeriesDuplicationService(store::ModelContext& context) : modelContext(context) {}

ScopeTransferResult<QString> SeriesDuplicationService::makeDuplicateTitle(const QString& title) const
{
    QString base = title.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Untitled Series");
    const auto all = modelContext.fetch<WritingSeries>();
    if (!all)
        return Unexpected(detail::failure(all.error()));
    QSet<QString> taken;
    for (const WritingSeries* series : *all)
        taken.insert(normalizedScopeLabel(series->title()));
    QString candidate = base + QStringLiteral(" Copy");
    for (int counter = 2; taken.contains(normalizedScopeLabel(candidate)); ++counter)
        candidate = base + QStringLiteral(" Copy ") + QString::number(counter);
    return candidate;
}

ScopeTransferResult<WritingSeries*> SeriesDuplicationService::duplicate(WritingSeries& old)
{
    const auto title = makeDuplicateTitle(old.title());
    if (!title)
        return Unexpected(title.error());

    // The new series is saved first; a refused save takes it out again.
    StoreRollback created(modelContext);
    auto* series = created.inserted(modelContext.create<WritingSeries>(*title));
    series->subtitle = old.subtitle();
    series->summary = old.summary();
    series->notes = old.notes();
    if (const auto saved = created.save(); !saved)
        return Unexpected(detail::failure(saved.error()));
    const Destination destination = Destination::seriesBible(*series);

    // From here a failure ends the duplication and leaves the new series and the copies saved so
    // far in the store.
    CopyState state;
    Duplication copying(modelContext, destination);
    const auto steps = [&]() -> Expected<void, ScopeTransferFailure> {
        Expected<void, ScopeTransferFailure> done;
        const auto run = [&](auto&& step) {
            if (done)
                done = step();
        };
        run([&] { return copying.copyKind(old.sharedProfiles(), byName, state.profiles); });
        run([&] { return copying.copyKind(old.sharedWorldSettings(), byName, state.worldSettings); });
        run([&] { return copying.copyKind(old.sharedMagicSystems(), byName, state.magicSystems); });
        run([&] { return copying.copyKind(old.sharedCultures(), byName, state.cultures); });
        run([&] { return copying.copyKind(old.sharedReligions(), byName, state.religions); });
        run([&] { return copying.copyKind(old.sharedFactions(), byName, state.factions); });
        run([&] { return copying.copyKind(old.sharedRegions(), byName, state.regions); });
        run([&] { return copying.copyKind(old.sharedHistoricalEras(), byName, state.eras); });
        run([&] { return copying.copyKind(old.sharedTechnology(), byName, state.technologies); });
        run([&] { return copying.copyKind(old.sharedLoreEntries(), byTitle, state.loreEntries); });
        run([&] { return copying.copyKind(old.sharedLanguages(), byName, state.languages); });
        run([&] { return copying.copyKind(old.sharedSpecies(), byName, state.species); });
        run([&] { return copying.copyKind(old.sharedTimelineEvents(), byTitle, state.timelineEvents); });
        return done;
    };
    if (const auto copied = steps(); !copied)
        return Unexpected(copied.error());

    // Relationships between the profile copies (a profile outside the old bible is copied, and
    // saved, the first time a relationship reaches it); one with a missing end is left out. The
    // ends are all resolved before any relationship is created, so a profile's save never writes
    // a relationship the final save is meant to write.
    struct Ends {
        EntityRelationship* relationship;
        EntityProfile* source;
        EntityProfile* target;
    };
    std::vector<Ends> relationships;
    for (EntityRelationship* r : copying.order().sorted(old.sharedEntityRelationships(), relationshipKey)) {
        if (!r->sourceProfile() || !r->targetProfile())
            continue;
        const auto source = copying.duplicatedProfile(*r->sourceProfile(), state);
        if (!source)
            return Unexpected(source.error());
        const auto target = copying.duplicatedProfile(*r->targetProfile(), state);
        if (!target)
            return Unexpected(target.error());
        relationships.push_back({r, *source, *target});
    }

    // The rest is written by one last save; a refused save puts it all back, so no change the
    // author was told failed stays pending.
    StoreRollback rollback(modelContext);
    const auto keepAll = [&rollback](const auto& map) {
        for (auto* record : map)
            rollback.keep(record);
    };
    keepAll(state.profiles);
    keepAll(state.worldSettings);
    keepAll(state.magicSystems);
    keepAll(state.cultures);
    keepAll(state.religions);
    keepAll(state.factions);
    keepAll(state.regions);
    keepAll(state.eras);
    keepAll(state.technologies);
    keepAll(state.loreEntries);
    keepAll(state.languages);
    keepAll(state.species);
    keepAll(state.timelineEvents);
    rollback.keep(series);
    for (const Ends& ends : relationships)
        rollback.inserted(
            modelContext.insert(detail::relationshipCopy(*ends.relationship, ends.source, ends.target, destination)));

    const RemapIndex index(state);
    remapCopiedProfiles(state.profiles, index);
    remapCopiedWorldbuilding(state, index);
    remapCopiedTimelineEvents(state.timelineEvents, index);

    // Connections between the copies, named as the copies are named now; an end that was not
    // copied keeps its id and stored name.
    for (WorldbuildingConnection* c : copying.order().sorted(old.sharedConnections(), connectionKey)) {
        const QString sourceId = *index.remapAnyID(c->sourceId());
        const QString targetId = *index.remapAnyID(c->targetId());
        auto copy = std::make_unique<WorldbuildingConnection>(
            c->sourceType(), sourceId, index.displayNamesByCurrentID.value(sourceId, c->sourceName()), c->targetType(),
            targetId, index.displayNamesByCurrentID.value(targetId, c->targetName()), c->connectionType(), c->strength(),
            std::nullopt, series);
        copy->connectionDescription = c->connectionDescription();
        copy->notes = c->notes();
        copy->isBidirectional = c->isBidirectional();
        rollback.inserted(modelContext.insert(std::move(copy)));
    }

    series->updatedAt = QDateTime::currentDateTimeUtc();
    if (const auto saved = rollback.save(); !saved)
        return Unexpected(detail::failure(saved.error()));
    return series;
}

QString duplicationFailureMessage(const QString& seriesTitle, const ScopeTransferFailure& failure)
{
    return QCoreApplication::translate("SeriesDuplication", "Couldn’t duplicate “%1”. %2")
        .arg(seriesTitle.trimmed(), failure.description());
}

} // namespace mirefell::story
