/*
 * Prepares the relationship list, its sections and its graph from one filtered set. Reloading
 * caches search text, category and source label for each relationship, newest first, and fetches
 * the profiles by name. Refiltering narrows both lists and informs the transfer flow before it
 * signals. The sections and the graph are worked out on request from the result, so they follow
 * whatever filters are in force at that moment.
 */
#include "viewmodels/story/RelationshipsViewState.h"

#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "viewmodels/story/StoryBibleSaves.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {
// Turns a missing series into an empty optional, the form the scope functions take.
std::optional<QString> seriesIdOf(const WritingSeries* series)
{
    return series ? std::optional<QString>(series->id()) : std::nullopt;
}
} // namespace

RelationshipsViewState::RelationshipsViewState(store::ModelContext& context, std::optional<QString> documentId,
                                               std::optional<QString> seriesId, QObject* parent)
    : StoryListState(context, std::move(documentId), std::move(seriesId), StoryTransferAdapters::relationships(context),
                     ScopeTransferController::relationshipTexts(), parent)
{
    // Must come before reload: with no category selected, the first refilter would drop every row.
    for (RelationshipCategory category : allCases<RelationshipCategory>())
        m_categories.insert(category);
    followStore();
    reload();
    // The filter can be normalized only against the scope that reload has just rebuilt. That
    // reload still filtered with the earlier value, hence the second refilter.
    m_filter = m_scope.normalizedFilter(m_filter);
    refilter();
}

void RelationshipsViewState::reload()
{
    rebuildScope();
    m_rows.clear();
    // The labels are keyed by record pointer and go together with the rows, so no key outlives the
    // load it came from.
    m_labels.clear();
    const auto all = m_context.fetch<EntityRelationship>(
        {}, {store::sortBy(&EntityRelationship::createdAt, store::SortOrder::Reverse)});
    if (all) {
        m_rows.reserve(all->size());
        for (EntityRelationship* r : *all) {
            // The four haystack slots hold source name, target name, label and description. The
            // flag records whether the last one was filled.
            Row row{r, r->documentId(), seriesIdOf(r->series()), r->category(), {}, false};
            m_labels.insert(r, m_scope.sourceLabel(row.documentId, row.seriesId));
            row.haystack[0] = r->sourceName().toLower();
            row.haystack[1] = r->targetName().toLower();
            row.haystack[2] = r->displayLabel().toLower();
            if (r->relationshipDescription()) {
                row.haystack[3] = r->relationshipDescription()->toLower();
                row.hasDescription = true;
            }
            m_rows.push_back(std::move(row));
        }
    }
    const auto profiles = m_context.fetch<EntityProfile>({}, {store::sortBy(&EntityProfile::name)});
    // A failed fetch leaves no profiles, and then the graph has no nodes either.
    m_allProfiles = profiles ? *profiles : std::vector<EntityProfile*>{};
    refilter();
}

void RelationshipsViewState::refilter()
{
    m_filtered.clear();
    const QString needle = m_search.toLower();
    for (const Row& row : m_rows) {
        // The deleted test comes first, and the scope is not asked about such a row.
        if (row.relationship->isDeleted() || !m_scope.isVisible(row.documentId, row.seriesId, m_filter))
            continue;
        // Uses the category cached at the last reload, so a change shows here once the rows are
        // rebuilt.
        if (!m_categories.count(row.category))
            continue;
        // One matching field is enough to keep a row.
        if (!needle.isEmpty() && !row.haystack[0].contains(needle) && !row.haystack[1].contains(needle)
            && !row.haystack[2].contains(needle) && !(row.hasDescription && row.haystack[3].contains(needle)))
            continue;
        m_filtered.push_back(row.relationship);
    }
    // Profiles follow the scope filter alone; neither the search text nor the categories narrow
    // them.
    m_profiles.clear();
    for (EntityProfile* p : m_allProfiles)
        if (!p->isDeleted() && m_scope.isVisible(p->documentId(), seriesIdOf(p->series()), m_filter))
            m_profiles.push_back(p);
    m_transfers->setVisibleRecords(std::vector<store::Record*>(m_filtered.begin(), m_filtered.end()));
    emit listChanged();
}

void RelationshipsViewState::setSelectedScope(Filter filter)
{
    m_filter = filter;
    // Ended before the list changes, so a batch begun under one scope is not carried into another.
    m_transfers->endBatchSelection();
    refilter();
    emit selectedScopeChanged();
}

std::optional<QString> RelationshipsViewState::seriesIdInForce() const
{
    return story::SeriesScopeSupport::currentSeriesID(m_documentId, m_seriesId, m_scope.manuscripts());
}

void RelationshipsViewState::setCategorySelected(RelationshipCategory category, bool selected)
{
    // Repeating a choice does no harm: inserting a present category or erasing an absent one
    // leaves the set as it is.
    if (selected)
        m_categories.insert(category);
    else
        m_categories.erase(category);
    refilter();
}

std::vector<std::pair<RelationshipCategory, std::vector<EntityRelationship*>>> RelationshipsViewState::sections() const
{
    std::vector<std::pair<RelationshipCategory, std::vector<EntityRelationship*>>> result;
    // Sections come in the order of the enum, whatever order the categories were chosen in. Within
    // one the newest relationship stays first, and a category without rows gets no section.
    for (RelationshipCategory category : allCases<RelationshipCategory>()) {
        if (!m_categories.count(category))
            continue;
        std::vector<EntityRelationship*> rows;
        for (EntityRelationship* r : m_filtered)
            if (r->category() == category)
                rows.push_back(r);
        if (!rows.empty())
            result.emplace_back(category, std::move(rows));
    }
    return result;
}

std::optional<QString> RelationshipsViewState::sourceLabel(const EntityRelationship& relationship) const
{
    // The label worked out at the last reload is used when there is one. A relationship that was
    // not part of that load has its label worked out on the spot.
    if (const auto found = m_labels.constFind(&relationship); found != m_labels.constEnd())
        return *found;
    return m_scope.sourceLabel(relationship.documentId(), seriesIdOf(relationship.series()));
}

std::optional<QString> RelationshipsViewState::sourceLabel(const EntityProfile& profile) const
{
    return m_scope.sourceLabel(profile.documentId(), seriesIdOf(profile.series()));
}

story::SeriesCreationScope RelationshipsViewState::addDefaultScope() const
{
    return m_scope.defaultCreationScope(m_filter);
}

story::SeriesCreationScope RelationshipsViewState::addCharacterDefaultScope() const
{
    // Depends only on what the screen was opened for: a series without a document gives the shared
    // series, anything else this book. Unlike addDefaultScope it does not look at the selected
    // filter.
    return (!m_documentId && m_seriesId) ? story::SeriesCreationScope::sharedSeries : story::SeriesCreationScope::thisBook;
}

EntityRelationship* RelationshipsViewState::relationship(const QString& id) const
{
    // Searches the loaded rows before filtering, so a relationship that is filtered out can still
    // be found by id.
    for (const Row& row : m_rows)
        if (row.relationship->id() == id && !row.relationship->isDeleted())
            return row.relationship;
    return nullptr;
}

std::optional<QString> RelationshipsViewState::toggleVerified(EntityRelationship& relationship)
{
    // The flag and the time change in one step, so a failed save takes both back.
    const auto failed = StoryBibleSaves::change(m_context, relationship, [&relationship] {
        relationship.isVerified = !relationship.isVerified();
        relationship.updatedAt = QDateTime::currentDateTimeUtc();
    });
    if (failed)
        refilter();
    return failed;
}

std::optional<QString> RelationshipsViewState::deleteRelationship(EntityRelationship& relationship)
{
    const auto failed = StoryBibleSaves::remove(m_context, relationship);
    // After a failed removal the rows and labels are built anew from the store.
    if (failed)
        reload();
    return failed;
}

QString RelationshipsViewState::deleteMessage(const EntityRelationship& relationship)
{
    // The three texts go in with a single arg call, so a name that itself contains "%2" is not
    // taken for a placeholder.
    return QCoreApplication::translate("mirefell::RelationshipsView", "%1 relationship between %2 and %3?")
        .arg(relationship.displayLabel(), relationship.sourceName(), relationship.targetName());
}

QString RelationshipsViewState::confidenceText(double confidence)
{
    // The small addition makes up for binary rounding: 0.29 * 100 comes out just under 29 and
    // would be cut to 28. Real fractions are still cut, so 0.876 gives 87%.
    const double percent = confidence * 100 + 1e-9;
    // A dash stands in for infinities, values that are not numbers and sizes that could not be
    // converted to qint64 with a defined result.
    if (!std::isfinite(percent) || std::abs(percent) > 1e15)
        return QStringLiteral("—");
    return QStringLiteral("%1%").arg(static_cast<qint64>(std::trunc(percent)));
}

void RelationshipsViewState::buildGraph(std::vector<story::GraphNode>& nodes, std::vector<story::GraphEdge>& edges,
                                        QSizeF size, double spacing) const
{
    // Only profiles that take part in a listed relationship become candidates for nodes, each once
    // however many links it has.
    QSet<QString> ids;
    for (EntityRelationship* r : m_filtered) {
        if (EntityProfile* s = r->sourceProfile())
            ids.insert(s->id());
        if (EntityProfile* t = r->targetProfile())
            ids.insert(t->id());
    }
    QHash<QString, EntityProfile*> index;
    for (EntityProfile* p : m_profiles)
        index.insert(p->id(), p);
    QStringList sorted(ids.begin(), ids.end());
    // The order of a QSet is not fixed, so sorting gives arrange the same node order for the same
    // data.
    std::sort(sorted.begin(), sorted.end());
    const auto seriesId = m_scope.currentSeriesId();
    nodes.clear();
    for (const QString& id : sorted) {
        // A profile outside the scope filter is not in the index and gets no node.
        EntityProfile* p = index.value(id);
        if (!p)
            continue;
        story::GraphNode node;
        node.id = id;
        node.name = p->name();
        node.type = p->type();
        node.color = p->displayColor();
        node.sourceLabel = sourceLabel(*p);
        // True only for the series in force; a profile owned by another series does not count.
        node.isSeriesOwned = seriesId && p->series() && p->series()->id() == *seriesId;
        nodes.push_back(std::move(node));
    }
    // Runs once all nodes are collected, as the arrangement covers the whole set.
    story::RelationshipGraphLayout::arrange(nodes, size, spacing);
    edges.clear();
    for (EntityRelationship* r : m_filtered) {
        // An edge needs both profiles to exist, but not to have nodes. One end may lie outside the
        // scope filter, so whoever reads the edges must allow for an id that is missing from
        // nodes.
        if (!r->sourceProfile() || !r->targetProfile())
            continue;
        edges.push_back({r->id(), r->sourceProfile()->id(), r->targetProfile()->id(), r->relationshipType(),
                         r->displayLabel(), r->bidirectional()});
    }
}

} // namespace mirefell
