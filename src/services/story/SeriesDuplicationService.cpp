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
    Duplication(store::ModelContext& context, StoreRollback& rollback, const Destination& destination)
        : m_context(context), m_rollback(rollback), m_destination(destination)
    {
    }

    // Copies every record of one kind in bulk order and enters the result under the old id.
    template <class T, class Key>
    Expected<void, ScopeTransferFailure> copyKind(const std::vector<T*>& records, Key key, QHash<QString, T*>& map)
    {
        // Whether the kind can be read at all: a store that fails here fails the duplication.
        if (const auto readable = m_context.count<T>(); !readable)
            return Unexpected(detail::failure(readable.error()));
        map.reserve(map.size() + qsizetype(records.size()));
        for (T* record : m_order.sorted(records, key))
            map.insert(record->id(), standIn(*record));
        return {};
    }

    // The profile standing for `profile` in the new series, copied on first need.
    EntityProfile* duplicatedProfile(EntityProfile& profile, CopyState& state)
    {
        const auto found = state.profiles.constFind(profile.id());
        if (found != state.profiles.cend())
            return found.value();
        EntityProfile* result = standIn(profile);
        state.profiles.insert(profile.id(), result);
        return result;
    }

    const BulkOrder& order() const { return m_order; }

private:
    // The copy for the new series; the record itself when it already lies there (kept so a
    // later rewrite of its references can be undone).
    template <class T>
    T* standIn(T& record)
    {
        if (detail::liesExactlyIn(record, m_destination)) {
            m_rollback.keep(&record);
            return &record;
        }
        return m_rollback.inserted(m_context.insert(ScopeTransferService::makeCopy(record, m_destination)));
    }

    store::ModelContext& m_context;
    StoreRollback& m_rollback;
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
        taken.insert(series->title().trimmed().toLower());
    QString candidate = base + QStringLiteral(" Copy");
    for (int counter = 2; taken.contains(candidate.trimmed().toLower()); ++counter)
        candidate = base + QStringLiteral(" Copy ") + QString::number(counter);
    return candidate;
}

ScopeTransferResult<WritingSeries*> SeriesDuplicationService::duplicate(WritingSeries& old)
{
    const auto title = makeDuplicateTitle(old.title());
    if (!title)
        return Unexpected(title.error());

    StoreRollback rollback(modelContext);
    auto* series = rollback.inserted(modelContext.create<WritingSeries>(*title));
    series->subtitle = old.subtitle();
    series->summary = old.summary();
    series->notes = old.notes();
    const Destination destination = Destination::seriesBible(*series);

    CopyState state;
    Duplication copying(modelContext, rollback, destination);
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
    if (const auto copied = steps(); !copied) {
        rollback.rollback();
        return Unexpected(copied.error());
    }

    // Relationships between the profile copies (a profile outside the old bible is copied the
    // first time a relationship reaches it); one with a missing end is left out.
    for (EntityRelationship* r : copying.order().sorted(old.sharedEntityRelationships(), relationshipKey)) {
        if (!r->sourceProfile() || !r->targetProfile())
            continue;
        EntityProfile* source = copying.duplicatedProfile(*r->sourceProfile(), state);
        EntityProfile* target = copying.duplicatedProfile(*r->targetProfile(), state);
        rollback.inserted(modelContext.insert(detail::relationshipCopy(*r, source, target, destination)));
    }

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
