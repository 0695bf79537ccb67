#pragma once
// The first page of the worldbuilding window: the world scope chips (with a series in force),
// the world-setting header (name, tagline, badges, description, a switcher between the world
// settings in scope, the move and copy menu and the edit button) or the prompt to create one,
// the shortcuts to the Characters, Timeline and Relationships windows, and one card per
// category with its count. Narrower than 500 points it stacks everything in one column.

#include "viewmodels/worldbuilding/WorldbuildingDashboardState.h"

#include <QWidget>

#include <functional>
#include <map>

class QGridLayout;
class QBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace mirefell {

class CategoryCard;
class FilterChip;
class ScopeTransferDialogs;
class StyledButton;

class WorldOverviewView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(WorldbuildingCategory)> onSelectCategory;
        std::function<void()> onShowProfiles;
        std::function<void()> onShowTimeline;
        std::function<void()> onShowRelationships;
    };

    WorldOverviewView(WorldbuildingDashboardState& state, Actions actions, QWidget* parent = nullptr);

    bool isCompactLayout() const { return m_compact; }
    CategoryCard* categoryCard(WorldbuildingCategory category) const;
    std::vector<FilterChip*> scopeChips() const { return m_scopeChips; }
    QWidget* header() const { return m_header; }
    QToolButton* transferButton() const { return m_transferButton; }
    QToolButton* editButton() const { return m_editButton; }
    StyledButton* createButton() const { return m_createButton; }
    ScopeTransferDialogs& transferDialogs() { return *m_dialogs; }
    std::vector<QWidget*> shortcutCards() const { return m_shortcuts; }

    void showAddWorldSetting();
    void showEditWorldSetting();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void rebuildHeader();
    void relayout();

    WorldbuildingDashboardState& m_state;
    Actions m_actions;
    ScopeTransferDialogs* m_dialogs;
    bool m_compact = false;
    QVBoxLayout* m_page;
    QWidget* m_scopeRow;
    QBoxLayout* m_scopeLayout;
    QWidget* m_headerHost;
    QVBoxLayout* m_headerLayout;
    QWidget* m_header = nullptr;
    QToolButton* m_transferButton = nullptr;
    QToolButton* m_editButton = nullptr;
    StyledButton* m_createButton = nullptr;
    QWidget* m_shortcutSection = nullptr;
    QBoxLayout* m_shortcutLayout = nullptr;
    QGridLayout* m_grid;
    std::vector<FilterChip*> m_scopeChips;
    std::vector<QWidget*> m_shortcuts;
    std::map<WorldbuildingCategory, CategoryCard*> m_cards;
};

} // namespace mirefell
