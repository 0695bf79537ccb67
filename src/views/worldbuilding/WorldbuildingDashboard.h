#pragma once
// The worldbuilding window's content: "Done" and the title, a sidebar of the categories with
// the number of records the world scope admits, and beside it the world overview or the list of
// the chosen category (a list starts afresh each time its category is chosen).

#include "viewmodels/worldbuilding/WorldbuildingDashboardState.h"

#include <QWidget>

#include <functional>
#include <optional>

class QListWidget;
class QPushButton;
class QStackedWidget;

namespace mirefell {

class ScopedRecordListView;
class WorldbuildingGraphView;
class WorldOverviewView;
namespace store {
class ModelContext;
}

class WorldbuildingDashboard : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onDismiss;
        std::function<void()> onShowProfiles;
        std::function<void()> onShowTimeline;
        std::function<void()> onShowRelationships;
    };

    WorldbuildingDashboard(store::ModelContext& context, std::optional<QString> documentId,
                           std::optional<QString> seriesId, Actions actions, QWidget* parent = nullptr);

    WorldbuildingDashboardState& state() { return *m_state; }
    QListWidget* sidebar() const { return m_sidebar; }
    QPushButton* doneButton() const { return m_done; }
    WorldOverviewView* overview() const { return m_overview; }
    // The list on screen, null while the overview shows.
    ScopedRecordListView* currentList() const { return m_list; }
    // The connections screen, null unless its category shows.
    WorldbuildingGraphView* connectionsView() const { return m_connections; }
    void selectCategory(std::optional<WorldbuildingCategory> category);

private:
    void showCategory();
    void refreshCounts();

    store::ModelContext& m_context;
    WorldbuildingDashboardState* m_state;
    Actions m_actions;
    QListWidget* m_sidebar;
    QPushButton* m_done;
    QStackedWidget* m_stack;
    WorldOverviewView* m_overview;
    ScopedRecordListView* m_list = nullptr;
    WorldbuildingGraphView* m_connections = nullptr;
};

} // namespace mirefell
