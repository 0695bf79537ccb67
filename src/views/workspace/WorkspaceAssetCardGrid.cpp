/*
 * Lays asset cards out in a grid of equal columns while keeping widgets only for the rows near the
 * visible area, plus a card that holds the keyboard focus. setSlots takes the assets to show,
 * layoutAt turns them into row tops and card heights measured without making the cards, and
 * placeCards compares those rows with visibleRect to make, move and drop widgets. Move, resize and
 * show events of the grid and of its ancestors lead back to placeCards, so scrolling keeps the set
 * of cards current. m_cards finds a card by asset id and m_shown holds the same cards in display
 * order; both must be updated together.
 */
#include "views/workspace/WorkspaceAssetCardGrid.h"

#include "models/workspace/WorkspaceAsset.h"
#include "theme/ThemeLabel.h"
#include "views/workspace/WorkspaceAssetBrowserView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QResizeEvent>

#include <algorithm>
#include <set>

namespace mirefell {

WorkspaceAssetCardGrid::WorkspaceAssetCardGrid(WorkspaceAssetBrowserView& browser, QWidget* parent)
    : QWidget(parent), m_browser(browser)
{
    setObjectName(QStringLiteral("assetCards"));
    // With a fixed vertical policy and height-for-width, a parent layout takes the grid's height
    // from heightForWidth, so the page makes room for every row although most cards do not exist.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Hidden copies of a card's parts, to measure the cards that are not made.
    m_measureNotes = WorkspaceAssetCard::makeNotesLabel(this);
    // A child that is not hidden explicitly would appear together with the grid.
    m_measureNotes->hide();
}

void WorkspaceAssetCardGrid::setSlots(std::vector<Slot> shown)
{
    m_slots = std::move(shown);
    std::set<QString> displayedIDs;
    for (const Slot& slot : m_slots)
        displayedIDs.insert(slot.asset->id());
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        WorkspaceAssetCard* existing = it->second;
        // A card holds a reference to its asset, so the same id is not enough: if another object
        // now carries that id, the card goes and placeCards makes a new one. The test uses the map
        // key and the address only, so it reads nothing from an asset that has left the list.
        const bool stays = displayedIDs.count(it->first) && std::any_of(m_slots.begin(), m_slots.end(), [&](const Slot& s) {
                               return s.asset == &existing->asset();
                           });
        if (stays) {
            existing->refresh();
            ++it;
        } else {
            existing->hide();
            // Deletion waits for the event loop, so a handler of this card that is still running
            // can finish; hiding it first takes it off the screen at once.
            existing->deleteLater();
            it = m_cards.erase(it);
        }
    }
    // Rebuilt before placeCards runs, because that call returns early on a hidden grid and m_shown
    // would then still point to cards dropped above.
    m_shown.clear();
    for (const Slot& slot : m_slots)
        if (auto found = m_cards.find(slot.asset->id()); found != m_cards.end())
            m_shown.push_back(found->second);
    m_layoutStale = true;
    updateGeometry();
    placeCards();
}

void WorkspaceAssetCardGrid::watchAncestors()
{
    // The old chain is released first, so widgets that are no longer ancestors stop causing
    // placements. The guarded pointers turn null when an ancestor was destroyed in the meantime.
    for (const QPointer<QWidget>& watched : m_watched)
        if (watched)
            watched->removeEventFilter(this);
    m_watched.clear();
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_watched.push_back(ancestor);
        if (ancestor->isWindow())
            break;
    }
}

WorkspaceAssetCard* WorkspaceAssetCardGrid::card(const QString& assetID) const
{
    for (WorkspaceAssetCard* shown : m_shown)
        if (shown->asset().id() == assetID)
            return shown;
    return nullptr;
}

int WorkspaceAssetCardGrid::heightForWidth(int width) const
{
    return layoutAt(width).height;
}

QSize WorkspaceAssetCardGrid::sizeHint() const
{
    return QSize(minimumCardWidth, heightForWidth(width() > 0 ? width() : minimumCardWidth));
}

bool WorkspaceAssetCardGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        watchAncestors();
    return QWidget::event(event);
}

bool WorkspaceAssetCardGrid::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // A scroll area scrolls by moving its content widget, which changes what is in view without
    // any event reaching the grid itself.
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        placeCards();
        break;
    case QEvent::ParentChange:
        // An ancestor was moved to another parent, so the chain above it is a different one and
        // has to be watched anew.
        watchAncestors();
        placeCards();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void WorkspaceAssetCardGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The height follows from the width alone, so a change of height only must not ask the parent
    // layout for another pass.
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
    placeCards();
}

void WorkspaceAssetCardGrid::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeCards();
}

void WorkspaceAssetCardGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // isVisible() is already true here, so this is where cards held back while the grid was hidden
    // get made.
    placeCards();
}

int WorkspaceAssetCardGrid::cardHeight(const WorkspaceAsset& asset, WorkspaceAssetAvailability availability,
                                       int width) const
{
    const int inner = std::max(1, width - 2 * WorkspaceAssetCard::margin);
    if (m_buttonRowHeight < 0) {
        // The buttons' height is the same on every card.
        QAbstractButton* edit = WorkspaceAssetCard::makeEditButton(const_cast<WorkspaceAssetCardGrid*>(this));
        QAbstractButton* more = WorkspaceAssetCard::makeMoreButton(const_cast<WorkspaceAssetCardGrid*>(this));
        m_buttonRowHeight = std::max(edit->sizeHint().height(), more->sizeHint().height());
        delete edit;
        delete more;
    }
    // Adds up the parts from top to bottom and must match the card's real layout, since placeCards
    // forces this height on it. At width 224 the inner width is 200; a preview of 150, notes of 30
    // and buttons of 24 give 12 + 150 + 8 + 30 + 8 + 24 + 12 = 244. Without notes their gap goes
    // too, leaving 206.
    int height = WorkspaceAssetCard::margin + WorkspaceAssetCard::previewHeight(asset, availability, inner, &m_badgeSizes);
    if (const QString notes = asset.notes(); !notes.isEmpty()) {
        m_measureNotes->setText(notes);
        height += WorkspaceAssetCard::spacing + m_measureNotes->heightForWidth(inner);
    }
    return height + WorkspaceAssetCard::spacing + m_buttonRowHeight + WorkspaceAssetCard::margin;
}

const WorkspaceAssetCardGrid::Layout& WorkspaceAssetCardGrid::layoutAt(int width) const
{
    // One layout is cached, for one width. The returned reference is overwritten by the next call
    // that has to lay out again, so a caller must not hold it across such a call.
    if (!m_layoutStale && width == m_layout.width)
        return m_layout;
    Layout layout;
    layout.width = width;
    // Badge sizes are measured afresh once per layout (the theme's fonts may have changed).
    m_badgeSizes.clear();
    const int available = std::max(minimumCardWidth, width);
    // n columns need n card widths but only n - 1 gaps; adding one gap to the available width lets
    // a plain division count them. If the minimum were 200 and the gap 10, a width of 620 would
    // give 630 / 210 = 3 columns, and 619 only 2.
    layout.columns = std::max(1, (available + gridSpacing) / (minimumCardWidth + gridSpacing));
    layout.columnWidth = (available - (layout.columns - 1) * gridSpacing) / layout.columns;
    layout.cardHeights.reserve(m_slots.size());
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const Slot& slot = m_slots[i];
        const WorkspaceAsset& asset = *slot.asset;
        // Measured again only when something a card shows changed.
        const QString key = asset.title() + QChar(0x1F) + asset.originalFilename() + QChar(0x1F) + asset.notes() + QChar(0x1F)
            + asset.kindRaw() + QChar(0x1F) + QString::number(asset.byteCount()) + QChar(0x1F) + QString::number(int(slot.availability));
        MeasuredHeight& measured = m_heights[asset.id()];
        if (measured.key != key) {
            measured = MeasuredHeight{key, {}};
        }
        // Layouts may ask at two widths in turn (the page's and the grid's); both are kept.
        auto known = std::find_if(measured.atWidths.begin(), measured.atWidths.end(),
                                  [&](const std::pair<int, int>& entry) { return entry.first == layout.columnWidth; });
        if (known == measured.atWidths.end()) {
            // The width measured first is dropped: with 300 and 340 kept, measuring 360 leaves 340
            // and 360.
            if (measured.atWidths.size() >= 2)
                measured.atWidths.erase(measured.atWidths.begin());
            measured.atWidths.emplace_back(layout.columnWidth, cardHeight(asset, slot.availability, layout.columnWidth));
            // Adding an entry may move the vector's storage, so the iterator is taken again.
            known = measured.atWidths.end() - 1;
        }
        const int height = known->second;
        layout.cardHeights.push_back(height);
        const std::size_t row = i / std::size_t(layout.columns);
        if (row == layout.rowHeights.size()) {
            // layout.height is still the bottom of the previous row here. With two columns and
            // heights 100, 140 and 120, the first row ends at 140, the second starts at 140 plus
            // the gap, and the total is 260 plus the gap.
            layout.rowTops.push_back(layout.height + (row > 0 ? gridSpacing : 0));
            layout.rowHeights.push_back(0);
            layout.height = layout.rowTops.back();
        }
        if (height > layout.rowHeights[row]) {
            layout.height += height - layout.rowHeights[row];
            layout.rowHeights[row] = height;
        }
    }
    m_layout = std::move(layout);
    m_layoutStale = false;
    return m_layout;
}

QRect WorkspaceAssetCardGrid::visibleRect() const
{
    // Everything above or below the grid's own rectangle counts too, since the grid may not have
    // grown to its new height yet.
    QRect visible(0, -(1 << 24), width(), 1 << 25);
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        // Each ancestor's rectangle is brought into the grid's coordinates and cuts the visible
        // part down. A viewport 300 high with the grid scrolled up by 500 leaves y from 500 to
        // 799.
        visible &= QRect(mapFrom(ancestor, QPoint(0, 0)), ancestor->size());
        if (ancestor->isWindow())
            break;
    }
    return visible;
}

QRect WorkspaceAssetCardGrid::cardRect(const QString& assetID) const
{
    const Layout& layout = layoutAt(width());
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].asset->id() == assetID) {
            const int row = int(i) / layout.columns;
            const int column = int(i) % layout.columns;
            return QRect(column * (layout.columnWidth + gridSpacing), layout.rowTops[std::size_t(row)], layout.columnWidth,
                         layout.cardHeights[i]);
        }
    return {};
}

void WorkspaceAssetCardGrid::placeCards()
{
    // Nothing is made before the grid is shown: its width is not known until then.
    if (m_placing || !isVisible())
        return;
    // Making and showing cards can raise events that call this method again; the nested call
    // returns at once, so m_cards does not change under the loop below.
    m_placing = true;
    // A copy: making a card may lead a layout to ask the grid's height at another width.
    const Layout layout = layoutAt(width());
    // The rows in view and one more on either side, so the keyboard can move on to the next card
    // and a short scroll finds its cards ready.
    std::size_t firstRow = 1;
    // A first row above the last one stands for no row in view; then only a focused card is kept.
    std::size_t lastRow = 0;
    if (const QRect visible = visibleRect(); !visible.isEmpty() && width() > 0) {
        const auto rows = layout.rowTops.size();
        std::size_t row = 0;
        while (row < rows && layout.rowTops[row] + layout.rowHeights[row] < visible.top())
            ++row;
        if (row < rows && layout.rowTops[row] <= visible.bottom()) {
            firstRow = row;
            lastRow = row;
            while (lastRow + 1 < rows && layout.rowTops[lastRow + 1] <= visible.bottom())
                ++lastRow;
            firstRow = firstRow > 0 ? firstRow - 1 : 0;
            lastRow = std::min(rows - 1, lastRow + 1);
        }
    }
    const std::size_t columns = std::size_t(layout.columns);
    std::map<QString, WorkspaceAssetCard*> kept;
    std::vector<WorkspaceAssetCard*> shown;
    bool made = false;
    QWidget* focused = QApplication::focusWidget();
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const std::size_t row = i / columns;
        WorkspaceAsset* asset = m_slots[i].asset;
        auto found = m_cards.find(asset->id());
        WorkspaceAssetCard* existing = found != m_cards.end() ? found->second : nullptr;
        // The card with the keyboard focus stays while it is out of view.
        const bool inView = firstRow <= lastRow && row >= firstRow && row <= lastRow;
        if (!inView && !(existing && focused && existing->isAncestorOf(focused)))
            continue;
        if (!existing) {
            existing = new WorkspaceAssetCard(*asset, m_browser, this);
            made = true;
        } else {
            // Cards that are kept leave m_cards, so whatever remains after the loop is out of view
            // and can be dropped.
            m_cards.erase(found);
        }
        const QRect place(int(i % columns) * (layout.columnWidth + gridSpacing), layout.rowTops[row], layout.columnWidth,
                          layout.cardHeights[i]);
        if (existing->geometry() != place)
            existing->setGeometry(place);
        // A child created under a parent that is already visible stays hidden until it is shown
        // explicitly.
        if (!existing->isVisibleTo(this))
            existing->show();
        kept[asset->id()] = existing;
        shown.push_back(existing);
    }
    const bool dropped = !m_cards.empty();
    for (auto& [id, gone] : m_cards) {
        gone->hide();
        gone->deleteLater();
    }
    m_cards = std::move(kept);
    m_shown = std::move(shown);
    // chainTabOrder walks m_shown, so it has to run after the new list is in place.
    if (made || dropped)
        chainTabOrder();
    m_placing = false;
}

void WorkspaceAssetCardGrid::chainTabOrder()
{
    // Cards are made in any order as rows scroll into view; Tab still goes through them in the
    // order they are shown, after the kind filters.
    QWidget* previous = m_tabOrderStart;
    for (WorkspaceAssetCard* shown : m_shown) {
        for (QWidget* part : {static_cast<QWidget*>(shown->mainButton()), static_cast<QWidget*>(shown->editButton()),
                              static_cast<QWidget*>(shown->actionsButton())}) {
            // Without a start widget the chain simply begins at the first card's main button. For
            // cards A and B it runs through A's main, edit and actions buttons, then B's main
            // button.
            if (previous)
                QWidget::setTabOrder(previous, part);
            previous = part;
        }
    }
}

} // namespace mirefell
