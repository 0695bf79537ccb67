#pragma once
// The first page of the worldbuilding window: the world scope chips (with a series id in force,
// their titles following it), the header of the first world setting in scope (name, tagline,
// badges, description, the move and copy menu and the edit button) or the prompt to create one,
// the shortcuts to the Characters, Timeline and Relationships windows, and one card per
// category with its count. Narrower than 500 points it stacks everything in one column.

#include "viewmodels/worldbuilding/WorldbuildingDashboardState.h"
#include "views/home/HomeComponents.h"

#include <QStringList>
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
class SymbolView;
class ThemeLabel;

// A shortcut to another story-bible window: the tool's symbol at the title-3 size in its colour,
// beside its title over a subtitle, 6 apart, then free space. The whole card is the button.
class WorldOverviewShortcutCard : public InteractiveCardButton {
    Q_OBJECT
public:
    WorldOverviewShortcutCard(const QString& symbol, const QString& title, const QString& subtitle, ThemeColor color,
                              std::function<void()> action, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    SymbolView* symbolView() const { return m_symbol; }
    ThemeLabel* titleLabel() const { return m_titleLabel; }
    ThemeLabel* subtitleLabel() const { return m_subtitleLabel; }

private:
    QString m_title;
    QString m_subtitle;
    SymbolView* m_symbol;
    ThemeLabel* m_titleLabel;
    ThemeLabel* m_subtitleLabel;
};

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
    void rebuildScopeChips();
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
    std::vector<story::SeriesContentFilter> m_chipFilters;
    QStringList m_chipTitles;
    std::vector<QWidget*> m_shortcuts;
    std::map<WorldbuildingCategory, CategoryCard*> m_cards;
};

} // namespace mirefell
