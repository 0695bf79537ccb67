#include "views/worldbuilding/WorldbuildingDashboard.h"

#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/worldbuilding/ScopedRecordListView.h"
#include "views/worldbuilding/WorldBibleExportSheet.h"
#include "views/worldbuilding/WorldOverviewView.h"
#include "views/worldbuilding/graph/WorldbuildingGraphView.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>

#include <cmath>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace mirefell {

namespace {

constexpr int CategoryRole = Qt::UserRole + 1;
constexpr int CountRole = Qt::UserRole + 2;

// A sidebar row: the category's symbol in its colour, its name, and its count in a capsule
// (none for 0).
class CategoryRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), 24 + 12));
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        const int count = index.data(CountRole).toInt();
        const QString badge = count > 0 ? QString::number(count) : QString();
        const QFont badgeFont = AppTheme::Typography::captionSmall();
        const QFontMetrics metrics(badgeFont);
        const int badgeWidth = badge.isEmpty() ? 0 : metrics.horizontalAdvance(badge) + 16;
        const QWidget* widget = option.widget;
        widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
        if (badge.isEmpty())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect bounds(option.rect.right() - badgeWidth - 8, option.rect.center().y() - (metrics.height() + 8) / 2,
                           badgeWidth, metrics.height() + 8);
        // The tertiary surface is darker than the list itself in dark surroundings, where the
        // capsule would vanish into the row: a raised surface stands apart there.
        QColor fill = AppTheme::Colors::backgroundTertiary.resolve(option.palette);
        if (std::abs(fill.lightnessF() - option.palette.color(QPalette::Base).lightnessF()) < 0.1)
            fill = AppTheme::Colors::backgroundRaised.resolve(option.palette);
        painter->fillPath(capsulePath(bounds), fill);
        painter->setFont(badgeFont);
        painter->setPen(AppTheme::Colors::textSecondary.resolve(option.palette));
        painter->drawText(bounds, Qt::AlignCenter, badge);
        painter->restore();
    }
};

} // namespace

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
    m_exportBible = new QPushButton(SymbolIcon::icon(u"square.and.arrow.up"), tr("Export World Bible…"), this);
    m_exportBible->setObjectName(QStringLiteral("exportWorldBibleButton"));
    connect(m_exportBible, &QPushButton::clicked, this, [this] {
        auto* sheet = new WorldBibleExportSheet(*m_state, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    toolbar->addWidget(m_exportBible);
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

    // What "Done" does is the owner's: the worldbuilding window gives it nothing to do and is
    // closed with its close button.
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_actions.onDismiss)
            m_actions.onDismiss();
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
        const int count = category == WorldbuildingCategory::overview ? 0 : m_state->count(category);
        if (item->data(CountRole).toInt() != count)
            item->setData(CountRole, count);
        item->setData(Qt::AccessibleDescriptionRole, count > 0 ? QString::number(count) : QString());
    }
}

void WorldbuildingDashboard::showCategory()
{
    const WorldbuildingCategory category = m_state->selectedCategory();
    // The sidebar follows a choice made elsewhere (an overview card).
    for (int row = 0; row < m_sidebar->count(); ++row) {
        QListWidgetItem* item = m_sidebar->item(row);
        if (WorldbuildingCategory(item->data(CategoryRole).toInt()) == category && !item->isSelected()) {
            const QSignalBlocker block(m_sidebar);
            m_sidebar->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    if (m_connections && category != WorldbuildingCategory::connections) {
        m_stack->removeWidget(m_connections);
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
    if (m_list && m_list->state().kind().category == category) {
        m_stack->setCurrentWidget(m_list);
        return;
    }
    if (m_list) {
        m_stack->removeWidget(m_list);
        m_list->deleteLater();
    }
    m_list = new ScopedRecordListView(m_context, category, m_state->scope().documentId(),
                                      m_state->scope().currentSeriesId(), m_stack);
    m_stack->addWidget(m_list);
    m_stack->setCurrentWidget(m_list);
}

} // namespace mirefell
