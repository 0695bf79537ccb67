#pragma once
// The Relationships screen without its widgets: the scope it was opened for, its scope, category
// and search filters, the relationships they leave and the profiles of the scope (re-filtered
// when the store reports a save or a filter changes), the verify and delete writes, the
// transfer flow of its rows, and the graph built from the filtered list.

#include "models/story/RelationshipType.h"
#include "services/story/RelationshipGraphLayout.h"
#include "viewmodels/story/StoryListState.h"

#include <QHash>
#include <QSet>
#include <QSizeF>

#include <set>

#include <optional>
#include <vector>

namespace mirefell {
class EntityProfile;
class EntityRelationship;
namespace store {
class ModelContext;
}

class RelationshipsViewState : public StoryListState {
    Q_OBJECT
public:
    RelationshipsViewState(store::ModelContext& context, std::optional<QString> documentId,
                           std::optional<QString> seriesId, QObject* parent = nullptr);

    void setSelectedScope(Filter filter);
    // The series id in force as the screen's ids and the books name it, also when no series
    // record carries it (the graph's provenance legend shows for it).
    std::optional<QString> seriesIdInForce() const;
    const std::set<RelationshipCategory>& selectedCategories() const { return m_categories; }
    void setCategorySelected(RelationshipCategory category, bool selected);

    const std::vector<EntityRelationship*>& filteredRelationships() const { return m_filtered; }
    const std::vector<EntityProfile*>& documentProfiles() const { return m_profiles; }
    // The sections of the list: each category with at least one relationship, in category order.
    std::vector<std::pair<RelationshipCategory, std::vector<EntityRelationship*>>> sections() const;
    std::optional<QString> sourceLabel(const EntityRelationship& relationship) const;
    std::optional<QString> sourceLabel(const EntityProfile& profile) const;
    story::SeriesCreationScope addDefaultScope() const;
    story::SeriesCreationScope addCharacterDefaultScope() const;
    EntityRelationship* relationship(const QString& id) const;

    std::optional<QString> toggleVerified(EntityRelationship& relationship);
    std::optional<QString> deleteRelationship(EntityRelationship& relationship);
    static QString deleteMessage(const EntityRelationship& relationship);

    // The graph of the filtered list (nodes arranged for `size`, edges in list order).
    void buildGraph(std::vector<story::GraphNode>& nodes, std::vector<story::GraphEdge>& edges, QSizeF size,
                    double spacing) const;

    void reload() override;

    // "85%": confidence × 100 truncated, with a tiny allowance so 0.29 reads 29%.
    static QString confidenceText(double confidence);

signals:
    // The scope filter was set (the graph is rebuilt for it; other filters only re-filter).
    void selectedScopeChanged();

private:
    struct Row {
        EntityRelationship* relationship;
        std::optional<QString> documentId;
        std::optional<QString> seriesId;
        RelationshipCategory category;
        QString haystack[4]; // lower-cased source, target, label, description
        bool hasDescription;
    };
    void refilter() override;

    std::set<RelationshipCategory> m_categories;
    std::vector<Row> m_rows;
    std::vector<EntityProfile*> m_allProfiles;
    std::vector<EntityRelationship*> m_filtered;
    std::vector<EntityProfile*> m_profiles;
    // Each relationship's provenance, worked out once per store change.
    QHash<const EntityRelationship*, std::optional<QString>> m_labels;
};

} // namespace mirefell
