/*
 * Builds the worldbuilding window and keeps its sidebar, counts and page in step with one state
 * object. Control runs in a ring: a click in the sidebar or a choice on the overview sets the
 * category in the state, whose changed signal makes refreshCounts and showCategory bring the
 * widgets up to date. While showCategory corrects the sidebar's selection it blocks the sidebar's
 * signals, so the ring does not start again. The overview page lives as long as the window,
 * whereas the record list and the connections page are made on demand, and at most one of those
 * two is held at a time. A private delegate draws the sidebar rows from data kept on the items.
 */
#include "views/worldbuilding/WorldbuildingDashboard.h"

#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/worldbuilding/ScopedRecordListView.h"
#include "views/worldbuilding/WorldOverviewView.h"
#include "views/worldbuilding/graph/WorldbuildingGraphView.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

namespace {

// The category is kept on the item as its enum number, so a row is matched by this value and not
// by its position in the list.
constexpr int CategoryRole = Qt::UserRole + 1;
// Written by refreshCounts and read by the delegate. An item without it reads as 0, which draws no
// badge.
constexpr int CountRole = Qt::UserRole + 2;

// A sidebar row, 6 above and below: the category's symbol in its colour centred in a frame 24
// wide, 12 before the name (two lines at most), and at the far end the count in a capsule on the
// tertiary surface (none for 0).
class CategoryRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int inset = 6;
    static constexpr int symbolFrame = 24;
    static constexpr int gap = 12;
    static constexpr int leading = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    static QString badgeText(const QModelIndex& index)
    {
        const int count = index.data(CountRole).toInt();
        return count > 0 ? QString::number(count) : QString();
    }
    static QSize badgeSize(const QString& badge)
    {
        const QFontMetrics metrics(AppTheme::Typography::captionSmall());
        // The text gets 8 of padding at each end and 4 above and below. An empty badge gives an
        // invalid size whose height of -1 loses against symbolFrame in sizeHint; its width is not
        // used, since nameRect and paint test for an empty badge first.
        return badge.isEmpty() ? QSize() : QSize(metrics.horizontalAdvance(badge) + 16, metrics.height() + 8);
    }
    // Where the name goes in a row of this width: after the symbol's frame, before the badge.
    static QRect nameRect(const QRect& row, const QString& badge)
    {
        const int left = row.left() + leading + symbolFrame + gap;
        // QRect::right() is the last pixel inside the row. A row 250 wide from 0 has right 249 and
        // left 44 here, so without a badge the name spans 44 to 241, 198 wide. A badge 23 wide
        // moves the end to 206; paint then puts the badge at 219 to 241, which leaves the gap of
        // 12 between them.
        const int right = row.right() - leading - (badge.isEmpty() ? 0 : badgeSize(badge).width() + gap);
        return QRect(QPoint(left, row.top() + inset), QPoint(right, row.bottom() - inset));
    }
    static QString shownName(const QFontMetrics& metrics, const QString& name, int width)
    {
        // At most two lines; a name longer still ends in an ellipsis on the second.
        QStringList words = name.split(QLatin1Char(' '));
        QString first;
        // Words are taken greedily while the line still fits. The first word is taken whatever its
        // width, so the loop always makes progress and the first line is not left blank by one
        // long word. What remains in words afterwards goes to the second line.
        while (!words.isEmpty()) {
            const QString next = first.isEmpty() ? words.front() : first + QLatin1Char(' ') + words.front();
            if (!first.isEmpty() && metrics.horizontalAdvance(next) > width)
                break;
            first = next;
            words.pop_front();
        }
        // Everything went onto one line. Eliding changes nothing if it fits and shortens a single
        // word that is too wide.
        if (words.isEmpty())
            return metrics.elidedText(first, Qt::ElideRight, width);
        return first + QLatin1Char('\n') + metrics.elidedText(words.join(QLatin1Char(' ')), Qt::ElideRight, width);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics metrics(option.font);
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // The number of lines depends on the width available, so the viewport is asked; 250 stands
        // in while there is no view or it has no width yet. Of the rectangle built below, only the
        // resulting width is used, so its height of 100 has no effect.
        const int width = view && view->viewport()->width() > 0 ? view->viewport()->width() : 250;
        const QString name = shownName(metrics, index.data(Qt::DisplayRole).toString(),
                                       nameRect(QRect(0, 0, width, 100), badgeText(index)).width());
        const int lines = int(name.count(QLatin1Char('\n'))) + 1;
        // The tallest of name, symbol frame and badge decides. With a line spacing of 16 and a
        // badge 22 high, one line gives 24 + 12 = 36, and two lines give 32 + 12 = 44. The name is
        // wrapped through the same helpers that paint uses, so a change to the wrapping belongs in
        // them.
        const int content = std::max({lines * metrics.lineSpacing(), symbolFrame, badgeSize(badgeText(index)).height()});
        return {0, content + 2 * inset};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        // Fills the copy with the item's data, including the icon that is taken from it again
        // further down.
        initStyleOption(&plain, index);
        const QWidget* widget = option.widget;
        // The selection and hover surface only; the row draws its own content.
        widget->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &plain, painter, widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect;
        const QString badge = badgeText(index);
        const QSize iconSize = option.decorationSize.isValid() ? option.decorationSize : QSize(18, 18);
        const QRect frame(row.left() + leading, row.top(), symbolFrame, row.height());
        // QRect::center() rounds down for an even size, and the 1 makes up for it. A frame from 8
        // to 31 has its centre at 19, so an icon 18 wide starts at 19 - 9 + 1 = 11 and ends at 28,
        // with 3 free on both sides.
        const QRect iconRect(QPoint(frame.center().x() - iconSize.width() / 2 + 1, frame.center().y() - iconSize.height() / 2 + 1),
                             iconSize);
        plain.icon.paint(painter, iconRect, Qt::AlignCenter,
                         (option.state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled);

        const QRect text = nameRect(row, badge);
        const QFontMetrics metrics(option.font);
        painter->setFont(option.font);
        painter->setPen(option.palette.color((option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                     : QPalette::Text));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          shownName(metrics, index.data(Qt::DisplayRole).toString(), text.width()));

        if (!badge.isEmpty()) {
            const QSize size = badgeSize(badge);
            const QRect bounds(row.right() - leading - size.width() + 1, row.center().y() - size.height() / 2 + 1,
                               size.width(), size.height());
            painter->fillPath(capsulePath(bounds), AppTheme::Colors::backgroundTertiary.resolve(option.palette));
            painter->setFont(AppTheme::Typography::captionSmall());
            painter->setPen(AppTheme::Colors::textSecondary.resolve(option.palette));
            painter->drawText(bounds, Qt::AlignCenter, badge);
        }
        // The view goes on using this painter for other rows, so the font, pen and render hint
        // must not leak out.
        painter->restore();
    }
};

} // namespace

// Both ids are moved into the state, so later code reads them back through m_state->scope() and
// not from the parameters. The state is a child of this widget and is destroyed with it.
WorldbuildingDashboard::WorldbuildingDashboard(store::ModelContext& context, std::optional<QString> documentId,
                                               std::optional<QString> seriesId, Actions actions, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_state(new WorldbuildingDashboardState(context, std::move(documentId), std::move(seriesId), this)),
      m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("worldbuildingDashboard"));
    setWindowTitle(tr("Worldbuilding"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 10, 12, 10);
    // Room between "Done" and the title, which would otherwise sit against it.
    toolbar->setSpacing(12);
    m_done = new QPushButton(tr("Done"), this);
    m_done->setObjectName(QStringLiteral("doneButton"));
    toolbar->addWidget(m_done);
    auto* title = new ThemeLabel(tr("Worldbuilding"), AppTheme::Colors::textPrimary, AppTheme::Typography::headline(), this);
    title->setObjectName(QStringLiteral("worldbuildingTitle"));
    toolbar->addWidget(title);
    toolbar->addStretch(1);
    column->addLayout(toolbar);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    auto* sidebarHost = new QWidget(split);
    auto* sidebarColumn = new QVBoxLayout(sidebarHost);
    sidebarColumn->setContentsMargins(8, 4, 0, 8);
    sidebarColumn->addWidget(new ThemeLabel(tr("Categories"), AppTheme::Colors::textSecondary,
                                            AppTheme::Typography::captionSemibold(), sidebarHost));
    m_sidebar = new QListWidget(sidebarHost);
    m_sidebar->setObjectName(QStringLiteral("categorySidebar"));
    m_sidebar->setAccessibleName(tr("Categories"));
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setIconSize(QSize(18, 18));
    m_sidebar->setSpacing(2);
    m_sidebar->setWordWrap(true);
    m_sidebar->setItemDelegate(new CategoryRowDelegate(m_sidebar));
    for (WorldbuildingCategory category : WorldbuildingCategories::offered()) {
        auto* item = new QListWidgetItem(SymbolIcon::icon(symbolName(category), ThemeColor::named(colorName(category))),
                                         displayName(category), m_sidebar);
        item->setData(CategoryRole, int(category));
    }
    sidebarColumn->addWidget(m_sidebar, 1);
    sidebarHost->setMinimumWidth(220);
    sidebarHost->setMaximumWidth(320);

    m_stack = new QStackedWidget(split);
    // A choice made on the overview goes through selectCategory, which touches the state alone;
    // sidebar and page then follow from the changed signal.
    m_overview = new WorldOverviewView(*m_state,
                                       {[this](WorldbuildingCategory category) { selectCategory(category); },
                                        m_actions.onShowProfiles, m_actions.onShowTimeline,
                                        m_actions.onShowRelationships},
                                       m_stack);
    m_stack->addWidget(m_overview);
    split->addWidget(sidebarHost);
    split->addWidget(m_stack);
    split->setStretchFactor(1, 1);
    split->setSizes({250, 750});
    column->addWidget(split, 1);

    // "Done" runs the owner's action first, then closes the window (or sheet) it stands in.
    connect(m_done, &QPushButton::clicked, this, [this] {
        // The owner's action may delete the dashboard. The guarded pointer turns null in that
        // case, and window() is not called on a destroyed object.
        const QPointer<WorldbuildingDashboard> self(this);
        if (m_actions.onDismiss)
            m_actions.onDismiss();
        if (self)
            self->window()->close();
    });
    connect(m_sidebar, &QListWidget::itemSelectionChanged, this, [this] {
        // Deselecting the row shows the overview.
        if (m_sidebar->selectedItems().isEmpty())
            m_state->setSelectedCategory(std::nullopt);
        else
            m_state->setSelectedCategory(
                WorldbuildingCategory(m_sidebar->selectedItems().front()->data(CategoryRole).toInt()));
    });
    connect(m_state, &WorldbuildingDashboardState::changed, this, [this] {
        refreshCounts();
        showCategory();
    });
    // Selecting the first row already runs the handlers connected above. The two calls after it
    // fill the counts and the page even if the state had no change to report.
    m_sidebar->setCurrentRow(0);
    refreshCounts();
    showCategory();
}

void WorldbuildingDashboard::selectCategory(std::optional<WorldbuildingCategory> category)
{
    m_state->setSelectedCategory(category);
}

void WorldbuildingDashboard::refreshCounts()
{
    for (int row = 0; row < m_sidebar->count(); ++row) {
        QListWidgetItem* item = m_sidebar->item(row);
        const auto category = WorldbuildingCategory(item->data(CategoryRole).toInt());
        // The overview is not a kind of record, so the state is not asked for its count and its
        // row gets no badge.
        const int count = category == WorldbuildingCategory::overview ? 0 : m_state->count(category);
        // Writing the role notifies the view, so unchanged rows are left alone. A row that has had
        // no count so far reads as 0 and stays without the role while its count is 0.
        if (item->data(CountRole).toInt() != count)
            item->setData(CountRole, count);
        // The badge is merely painted, so the number is also given as text for assistive
        // technology.
        item->setData(Qt::AccessibleDescriptionRole, count > 0 ? QString::number(count) : QString());
    }
}

void WorldbuildingDashboard::showCategory()
{
    // The steps below run in a fixed order: match the sidebar, drop the connections page if it is
    // no longer wanted, then show one of the three kinds of page. Each branch removes the page it
    // replaces, so m_list and m_connections are not both set on return.
    const WorldbuildingCategory category = m_state->selectedCategory();
    // The sidebar follows a choice made elsewhere (an overview card); with no selection (the
    // author deselected the row) no row stays selected.
    const auto selection = m_state->sidebarSelection();
    for (int row = 0; row < m_sidebar->count(); ++row) {
        QListWidgetItem* item = m_sidebar->item(row);
        const bool chosen = selection && WorldbuildingCategory(item->data(CategoryRole).toInt()) == *selection;
        if (chosen && !item->isSelected()) {
            const QSignalBlocker block(m_sidebar);
            m_sidebar->setCurrentItem(item);
            item->setSelected(true);
        } else if (!chosen && item->isSelected()) {
            // Without the block, clearing the old row before the new one is reached would leave
            // the selection empty for a moment. The handler would then set the state to no
            // category and overwrite the choice being shown. The blocker silences the list widget,
            // not its selection model, so the rows still repaint.
            const QSignalBlocker block(m_sidebar);
            item->setSelected(false);
        }
    }
    if (m_connections && category != WorldbuildingCategory::connections) {
        m_stack->removeWidget(m_connections);
        // Deletion waits for the event loop, so a page whose own signal led here is not destroyed
        // while its code is still running. Clearing the pointer makes connectionsView() return
        // null at once.
        m_connections->deleteLater();
        m_connections = nullptr;
    }
    if (category == WorldbuildingCategory::connections) {
        if (m_list) {
            m_stack->removeWidget(m_list);
            m_list->deleteLater();
            m_list = nullptr;
        }
        if (!m_connections) {
            m_connections = new WorldbuildingGraphView(m_context, m_state->scope().documentId(),
                                                       m_state->scope().currentSeriesId(), m_stack);
            m_stack->addWidget(m_connections);
        }
        m_stack->setCurrentWidget(m_connections);
        return;
    }
    if (category == WorldbuildingCategory::overview) {
        if (m_list) {
            m_stack->removeWidget(m_list);
            m_list->deleteLater();
            m_list = nullptr;
        }
        m_stack->setCurrentWidget(m_overview);
        return;
    }
    // The state can report a change while the category stays the same. Keeping the list then
    // preserves what the author has open in it.
    if (m_list && m_list->state().kind().category == category) {
        m_stack->setCurrentWidget(m_list);
        return;
    }
    if (m_list) {
        m_stack->removeWidget(m_list);
        // The pointer is not cleared here because the new list is assigned to it right below.
        m_list->deleteLater();
    }
    m_list = new ScopedRecordListView(m_context, category, m_state->scope().documentId(),
                                      m_state->scope().currentSeriesId(), m_stack);
    m_stack->addWidget(m_list);
    m_stack->setCurrentWidget(m_list);
}

} // namespace mirefell
