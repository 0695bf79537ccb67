#pragma once

#include "models/worldbuilding/WorldbuildingConnection.h"

#include <QFrame>

#include <functional>
#include <map>

class QLabel;
class QPushButton;

namespace mirefell {

// The graph's type filter: "Filter by Type", one row per node type (its symbol in its colour,
// its name, a purple check mark while it is shown) and "Select All" / "Clear All" on one row.
// It stays open while the author ticks types, and closes on a click outside or Escape.
class GraphTypeFilterPopover : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<bool(WorldbuildingNodeType)> isShown;
        std::function<void(WorldbuildingNodeType)> toggle;
        std::function<void(bool all)> setAll;
    };
    GraphTypeFilterPopover(Actions actions, QWidget* parent);

    // Opens under `anchor`, its check marks up to date.
    void popUp(QWidget* anchor);
    // Brings the check marks in line with the filter.
    void refresh();

    QPushButton* typeRow(WorldbuildingNodeType type) const { return m_rows.at(type); }
    bool showsCheckmark(WorldbuildingNodeType type) const;
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* clearAllButton() const { return m_clearAll; }

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    Actions m_actions;
    std::map<WorldbuildingNodeType, QPushButton*> m_rows;
    std::map<WorldbuildingNodeType, QLabel*> m_checks;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_clearAll = nullptr;
};

} // namespace mirefell
