/*
 * Shows worldbuilding connections as a searchable list or a zoomable graph, and opens the sheets
 * that add, edit and delete them. reloadConnections takes the records from the model. refreshList
 * narrows them to the list's rows, while buildGraph refills m_graph, which visibleNodes and
 * visibleEdges filter for painting and hit testing alike. The first build waits for showEvent. The
 * edges are kept as a raster layer, and its key tells paintGraph whether that layer still fits.
 * Changes in the store come back through didSave, which starts the path again.
 */
#include "views/worldbuilding/graph/WorldbuildingGraphView.h"

#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/story/SeriesScopeSupport.h"
#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/NativeChrome.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeColor.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/story/StoryBibleSaves.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"
#include "views/components/ZoomPanCanvas.h"
#include "views/story/StoryListScreen.h"
#include "views/story/StorySheetSupport.h"
#include "views/worldbuilding/graph/AddConnectionSheet.h"
#include "views/worldbuilding/graph/ConnectionDetail.h"
#include "views/worldbuilding/graph/GraphFilterButton.h"
#include "views/worldbuilding/graph/GraphTypeFilterPopover.h"

#include <QButtonGroup>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <tuple>

namespace mirefell {

namespace {

// The node sheet's items use roles with the same numbers further down, but on another model, so
// the two do not meet.
constexpr int ConnectionIdRole = Qt::UserRole + 1;
// The hit test returns one string for nodes and edges alike, so a prefix marks which it is: itemAt
// puts it on and the itemClicked handler takes it off. Neither prefix may begin with the other.
const QString nodePrefix = QStringLiteral("node:");
const QString edgePrefix = QStringLiteral("edge:");

// A kind's stored colour name through the story colour names, as the connection rows and sheets
// draw it, so "indigo" is gray here as it is there.
ThemeColor storyColour(const QString& name)
{
    return ThemeColor::named(storyColorName(name));
}

QColor namedColour(const QString& name, const QPalette& palette)
{
    return storyColour(name).resolve(palette);
}

// Symbols at the device's own pixel ratio, so that drawing one needs no scaling.
QPixmap cachedSymbol(const QString& symbol, double size, const QColor& tint, qreal ratio)
{
    // The cache lives as long as the process. Each mix of symbol, size, tint and pixel ratio has
    // its own entry, so a new appearance or a screen of another ratio adds pixmaps instead of
    // reusing unfitting ones. QPixmap belongs to the GUI thread, so this is for painting code
    // there and not for the edge layer's worker.
    static QHash<QString, QPixmap> cache;
    const QString key = symbol + QString::number(size) + tint.name(QColor::HexArgb) + QString::number(ratio);
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.insert(key, SymbolIcon::pixmap(symbol, size, tint, ratio));
    // Returned by value: QPixmap shares its data, so the copy is cheap and does not depend on the
    // hash entry staying where it is when later inserts move it.
    return *found;
}

// Distance from p to the segment a–b, or none when p lies beyond either end (butt caps).
std::optional<double> distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double length2 = d.x() * d.x() + d.y() * d.y();
    // Two ends at one spot give no direction to project on, and the division below would be by
    // zero.
    if (length2 == 0)
        return std::nullopt;
    // t is where the foot of the perpendicular falls, 0 at a and 1 at b. With a (0, 0), b (100, 0)
    // and p (30, 4), t is 0.3, the foot is (30, 0) and the distance 4; p (120, 4) gives 1.2 and so
    // no distance.
    const double t = ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / length2;
    if (t < 0 || t > 1)
        return std::nullopt;
    const QPointF foot = a + t * d;
    return std::hypot(p.x() - foot.x(), p.y() - foot.y());
}

} // namespace

// The rows of the list: the connections the search finds, in the list's order. A keystroke
// swaps the rows of this model; the view lays out rows of one height and draws only those in
// sight, so nothing per connection is built.
class ConnectionListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The list is flat: a valid parent is itself a row, and rows have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    // The delegate paints from the records, so these roles serve other readers of the model, such
    // as the view's keyboard search and screen readers.
    QVariant data(const QModelIndex& index, int role) const override
    {
        // An invalid index has row -1, for which at() returns null, so the lookup can come before
        // the validity test.
        const WorldbuildingConnection* c = at(index.row());
        if (!c || !index.isValid())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return c->sourceName() + QStringLiteral(" → ") + c->targetName();
        case ConnectionIdRole:
            return c->id();
        case Qt::AccessibleTextRole:
            return c->sourceName() + QStringLiteral(" → ") + c->targetName() + QStringLiteral(", ")
                   + displayName(c->connectionType());
        default:
            return {};
        }
    }

    // Returns null for a row outside the list. Callers lean on this, because indexAt on empty
    // space and an unset current index both give row -1.
    WorldbuildingConnection* at(int row) const
    {
        return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)] : nullptr;
    }

    // Swaps all rows in one reset. A view answers a reset by dropping its current index and
    // selection, which is why refreshList puts the current row back afterwards.
    void setRows(std::vector<WorldbuildingConnection*> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

private:
    // Borrowed pointers, which this model does not delete. reloadConnections brings a new set
    // after a save that touches connections.
    std::vector<WorldbuildingConnection*> m_rows;
};

namespace {

// One connection as a list row: type badge, "source → target" with their kinds, the type, the
// series-bible mark, the strength and the start of the description, and four strength dots.
class ConnectionRowDelegate : public QStyledItemDelegate {
public:
    // The reference lets paint reach the records directly by row number, so the delegate fits only
    // a view that shows this same model without a proxy in between.
    ConnectionRowDelegate(const ConnectionListModel& rows, QObject* parent) : QStyledItemDelegate(parent), m_rows(rows)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // 60 points for each row: paint takes 6 off above and below, which leaves 48 for the
        // 40-point badge. The height may not depend on the row, because the list is set to uniform
        // item sizes.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 40 + 12 + 8);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const WorldbuildingConnection* c = m_rows.at(index.row());
        // A copy without text and icon goes to the style, so that it draws just the row's
        // background, selection and hover state, and the content is painted over it. This needs
        // option.widget, which an item view fills in.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        plain.icon = QIcon();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
        if (!c)
            return;
        const QPalette& pal = option.palette;
        const ConnectionType type = c->connectionType();
        const QColor typeColour = namedColour(colorName(type), pal);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF row = QRectF(option.rect).adjusted(10, 6, -10, -6);
        const QRectF badge(row.left(), row.center().y() - 20, 40, 40);
        QColor fill = typeColour;
        fill.setAlphaF(0.15);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawEllipse(badge);
        painter->drawPixmap(badge.center() - QPointF(9, 9),
                            cachedSymbol(symbolName(type), 18, typeColour, option.widget->devicePixelRatioF()));

        // x is the pen position shared by the two lambdas below. Each draws at x and moves it past
        // what it drew, so the order of the calls is the layout from left to right.
        double x = badge.right() + 12;
        const double firstBaseline = row.top() + 18;
        const QColor primary = AppTheme::Colors::textPrimary.resolve(pal);
        const QColor tertiary = AppTheme::Colors::textTertiary.resolve(pal);
        const auto drawSymbol = [&](const QString& symbol, const QColor& tint, double size) {
            painter->drawPixmap(QPointF(x, firstBaseline - size),
                                cachedSymbol(symbol, size, tint, option.widget->devicePixelRatioF()));
            x += size + 4;
        };
        const auto drawText = [&](const QString& text, const QFont& font, const QColor& colour, double baseline,
                                  double maxWidth = 1e9) {
            painter->setFont(font);
            painter->setPen(colour);
            // x moves on by the width of the shown text, which may be shorter than the given one.
            // The cap of 1e6 keeps the cast to int well in range when the caller sets no limit.
            const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, int(std::min(maxWidth, 1e6)));
            painter->drawText(QPointF(x, baseline), shown);
            x += QFontMetrics(font).horizontalAdvance(shown);
        };
        const QColor sourceColour = namedColour(colorName(c->sourceType()), pal);
        const QColor targetColour = namedColour(colorName(c->targetType()), pal);
        // The names are cut only when the row runs out of room (before the strength dots): the
        // shorter keeps its whole width and the longer takes what is left.
        const QFontMetrics nameMetrics(AppTheme::Typography::headlineSemibold());
        // Four dots of 6 with three gaps of 2 take 30 points, so they begin 30 before the row's
        // right edge.
        const double dotsStart = row.right() - 4 * 6 - 3 * 2;
        // What is left for both names after the 12-point gap before the dots, three symbols of 12
        // with 4 behind each, and the extra 4 behind the source name. A very narrow row gives 0
        // and not a negative width.
        const double room = std::max(0.0, dotsStart - 12 - x - 3 * (12 + 4) - 4);
        const double sourceWidth = nameMetrics.horizontalAdvance(c->sourceName());
        const double targetWidth = nameMetrics.horizontalAdvance(c->targetName());
        double sourceRoom = sourceWidth;
        double targetRoom = targetWidth;
        if (sourceWidth + targetWidth > room) {
            const double half = room / 2;
            // With a room of 200, names of 60 and 300 get 60 and 140, names of 300 and 60 get 140
            // and 60, and two names of 300 get 100 each. The shares add up to the room, so the
            // target name ends before the dots.
            sourceRoom = sourceWidth <= half ? sourceWidth : std::max(half, room - targetWidth);
            targetRoom = room - sourceRoom;
        }
        drawSymbol(symbolName(c->sourceType()), sourceColour, 12);
        drawText(c->sourceName(), AppTheme::Typography::headlineSemibold(), primary, firstBaseline, sourceRoom);
        x += 4;
        drawSymbol(c->isBidirectional() ? QStringLiteral("arrow.left.arrow.right") : QStringLiteral("arrow.right"),
                   tertiary, 12);
        drawSymbol(symbolName(c->targetType()), targetColour, 12);
        drawText(c->targetName(), AppTheme::Typography::headlineSemibold(), primary, firstBaseline, targetRoom);

        // Back to the left edge of the text for the second line, as the pen stands at the end of
        // the first.
        x = badge.right() + 12;
        const double secondBaseline = firstBaseline + 20;
        const QFont caption = AppTheme::Typography::caption();
        const QColor secondary = AppTheme::Colors::textSecondary.resolve(pal);
        const auto gap = [&] { x += 8; };
        // This class has no Q_OBJECT and so no translation context of its own; the lookup names
        // the view's context instead.
        drawText(QCoreApplication::translate("mirefell::WorldbuildingGraphView", qPrintable(displayName(type))), caption,
                 typeColour, secondBaseline);
        if (c->series()) {
            gap();
            drawText(QCoreApplication::translate("mirefell::WorldbuildingGraphView", "Series Bible"), caption,
                     ThemeColor::named(u"teal").resolve(pal), secondBaseline);
            gap();
            drawText(QStringLiteral("•"), caption, tertiary, secondBaseline);
        }
        gap();
        drawText(QStringLiteral("•"), caption, tertiary, secondBaseline);
        gap();
        drawText(QCoreApplication::translate("mirefell::WorldbuildingGraphView",
                                             qPrintable(displayName(c->strength()))),
                 caption, secondary, secondBaseline);
        const auto description = c->connectionDescription();
        const double dotsLeft = row.right() - 4 * 6 - 3 * 2;
        // A missing and an empty description are treated alike: neither the text nor its bullet is
        // drawn.
        if (description && !description->isEmpty()) {
            gap();
            drawText(QStringLiteral("•"), caption, tertiary, secondBaseline);
            gap();
            // Just the first line of the description, as a line break has no place in a one-line
            // row. It is cut 12 points before the dots.
            drawText(description->section(u'\n', 0, 0), caption, tertiary, secondBaseline, dotsLeft - 12 - x);
        }
        // The enum's number picks how many dots are filled: 0 fills one, 2 fills three and 3 fills
        // all four. This relies on the strengths being numbered from 0 in rising order.
        const int position = int(c->strength());
        const QColor empty = AppTheme::Colors::backgroundTertiary.resolve(pal);
        painter->setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            painter->setBrush(i <= position ? typeColour : empty);
            painter->drawEllipse(QRectF(dotsLeft + i * 8, row.center().y() - 3, 6, 6));
        }
        painter->restore();
    }

private:
    const ConnectionListModel& m_rows;
};

// The header's rounded plates (the search row and the zoom row): backgroundSecondary, radius 12.
class HeaderPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is resolved at each paint, so the plate follows a new appearance without a
    // changeEvent of its own.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::Colors::backgroundSecondary.resolve(this));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// The button shows no text, so the name goes both to screen readers and to the tooltip.
QToolButton* iconButton(const QString& symbol, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(SymbolIcon::icon(symbol));
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setAutoRaise(true);
    accessibleControlTarget(button);
    return button;
}

} // namespace

// Builds the header, then a stack of three pages (empty state, list, graph), and loads the data
// last. reloadConnections and setMode use the search field, the list, the canvas and the stack, so
// they have to stay behind the creation of these. The search handler names m_canvas before it
// exists, which holds because the search text does not change during construction.
WorldbuildingGraphView::WorldbuildingGraphView(store::ModelContext& context, std::optional<QString> documentId,
                                               std::optional<QString> seriesId, QWidget* parent)
    : QWidget(parent), m_context(context), m_documentId(documentId), m_model(context, documentId, std::move(seriesId))
{
    setObjectName(QStringLiteral("worldbuildingGraphView"));
    // The set holds the shown types, not the hidden ones, so it starts full.
    for (WorldbuildingNodeType type : allCases<WorldbuildingNodeType>())
        m_filterTypes.insert(type);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(12);
    auto* first = new QHBoxLayout;
    first->addWidget(new ThemeLabel(tr("Connections"), AppTheme::Colors::textPrimary,
                                    AppTheme::Typography::displaySmall(), this));
    first->addStretch(1);
    auto* modes = new QWidget(this);
    modes->setAccessibleName(tr("View"));
    modes->setFixedWidth(160);
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    m_listButton = new QPushButton(SymbolIcon::icon(u"list.bullet"), tr("List"), modes);
    m_listButton->setObjectName(QStringLiteral("listModeButton"));
    m_graphButton = new QPushButton(SymbolIcon::icon(u"point.3.connected.trianglepath.dotted"), tr("Graph"), modes);
    m_graphButton->setObjectName(QStringLiteral("graphModeButton"));
    // A button group is exclusive by default: checking one mode unchecks the other, and a click on
    // the checked button leaves it checked.
    auto* modeGroup = new QButtonGroup(modes);
    for (QPushButton* b : {m_listButton, m_graphButton}) {
        b->setCheckable(true);
        modeGroup->addButton(b);
        modeRow->addWidget(b);
    }
    m_listButton->setChecked(true);
    // Uses clicked and not toggled, because setMode calls setChecked, which emits toggled but not
    // clicked. With toggled, setMode would be called again from within itself.
    connect(m_listButton, &QPushButton::clicked, this, [this] { setMode(Mode::list); });
    connect(m_graphButton, &QPushButton::clicked, this, [this] { setMode(Mode::graph); });
    first->addWidget(modes);
    auto* add = new StyledButton(tr("Add Connection"), PrimaryButtonStyle{.tint = ThemeColor::named(u"pink")}, this);
    add->setSymbol(QStringLiteral("plus.circle.fill"));
    m_add = add;
    m_add->setObjectName(QStringLiteral("addConnectionButton"));
    connect(m_add, &QPushButton::clicked, this, &WorldbuildingGraphView::openAddSheet);
    first->addWidget(m_add);
    header->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(12);
    auto* searchRow = new HeaderPlate(this);
    searchRow->setObjectName(QStringLiteral("connectionSearchRow"));
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(8, 8, 8, 8);
    m_searchSymbol = new QLabel(searchRow);
    refreshSearchSymbol();
    searchLayout->addWidget(m_searchSymbol);
    m_search = new QLineEdit(searchRow);
    m_search->setObjectName(QStringLiteral("connectionSearchField"));
    m_search->setPlaceholderText(tr("Search connections..."));
    m_search->setFrame(false);
    {
        // The plate shows through the field; its other colours still follow the appearance.
        QPalette clear = m_search->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        m_search->setPalette(clear);
    }
    searchLayout->addWidget(m_search, 1);
    auto* clearSearch = new QToolButton(searchRow);
    clearSearch->setObjectName(QStringLiteral("clearConnectionSearchButton"));
    clearSearch->setIcon(SymbolIcon::icon(u"xmark.circle.fill", AppTheme::Colors::textTertiary));
    clearSearch->setAutoRaise(true);
    clearSearch->setAccessibleName(tr("Clear"));
    clearSearch->setCursor(Qt::ArrowCursor);
    clearSearch->hide();
    connect(clearSearch, &QToolButton::clicked, m_search, &QLineEdit::clear);
    searchLayout->addWidget(clearSearch);
    // The list gets new rows, while the graph needs just a repaint, because visibleNodes reads the
    // search text straight from the field. No graph is built, so the nodes keep their places while
    // the author types.
    connect(m_search, &QLineEdit::textChanged, this, [this, clearSearch](const QString& text) {
        clearSearch->setVisible(!text.isEmpty());
        refreshList();
        m_canvas->update();
    });
    second->addWidget(searchRow, 1);
    m_filter = new GraphFilterButton(this);
    m_filter->setObjectName(QStringLiteral("graphFilterButton"));
    // The filter stays open while types are ticked; a click outside or Escape closes it.
    m_filterPopover = new GraphTypeFilterPopover(
        {[this](WorldbuildingNodeType type) { return m_filterTypes.contains(type); },
         [this](WorldbuildingNodeType type) { toggleFilterType(type); }, [this](bool all) { setAllFilterTypes(all); }},
        this);
    m_filterPopover->setAttribute(Qt::WA_NoMouseReplay); // a click on "Filter" only closes it
    // The popover emits closed from its hide event, so this runs however it was closed. That is
    // why the hiding branch below leaves the button's state alone.
    connect(m_filterPopover, &GraphTypeFilterPopover::closed, this, [this] { m_filter->setChecked(false); });
    connect(m_filter, &QToolButton::clicked, this, [this] {
        if (m_filterPopover->isVisible()) {
            m_filterPopover->hide();
            return;
        }
        // The click has already toggled the checkable button. Setting the state outright ties it
        // to the open popover, whatever it was before.
        m_filter->setChecked(true);
        m_filterPopover->popUp(m_filter);
    });
    second->addWidget(m_filter);
    m_zoomRow = new HeaderPlate(this);
    auto* zoomRow = new QHBoxLayout(m_zoomRow);
    zoomRow->setContentsMargins(12, 8, 12, 8);
    zoomRow->setSpacing(8);
    m_zoomOut = iconButton(QStringLiteral("minus.magnifyingglass"), tr("Zoom Out"), m_zoomRow);
    // A starting text, which stands until the canvas first emits viewChanged.
    m_zoomLabel = new QLabel(QStringLiteral("100%"), m_zoomRow);
    m_zoomLabel->setObjectName(QStringLiteral("graphZoomLabel"));
    m_zoomLabel->setFont(AppTheme::Typography::caption());
    m_zoomLabel->setFixedWidth(45);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    m_zoomIn = iconButton(QStringLiteral("plus.magnifyingglass"), tr("Zoom In"), m_zoomRow);
    m_reset = iconButton(QStringLiteral("arrow.counterclockwise"), tr("Reset Graph"), m_zoomRow);
    for (QWidget* w : std::initializer_list<QWidget*>{m_zoomOut, m_zoomLabel, m_zoomIn, m_reset})
        zoomRow->addWidget(w);
    second->addWidget(m_zoomRow);
    header->addLayout(second);
    column->addLayout(header);

    m_stack = new QStackedWidget(this);
    m_empty = new QWidget(m_stack);
    m_empty->setObjectName(QStringLiteral("connectionsEmptyState"));
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setSpacing(16);
    emptyColumn->addStretch(1);
    auto* emptySymbol = new QLabel(m_empty);
    emptySymbol->setAlignment(Qt::AlignCenter);
    {
        // The symbol filled from purple (top leading) to blue (bottom trailing).
        QPixmap symbol = SymbolIcon::pixmap(u"point.3.connected.trianglepath.dotted", 64, Qt::white, devicePixelRatioF());
        QPainter fill(&symbol);
        // The white symbol serves as a mask: SourceIn keeps the gradient only where the pixmap
        // already has opacity, and in proportion to it, so none of the white remains.
        fill.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient shade(QPointF(0, 0), QPointF(64, 64));
        shade.setColorAt(0, ThemeColor::named(u"purple").resolve(this));
        shade.setColorAt(1, ThemeColor::named(u"blue").resolve(this));
        fill.fillRect(QRectF(0, 0, 64, 64), shade);
        // The painter has to let go of the pixmap before the label takes it.
        fill.end();
        emptySymbol->setPixmap(symbol);
    }
    emptySymbol->setObjectName(QStringLiteral("connectionsEmptySymbol"));
    emptyColumn->addWidget(emptySymbol);
    auto* emptyTitle = new ThemeLabel(tr("No Connections Yet"), AppTheme::Colors::textPrimary,
                                      AppTheme::Typography::displaySmall(), m_empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    auto* emptyText = new ThemeLabel(
        tr("Create connections between your worldbuilding elements to visualize relationships."),
        AppTheme::Colors::textSecondary, AppTheme::Typography::body(), m_empty);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyText->setContentsMargins(40, 0, 40, 0);
    emptyColumn->addWidget(emptyText);
    auto* emptyAdd = new StyledButton(tr("Add Connection"), PrimaryButtonStyle{.tint = ThemeColor::named(u"purple")}, m_empty);
    emptyAdd->setSymbol(QStringLiteral("plus.circle.fill"));
    emptyAdd->setFont(AppTheme::Typography::headlineSemibold());
    emptyAdd->setObjectName(QStringLiteral("emptyAddConnectionButton"));
    connect(emptyAdd, &QPushButton::clicked, this, &WorldbuildingGraphView::openAddSheet);
    emptyColumn->addWidget(emptyAdd, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_stack->addWidget(m_empty);

    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("connectionList"));
    m_list->setAccessibleName(tr("Connections"));
    m_list->setFrameShape(QFrame::NoFrame);
    // The view measures one row and uses that size for all, which keeps the layout of a long list
    // cheap. It depends on the delegate's fixed height.
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model comes first because the delegate takes a reference to it. The list is the parent
    // of both.
    m_rows = new ConnectionListModel(m_list);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new ConnectionRowDelegate(*m_rows, m_list));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { openConnection(m_rows->at(index.row())); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { openConnection(m_rows->at(index.row())); });
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click below the last row finds no record, and so opens no menu.
        WorldbuildingConnection* c = m_rows->at(m_list->indexAt(at).row());
        if (!c)
            return;
        // popup returns at once, so the menu has to live on the heap and delete itself when it
        // closes.
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(SymbolIcon::icon(u"pencil"), tr("View / Edit"), this, [this, c] { openConnection(c); });
        menu->addSeparator();
        menu->addAction(SymbolIcon::icon(u"trash"), tr("Delete"), this, [this, c] { confirmDelete(c); });
        // For a scroll area the signal's point counts from the viewport, so it is mapped from
        // there and not from the list.
        menu->popup(m_list->viewport()->mapToGlobal(at));
    });
    // A hover button stands in for the row's swipe to delete, beside the same action in the menu.
    StoryListScreen::addHoverActions<WorldbuildingConnection>(
        m_list, QStringLiteral("connectionRowActions"), [this](int row) { return m_rows->at(row); },
        [](WorldbuildingConnection&, const QRect& item) {
            // Over the strength dots at the row's trailing end.
            return QRect(QPoint(item.right() - 10 - 4 * 6 - 3 * 2, item.center().y()), QSize(0, 0));
        },
        {{QStringLiteral("deleteRowButton"),
          [](WorldbuildingConnection&) {
              return StoryListScreen::HoverButtonLook{QStringLiteral("trash"), AppTheme::Colors::error, tr("Delete")};
          },
          [this](WorldbuildingConnection& c) { confirmDelete(&c); }}});
    m_stack->addWidget(m_list);

    m_graphArea = new QWidget(m_stack);
    // The legend lies over the bottom of the canvas, which fills the whole area.
    auto* graphGrid = new QGridLayout(m_graphArea);
    graphGrid->setContentsMargins(0, 0, 0, 0);
    m_canvas = new ZoomPanCanvas(m_graphArea);
    m_canvas->setObjectName(QStringLiteral("connectionsCanvas"));
    // The zoom runs from 50 % to 200 % in steps of 10 points. The gestures below are switched off,
    // and the three buttons wired up further down change the view instead.
    ZoomPanCanvas::Limits limits;
    limits.minimumScale = 0.5;
    limits.maximumScale = 2.0;
    limits.step = 0.1;
    limits.pinch = false;
    limits.wheelZoom = false;
    limits.dragsItems = false;
    limits.wheelPans = false;
    // The pan is counted in screen points after the zoom, while a drag divides its travel by the
    // zoom: at 200 % the drawing moves half as far as the pointer, at 50 % twice as far.
    limits.offsetAfterZoom = true;
    m_canvas->setLimits(limits);
    // paintGraph and itemAt both start from visibleNodes, so a node hidden by the filter or the
    // search cannot be clicked either.
    m_canvas->setPainter([this](QPainter& painter, const QSizeF&) { paintGraph(painter); });
    m_canvas->setHitTest([this](const QPointF& point) { return itemAt(point); });
    // One animation serves selecting, deselecting and moving from node to node. It runs a plain
    // progress from 0 to 1 in 200 ms, and the handler below turns that into an emphasis for each
    // node.
    m_selectionAnimation = new QVariantAnimation(this);
    m_selectionAnimation->setDuration(200);
    m_selectionAnimation->setStartValue(0.0);
    m_selectionAnimation->setEndValue(1.0);
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    m_selectionAnimation->setEasingCurve(easeInOut);
    connect(m_selectionAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal t = value.toReal();
        // Each node goes from its value at the start of the run to 1 if it is the selected one,
        // else to 0. Moving from node A at 1.0 to node B gives both 0.5 when t is 0.5; if A was
        // caught at 0.4, it falls from 0.4.
        QHash<QString, qreal> next;
        QList<QString> ids = m_emphasisStart.keys();
        // A newly selected node has no start value yet and would be left out of the run without
        // this.
        if (m_selectedNode && !m_emphasisStart.contains(*m_selectedNode))
            ids << *m_selectedNode;
        for (const QString& id : ids) {
            const qreal from = m_emphasisStart.value(id, 0.0);
            const qreal to = m_selectedNode && *m_selectedNode == id ? 1.0 : 0.0;
            // Zeros are not stored, so the hash is empty again after deselecting, and an id that
            // is missing counts as no emphasis.
            if (const qreal now = from + (to - from) * t; now > 0.0)
                next.insert(id, now);
        }
        m_emphasis = std::move(next);
        m_canvas->update();
    });
    // The factor steps by 0.1 in floating point and the label truncates it as it is, so from 50 %
    // the fourth step reads 89 %, not 90 %.
    connect(m_canvas, &ZoomPanCanvas::viewChanged, this, [this] {
        m_zoomLabel->setText(QStringLiteral("%1%").arg(static_cast<int>(std::trunc(m_canvas->scale() * 100))));
    });
    connect(m_canvas, &ZoomPanCanvas::itemClicked, this, [this](const QString& item) {
        if (item.startsWith(edgePrefix)) {
            const QString id = item.mid(edgePrefix.size());
            // The selected edge is part of the layer's key, so the repaint below draws the edges
            // anew with this one opaque and wider.
            m_selectedEdge = id;
            m_canvas->update();
            // An edge carries the id of its connection. When that record is no longer among
            // m_connections, nothing opens.
            if (WorldbuildingConnection* c = connectionWithId(id))
                openConnection(c);
        } else {
            openNode(item.mid(nodePrefix.size()));
        }
    });
    connect(m_zoomOut, &QToolButton::clicked, m_canvas, &ZoomPanCanvas::zoomOut);
    connect(m_zoomIn, &QToolButton::clicked, m_canvas, &ZoomPanCanvas::zoomIn);
    connect(m_reset, &QToolButton::clicked, m_canvas, &ZoomPanCanvas::resetView);
    graphGrid->addWidget(m_canvas, 0, 0);
    auto* legendChrome = new NativeChrome(0, 12, m_graphArea);
    legendChrome->setObjectName(QStringLiteral("graphLegendChrome"));
    auto* legendScroll = new QScrollArea(legendChrome);
    legendScroll->setObjectName(QStringLiteral("graphLegend"));
    legendScroll->setFrameShape(QFrame::NoFrame);
    // The bar material shows through the scrolled row.
    legendScroll->setAutoFillBackground(false);
    legendScroll->viewport()->setAutoFillBackground(false);
    // Scrolled sideways without a scroll bar: a bar would take the height of the row it scrolls
    // and cut its texts.
    legendScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    legendScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row widens to fill the strip when its items are few; when they are many it keeps its
    // minimum width and can be scrolled.
    legendScroll->setWidgetResizable(true);
    legendScroll->setFixedHeight(40);
    legendChrome->contentLayout()->addWidget(legendScroll);
    // refreshLegend casts this member to QScrollArea without a check, so nothing else may be
    // stored in it.
    m_legend = legendScroll;
    m_legendChrome = legendChrome;
    auto* legendInset = new QVBoxLayout;
    legendInset->setContentsMargins(16, 16, 16, 16);
    legendInset->addWidget(legendChrome);
    // Placed in the same grid cell as the canvas and aligned to its bottom. The layout lets the
    // two overlap, and raise keeps the legend in front.
    graphGrid->addLayout(legendInset, 0, 0, Qt::AlignBottom);
    legendChrome->raise();
    m_stack->addWidget(m_graphArea);
    column->addWidget(m_stack, 1);

    connect(&m_context, &store::ModelContext::didSave, this, [this](const store::SavedChanges& changes) {
        // A saved manuscript or series counts as much as a saved connection, because the scope is
        // worked out again on each reload. Added and deleted connections also arrive this way, not
        // through a reply from their sheets.
        if (changes.types.contains(WorldbuildingConnection::staticType().name())
            || changes.types.contains(QStringLiteral("Manuscript")) || changes.types.contains(QStringLiteral("WritingSeries")))
            reloadConnections();
    });
    // m_shown is still false here, so this fills the list without building a graph; showEvent does
    // that later.
    reloadConnections();
    setMode(Mode::list);
}

// What resolves its colours while painting, such as the rows and the header plates, needs nothing
// here.
void WorldbuildingGraphView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The legend's dots carry resolved colours: draw them again for the new appearance.
    if (event->type() == QEvent::PaletteChange) {
        refreshLegend();
        refreshSearchSymbol();
    }
}

void WorldbuildingGraphView::refreshSearchSymbol()
{
    if (m_searchSymbol)
        m_searchSymbol->setPixmap(SymbolIcon::pixmap(u"magnifyingglass", 16, AppTheme::Colors::textSecondary.resolve(this),
                                                     devicePixelRatioF()));
}

void WorldbuildingGraphView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Puts the first graph off until the view is seen. The flag stays set, so hiding and showing
    // the view again keeps the graph and its layer. It also tells reloadConnections that it may
    // build from now on.
    if (!m_shown) {
        m_shown = true;
        buildGraph();
    }
}

// Sets the buttons as well, so a call from code leaves them right. The filter and the zoom act on
// the graph alone, so their controls are hidden in the list.
void WorldbuildingGraphView::setMode(Mode mode)
{
    m_mode = mode;
    m_listButton->setChecked(mode == Mode::list);
    m_graphButton->setChecked(mode == Mode::graph);
    m_filter->setVisible(mode == Mode::graph);
    m_zoomRow->setVisible(mode == Mode::graph);
    refreshContent();
}

void WorldbuildingGraphView::refreshContent()
{
    // The empty page goes before either mode. It depends on all connections and not on the search:
    // a search without a match leaves a bare list on screen, not "No Connections Yet".
    if (m_connections.empty())
        m_stack->setCurrentWidget(m_empty);
    else
        m_stack->setCurrentWidget(m_mode == Mode::list ? static_cast<QWidget*>(m_list) : m_graphArea);
}

void WorldbuildingGraphView::reloadConnections()
{
    // The scope is refreshed first, as the connections below are read from the same model.
    m_model.refreshScope();
    // Counted before the list is replaced, to tell further down whether records came or went.
    const std::size_t before = m_connections.size();
    const bool first = m_builds == 0 && !m_shown;
    m_connections = m_model.connections();
    // The list's order, taken once: a search only narrows it.
    m_ordered = WorldbuildingGraphModel::filtered(m_connections, QString());
    // Has to follow m_ordered: until this call the rows still hold pointers from before the save,
    // some of which may be to deleted records.
    refreshList();
    refreshContent();
    // A changed count, say from 12 to 11, builds the graph again. With the same count m_builds
    // stays as it is, and with it the kept edge layer. Before the first show the build is left to
    // showEvent.
    if (!first && m_shown && before != m_connections.size())
        buildGraph();
    m_canvas->update();
}

void WorldbuildingGraphView::refreshList()
{
    // The current record is remembered by its address, which is compared below but not followed,
    // since after a delete the record may be gone.
    const WorldbuildingConnection* current = m_rows->at(m_list->currentIndex().row());
    const QString search = m_search->text();
    std::vector<WorldbuildingConnection*> rows;
    rows.reserve(m_ordered.size());
    for (WorldbuildingConnection* c : m_ordered)
        if (WorldbuildingGraphModel::matches(*c, search))
            rows.push_back(c);
    m_rows->setRows(std::move(rows));
    // The reset has dropped the current index. It goes back to the same record at its new row, or
    // stays unset when the search has filtered that record out.
    if (current)
        for (int row = 0; row < m_rows->rowCount(); ++row)
            if (m_rows->at(row) == current) {
                m_list->setCurrentIndex(m_rows->index(row));
                break;
            }
}

// Takes a new graph from the model and counts it. The count is part of the edge layer's key, so
// raising it makes the kept lines outdated. refreshLegend comes after the new graph because it
// looks at the nodes. Pointers from earlier calls of visibleNodes and visibleEdges end here.
void WorldbuildingGraphView::buildGraph()
{
    m_graph = m_model.buildGraph();
    ++m_builds;
    refreshLegend();
    m_canvas->update();
}

void WorldbuildingGraphView::toggleFilterType(WorldbuildingNodeType type)
{
    // remove tells whether the type was in the set; if not, it was hidden and is added now.
    if (!m_filterTypes.remove(type))
        m_filterTypes.insert(type);
    // The model builds without knowing the filter, which visibleNodes applies later. The build
    // matters all the same: the edge layer's key has no field for the filter, so the raised
    // m_builds is what gets the lines drawn again, and the legend is refilled along with it.
    buildGraph();
}

void WorldbuildingGraphView::setAllFilterTypes(bool all)
{
    // Clearing first serves both cases. With false the set stays empty, so neither nodes nor edges
    // are drawn.
    m_filterTypes.clear();
    if (all)
        for (WorldbuildingNodeType type : allCases<WorldbuildingNodeType>())
            m_filterTypes.insert(type);
    buildGraph();
}

void WorldbuildingGraphView::refreshLegend()
{
    // There is nothing to fill until the constructor has made the legend, for instance on an early
    // palette change.
    if (!m_legendChrome)
        return;
    auto* scroll = static_cast<QScrollArea*>(m_legend);
    auto* row = new QWidget(scroll);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(16);
    for (WorldbuildingNodeType type : allCases<WorldbuildingNodeType>()) {
        if (!m_filterTypes.contains(type))
            continue;
        auto* item = new QWidget(row);
        item->setObjectName(QStringLiteral("graphLegendItem"));
        auto* itemRow = new QHBoxLayout(item);
        itemRow->setContentsMargins(0, 0, 0, 0);
        itemRow->setSpacing(6);
        const qreal ratio = devicePixelRatioF();
        // At a ratio of 2 the pixmap has 24 by 24 pixels but counts as 12 by 12 points, so the
        // circle below is drawn in points and still comes out sharp.
        QPixmap dot(QSize(12, 12) * ratio);
        dot.setDevicePixelRatio(ratio);
        dot.fill(Qt::transparent);
        {
            // The enclosing braces end the painter before the label takes the pixmap.
            QPainter paint(&dot);
            paint.setRenderHint(QPainter::Antialiasing);
            paint.setPen(Qt::NoPen);
            paint.setBrush(storyColour(colorName(type)).resolve(this));
            paint.drawEllipse(QRectF(0, 0, 12, 12));
        }
        auto* swatch = new QLabel(item);
        swatch->setPixmap(dot);
        swatch->setFixedSize(12, 12);
        itemRow->addWidget(swatch, 0, Qt::AlignVCenter);
        // The display name itself is the key of the translation, looked up at run time. It appears
        // translated only if that same text is in this class's context.
        const QString label = tr(qPrintable(displayName(type)));
        auto* name = new ThemeLabel(label, AppTheme::Colors::textSecondary, AppTheme::Typography::captionSmall(), item);
        itemRow->addWidget(name, 0, Qt::AlignVCenter);
        item->setAccessibleName(label);
        layout->addWidget(item);
    }
    layout->addStretch(1);
    // takeWidget hands over the old row, so it is deleted here with all its items. On the first
    // call it gives null, which delete accepts.
    delete scroll->takeWidget();
    row->setAutoFillBackground(false);
    scroll->setWidget(row);
    // Depends on the graph and not on the filter: with all types unticked the bar stays on screen
    // without items.
    m_legendChrome->setVisible(!m_graph.nodes.empty());
}

// Gives the nodes whose type is ticked and whose name contains the search, ignoring case. Edges,
// clicks and the node sheet all go through this, so they agree on what is there. The order is that
// of m_graph, and the pointers lead into it, so they hold until the next buildGraph.
std::vector<const WorldbuildingNode*> WorldbuildingGraphView::visibleNodes() const
{
    std::vector<const WorldbuildingNode*> out;
    const QString search = m_search->text();
    for (const WorldbuildingNode& node : m_graph.nodes)
        if (m_filterTypes.contains(node.type()) && (search.isEmpty() || node.name().contains(search, Qt::CaseInsensitive)))
            out.push_back(&node);
    return out;
}

// An edge needs both of its ends in sight: a search that finds one of two linked nodes shows that
// node without the line.
std::vector<const WorldbuildingEdge*> WorldbuildingGraphView::visibleEdges() const
{
    // With a set, each edge costs two lookups instead of two walks through the nodes.
    QSet<QString> ids;
    for (const WorldbuildingNode* node : visibleNodes())
        ids.insert(node->id());
    std::vector<const WorldbuildingEdge*> out;
    for (const WorldbuildingEdge& edge : m_graph.edges)
        if (ids.contains(edge.sourceId()) && ids.contains(edge.targetId()))
            out.push_back(&edge);
    return out;
}

// Returns none in three cases alike: an unknown id, a node hidden by the filter or the search, and
// a node without a position.
std::optional<QPointF> WorldbuildingGraphView::nodePosition(const QString& id) const
{
    for (const WorldbuildingNode* node : visibleNodes())
        if (node->id() == id)
            return node->position;
    return std::nullopt;
}

namespace {

// One node drawn as a column: the 50-point badge, 4 points, then the name in at most two lines
// of 80 points (the second cut short with an ellipsis). The column's centre sits at the node's
// position, so the badge lies above it by half the name's height.
struct NodeColumn {
    QString line1;
    QString line2;
    qreal badgeCentreY = 0;
    qreal nameTop = 0;
    QRectF bounds;
};

NodeColumn nodeColumn(const QString& name, const QFontMetrics& metrics)
{
    NodeColumn column;
    column.line1 = name;
    int cut = column.line1.size();
    // Drops characters from the end until the rest fits in 80 points. A name that fits keeps its
    // full length and skips the split below.
    while (cut > 0 && metrics.horizontalAdvance(column.line1.left(cut)) > 80)
        --cut;
    if (cut < column.line1.size()) {
        // Steps back to the last space so that words stay whole. If 14 characters of "The Northern
        // Kingdom" fit, "The Northern K" goes back to the space at 12, which gives "The Northern"
        // and "Kingdom". A single word too long for the line has no such space and is split where
        // the room ends.
        const int space = column.line1.left(cut).lastIndexOf(u' ');
        if (space > 0)
            cut = space;
        // The second line is read out of line1, so it has to be taken before line1 is cut.
        column.line2 = metrics.elidedText(column.line1.mid(cut).trimmed(), Qt::ElideRight, 80);
        column.line1 = column.line1.left(cut);
    }
    // An empty name counts as no line: the height is then the badge's 50, and the badge is centred
    // right on the position.
    const int lines = column.line1.isEmpty() && column.line2.isEmpty() ? 0 : (column.line2.isEmpty() ? 1 : 2);
    const qreal nameHeight = lines * metrics.height();
    const qreal height = 50 + (lines ? 4 + nameHeight : 0);
    const qreal top = -height / 2;
    column.badgeCentreY = top + 25;
    column.nameTop = top + 54;
    // The width is that of the wider line, but at least the badge's 50 and at most 80.
    qreal width = 50;
    for (const QString& line : {column.line1, column.line2})
        width = std::max<qreal>(width, std::min(80, metrics.horizontalAdvance(line)));
    column.bounds = QRectF(-width / 2, top, width, height);
    return column;
}

} // namespace

std::optional<QString> WorldbuildingGraphView::itemAt(const QPointF& p) const
{
    const auto nodes = visibleNodes();
    // Has to be the font in which paintGraph writes the names, or the lines would break elsewhere
    // than on screen and the bounds would not match.
    const QFontMetrics nameMetrics(AppTheme::Typography::captionSmall());
    // The whole node takes the click, its name as well as its badge. The topmost node first: nodes are drawn over edges, later ones over earlier ones.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if ((*it)->position && nodeColumn((*it)->name(), nameMetrics).bounds.contains(p - *(*it)->position))
            return nodePrefix + (*it)->id();
    // insert overwrites, so filling from last to first lets the first of several nodes with one id
    // keep its position. nodePosition gives the first one as well.
    QHash<QString, QPointF> at;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if ((*it)->position)
            at.insert((*it)->id(), *(*it)->position);
    const auto edges = visibleEdges();
    // The first hit from the back is taken, even when another edge is nearer. For a line from (0,
    // 0) to (200, 0), a click at (50, 8) hits and one at (50, 12) misses.
    for (auto it = edges.rbegin(); it != edges.rend(); ++it) {
        const auto a = at.constFind((*it)->sourceId());
        const auto b = at.constFind((*it)->targetId());
        // An edge with an end that has no position has no line to hit.
        if (a == at.constEnd() || b == at.constEnd())
            continue;
        if (const auto d = distanceToSegment(p, *a, *b); d && *d <= 10)
            return edgePrefix + (*it)->id();
    }
    return std::nullopt;
}

std::vector<ThinLineLayer::Stroke> WorldbuildingGraphView::edgeStrokes(const QTransform& toPixels,
                                                                   const QPalette& pal) const
{
    // Follows the same rule for repeated ids as itemAt, so that a line is drawn where it can be
    // clicked.
    QHash<QString, QPointF> at;
    const auto nodes = visibleNodes();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if ((*it)->position)
            at.insert((*it)->id(), *(*it)->position);
    // Edges that look alike go together, in a fixed order of looks, so the translucent
    // lines blend the same way at every repaint.
    struct Look {
        ConnectionType type;
        ConnectionStrength strength;
        bool selected;
        bool operator<(const Look& o) const
        {
            // selected is compared last and false sorts before true, so a selected edge comes
            // after the others of its type and strength.
            return std::tie(type, strength, selected) < std::tie(o.type, o.strength, o.selected);
        }
    };
    std::map<Look, QVector<QLineF>> batches;
    for (const WorldbuildingEdge* edge : visibleEdges()) {
        const auto a = at.constFind(edge->sourceId());
        const auto b = at.constFind(edge->targetId());
        // Edges with an unplaced end are left out, and so are those whose two ends coincide, such
        // as a link from a node to itself, since a line of no length has no direction to stroke
        // along.
        if (a == at.constEnd() || b == at.constEnd() || *a == *b)
            continue;
        const bool selected = m_selectedEdge && *m_selectedEdge == edge->id();
        batches[{edge->connectionType(), edge->strength(), selected}].append(QLineF(*a, *b));
    }
    // Widths and dashes are in points of the drawing: in device pixels they follow the zoom.
    const double pixelScale = std::hypot(toPixels.m11(), toPixels.m12());
    std::vector<ThinLineLayer::Stroke> strokes;
    for (const auto& [look, lines] : batches) {
        QColor colour = namedColour(colorName(look.type), pal);
        colour.setAlphaF(look.selected ? 1.0 : 0.6);
        const double width = lineWidth(look.strength) * (look.selected ? 1.5 : 1.0) * pixelScale;
        // Types with a direction pass 0 as the dash, the others 5 points, which is 10 pixels at a
        // scale of 2.
        const double dash = isDirectional(look.type) ? 0.0 : 5.0 * pixelScale;
        for (const QLineF& line : lines)
            strokes.push_back({toPixels.map(line), colour, width, dash});
    }
    return strokes;
}

// Draws the layer for one view on a worker thread. The strokes arrive finished, with resolved
// colours and pixel positions, so the worker reads neither the widget nor the palette nor the
// graph, all of which may change meanwhile.
void WorldbuildingGraphView::drawEdgeLayerInBackground(EdgeLayerKey key, std::vector<ThinLineLayer::Stroke> strokes) const
{
    // Keeps paintGraph from starting a second job while this one runs; further zoom and pan steps
    // show the carried layer until it ends.
    m_drawingLayer = true;
    // Painting is const, but the watcher needs a parent and a receiver that are not.
    auto* self = const_cast<WorldbuildingGraphView*>(this);
    auto* watcher = new QFutureWatcher<ThinLineLayer>(self);
    // Connected before setFuture, so that a quick job cannot finish unheard. The handler runs on
    // the GUI thread, where painting happens too, so the members need no lock.
    connect(watcher, &QFutureWatcherBase::finished, self, [this, watcher, key] {
        m_edgeLayer = watcher->result();
        // Image and key are stored as a pair. If the edges changed during the job, this key does
        // not match that of the next paint, which then draws them anew instead of showing the old
        // ones.
        m_edgeLayerKey = key;
        m_drawingLayer = false;
        watcher->deleteLater();
        // The next paint shows it, or starts the layer of a view that moved on meanwhile.
        m_canvas->update();
    });
    watcher->setFuture(QtConcurrent::run([area = key.area, strokes = std::move(strokes)] {
        ThinLineLayer layer;
        layer.begin(area);
        layer.drawStrokes(strokes);
        return layer;
    }));
}

// Draws the edges first, from the kept layer, a carried copy of it or a new one, and then the
// nodes over them in list order. itemAt searches the nodes from the back for that reason.
void WorldbuildingGraphView::paintGraph(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const auto nodes = visibleNodes();
    // The edges are rasterized into one layer of device pixels (QPainter's strokes of thousands
    // of translucent, dashed, wide lines spend most of a frame on set-up and on handing spans to
    // its worker threads), kept while nothing it shows changes: the graph, the search, the
    // selected edge, the palette, the zoom and pan, or the painted area.
    const QTransform toPixels = ThinLineLayer::toPixels(painter);
    const QRect area = ThinLineLayer::paintedArea(painter);
    // m_builds stands for the graph and the type filter together, since a change to either goes
    // through buildGraph.
    EdgeLayerKey key{m_builds, m_search->text(), m_selectedEdge, pal.cacheKey(), toPixels, area};
    if (m_edgeLayerKey && *m_edgeLayerKey == key) {
        m_edgeLayer.paint(painter);
    } else if (m_edgeLayerKey && m_edgeLayerKey->builds == key.builds && m_edgeLayerKey->search == key.search
               && m_edgeLayerKey->selectedEdge == key.selectedEdge && m_edgeLayerKey->palette == key.palette
               && m_edgeLayerKey->area == key.area && m_edgeLayerKey->toPixels.isInvertible()) {
        // Only the view moved: the kept layer, carried from its old device pixels to the new
        // ones, stands in until the layer of this view is drawn.
        const double hidpi = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // The carrying transform replaces the painter's own and is not added to it, so this one
        // has to be put back before the nodes are drawn.
        const QTransform world = painter.worldTransform();
        // Reads from left to right: from the image's pixels to the old view's pixels, back to
        // units of the drawing, on to the new view's pixels, and down to the painter's points. At
        // a ratio of 2, a pan of 10 points moves toPixels by 20 pixels, and the last step halves
        // that to 10 again.
        painter.setWorldTransform(QTransform::fromTranslate(m_edgeLayer.area().x(), m_edgeLayer.area().y())
                                  * m_edgeLayerKey->toPixels.inverted() * toPixels
                                  * QTransform::fromScale(1 / hidpi, 1 / hidpi));
        painter.drawImage(QPointF(0, 0), m_edgeLayer.image());
        painter.setWorldTransform(world);
        // While a job runs, no other is queued. Its closing repaint comes through here again and
        // asks for the view as it is by then.
        if (!m_drawingLayer)
            drawEdgeLayerInBackground(key, edgeStrokes(toPixels, pal));
    } else {
        // The first picture, or one whose edges changed: drawn now.
        m_edgeLayer.begin(area);
        // Done on the GUI thread and waited for, because there is no layer to stand in: a carried
        // one would show edges that no longer belong to the nodes.
        m_edgeLayer.drawStrokes(edgeStrokes(toPixels, pal));
        m_edgeLayerKey = std::move(key);
        m_edgeLayer.paint(painter);
    }
    const QColor text = AppTheme::Colors::textPrimary.resolve(pal);
    const QFont nameFont = AppTheme::Typography::captionSmall();
    const QFontMetrics metrics(nameFont);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Only the nodes in sight (with their labels) are drawn: each costs a text layout.
    const QRectF inSight = painter.worldTransform().inverted().mapRect(QRectF(painter.window())).adjusted(-60, -60, 60, 80);
    for (const WorldbuildingNode* node : nodes) {
        // Just the node's position is tested, so the margins of 60 and 80 units have to cover the
        // rest of it. Half its width is at most 40, or 44 with full emphasis, so a node is not
        // dropped while part of it still reaches in from the side.
        if (!node->position || !inSight.contains(*node->position))
            continue;
        const qreal emphasis = nodeEmphasis(node->id());
        const QColor colour = namedColour(colorName(node->type()), pal);
        painter.save();
        // From here on the node's position is the origin, which is where nodeColumn counts from.
        painter.translate(*node->position);
        if (emphasis > 0.0)
            painter.scale(1.0 + 0.1 * emphasis, 1.0 + 0.1 * emphasis);
        QColor fill = colour;
        fill.setAlphaF(0.2);
        const NodeColumn column = nodeColumn(node->name(), metrics);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // The emphasis runs from 0 to 1, so the outline grows from 1 to 3 while the whole node
        // grows to 1.1 times its size. The values between show during the animation.
        painter.setPen(QPen(colour, 1.0 + 2.0 * emphasis));
        painter.drawEllipse(QPointF(0, column.badgeCentreY), 25, 25);
        painter.drawPixmap(QPointF(-10, column.badgeCentreY - 10), cachedSymbol(symbolName(node->type()), 20, colour, ratio));
        painter.setFont(nameFont);
        painter.setPen(text);
        const qreal lineHeight = metrics.height();
        // The box is 80 wide around the centre, the same limit to which nodeColumn broke the
        // lines.
        painter.drawText(QRectF(-40, column.nameTop, 80, lineHeight), Qt::AlignHCenter, column.line1);
        if (!column.line2.isEmpty())
            painter.drawText(QRectF(-40, column.nameTop + lineHeight, 80, lineHeight), Qt::AlignHCenter, column.line2);
        painter.restore();
    }
}

// Returns null when the id is not among the loaded connections, which callers have to test.
WorldbuildingConnection* WorldbuildingGraphView::connectionWithId(const QString& id) const
{
    for (WorldbuildingConnection* c : m_connections)
        if (c->id() == id)
            return c;
    return nullptr;
}

void WorldbuildingGraphView::openAddSheet()
{
    // The series is asked for at this moment, since a reload may have changed the scope after the
    // view was made. open returns at once, so the sheet lives on the heap and deletes itself when
    // closed.
    auto* sheet = new AddConnectionSheet(m_context, m_documentId, m_model.currentSeriesId(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void WorldbuildingGraphView::openConnection(WorldbuildingConnection* connection)
{
    // A row outside the list arrives here as null and is ignored.
    if (!connection)
        return;
    auto* sheet = new ConnectionDetailSheet(m_context, *connection, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The rows read the record while they are painted, so repainting the part in sight is enough
    // to show the edit.
    connect(sheet->content(), &ConnectionDetailContent::saved, this, [this] { m_list->viewport()->update(); });
    sheet->open();
}

void WorldbuildingGraphView::openNode(const QString& nodeId)
{
    const WorldbuildingNode* node = nullptr;
    // The pointer is used within this call only. The sheet reads the node while it is being
    // constructed and keeps no reference, so m_graph may be replaced while the sheet is open.
    for (const WorldbuildingNode* each : visibleNodes())
        if (each->id() == nodeId) {
            node = each;
            break;
        }
    if (!node)
        return;
    selectNode(nodeId);
    auto* sheet = new NodeDetailSheet(m_context, *node, WorldbuildingGraphModel::connectionsFor(m_connections, nodeId),
                                      this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes however the sheet is closed, so the node's emphasis fades out in each case.
    connect(sheet, &QDialog::finished, this, [this] { selectNode(std::nullopt); });
    sheet->open();
}

void WorldbuildingGraphView::selectNode(const std::optional<QString>& id)
{
    // Selecting the same node again must not restart the animation.
    if (id == m_selectedNode)
        return;
    m_selectedNode = id;
    // start does nothing on a running animation, so it is stopped first. The start values are then
    // copied before the new run emits any value. A node caught at 0.6 goes on from 0.6 without a
    // jump.
    m_selectionAnimation->stop();
    m_emphasisStart = m_emphasis;
    m_selectionAnimation->start();
    m_canvas->update();
}

void WorldbuildingGraphView::confirmDelete(WorldbuildingConnection* connection)
{
    if (!connection)
        return;
    StoryListScreen::confirmDelete(this, QStringLiteral("deleteConnectionConfirmation"), tr("Delete Connection?"),
                                   connectionDeleteMessage(*connection), tr("Delete Connection"), [this, connection] {
                                       // A returned error means the removal failed. After a
                                       // success the didSave handler reloads the view; the failure
                                       // branch does so itself, to bring the rows in line with
                                       // what the store still holds.
                                       if (const auto failed = StoryBibleSaves::remove(m_context, *connection)) {
                                           StorySheetSupport::showSaveError(this, *failed);
                                           reloadConnections();
                                       }
                                   });
}

namespace {

// These roles sit beside Qt::UserRole, which holds the connection's id. They give the delegate the
// separate parts of a row, so it need not take the item's text apart. Enum values travel as int
// and are cast back in paint.
constexpr int nodeRowConnectionType = Qt::UserRole + 1;
constexpr int nodeRowOtherType = Qt::UserRole + 2;
constexpr int nodeRowOtherName = Qt::UserRole + 3;
constexpr int nodeRowStrength = Qt::UserRole + 4;

// A row of the node sheet: the connection type's symbol; its name over the far end's kind
// symbol and name; the strength at the trailing edge.
class NodeConnectionRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const QFontMetrics caption(AppTheme::Typography::caption());
        const QFontMetrics body(AppTheme::Typography::body());
        // Two text lines with 2 between them, and the 6 above and below that paint takes off. With
        // lines of 14 and 17 the row is 14 + 2 + 17 + 12 = 45 high.
        return {option.rect.width(), caption.height() + 2 + body.height() + 12};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        // Only this copy loses its text. The item keeps the full wording for other readers, such
        // as screen readers.
        plain.text.clear();
        plain.icon = QIcon();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
        const QPalette& pal = option.widget->palette();
        const auto type = ConnectionType(index.data(nodeRowConnectionType).toInt());
        const auto other = WorldbuildingNodeType(index.data(nodeRowOtherType).toInt());
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QRect row = option.rect.adjusted(8, 6, -8, -6);
        painter->save();
        painter->drawPixmap(QPointF(row.left(), row.center().y() - 9),
                            SymbolIcon::pixmap(symbolName(type), 18, namedColour(colorName(type), pal), ratio));
        const QFont captionFont = AppTheme::Typography::caption();
        const QFont smallFont = AppTheme::Typography::captionSmall();
        const QFont bodyFont = AppTheme::Typography::body();
        const QFontMetrics caption(captionFont);
        const QFontMetrics body(bodyFont);
        const QColor secondary = AppTheme::Colors::textSecondary.resolve(pal);
        const QString strength = index.data(nodeRowStrength).toString();
        // Measured first because the strength is not cut: the two lines on the left give way and
        // end 12 points before it.
        const int strengthWidth = QFontMetrics(smallFont).horizontalAdvance(strength);
        // 18 for the symbol and 10 of space behind it.
        const int left = row.left() + 28;
        const int right = row.right() - strengthWidth - 12;
        painter->setFont(captionFont);
        painter->setPen(secondary);
        painter->drawText(QRect(left, row.top(), right - left, caption.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          caption.elidedText(tr(qPrintable(displayName(type))), Qt::ElideRight, right - left));
        const int second = row.top() + caption.height() + 2;
        // Centres the 12-point symbol on the second line: with a line height of 17 it starts 2.5
        // below the top.
        painter->drawPixmap(QPointF(left, second + (body.height() - 12) / 2.0),
                            SymbolIcon::pixmap(symbolName(other), 12, namedColour(colorName(other), pal), ratio));
        painter->setFont(bodyFont);
        painter->setPen(AppTheme::Colors::textPrimary.resolve(pal));
        // The name starts 16 further in, past the symbol and a gap of 4, and its width is less by
        // the same 16, so it still ends at right.
        painter->drawText(QRect(left + 16, second, right - left - 16, body.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          body.elidedText(index.data(nodeRowOtherName).toString(), Qt::ElideRight, right - left - 16));
        painter->setFont(smallFont);
        painter->setPen(secondary);
        painter->drawText(QRect(row.right() - strengthWidth, row.top(), strengthWidth, row.height()),
                          Qt::AlignRight | Qt::AlignVCenter, strength);
        painter->restore();
    }

private:
    // Hides the inherited tr, so that names are looked up in the sheet's context, as the item
    // texts are.
    static QString tr(const char* text) { return QCoreApplication::translate("mirefell::NodeDetailSheet", text); }
};

} // namespace

// Builds a stack with the node and its connections at index 0; the detail of one connection is
// added as a second page on demand. The node is read here and not kept, while the connection
// pointers are kept, so the records have to stay alive as long as the sheet may open them.
NodeDetailSheet::NodeDetailSheet(store::ModelContext& context, const WorldbuildingNode& node,
                                 std::vector<WorldbuildingConnection*> connections, QWidget* parent)
    : QDialog(parent), m_context(context), m_connections(std::move(connections))
{
    setObjectName(QStringLiteral("nodeDetailSheet"));
    setWindowTitle(tr("Element Details"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(500, 550);
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_back = new QPushButton(SymbolIcon::icon(u"chevron.left"), tr("Back"), this);
    m_back->setObjectName(QStringLiteral("nodeSheetBackButton"));
    // Back has a meaning only while a detail page is open, so push shows it and its own handler
    // hides it.
    m_back->hide();
    bar->addWidget(m_back);
    bar->addStretch(1);
    m_done = new QPushButton(tr("Done"), this);
    m_done->setObjectName(QStringLiteral("nodeSheetDoneButton"));
    bar->addWidget(m_done);
    column->addLayout(bar);
    m_stack = new QStackedWidget(this);
    auto* root = new QWidget(m_stack);
    auto* rootColumn = new QVBoxLayout(root);
    auto* head = new QHBoxLayout;
    const QColor colour = storyColour(colorName(node.type())).resolve(this);
    auto* badge = new QLabel(root);
    badge->setFixedSize(60, 60);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(SymbolIcon::pixmap(symbolName(node.type()), 28, colour, devicePixelRatioF()));
    QColor fill = colour;
    fill.setAlphaF(0.2);
    // A radius of half the 60-point side makes the square a circle. HexArgb writes the alpha into
    // the colour's name, so the 20 % fill survives the way through the style sheet.
    badge->setStyleSheet(QStringLiteral("background:%1;border-radius:30px;").arg(fill.name(QColor::HexArgb)));
    head->addWidget(badge);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addStretch(1);
    names->addWidget(new ThemeLabel(node.name(), AppTheme::Colors::textPrimary,
                                    AppTheme::Typography::headlineSemibold(), root));
    names->addWidget(new ThemeLabel(tr(qPrintable(displayName(node.type()))), AppTheme::Colors::textSecondary,
                                    AppTheme::Typography::caption(), root));
    names->addStretch(1);
    head->setContentsMargins(0, 8, 0, 8);
    head->addLayout(names, 1);
    rootColumn->addLayout(head);
    m_heading = new ThemeLabel(tr("Connections (%1)").arg(m_connections.size()), AppTheme::Colors::textSecondary,
                               AppTheme::Typography::captionSemibold(), root);
    m_heading->setObjectName(QStringLiteral("nodeConnectionsHeading"));
    rootColumn->addWidget(m_heading);
    m_list = new QListWidget(root);
    m_list->setObjectName(QStringLiteral("nodeConnectionList"));
    m_list->setIconSize(QSize(18, 18));
    if (m_connections.empty()) {
        auto* none = new QListWidgetItem(tr("No connections"), m_list);
        // Enabled but not selectable. With m_connections empty, a click on this item finds nothing
        // to open.
        none->setFlags(Qt::ItemIsEnabled);
        none->setForeground(AppTheme::Colors::textSecondary.resolve(m_list));
    }
    for (const WorldbuildingConnection* c : m_connections) {
        // The far end from the node: the target when the node is the source.
        const bool nodeIsSource = c->sourceId() == node.id();
        const WorldbuildingNodeType otherType = nodeIsSource ? c->targetType() : c->sourceType();
        const QString otherName = nodeIsSource ? c->targetName() : c->sourceName();
        auto* item = new QListWidgetItem(
            SymbolIcon::icon(symbolName(c->connectionType()), storyColour(colorName(c->connectionType()))),
            tr(qPrintable(displayName(c->connectionType()))) + QStringLiteral(" · ") + otherName + QStringLiteral(" (")
                + tr(qPrintable(displayName(otherType))) + QStringLiteral(") · ")
                + tr(qPrintable(displayName(c->strength()))),
            m_list);
        item->setData(Qt::UserRole, c->id());
        item->setData(nodeRowConnectionType, int(c->connectionType()));
        item->setData(nodeRowOtherType, int(otherType));
        item->setData(nodeRowOtherName, otherName);
        item->setData(nodeRowStrength, tr(qPrintable(displayName(c->strength()))));
    }
    // The placeholder has none of the roles the delegate reads, so without connections the list
    // keeps the standard delegate, which draws the item's text.
    if (!m_connections.empty())
        m_list->setItemDelegate(new NodeConnectionRowDelegate(m_list));
    rootColumn->addWidget(m_list, 1);
    m_stack->addWidget(root);
    column->addWidget(m_stack, 1);

    // Serves both itemClicked and itemActivated. Where a single click sends both, the second call
    // replaces the page that the first one made.
    const auto push = [this](QListWidgetItem* item) {
        const QString id = item->data(Qt::UserRole).toString();
        for (WorldbuildingConnection* c : m_connections)
            if (c->id() == id) {
                // Deleting the old page also takes it out of the stack, so there is at most one
                // detail page. A null pointer is accepted.
                delete m_detail;
                m_detail = new ConnectionDetailContent(m_context, *c, m_stack);
                m_stack->addWidget(m_detail);
                m_stack->setCurrentWidget(m_detail);
                m_back->show();
                return;
            }
    };
    connect(m_list, &QListWidget::itemClicked, this, push);
    connect(m_list, &QListWidget::itemActivated, this, push);
    connect(m_back, &QPushButton::clicked, this, [this] {
        // The list page was added first and so has index 0. It is brought to the front before the
        // detail page goes.
        m_stack->setCurrentIndex(0);
        m_back->hide();
        if (m_detail) {
            // deleteLater leaves the page alive until control is back in the event loop. The
            // pointer is cleared at once, so the next push does not delete the same page again.
            m_detail->deleteLater();
            m_detail = nullptr;
        }
    });
    // accept leads to finished, the signal on which the graph view clears its selected node.
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace mirefell
