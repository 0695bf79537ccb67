#include "views/library/LibraryView.h"

#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentEntry.h"
#include "services/library/DocumentManager.h"
#include "services/library/HomeDocumentSummary.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/NativeSurface.h"
#include "theme/StyledButton.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/DocumentActionsManager.h"
#include "views/export/DocumentActionsHandler.h"
#include "views/components/LoadingView.h"
#include "views/components/RelativeTime.h"
#include "views/components/TabOrder.h"
#include "views/home/HomeComponents.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <functional>
#include <map>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

constexpr int minimumCardWidth = 240;
constexpr int gap = 12;
constexpr int sideMargin = 20;

// The light-appearance text of the series badges: a dark grey; the info colour in dark.
const ThemeColor seriesBadgeText = ThemeColor::adaptive({0.25, 0.25, 0.25}, AppTheme::Colors::infoDark);

DocumentLibraryBadge badgeFor(const LibraryViewData::Badge& badge)
{
    if (badge.kind == LibraryViewData::BadgeKind::standalone)
        return {badge.text, ThemeColor::named(u"secondary"), std::nullopt};
    return {badge.text, C::accent, seriesBadgeText};
}

// A row of widgets, leading-aligned, that turns into a column when its natural width does not fit:
// the header's counts and buttons, and each pair of buttons. With `spread`, a flexible space stands
// between the first and the second widget of the row.
class LibraryAdaptiveRow : public QWidget {
public:
    LibraryAdaptiveRow(int gap, bool spread) : m_box(new QBoxLayout(QBoxLayout::LeftToRight, this)), m_spread(spread)
    {
        m_box->setContentsMargins(0, 0, 0, 0);
        m_box->setSpacing(gap);
        // Narrower than the row: it becomes a column rather than widening the screen.
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    void add(QWidget* widget)
    {
        if (m_box->count() > 0 && m_spread)
            m_box->addStretch(1);
        m_box->addWidget(widget);
        m_items << widget;
    }
    // Ends a row that does not spread: the widgets keep their own widths at its leading edge.
    void finish()
    {
        if (!m_spread)
            m_box->addStretch(1);
    }
    // The width of the whole as one row, each part a row too.
    int naturalWidth() const
    {
        int width = 0;
        for (QWidget* item : m_items) {
            const auto* row = dynamic_cast<const LibraryAdaptiveRow*>(item);
            width += row ? row->naturalWidth() : item->sizeHint().width();
        }
        // With `spread`, a flexible space of at least `gap` stands between the items, `gap` from each.
        const int between = m_spread ? 3 * m_box->spacing() : m_box->spacing();
        return width + between * std::max<int>(0, int(m_items.size()) - 1);
    }
    bool isStacked() const { return m_box->direction() == QBoxLayout::TopToBottom; }
    // As wide as the whole row even while stacked, so a row beside it gets room to unstack.
    QSize sizeHint() const override { return QSize(naturalWidth(), QWidget::sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const bool stack = naturalWidth() > width();
        if (stack == isStacked())
            return;
        m_box->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // A stacked widget keeps its own width at the leading edge; a row in it takes the whole
        // width and decides for itself.
        for (QWidget* item : m_items)
            if (!dynamic_cast<LibraryAdaptiveRow*>(item))
                m_box->setAlignment(item, stack ? Qt::AlignLeft : Qt::Alignment());
    }

private:
    QBoxLayout* m_box;
    QList<QWidget*> m_items;
    bool m_spread;
};

} // namespace

// The entries of the grid with what their cards draw, prepared once per change.
class LibraryCardModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // `unreadable`: what to say instead of a preview of a document whose file the library could
    // not read (damaged or missing), empty for every other one.
    void reset(std::vector<LibraryDocumentItem> items, const std::function<QString(const QUuid&)>& unreadable)
    {
        beginResetModel();
        m_items = std::move(items);
        m_cards.clear();
        m_cards.reserve(m_items.size());
        for (const auto& item : m_items) {
            RecentDocumentCard card;
            card.title = item.title();
            card.lastModified = item.document.lastModified;
            card.badge = badgeFor(LibraryViewData::libraryBadge(item));
            if (const QString why = item.document.content.string().isEmpty() ? unreadable(item.document.id) : QString();
                !why.isEmpty())
                card.preview = why;
            else
                card.preview = item.document.isContentLoaded()
                    ? RecentDocumentCard::previewText(item.document.content.string())
                    : RecentDocumentCard::previewText(*item.document.pendingContentPreview);
            m_cards.push_back(std::move(card));
        }
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_items.size()))
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return m_cards[index.row()].title;
        if (role == Qt::ToolTipRole)
            return m_cards[index.row()].title;
        if (role == Qt::AccessibleDescriptionRole)
            return m_cards[index.row()].preview;
        // When the document last changed, told relative to the moment it is asked, as the card
        // draws it.
        if (role == Qt::StatusTipRole)
            return abbreviatedRelativeTime(m_cards[index.row()].lastModified);
        return {};
    }
    const LibraryDocumentItem& item(int row) const { return m_items[std::size_t(row)]; }
    const RecentDocumentCard& card(int row) const { return m_cards[std::size_t(row)]; }
    const std::vector<LibraryDocumentItem>& items() const { return m_items; }

private:
    std::vector<LibraryDocumentItem> m_items;
    std::vector<RecentDocumentCard> m_cards;
};

// The hover lift of each card: it grows to the lift when the pointer comes over it and back to
// rest when the pointer leaves, each change eased over the theme's quick animation (at once, and
// not at all, with reduced motion).
class CardLifts : public QObject {
public:
    CardLifts(QWidget* viewport, QObject* parent) : QObject(parent), m_viewport(viewport) {}

    double scale(int row) const
    {
        const auto it = m_scales.find(row);
        return it == m_scales.end() ? 1.0 : it->second;
    }
    int hovered() const { return m_hovered; }
    void setHovered(int row)
    {
        if (row == m_hovered)
            return;
        const int left = m_hovered;
        m_hovered = row;
        if (left >= 0)
            animate(left, 1.0);
        if (row >= 0)
            animate(row, AccessibilitySettings::shared().reduceMotion() ? 1.0 : InteractiveCardButton::maximumLift);
    }
    // The rows were made again: nothing is lifted.
    void clear()
    {
        for (auto& [row, animation] : m_animations)
            delete animation;
        m_animations.clear();
        m_scales.clear();
        m_hovered = -1;
    }

private:
    void animate(int row, double target)
    {
        auto& animation = m_animations[row];
        if (animation)
            animation->stop();
        const double from = scale(row);
        if (AccessibilitySettings::shared().reduceMotion() || from == target || !m_viewport->isVisible()) {
            set(row, target);
            return;
        }
        if (!animation) {
            animation = new QVariantAnimation(this);
            animation->setObjectName(QStringLiteral("cardLift"));
            connect(animation, &QVariantAnimation::valueChanged, this,
                    [this, row](const QVariant& value) { set(row, value.toDouble()); });
        }
        const AnimationCurve& curve = AppTheme::Animation::quick;
        animation->setStartValue(from);
        animation->setEndValue(target);
        animation->setDuration(curve.durationMs());
        animation->setEasingCurve(curve.easingCurve());
        animation->start();
    }
    void set(int row, double value)
    {
        if (value == 1.0)
            m_scales.erase(row);
        else
            m_scales[row] = value;
        m_viewport->update();
    }

    QWidget* m_viewport;
    int m_hovered = -1;
    std::map<int, double> m_scales;
    std::map<int, QVariantAnimation*> m_animations;
};

namespace {

class CardDelegate : public QStyledItemDelegate {
public:
    CardDelegate(LibraryCardModel* model, CardLifts* lifts, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model), m_lifts(lifts)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool focused = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected);
        // The time is taken at each paint: the screen is built once and kept, and a time fixed
        // when it was built would put documents changed since "in" the future.
        m_model->card(index.row()).paint(*painter, cardRect(index.row(), option.rect), option.palette,
                                         m_lifts->scale(index.row()), focused, QDateTime::currentDateTime());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return QSize(m_cellWidth, rowHeight(index.row()) + gap);
    }
    // The view's cell width (a card with the gap after it), the width each card is drawn at and
    // the number of cards in a row. Each row is as tall as its tallest card.
    void setCells(int cellWidth, double cardWidth, int columns)
    {
        m_cellWidth = cellWidth;
        m_cardWidth = cardWidth;
        m_columns = std::max(1, columns);
        // Worked out once per width: painting asks for them again and again.
        m_cardHeights.resize(std::size_t(m_model->rowCount()));
        m_rowHeights.assign(std::size_t((m_model->rowCount() + m_columns - 1) / m_columns), 0);
        for (int row = 0; row < m_model->rowCount(); ++row) {
            m_cardHeights[std::size_t(row)] = m_model->card(row).heightForWidth(m_cardWidth);
            int& height = m_rowHeights[std::size_t(row / m_columns)];
            height = std::max(height, m_cardHeights[std::size_t(row)]);
        }
    }
    int rowsHeight() const
    {
        int height = 0;
        for (const int row : m_rowHeights)
            height += row + gap;
        return height;
    }
    // Where the card of `row` is drawn in its cell: as tall as its content, centred in its row.
    QRectF cardRect(int row, const QRect& cell) const
    {
        // The view lays out whole-pixel cells with a little slack at the end of each row; the
        // cards share the width exactly instead, 12 apart, the first and the last at the
        // padding's edges.
        const int column = m_cellWidth > 0 ? qRound(double(cell.x()) / m_cellWidth) : 0;
        const int height = cardHeight(row);
        return QRectF(gap / 2.0 + column * (m_cardWidth + gap), cell.y() + (rowHeight(row) - height) / 2.0, m_cardWidth,
                      height);
    }

private:
    int cardHeight(int row) const
    {
        return std::size_t(row) < m_cardHeights.size() ? m_cardHeights[std::size_t(row)]
                                                       : m_model->card(row).heightForWidth(m_cardWidth);
    }
    int rowHeight(int row) const
    {
        const std::size_t line = std::size_t(row / m_columns);
        return line < m_rowHeights.size() ? m_rowHeights[line] : cardHeight(row);
    }

    LibraryCardModel* m_model;
    CardLifts* m_lifts;
    int m_cellWidth = minimumCardWidth + gap;
    double m_cardWidth = minimumCardWidth;
    int m_columns = 1;
    std::vector<int> m_cardHeights;
    std::vector<int> m_rowHeights;
};

} // namespace

LibraryView::LibraryView(DocumentManager* documentManager, store::ModelContext* context,
                         const WorkspaceAssetStore& assets, QWidget* parent)
    : QWidget(parent), m_library(documentManager), m_context(context)
{
    setObjectName(QStringLiteral("LibraryView"));
    m_data.library = documentManager;
    m_actions = std::make_unique<DocumentActionsManager>(documentManager, assets);
    new DocumentActionsHandler(*this, *m_actions, context);

    // The header and the intro scroll with the cards, as one column.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("libraryScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
    m_content = new QWidget;
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 20, 0, 0);
    layout->setSpacing(16);

    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("libraryHeader"));
    m_headerLayout = new QVBoxLayout(m_header);
    m_headerLayout->setContentsMargins(sideMargin, 0, sideMargin, 0);
    layout->addWidget(m_header);
    auto* intro = new ThemeLabel(tr("Library keeps every tracked draft together. Series books stay labeled separately "
                                    "from standalone documents."),
                                 C::textSecondary, T::bodySmall());
    intro->setWordWrap(true);
    intro->setContentsMargins(sideMargin, 0, sideMargin, 0);
    layout->addWidget(intro);

    m_stack = new QStackedWidget;
    // The pages give way to a narrow window (the wider ones wrap) instead of pushing the column
    // past its edge.
    m_stack->setMinimumWidth(1);
    layout->addWidget(m_stack, 1);
    m_scroll->setWidget(m_content);
    // Set after setWidget, which turns the fill on: the screen's own background shows through.
    m_content->setAutoFillBackground(false);

    m_model = new LibraryCardModel(this);
    m_grid = new QListView;
    m_grid->setObjectName(QStringLiteral("libraryGrid"));
    m_grid->setModel(m_model);
    m_lifts = new CardLifts(m_grid->viewport(), this);
    connect(m_model, &QAbstractItemModel::modelReset, m_lifts, &CardLifts::clear);
    auto* delegate = new CardDelegate(m_model, m_lifts, m_grid);
    m_grid->setItemDelegate(delegate);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    // Cells butt up against each other; the delegate keeps the gaps. Rows differ in height.
    m_grid->setSpacing(0);
    m_grid->setUniformItemSizes(false);
    m_grid->setWrapping(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setMouseTracking(true);
    // The card under the pointer lifts: the viewport reports every move over it.
    m_grid->viewport()->setMouseTracking(true);
    m_grid->viewport()->setAttribute(Qt::WA_Hover);
    // The grid is as tall as its cards: the screen scrolls, not the grid.
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->viewport()->setAutoFillBackground(false);
    m_grid->setAutoFillBackground(false);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid, &QListView::clicked, this, &LibraryView::openAt);
    // A card reached by the keyboard is scrolled into view.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!current.isValid())
            return;
        const QRect card = m_grid->visualRect(current);
        const QPoint at = m_grid->viewport()->mapTo(m_content, card.center());
        m_scroll->ensureVisible(at.x(), at.y(), card.width() / 2, card.height() / 2 + gap);
    });
    connect(m_grid, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_grid->indexAt(at);
        if (!index.isValid())
            return;
        QMenu menu(this);
        addDocumentContextMenu(menu, *m_actions, m_model->item(index.row()).document);
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });
    auto* gridHolder = new QWidget;
    auto* gridLayout = new QVBoxLayout(gridHolder);
    // Each row of cells ends in the 12-point gap below its cards: 20 below the last row in all.
    gridLayout->setContentsMargins(sideMargin - gap / 2, 0, sideMargin - gap / 2, sideMargin - gap);
    gridLayout->addWidget(m_grid);
    // The grid is as tall as its cards: it starts under the intro, the room below stays empty.
    gridLayout->addStretch(1);
    m_gridPage = gridHolder;
    m_stack->addWidget(gridHolder);

    // The empty library: an invitation with the same two buttons.
    auto* emptyHolder = new QWidget;
    auto* emptyLayout = new QVBoxLayout(emptyHolder);
    emptyLayout->setContentsMargins(sideMargin, 0, sideMargin, sideMargin);
    auto* empty = new NativeSurface(20, 16, C::backgroundPrimary);
    empty->setObjectName(QStringLiteral("emptyLibraryState"));
    empty->contentLayout()->setSpacing(12);
    empty->contentLayout()->addWidget(new SymbolView(QStringLiteral("doc.badge.plus"), 32, C::accent));
    auto* emptyTitle = new ThemeLabel(tr("No drafts in your library yet"), C::textPrimary, T::headline());
    emptyTitle->setWordWrap(true);
    empty->contentLayout()->addWidget(emptyTitle);
    auto* hint = new ThemeLabel(tr("Create a blank draft or open an existing file to start building your library."),
                                C::textSecondary, T::bodySmall());
    hint->setWordWrap(true);
    empty->contentLayout()->addWidget(hint);
    empty->contentLayout()->addWidget(actionButtons(QStringLiteral("empty")));
    emptyLayout->addWidget(empty);
    emptyLayout->addStretch(1);
    m_empty = emptyHolder;
    m_stack->addWidget(m_empty);

    // The catalog is still being read: no empty library offered in the meantime.
    m_loading = new LoadingView(tr("Loading documents…"));
    m_loading->setObjectName(QStringLiteral("loadingLibrary"));
    m_stack->addWidget(m_loading);

    // A search without results names the query.
    auto* none = new QWidget;
    auto* noneLayout = new QVBoxLayout(none);
    noneLayout->addStretch(1);
    noneLayout->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 36, C::textTertiary), 0, Qt::AlignHCenter);
    m_noResultsText = new QLabel;
    m_noResultsText->setObjectName(QStringLiteral("noResults"));
    m_noResultsText->setFont(T::headline());
    m_noResultsText->setAlignment(Qt::AlignCenter);
    m_noResultsText->setWordWrap(true);
    noneLayout->addWidget(m_noResultsText);
    auto* tryAgain = new ThemeLabel(tr("Check the spelling or try a new search."), C::textSecondary, T::bodySmall());
    tryAgain->setAlignment(Qt::AlignCenter);
    noneLayout->addWidget(tryAgain, 0, Qt::AlignHCenter);
    noneLayout->addStretch(2);
    m_noResults = none;
    m_stack->addWidget(m_noResults);

    if (m_context)
        connect(m_context, &store::ModelContext::didSave, this, &LibraryView::scheduleRefresh);
    if (m_library)
    {
        connect(m_library, &DocumentManager::documentCatalogChanged, this, &LibraryView::scheduleRefresh);
        connect(m_library, &DocumentManager::catalogLoaded, this, &LibraryView::scheduleRefresh);
    }
    CommandCenter::shared().observe(QString(CommandNames::searchDocuments), this, [this](const CommandNotification& n) {
        const QVariant query = n.value(QStringLiteral("query"));
        // Anything but a string clears the search.
        setSearchQuery(query.metaType() == QMetaType::fromType<QString>() ? query.toString() : QString());
    });
    refresh();
}

LibraryView::~LibraryView() = default;

QWidget* LibraryView::actionButtons(const QString& prefix)
{
    auto* row = new LibraryAdaptiveRow(8, false);
    auto* create = new StyledButton(tr("New Draft"), PrimaryButtonStyle{});
    create->setObjectName(prefix + QStringLiteral("NewDraft"));
    create->setSymbol(QStringLiteral("doc.badge.plus"));
    connect(create, &QPushButton::clicked, this, &LibraryView::newDocument);
    auto* open = new StyledButton(tr("Open Draft"));
    open->setObjectName(prefix + QStringLiteral("OpenDraft"));
    open->setSymbol(QStringLiteral("folder"));
    connect(open, &QPushButton::clicked, this, &LibraryView::openExternalDocument);
    row->add(create);
    row->add(open);
    row->finish();
    return row;
}

void LibraryView::setSearchQuery(const QString& query)
{
    if (m_data.searchQuery == query)
        return;
    m_data.searchQuery = query;
    refresh();
}

void LibraryView::scheduleRefresh()
{
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_refresh.schedule();
}

void LibraryView::refresh()
{
    if (m_context)
        m_data.fetch(*m_context);
    m_data.update();
    m_model->reset(m_data.libraryBooks(), [this](const QUuid& id) {
        if (!m_library)
            return QString();
        if (m_library->documentEntries().isUnreadable(id))
            return HomeDocumentSummary::damagedPreview;
        return m_library->documentEntries().isUnavailable(id) ? HomeDocumentSummary::missingPreview : QString();
    });
    rebuildHeader();
    if (m_model->rowCount() > 0) {
        m_stack->setCurrentWidget(m_gridPage);
    } else if (m_library && !m_library->isCatalogLoaded()) {
        m_stack->setCurrentWidget(m_loading);
    } else if (!m_data.searchQuery.isEmpty()) {
        m_noResultsText->setText(tr("No Results for “%1”").arg(m_data.searchQuery));
        m_stack->setCurrentWidget(m_noResults);
    } else {
        m_stack->setCurrentWidget(m_empty);
    }
    updateGridMetrics();
}

void LibraryView::rebuildHeader()
{
    while (QLayoutItem* item = m_headerLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* badges = new QWidget;
    auto* layout = new QHBoxLayout(badges);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* standalone = new DocumentLibraryBadgeView(
        {QStringLiteral("%1 Standalone").arg(m_data.standaloneCount()), ThemeColor::named(u"secondary"), std::nullopt});
    standalone->setObjectName(QStringLiteral("standaloneCount"));
    auto* inSeries = new DocumentLibraryBadgeView(
        {QStringLiteral("%1 In Series").arg(m_data.seriesCount()), C::accent, seriesBadgeText});
    inSeries->setObjectName(QStringLiteral("seriesCount"));
    layout->addWidget(standalone);
    layout->addWidget(inSeries);
    // The counts and the buttons side by side when they fit, else the counts above the buttons.
    auto* row = new LibraryAdaptiveRow(12, true);
    row->setObjectName(QStringLiteral("libraryHeaderRow"));
    row->add(badges);
    row->add(actionButtons(QString()));
    m_headerLayout->addWidget(row);
    // The header's buttons are made again on every refresh: keep them before the grid for Tab.
    chainTabOrderByLayout(m_content);
}

std::vector<LibraryDocumentItem> LibraryView::shownBooks() const
{
    return m_stack->currentWidget() == m_gridPage ? m_model->items() : std::vector<LibraryDocumentItem>{};
}

QString LibraryView::presentation() const
{
    if (m_stack->currentWidget() == m_gridPage)
        return QStringLiteral("grid");
    if (m_stack->currentWidget() == m_loading)
        return QStringLiteral("loading");
    return m_stack->currentWidget() == m_empty ? QStringLiteral("empty") : QStringLiteral("noResults");
}

void LibraryView::openAt(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    emit openDocument(m_model->item(index.row()).document);
}

double LibraryView::cardLift(int row) const
{
    return m_lifts->scale(row);
}

QRectF LibraryView::cardRect(int row) const
{
    const QModelIndex index = m_model->index(row, 0);
    return static_cast<CardDelegate*>(m_grid->itemDelegate())->cardRect(row, m_grid->visualRect(index));
}

bool LibraryView::eventFilter(QObject* watched, QEvent* event)
{
    // The card under the pointer lifts; the one it left comes back to rest.
    if (watched == m_grid->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::HoverMove:
        case QEvent::HoverEnter: {
            const QPoint at = event->type() == QEvent::MouseMove ? static_cast<QMouseEvent*>(event)->position().toPoint()
                                                                 : static_cast<QHoverEvent*>(event)->position().toPoint();
            const QModelIndex index = m_grid->indexAt(at);
            m_lifts->setHovered(index.isValid() && cardRect(index.row()).contains(at) ? index.row() : -1);
            break;
        }
        case QEvent::Leave:
        case QEvent::HoverLeave:
            m_lifts->setHovered(-1);
            break;
        default:
            break;
        }
    }
    // The columns follow the grid's own width, known only once its viewport has been resized.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        updateGridMetrics();
    // Return on the selected card opens it, whatever the desktop's activation setting.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_grid->currentIndex().isValid()) {
            emit openDocument(m_model->item(m_grid->currentIndex().row()).document);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LibraryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale) {
        m_stale = false;
        refresh();
    }
}

void LibraryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateGridMetrics();
}

void LibraryView::updateGridMetrics()
{
    // Columns of at least 240 points share the width, 12 points between them. The viewport reaches
    // half a gap past the cards on either side.
    const int available = m_grid->viewport()->width();
    if (available <= 0)
        return;
    const int cards = available - gap;
    const int columns = std::max(1, (cards + gap) / (minimumCardWidth + gap));
    const double cardWidth = std::max(1.0, double(cards - gap * (columns - 1)) / columns);
    // A few pixels of slack: the view wraps a row that would exactly fill its width.
    const int cell = (available - 4) / columns;
    auto* delegate = static_cast<CardDelegate*>(m_grid->itemDelegate());
    delegate->setCells(cell, cardWidth, columns);
    m_grid->doItemsLayout();
    m_grid->viewport()->update();
    // As tall as its rows of cards, so the screen around it scrolls them with the header.
    const int height = delegate->rowsHeight() + 2 * m_grid->frameWidth();
    if (m_grid->minimumHeight() != height || m_grid->maximumHeight() != height)
        m_grid->setFixedHeight(height);
}

QColor LibraryView::backgroundColor() const
{
    return C::pageBackground(isDarkPalette(palette()) ? ColorScheme::dark : ColorScheme::light).resolve(this);
}

void LibraryView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), backgroundColor());
}

} // namespace mirefell
