#pragma once
// The worldbuilding window without its widgets: the category shown, the world scope of the
// overview and the counts, the number of records of each listed kind that the scope admits,
// the world settings in scope in the window's order (the book's own, then the series bible's,
// each newest first) with the one the overview's header shows, and the move and copy of that
// world setting (one at a time). Counts are kept per kind and recounted only for the kinds a
// save touched (all of them when books or series change).

#include "viewmodels/story/ScopeContext.h"
#include "viewmodels/story/ScopeTransferController.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace mirefell {
class WorldSetting;
namespace store {
class ModelContext;
struct SavedChanges;
}

class WorldbuildingDashboardState : public QObject {
    Q_OBJECT
public:
    using Filter = story::SeriesContentFilter;

    WorldbuildingDashboardState(store::ModelContext& context, std::optional<QString> documentId,
                                std::optional<QString> seriesId, QObject* parent = nullptr);

    store::ModelContext& modelContext() const { return m_context; }
    const ScopeContext& scope() const { return m_scope; }
    ScopeTransferController& transfers() { return *m_transfers; }

    // The category shown: the one selected, or the overview while no sidebar row is.
    WorldbuildingCategory selectedCategory() const { return m_category.value_or(WorldbuildingCategory::overview); }
    // The sidebar's selection; none (the author deselected the row) shows the overview with no
    // row selected.
    std::optional<WorldbuildingCategory> sidebarSelection() const { return m_category; }
    void setSelectedCategory(std::optional<WorldbuildingCategory> category);

    Filter worldScope() const { return m_worldScope; }
    void setWorldScope(Filter filter);
    // The scope bar is shown with a series id in force.
    bool showsScopeBar() const { return m_scope.currentSeriesId().has_value(); }
    std::vector<Filter> scopeChoices() const { return m_scope.availableFilters(); }

    int count(WorldbuildingCategory category) const;

    const std::vector<WorldSetting*>& worldSettings() const { return m_worldSettings; }
    // The world setting the header shows: the first of the window's order.
    WorldSetting* currentWorldSetting() const;
    // The header's scope text and whether it is shown (and in the series colour).
    QString worldSettingScopeLabel(const WorldSetting& setting) const;
    bool showsWorldSettingScopeLabel(const WorldSetting& setting) const;
    bool isInSeriesBible(const WorldSetting& setting) const;
    // The empty prompt's message for the world scope.
    QString emptyPromptMessage() const;
    story::SeriesCreationScope defaultCreationScope() const;

    // Re-reads the scope, every count and the world settings.
    void reload();

signals:
    void changed();

private:
    void storeSaved(const store::SavedChanges& changes);
    void recount(WorldbuildingCategory category);
    void reloadWorldSettings();
    bool visible(const std::optional<QString>& documentId, const std::optional<QString>& seriesId) const;

    store::ModelContext& m_context;
    std::optional<QString> m_documentId;
    std::optional<QString> m_seriesId;
    ScopeContext m_scope;
    ScopeTransferController* m_transfers;
    std::optional<WorldbuildingCategory> m_category = WorldbuildingCategory::overview;
    Filter m_worldScope = Filter::combined;
    std::map<WorldbuildingCategory, int> m_counts;
    std::vector<WorldSetting*> m_worldSettings;
};

} // namespace mirefell
