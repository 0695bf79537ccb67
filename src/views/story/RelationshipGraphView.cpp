#include "views/story/RelationshipGraphView.h"

#include "theme/AppTheme.h"
#include "theme/NativeChrome.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/story/RelationshipsViewState.h"
#include "views/components/DividerLine.h"
#include "views/components/ProfileAvatar.h"
#include "views/components/StoryBibleColors.h"
#include "views/components/ZoomPanCanvas.h"
#include "views/story/CanvasZoomControls.h"
#include "views/story/RelationshipRow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace mirefell {

using story::GraphEdge;
using story::GraphNode;
using story::RelationshipGraphLayout;

namespace {

// Movement below this (points per tick, for every node) counts as rest.
constexpr double restThreshold = 0.05;
// The forces alone may never bring a graph to rest: linked cards pulled closer than their
// boxes allow are pushed apart again on every step, so they jitter for ever and the window
// repaints sixty times a second. So the layout cools: a second after it was last woken (shown,
// rebuilt, re-arranged, resized or a card dragged) the cards' steps shrink, and 0.6 s later the
// cards stay where they are and the timer stops.
constexpr qint64 coolingStartsMs = 1000;
constexpr qint64 coolingMs = 600;

// A legend entry: its mark, `spacing` before its label in the tertiary text colour. Entry, mark
// and label keep their own width, so a wide bar never opens a gap between a mark and its label.
QWidget* legendEntry(QLabel* mark, const QString& label, int spacing, QWidget* item)
{
    item->setObjectName(QStringLiteral("legendItem"));
    item->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* text = new ThemeLabel(label, AppTheme::Colors::textTertiary, AppTheme::Typography::system(9), item);
    text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addWidget(text, 0, Qt::AlignVCenter);
    return item;
}

// A legend mark drawn for the palette in force, and drawn again when the palette changes (a
// switch between light and dark leaves it as if the graph had been opened in the new one).
class LegendMark : public QLabel {
public:
    using Draw = std::function<void(QPainter&, const QWidget*)>;
    LegendMark(QSize size, Draw draw, QWidget* parent) : QLabel(parent), m_size(size), m_draw(std::move(draw))
    {
        redraw();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            redraw();
    }

private:
    void redraw()
    {
        const double ratio = devicePixelRatioF();
        QPixmap pixmap(m_size * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        m_draw(p, this);
        p.end();
        setPixmap(pixmap);
    }
    QSize m_size;
    Draw m_draw;
};

QWidget* legendDot(const ThemeColor& color, const QString& label, QWidget* parent)
{
    auto* item = new QWidget(parent);
    auto* dot = new LegendMark(QSize(8, 8), [color](QPainter& p, const QWidget* w) {
        p.setBrush(color.resolve(w));
        p.drawEllipse(QRectF(0, 0, 8, 8));
    }, item);
    return legendEntry(dot, label, 4, item);
}

QWidget* legendLine(const ThemeColor& color, const QString& label, QWidget* parent)
{
    auto* item = new QWidget(parent);
    auto* bar = new LegendMark(QSize(12, 2), [color](QPainter& p, const QWidget* w) {
        p.setBrush(color.resolve(w));
        p.drawRoundedRect(QRectF(0, 0, 12, 2), 1, 1);
    }, item);
    return legendEntry(bar, label, 3, item);
}

QWidget* legendIcon(const char* icon, const ThemeColor& color, const QString& label, QWidget* parent)
{
    auto* item = new QWidget(parent);
    auto* symbol = new QLabel(item);
    SymbolIcon::showOnLabel(symbol, QString::fromLatin1(icon), 9, color);
    return legendEntry(symbol, label, 4, item);
}

// The sideways-scrolling holder of the controls: as wide as the strip, the controls at its
// leading end, scrolled where the window is too narrow for them, and always as tall as they are.
class GraphControlsStrip : public QScrollArea {
public:
    explicit GraphControlsStrip(QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
    }
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
};

} // namespace

RelationshipGraphView::RelationshipGraphView(RelationshipsViewState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("relationshipGraph"));
    // The canvas fills the whole area; the controls bar lies over its bottom edge.
    auto* area = new QGridLayout(this);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    m_canvas = new ZoomPanCanvas(this);
    m_canvas->setObjectName(QStringLiteral("relationshipGraphCanvas"));
    m_canvas->setLimits({0.3, 4.0, 0.25, true});
    m_canvas->setPainter([this](QPainter& painter, const QSizeF&) { paintGraph(painter); });
    m_canvas->setHitTest([this](const QPointF& point) { return hitTest(point); });
    m_canvas->installEventFilter(this);
    area->addWidget(m_canvas, 0, 0);

    // The controls sit on a rounded strip of bar material inset 16 points from the area's edges,
    // as tall as they are; a window too narrow for them all scrolls them sideways.
    auto* chrome = new NativeChrome(0, 16, this);
    chrome->setObjectName(QStringLiteral("graphControlsBar"));
    chrome->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* strip = new GraphControlsStrip(chrome);
    chrome->contentLayout()->addWidget(strip);
    auto* bar = new QWidget;
    const CanvasControlsRow controls = addCanvasControlsRow(m_canvas, bar);
    QHBoxLayout* row = controls.row;
    row->setContentsMargins(12, 12, 12, 12);
    m_zoomLabel = controls.scale;
    auto* entities = new QHBoxLayout;
    entities->setSpacing(12);
    entities->addWidget(legendDot(AppTheme::Colors::character, tr("Character"), bar));
    entities->addWidget(legendDot(AppTheme::Colors::location, tr("Location"), bar));
    entities->addWidget(legendDot(AppTheme::Colors::organization, tr("Organization"), bar));
    row->addLayout(entities);
    row->addWidget(canvasBarRule(bar));
    m_provenanceLegend = new QWidget(bar);
    auto* provenance = new QHBoxLayout(m_provenanceLegend);
    provenance->setContentsMargins(0, 0, 0, 0);
    provenance->setSpacing(8);
    provenance->addWidget(legendIcon("books.vertical.fill", AppTheme::Colors::accent, tr("Series Bible"), m_provenanceLegend));
    provenance->addWidget(legendIcon("book.closed.fill", AppTheme::Colors::textTertiary, tr("Linked Book"), m_provenanceLegend));
    provenance->addWidget(canvasBarRule(m_provenanceLegend));
    row->addWidget(m_provenanceLegend);
    auto* kinds = new QHBoxLayout;
    kinds->setSpacing(8);
    kinds->addWidget(legendLine(ThemeColor::named(u"pink"), tr("Family"), bar));
    kinds->addWidget(legendLine(ThemeColor::named(u"blue"), tr("Friend"), bar));
    kinds->addWidget(legendLine(ThemeColor::named(u"orange"), tr("Rival"), bar));
    kinds->addWidget(legendLine(ThemeColor::named(u"purple"), tr("Mentor"), bar));
    row->addLayout(kinds);
    row->addStretch(1);
    strip->setWidget(bar);
    bar->setAutoFillBackground(false); // the chrome shows through; setWidget turned it on
    auto* overlay = new QVBoxLayout;
    overlay->setContentsMargins(16, 16, 16, 16);
    overlay->addStretch(1);
    overlay->addWidget(chrome);
    area->addLayout(overlay, 0, 0);

    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &RelationshipGraphView::simulationStep);
    connect(m_canvas, &ZoomPanCanvas::backgroundClicked, this, [this] {
        m_selected.reset();
        m_canvas->update();
    });
    connect(m_canvas, &ZoomPanCanvas::itemClicked, this, [this](const QString& id) {
        if (m_selected == id)
            m_selected.reset();
        else
            m_selected = id;
        m_canvas->update();
    });
    connect(m_canvas, &ZoomPanCanvas::itemDragged, this, [this](const QString& id, const QPointF& point) {
        for (GraphNode& node : m_nodes)
            if (node.id == id) {
                node.position = point;
                node.velocity = QPointF();
                node.isPinned = true;
                break;
            }
        m_canvas->update();
        wake();
    });
    // The graph is built when it appears and when the scope changes while it is shown; the
    // category toggles, the search and the store's saves change the list only (what is drawn
    // stays as built, with its dragged nodes, until then).
    connect(&m_state, &RelationshipsViewState::selectedScopeChanged, this, [this] {
        if (isVisible() && !m_size.isEmpty())
            rebuild();
    });
}

QSizeF RelationshipGraphView::graphSize() const
{
    return m_canvas->size().isEmpty() ? QSizeF(800, 600) : QSizeF(m_canvas->size());
}

void RelationshipGraphView::rebuild()
{
    m_size = graphSize();
    m_state.buildGraph(m_nodes, m_edges, m_size, m_spacing);
    m_provenanceLegend->setVisible(m_state.seriesIdInForce().has_value());
    m_canvas->update();
    wake();
}

void RelationshipGraphView::setGraph(std::vector<GraphNode> nodes, std::vector<GraphEdge> edges)
{
    m_nodes = std::move(nodes);
    m_edges = std::move(edges);
    m_canvas->update();
}

void RelationshipGraphView::wake()
{
    m_wokenAt.start();
    if (m_animate && isVisible() && !m_timer.isActive())
        m_timer.start();
}

void RelationshipGraphView::simulationStep()
{
    if (!m_animate) {
        m_timer.stop();
        return;
    }
    // Cooled down: the cards stay where the last step left them.
    const qint64 sinceWoken = m_wokenAt.isValid() ? m_wokenAt.elapsed() : 0;
    if (sinceWoken >= coolingStartsMs + coolingMs) {
        m_timer.stop();
        return;
    }
    std::vector<QPointF> before;
    before.reserve(m_nodes.size());
    for (const GraphNode& node : m_nodes)
        before.push_back(node.position);
    RelationshipGraphLayout::step(m_nodes, m_edges, m_size, m_spacing);
    const double heat =
        std::clamp(1.0 - double(sinceWoken - coolingStartsMs) / double(coolingMs), 0.0, 1.0);
    double moved = 0;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        GraphNode& node = m_nodes[i];
        if (heat < 1.0) {
            node.position = before[i] + (node.position - before[i]) * heat;
            node.velocity *= heat;
        }
        moved = std::max(moved, QLineF(before[i], node.position).length());
    }
    m_canvas->update();
    if (moved < restThreshold)
        m_timer.stop();
}

void RelationshipGraphView::reorganize()
{
    RelationshipGraphLayout::arrange(m_nodes, m_size.isEmpty() ? graphSize() : m_size, m_spacing);
    m_canvas->update();
    wake();
}

void RelationshipGraphView::spreadOut()
{
    m_spacing = std::min(m_spacing + 0.25, 2.5);
    reorganize();
}

void RelationshipGraphView::bringCloser()
{
    m_spacing = std::max(m_spacing - 0.25, 1.0);
    reorganize();
}

void RelationshipGraphView::setShowLabels(bool on)
{
    m_showLabels = on;
    m_canvas->update();
}

void RelationshipGraphView::setAnimate(bool on)
{
    m_animate = on;
    if (on)
        wake();
    else
        m_timer.stop();
}

void RelationshipGraphView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    rebuild();
}

void RelationshipGraphView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void RelationshipGraphView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_size.isEmpty())
        return;
    const QSizeF next = graphSize();
    const QPointF shift((next.width() - m_size.width()) * 0.5, (next.height() - m_size.height()) * 0.5);
    for (GraphNode& node : m_nodes)
        node.position += shift;
    m_size = next;
    wake();
}

std::optional<QString> RelationshipGraphView::hitTest(const QPointF& point) const
{
    for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it) {
        const NodeLayout layout = nodeLayout(*it);
        if (QLineF(point, layout.avatar).length() <= 26 || (m_showLabels && layout.labels.contains(point)))
            return it->id;
    }
    return std::nullopt;
}

bool RelationshipGraphView::eventFilter(QObject* watched, QEvent* event)
{
    // A node's help tip is its name.
    if (watched == m_canvas && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<QString> id = hitTest(m_canvas->toContent(help->pos()));
        const auto node = id ? std::find_if(m_nodes.begin(), m_nodes.end(), [&](const GraphNode& n) { return n.id == *id; })
                             : m_nodes.end();
        if (node != m_nodes.end())
            QToolTip::showText(help->globalPos(), node->name, m_canvas);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

RelationshipGraphView::NodeLayout RelationshipGraphView::nodeLayout(const GraphNode& node) const
{
    // A column centred on the node's position: the 50-point avatar stack, then 6 points below
    // it the label block (the name in up to two lines, then the provenance in one), padded 8
    // and 4.
    NodeLayout layout;
    double height = 50;
    if (m_showLabels) {
        const QFontMetricsF nameMetrics(AppTheme::Typography::captionSemibold());
        const QFontMetricsF smallMetrics(AppTheme::Typography::captionSmall());
        auto lines = m_nameLines.constFind(node.name);
        if (lines == m_nameLines.constEnd()) {
            if (m_nameLines.size() > 4000)
                m_nameLines.clear();
            lines = m_nameLines.insert(
                node.name, RelationshipRowDelegate::descriptionLines(node.name, AppTheme::Typography::captionSemibold(), 128));
        }
        layout.nameLines = *lines;
        if (layout.nameLines.isEmpty())
            layout.nameLines << QString();
        double w = 0;
        for (const QString& line : layout.nameLines)
            w = std::max(w, nameMetrics.horizontalAdvance(line));
        double h = nameMetrics.height() * double(layout.nameLines.size());
        if (node.sourceLabel) {
            w = std::max(w, std::min(128.0, smallMetrics.horizontalAdvance(*node.sourceLabel)));
            h += 2 + smallMetrics.height();
        }
        layout.labels = QRectF(0, 0, std::ceil(w) + 16, h + 8);
        height += 6 + layout.labels.height();
    }
    const double top = node.position.y() - height / 2;
    layout.avatar = QPointF(node.position.x(), top + 25);
    if (m_showLabels)
        layout.labels.moveTo(node.position.x() - layout.labels.width() / 2, top + 56);
    return layout;
}

QPointF RelationshipGraphView::avatarCentre(const GraphNode& node) const
{
    return nodeLayout(node).avatar;
}

namespace {

// The avatar box around a node's centre: rings, badge and a pixel of antialiasing.
constexpr double avatarReach = 29;
// A node's avatar, across.
constexpr double avatarSize = 44;
// The provenance badge, across: a 9-point symbol and 5 points of padding on each side.
constexpr double badgeSide = 19;
// Drawings larger than this many device pixels a side are painted directly, not kept.
constexpr int largestKeptSide = 320;
// A bound on the kept drawings (names change, themes switch).
constexpr qsizetype keptDrawingLimit = 4000;

QString colorKey(const QColor& color)
{
    return QString::number(color.rgba64(), 16);
}

} // namespace

void RelationshipGraphView::setKeepsDrawings(bool on)
{
    m_keepsDrawings = on;
    m_drawings.clear();
}

void RelationshipGraphView::drawKept(QPainter& painter, const QString& key, const QRectF& box,
                                     const std::function<void(QPainter&)>& draw) const
{
    // A node's avatar, its name block and an edge's label look the same from frame to frame: they
    // are drawn once per zoom level into an image of device pixels and then only copied, which
    // costs a fraction of laying out text, filling gradients and stroking curves anew.
    const QTransform device = painter.deviceTransform();
    const double pixelScale = std::hypot(device.m11(), device.m12());
    const bool plainScale = device.type() <= QTransform::TxScale && std::abs(device.m11() - device.m22()) < 1e-9;
    const int side = int(std::ceil(std::max(box.width(), box.height()) * pixelScale));
    if (!m_keepsDrawings || !plainScale || pixelScale <= 0 || side > largestKeptSide) {
        painter.save();
        draw(painter);
        painter.restore();
        return;
    }
    if (std::abs(pixelScale - m_drawingScale) > 1e-9 || m_drawings.size() > keptDrawingLimit) {
        m_drawings.clear();
        m_drawingScale = pixelScale;
    }
    auto it = m_drawings.constFind(key);
    if (it == m_drawings.constEnd()) {
        QImage image(QSize(int(std::ceil(box.width() * pixelScale)) + 1, int(std::ceil(box.height() * pixelScale)) + 1),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHints(painter.renderHints());
            p.scale(pixelScale, pixelScale);
            p.translate(-box.topLeft());
            draw(p);
        }
        it = m_drawings.insert(key, image);
    }
    // Copied one to one onto whole device pixels: a plain copy, with no resampling. The device
    // transform is the world transform followed by what the painter adds itself (the scale of a
    // high-density screen, and the widget's offset within its window when it paints into the
    // window's backing store); the world transform set here must leave that part out, or the
    // offset counts twice and the drawing lands below and beside its place.
    const QTransform world = painter.worldTransform();
    const QTransform beyondWorld = world.inverted() * device;
    const QPointF at = device.map(box.topLeft());
    const QTransform onPixels = QTransform::fromTranslate(std::round(at.x()), std::round(at.y()));
    painter.setWorldTransform(onPixels * beyondWorld.inverted());
    painter.drawImage(QPointF(0, 0), *it);
    painter.setWorldTransform(world);
}

void RelationshipGraphView::paintGraph(QPainter& painter) const
{
    const QPalette& palette = m_canvas->palette();
    QHash<QString, const GraphNode*> byId;
    byId.reserve(qsizetype(m_nodes.size()));
    for (const GraphNode& node : m_nodes)
        byId.insert(node.id, &node);
    const QFont smallFont = AppTheme::Typography::captionSmall();
    const QFontMetricsF smallMetrics(smallFont);
    // Dashed kinds stay dashed and labels stay drawn at every zoom.
    const bool edgeLabels = m_showLabels;
    const bool nodeLabels = m_showLabels;
    // Only what can reach the visible area is drawn (a zoomed-in graph shows a few nodes).
    QRectF visible = painter.worldTransform().inverted().mapRect(QRectF(painter.window()));
    if (painter.hasClipping())
        visible = visible.intersected(painter.clipBoundingRect());
    // Colours looked up once per kind, not once per edge or node.
    QHash<int, QColor> edgeColors;
    QHash<int, bool> edgeDashed;
    QHash<int, QColor> typeColors;
    for (const GraphEdge& edge : m_edges) {
        const int kind = int(edge.type);
        if (!edgeColors.contains(kind)) {
            edgeColors.insert(kind, StoryBibleColors::relationshipType(toRaw(edge.type)).resolve(palette));
            edgeDashed.insert(kind, StoryBibleColors::relationshipTypeIsDashed(toRaw(edge.type)));
        }
    }
    for (const GraphNode& node : m_nodes)
        if (!typeColors.contains(int(node.type)))
            typeColors.insert(int(node.type), StoryBibleColors::entityType(toRaw(node.type)).resolve(palette));
    const QColor accentColor = AppTheme::Colors::accent.resolve(palette);
    QColor quietRing = AppTheme::Colors::textTertiary.resolve(palette);
    quietRing.setAlphaF(0.45);
    QColor edgeLabelFill = AppTheme::Colors::backgroundPrimary.resolve(palette);
    edgeLabelFill.setAlphaF(0.9);
    QColor nameFill = AppTheme::Colors::backgroundPrimary.resolve(palette);
    nameFill.setAlphaF(0.85);
    const QColor secondaryText = AppTheme::Colors::textSecondary.resolve(palette);
    const QColor primaryText = AppTheme::Colors::textPrimary.resolve(palette);
    const QColor tertiaryText = AppTheme::Colors::textTertiary.resolve(palette);
    const QColor badgeSeries = AppTheme::Colors::primaryAction.resolve(palette);
    const QColor badgeBook = AppTheme::Colors::backgroundTertiary.resolve(palette);
    const QColor badgeSeriesTint = AppTheme::Colors::primaryActionForeground.resolve(palette);

    // Edges run from node position to node position, under the nodes.
    // Lines are gathered by pen and stroked in one call per pen; arrow heads are solid.
    struct Batch {
        QPen pen;
        QList<QLineF> lines;
    };
    std::vector<Batch> batches;
    const auto batchFor = [&batches](const QPen& pen) -> std::size_t {
        for (std::size_t i = 0; i < batches.size(); ++i)
            if (batches[i].pen == pen)
                return i;
        batches.push_back({pen, {}});
        return batches.size() - 1;
    };
    // The batches of a kind's lines and arrow heads, found once per kind rather than by
    // comparing pens for every edge.
    constexpr std::size_t noBatch = std::numeric_limits<std::size_t>::max();
    struct KindBatches {
        std::size_t line;
        std::size_t arrow; // taken when the kind's first arrow head is drawn
        QColor arrowColor;
    };
    QHash<int, KindBatches> batchesOfKind;
    struct EdgeLabel {
        QPointF middle;
        const QString* text;
    };
    std::vector<EdgeLabel> labels;
    const QRectF edgeArea = visible.adjusted(-80, -30, 80, 30);
    for (const GraphEdge& edge : m_edges) {
        const GraphNode* fromNode = byId.value(edge.sourceId);
        const GraphNode* toNode = byId.value(edge.targetId);
        if (!fromNode || !toNode)
            continue;
        const QPointF from = fromNode->position;
        const QPointF to = toNode->position;
        if (!edgeArea.intersects(QRectF(from, to).normalized().adjusted(-1, -1, 1, 1)))
            continue;
        auto kind = batchesOfKind.find(int(edge.type));
        if (kind == batchesOfKind.end()) {
            QColor color = edgeColors.value(int(edge.type));
            color.setAlphaF(0.6);
            QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap);
            if (edgeDashed.value(int(edge.type)))
                pen.setDashPattern({3, 2}); // in units of the 2-point width: 6 on, 4 off
            kind = batchesOfKind.insert(int(edge.type), {batchFor(pen), noBatch, color});
        }
        batches[kind->line].lines.append(QLineF(from, to));
        if (!edge.bidirectional) {
            const double theta = std::atan2(to.y() - from.y(), to.x() - from.x());
            const QPointF tip = to - 25 * QPointF(std::cos(theta), std::sin(theta));
            if (kind->arrow == noBatch)
                kind->arrow = batchFor(QPen(kind->arrowColor, 2, Qt::SolidLine, Qt::RoundCap));
            QList<QLineF>& arrows = batches[kind->arrow].lines;
            arrows.append(QLineF(tip, tip - 8 * QPointF(std::cos(theta - std::numbers::pi / 6), std::sin(theta - std::numbers::pi / 6))));
            arrows.append(QLineF(tip, tip - 8 * QPointF(std::cos(theta + std::numbers::pi / 6), std::sin(theta + std::numbers::pi / 6))));
        }
        if (edgeLabels && !edge.label.isEmpty())
            labels.push_back({(from + to) / 2, &edge.label});
    }
    // Solid lines no wider than a device pixel (a graph zoomed out, where most edges are in
    // view) are written straight into one layer of pixels; wider or dashed ones are stroked.
    const QTransform toPixels = ThinLineLayer::toPixels(painter);
    const double pixelScale = std::hypot(toPixels.m11(), toPixels.m12());
    bool hairlines = false;
    std::vector<ThinLineLayer::Hairline> thinLines;
    for (const Batch& batch : batches) {
        const double width = batch.pen.widthF() * pixelScale;
        if (m_keepsDrawings && width <= 1 && batch.pen.style() == Qt::SolidLine
            && painter.testRenderHint(QPainter::Antialiasing)) {
            hairlines = true;
            for (const QLineF& line : batch.lines)
                thinLines.push_back({toPixels.map(line), batch.pen.color(), width});
            continue;
        }
        QPen pen = batch.pen;
        if (width <= 1) {
            pen.setCosmetic(true);
            pen.setWidthF(width);
        }
        painter.setPen(pen);
        painter.drawLines(batch.lines);
    }
    if (hairlines) {
        m_hairlines.begin(ThinLineLayer::paintedArea(painter));
        m_hairlines.drawLines(thinLines);
        m_hairlines.paint(painter);
    }
    const QString edgeLabelKey = QStringLiteral("e|") + colorKey(edgeLabelFill) + u'|' + colorKey(secondaryText) + u'|';
    for (const EdgeLabel& label : labels) {
        const double w = smallMetrics.horizontalAdvance(*label.text) + 12;
        const QRectF box(label.middle.x() - w / 2, label.middle.y() - smallMetrics.height() / 2 - 2, w, smallMetrics.height() + 4);
        if (!visible.intersects(box))
            continue;
        // The label is kept relative to its box, so one drawing serves every edge with that text.
        const QString text = *label.text;
        drawKept(painter, edgeLabelKey + text, box.adjusted(-1, -1, 1, 1), [&, box, text](QPainter& p) {
            QPainterPath path;
            path.addRoundedRect(box, 4, 4);
            p.fillPath(path, edgeLabelFill);
            p.setFont(smallFont);
            p.setPen(secondaryText);
            p.drawText(box, Qt::AlignCenter, text);
        });
    }

    const QFont nameFont = AppTheme::Typography::captionSemibold();
    const QFontMetricsF nameMetrics(nameFont);
    // A node reaches 72 points to either side (its label block) and about 60 above and below.
    const QRectF nodeArea = visible.adjusted(-90, -80, 90, 80);
    for (const GraphNode& node : m_nodes) {
        if (!nodeArea.contains(node.position))
            continue;
        const NodeLayout layout = nodeLayout(node);
        const QPointF centre = layout.avatar;
        const QColor typeColor = typeColors.value(int(node.type));
        const QString typeRaw = toRaw(node.type);
        const QColor ring = node.isSeriesOwned ? accentColor : quietRing;
        const bool selected = m_selected && *m_selected == node.id;
        const QString letters = ProfileAvatar::initials(node.name);
        // The ring, the selection ring, the avatar every story-bible surface shows, and the
        // provenance badge.
        const auto drawAvatar = [&](QPainter& p, const QPointF& at) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(ring, 2));
            p.drawEllipse(at, 24, 24);
            if (selected) {
                p.setPen(QPen(typeColor, 3));
                p.drawEllipse(at, 26, 26);
            }
            ProfileAvatar::paint(p, at, avatarSize, node.name, typeRaw, palette);
            if (node.sourceLabel) {
                // A 9-point symbol padded 5 on a circle, in the top-trailing corner of the
                // 50-point square around the avatar.
                const QRectF badge(at.x() + 25 - badgeSide, at.y() - 25, badgeSide, badgeSide);
                p.setPen(Qt::NoPen);
                p.setBrush(node.isSeriesOwned ? badgeSeries : badgeBook);
                p.drawEllipse(badge);
                SymbolIcon::paint(p, badge.adjusted(5, 5, -5, -5),
                                  node.isSeriesOwned ? u"books.vertical.fill" : u"book.closed.fill",
                                  node.isSeriesOwned ? badgeSeriesTint : secondaryText);
            }
        };
        if (selected) {
            // The selected node is one; it is drawn as it stands.
            painter.save();
            drawAvatar(painter, centre);
            painter.restore();
        } else {
            // Kept about the origin, so nodes alike share one drawing.
            const QString key = QStringLiteral("a|") + letters + u'|' + colorKey(typeColor) + u'|' + colorKey(ring) + u'|'
                + (node.sourceLabel ? (node.isSeriesOwned ? u's' : u'b') : u'-') + u'|'
                + (node.sourceLabel ? colorKey(node.isSeriesOwned ? badgeSeries : badgeBook) : QString());
            const QRectF box(centre.x() - avatarReach, centre.y() - avatarReach, 2 * avatarReach, 2 * avatarReach);
            drawKept(painter, key, box, [&, box](QPainter& p) { drawAvatar(p, box.center()); });
        }
        if (nodeLabels) {
            const QStringList& name = layout.nameLines;
            const QRectF block = layout.labels;
            const QString key = QStringLiteral("n|") + name.join(u'\n') + u'|' + (node.sourceLabel ? *node.sourceLabel : QString()) + u'|'
                + (node.isSeriesOwned ? u's' : u'b') + u'|' + colorKey(nameFill) + u'|' + colorKey(primaryText) + u'|'
                + colorKey(node.isSeriesOwned ? accentColor : tertiaryText);
            drawKept(painter, key, block.adjusted(-1, -1, 1, 1), [&, block](QPainter& p) {
                QPainterPath path;
                path.addRoundedRect(block, 4, 4);
                p.fillPath(path, nameFill);
                p.setFont(nameFont);
                p.setPen(primaryText);
                double y = block.top() + 4;
                for (const QString& line : name) {
                    p.drawText(QRectF(block.left(), y, block.width(), nameMetrics.height()), Qt::AlignCenter, line);
                    y += nameMetrics.height();
                }
                if (node.sourceLabel) {
                    p.setFont(smallFont);
                    p.setPen(node.isSeriesOwned ? accentColor : tertiaryText);
                    p.drawText(QRectF(block.left(), y + 2, block.width(), smallMetrics.height()),
                               Qt::AlignCenter, smallMetrics.elidedText(*node.sourceLabel, Qt::ElideRight, 128));
                }
            });
        }
    }
}

} // namespace mirefell
