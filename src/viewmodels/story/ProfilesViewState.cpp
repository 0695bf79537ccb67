/*
 * Keeps the profile list in two stages. Reloading fetches the profiles by name and stores
 * lowercased search text and scope ids beside each one; refiltering then runs over those rows
 * without a new fetch. Filter changes need only the second stage, which also tells the transfer
 * flow what is visible before it announces the new list.
 */
#include "viewmodels/story/ProfilesViewState.h"

#include "models/story/EntityProfile.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "viewmodels/story/StoryBibleSaves.h"

#include <QCoreApplication>

namespace mirefell {

ProfilesViewState::ProfilesViewState(store::ModelContext& context, std::optional<QString> documentId,
                                     std::optional<QString> seriesId, QObject* parent)
    : StoryListState(context, std::move(documentId), std::move(seriesId), StoryTransferAdapters::profiles(context),
                     ScopeTransferController::profileTexts(), parent)
{
    // The body runs once the base class holds the context and scope ids that the first reload
    // reads.
    followStore();
    reload();
    // A series window left on "This Book" shows everything it references.
    m_filter = m_scope.normalizedFilter(m_filter);
}

void ProfilesViewState::reload()
{
    rebuildScope();
    // Emptied before the fetch, so a failed one shows an empty list and leaves no rows from the
    // last load.
    m_rows.clear();
    const auto all = m_context.fetch<EntityProfile>({}, {store::sortBy(&EntityProfile::name)});
    if (all) {
        m_rows.reserve(all->size());
        for (EntityProfile* p : *all) {
            Row row{p, p->name().toLower(), {}, p->documentId(), std::nullopt};
            for (const QString& alias : p->aliases())
                row.lowerAliases << alias.toLower();
            // A profile outside any series keeps an empty series id, which isVisible receives as
            // it stands.
            if (WritingSeries* series = p->series())
                row.seriesId = series->id();
            m_rows.push_back(std::move(row));
        }
    }
    refilter();
}

void ProfilesViewState::refilter()
{
    m_filtered.clear();
    const QString needle = m_search.toLower();
    for (const Row& row : m_rows) {
        // Tested before anything else is read from the record, since rows can outlast a deletion
        // until the next reload.
        if (row.profile->isDeleted())
            continue;
        if (!m_scope.isVisible(row.documentId, row.seriesId, m_filter))
            continue;
        // The type is read from the profile itself, not from the row, so a changed type counts
        // without a reload.
        if (m_type && row.profile->type() != *m_type)
            continue;
        // An empty search lets every row through. Otherwise the name is tried first and the
        // aliases only if it fails; "ann" finds "Joanna" as well as a profile with the alias
        // "Annie".
        if (!needle.isEmpty() && !row.lowerName.contains(needle)) {
            bool alias = false;
            for (const QString& a : row.lowerAliases)
                if (a.contains(needle)) {
                    alias = true;
                    break;
                }
            if (!alias)
                continue;
        }
        m_filtered.push_back(row.profile);
    }
    std::vector<store::Record*> visible(m_filtered.begin(), m_filtered.end());
    // Set before listChanged, so a listener finds the transfer flow and the list in agreement.
    m_transfers->setVisibleRecords(std::move(visible));
    emit listChanged();
}

void ProfilesViewState::setSelectedType(std::optional<EntityType> type)
{
    // No value means all types.
    m_type = type;
    refilter();
}

void ProfilesViewState::setSelectedScope(Filter filter)
{
    m_filter = filter;
    refilter();
}

EntityProfile* ProfilesViewState::profile(const QString& id) const
{
    // Looks through all loaded rows, so a profile hidden by the present filters is still found.
    for (const Row& row : m_rows)
        if (row.profile->id() == id && !row.profile->isDeleted())
            return row.profile;
    return nullptr;
}

QString ProfilesViewState::scopeLabel(const EntityProfile& profile) const
{
    WritingSeries* series = profile.series();
    return m_scope.scopeLabel(profile.documentId(), series ? std::optional<QString>(series->id()) : std::nullopt);
}

std::optional<QString> ProfilesViewState::togglePin(EntityProfile& profile)
{
    // The result holds the error text of a failed save and is empty on success. After a failure
    // the refilter emits listChanged, so views show the restored pin state again.
    const auto failed = StoryBibleSaves::change(m_context, profile, [&profile] { profile.isPinned = !profile.isPinned(); });
    if (failed)
        refilter();
    return failed;
}

std::optional<QString> ProfilesViewState::deleteProfile(EntityProfile& profile)
{
    const auto failed = StoryBibleSaves::remove(m_context, profile);
    // A failed removal rebuilds the rows from the store, not just the filtered list.
    if (failed)
        reload();
    return failed;
}

QString ProfilesViewState::deleteTitle()
{
    return QCoreApplication::translate("mirefell::ProfilesView", "Delete Profile?");
}

QString ProfilesViewState::deleteButtonTitle(const EntityProfile& profile)
{
    return QCoreApplication::translate("mirefell::ProfilesView", "Delete %1").arg(profile.name());
}

QString ProfilesViewState::deleteMessage(const EntityProfile& profile)
{
    return QCoreApplication::translate("mirefell::ProfilesView",
                                       "This will permanently delete %1 and all associated data.")
        .arg(profile.name());
}

} // namespace mirefell
