#pragma once
// The asset browser's grid of cards: as tall as every row of cards, but with widgets only for
// the rows in view (and one row either side). It measures the cards that do not exist from
// hidden copies of a card's parts, keeps the measured heights until something a card shows
// changes, makes cards as their rows scroll into view and drops them as they leave, and keeps
// Tab going through the cards in display order. It follows every enclosing widget's moves and
// resizes (a scrolling page moves its content), so cards are made as soon as their row comes
// into view. The browser decides which assets are shown; the grid only lays them out.

#include "services/assets/WorkspaceAssetStore.h"

#include <QHash>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mirefell {

class ThemeLabel;
class WorkspaceAsset;
class WorkspaceAssetBrowserView;
class WorkspaceAssetCard;

class WorkspaceAssetCardGrid : public QWidget {
public:
    // The narrowest a card gets, and the gap between cards and between rows.
    static constexpr int minimumCardWidth = 190;
    static constexpr int gridSpacing = 12;

    // One displayed asset, with its availability when the list was last read.
    struct Slot {
        WorkspaceAsset* asset = nullptr;
        WorkspaceAssetAvailability availability = WorkspaceAssetAvailability::missing;
    };

    WorkspaceAssetCardGrid(WorkspaceAssetBrowserView& browser, QWidget* parent);

    // The assets to show, in display order. Cards that exist are kept by asset id (and redrawn),
    // so a redraw keeps each card's thumbnail task; the others go.
    void setSlots(std::vector<Slot> shown);
    // Tab goes from `widget` (the last kind filter) into the cards.
    void setTabOrderStart(QWidget* widget) { m_tabOrderStart = widget; }
    // Watches the enclosing widgets again (after a change of parent).
    void watchAncestors();
    // Makes the cards of the rows in view, places them, and drops the others.
    void placeCards();

    // The cards that exist now (those of the rows in view), in display order.
    const std::vector<WorkspaceAssetCard*>& cards() const { return m_shown; }
    // The card of an asset while its row is in view; null otherwise.
    WorkspaceAssetCard* card(const QString& assetID) const;
    // Where an asset's card sits (also while its card does not exist), or an empty rectangle
    // for an asset not shown.
    QRect cardRect(const QString& assetID) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // Its height follows its width alone (heightForWidth); a minimum taken from the width it had
    // before its first layout would hold the page at the height of a single column.
    QSize minimumSizeHint() const override { return QSize(minimumCardWidth, 0); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct MeasuredHeight {
        QString key;
        std::vector<std::pair<int, int>> atWidths; // (column width, card height)
    };
    struct Layout {
        int width = -1;
        int columns = 1;
        int columnWidth = 0;
        std::vector<int> rowTops;
        std::vector<int> rowHeights;
        std::vector<int> cardHeights;
        int height = 0;
    };

    // Rows and card heights at `width`; worked out again only when the width or the list changed.
    const Layout& layoutAt(int width) const;
    // The height a card needs at `width` for `asset` shown with `availability`.
    int cardHeight(const WorkspaceAsset& asset, WorkspaceAssetAvailability availability, int width) const;
    // The part of the grid inside every enclosing widget, in the grid's coordinates.
    QRect visibleRect() const;
    void chainTabOrder();

    WorkspaceAssetBrowserView& m_browser;
    std::vector<QPointer<QWidget>> m_watched;
    QWidget* m_tabOrderStart = nullptr;
    std::vector<Slot> m_slots;
    std::map<QString, WorkspaceAssetCard*> m_cards;
    std::vector<WorkspaceAssetCard*> m_shown;
    // A hidden copy of a card's notes, and the height of a card's buttons, for measuring cards
    // that do not exist.
    ThemeLabel* m_measureNotes = nullptr;
    mutable int m_buttonRowHeight = -1;
    mutable std::unordered_map<QString, MeasuredHeight> m_heights;
    mutable QHash<QString, QSizeF> m_badgeSizes;
    mutable Layout m_layout;
    mutable bool m_layoutStale = true;
    bool m_placing = false;
};

} // namespace mirefell
