/*
 * Shows characters as a family tree that can be panned, zoomed and rearranged by dragging, or an
 * empty page when there is nothing to draw. rebuild() reads the characters into m_tree and
 * refreshState() picks the page; relayout() works on the nodes already there. The canvas calls
 * back into paintTree() and hitTest(), which both measure through geometry(), so a click lands on
 * what was drawn. A clicked node goes to openNode(), which sets m_selected and opens a sheet;
 * panning is held back until the selection is cleared.
 */
#include "views/story/FamilyTreeView.h"

#include "models/story/EntityProfile.h"
#include "platform/ColorNames.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "theme/AppStyles.h"
#include "theme/NativeChrome.h"
#include "views/components/DividerLine.h"
#include "views/components/ZoomPanCanvas.h"
#include "views/story/CanvasZoomControls.h"
#include "views/story/EmptyStateEmblem.h"
#include "views/story/ProfileDetailView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// Lightness runs from 0 to 255, so a window colour in the lower half counts as dark.
bool paletteIsDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// Used for both the links and the legend's samples, which keeps their colours in agreement. The
// return after the switch covers a value outside the named types.
ThemeColor connectionColor(FamilyConnectionType type)
{
    switch (type) {
    case FamilyConnectionType::spouse: return AppTheme::Colors::accent;
    case FamilyConnectionType::parent: return AppTheme::Colors::character;
    case FamilyConnectionType::sibling: return AppTheme::Colors::location;
    }
    return AppTheme::Colors::character;
}

// The theme's medium shadow under a node's disc and ring: the disc's outline blurred by the
// shadow's radius and dropped by its offset.
void paintBadgeShadow(QPainter& painter, const QPointF& centre)
{
    const ShadowStyle& shadow = AppTheme::Shadow::medium();
    constexpr double discRadius = 25;
    const QPointF at = centre + QPointF(shadow.x, shadow.y);
    const double outer = discRadius + shadow.radius;
    QRadialGradient fall(at, outer);
    QColor solid = shadow.color;
    QColor clear = solid;
    clear.setAlpha(0);
    fall.setColorAt(0, solid);
    // Full colour lasts until one shadow radius inside the disc's edge, then fades to nothing one
    // radius outside it. A radius of 5 would make outer 30 and put this stop at 20/30. The radius
    // must not exceed 25, or the stop would fall below 0.
    fall.setColorAt((discRadius - shadow.radius) / outer, solid);
    fall.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fall);
    painter.drawEllipse(at, outer, outer);
}

} // namespace

// Reads the leading run of hex digits and ignores what follows it. "#FF8800" gives 255, 136, 0.
// Short forms are not expanded: "F80" is the number 0x000F80 and gives 0, 15, 128. Of eight digits
// the first two are dropped, since they lie above the low 24 bits.
std::optional<QColor> FamilyTreeView::colorFromHex(const QString& text)
{
    // The second trim takes away blanks that stood between a "#" and the digits.
    QString rest = text.trimmed().remove(u'#').trimmed();
    if (rest.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        rest = rest.mid(2);
    qsizetype digits = 0;
    while (digits < rest.size() && QStringLiteral("0123456789abcdefABCDEF").contains(rest[digits]))
        ++digits;
    if (digits == 0)
        return std::nullopt;
    // The run read as an unsigned 64-bit number: one too large for 64 bits reads as the largest
    // value. Only the low 24 bits make the colour.
    QString run = rest.left(digits);
    // Leading zeros go first so that the length tells the size: 16 digits fill 64 bits exactly,
    // and a 17th means overflow. The last digit is kept, so "000" becomes "0" and reads as black.
    // An overflowing run becomes all ones, whose low 24 bits are white.
    while (run.size() > 1 && run.front() == u'0')
        run.remove(0, 1);
    const quint64 value = run.size() > 16 ? ~quint64(0) : run.toULongLong(nullptr, 16);
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

// Names are tried before hex, and a named colour can differ between light and dark. An empty
// result means neither reading worked; paintTree() then uses the character colour.
std::optional<QColor> FamilyTreeView::nodeColor(const QString& text, bool isDark)
{
    if (const auto named = ColorNames::lookup(text))
        return named->resolved(isDark);
    return colorFromHex(text);
}

// Passes no dismiss callback on, so the Done button closes the dialog through accept().
FamilyTreeView::FamilyTreeView(store::ModelContext& context, std::optional<QString> documentId,
                               std::optional<QString> focusCharacterId, QWidget* parent)
    : FamilyTreeView(context, nullptr, std::move(documentId), std::move(focusCharacterId), parent)
{
}

FamilyTreeView::FamilyTreeView(store::ModelContext& context, std::function<void()> onDismiss,
                               std::optional<QString> documentId, std::optional<QString> focusCharacterId,
                               QWidget* parent)
    : QDialog(parent),
      m_context(context),
      m_onDismiss(std::move(onDismiss)),
      m_documentId(std::move(documentId)),
      m_focus(std::move(focusCharacterId))
{
    setObjectName(QStringLiteral("familyTreeView"));
    setWindowTitle(tr("Family Tree"));
    setWindowModality(Qt::WindowModal);
    resize(900, 680);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 10, 12, 10);
    auto* done = new QPushButton(tr("Done"), this);
    done->setObjectName(QStringLiteral("doneButton"));
    // With a callback, Done calls it and does nothing else, so closing the dialog is then up to
    // the callback.
    connect(done, &QPushButton::clicked, this, [this] {
        if (m_onDismiss)
            m_onDismiss();
        else
            accept();
    });
    toolbar->addWidget(done);
    auto* title = new QLabel(tr("Family Tree"), this);
    title->setFont(AppTheme::Typography::headline());
    toolbar->addStretch(1);
    toolbar->addWidget(title);
    toolbar->addStretch(1);
    auto* menuButton = new QToolButton(this);
    menuButton->setObjectName(QStringLiteral("familyTreeMenu"));
    menuButton->setIcon(SymbolIcon::icon(u"ellipsis.circle", AppTheme::Colors::accent));
    menuButton->setAccessibleName(tr("More"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setAutoRaise(true);
    auto* menu = new QMenu(menuButton);
    QAction* labels = menu->addAction(tr("Show Labels"));
    labels->setCheckable(true);
    // Checked before the connection is made, so this first change does not reach the slot, which
    // uses a canvas created further down.
    labels->setChecked(true);
    connect(labels, &QAction::toggled, this, [this](bool on) {
        m_showLabels = on;
        m_canvas->update();
    });
    menu->addSeparator();
    QMenu* layouts = menu->addMenu(tr("Layout"));
    QAction* hierarchical = layouts->addAction(tr("Hierarchical"));
    QAction* circular = layouts->addAction(tr("Circular"));
    hierarchical->setCheckable(true);
    circular->setCheckable(true);
    hierarchical->setChecked(true);
    // A click on a checkable action flips it, so choosing the current layout would uncheck it;
    // each slot therefore sets both marks itself. setChecked() does not emit triggered(), so the
    // two slots cannot set each other off.
    connect(hierarchical, &QAction::triggered, this, [this, hierarchical, circular] {
        hierarchical->setChecked(true);
        circular->setChecked(false);
        setLayoutMode(FamilyTree::LayoutMode::hierarchical);
    });
    connect(circular, &QAction::triggered, this, [this, hierarchical, circular] {
        hierarchical->setChecked(false);
        circular->setChecked(true);
        setLayoutMode(FamilyTree::LayoutMode::circular);
    });
    menu->addSeparator();
    menu->addAction(tr("Reset View"), this, [this] { m_canvas->resetView(); });
    menu->addAction(tr("Re-Layout"), this, &FamilyTreeView::relayout);
    menuButton->setMenu(menu);
    toolbar->addWidget(menuButton);
    column->addLayout(toolbar);

    // refreshState() picks pages by index: the empty page must be added first, as 0, and the tree
    // second, as 1.
    m_stack = new QStackedWidget(this);
    auto* empty = new QWidget(m_stack);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(16);
    emptyColumn->addStretch(1);
    // The empty states' badge: the family symbol over a disc tinted from the character colour
    // to the accent.
    emptyColumn->addWidget(new EmptyStateEmblem(QStringLiteral("familyTreeEmptyBadge"),
                                                QStringLiteral("figure.2.and.child.holdinghands"),
                                                AppTheme::Colors::character, AppTheme::Colors::accent, 50.0 / 120.0, empty),
                           0, Qt::AlignHCenter);
    m_emptyTitle = new QLabel(empty);
    m_emptyTitle->setObjectName(QStringLiteral("familyTreeEmptyTitle"));
    m_emptyTitle->setFont(AppTheme::Typography::displaySmall());
    emptyColumn->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    m_emptyMessage = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::body(), empty);
    m_emptyMessage->setObjectName(QStringLiteral("familyTreeEmptyMessage"));
    m_emptyMessage->setWordWrap(true);
    m_emptyMessage->setAlignment(Qt::AlignCenter);
    m_emptyMessage->setContentsMargins(32, 0, 32, 0);
    emptyColumn->addWidget(m_emptyMessage);
    emptyColumn->addStretch(1);
    m_stack->addWidget(empty);

    auto* treeArea = new QWidget(m_stack);
    // The legend capsule lies over the bottom of the canvas, which fills the whole area.
    auto* treeGrid = new QGridLayout(treeArea);
    treeGrid->setContentsMargins(0, 0, 0, 0);
    m_canvas = new ZoomPanCanvas(treeArea);
    m_canvas->setObjectName(QStringLiteral("familyTreeCanvas"));
    ZoomPanCanvas::Limits limits{0.3, 3.0, 0.25, true};
    limits.panWithItemDrags = true;
    limits.offsetAfterZoom = true;
    limits.pinchReplacesZoom = true;
    // Ctrl + wheel stands in for the pinch on a mouse: it steps like the zoom buttons.
    limits.wheelZoomSteps = true;
    limits.wheelPans = false;
    m_canvas->setLimits(limits);
    // The canvas reaches the tree through these hooks. Painting and hit testing both work from the
    // node positions, so they must be given the same coordinates.
    m_canvas->setPainter([this](QPainter& painter, const QSizeF&) { paintTree(painter); });
    m_canvas->setHitTest([this](const QPointF& point) { return hitTest(point); });
    // A selected node blocks panning; openNode() clears the selection when its sheet finishes,
    // which allows it again.
    m_canvas->setPanAllowed([this] { return !m_selected.has_value(); });
    treeGrid->addWidget(m_canvas, 0, 0);
    auto* legend = new NativeChrome(12, 16, treeArea);
    legend->setObjectName(QStringLiteral("familyTreeLegend"));
    auto* legendContent = new QWidget(legend);
    const CanvasControlsRow controls = addCanvasControlsRow(m_canvas, legendContent);
    QHBoxLayout* legendRow = controls.row;
    m_zoomLabel = controls.scale;
    controls.rule->setObjectName(QStringLiteral("familyTreeLegendDivider"));
    auto* itemsRow = new QHBoxLayout;
    itemsRow->setSpacing(12);
    for (const auto& [type, label] : {std::pair{FamilyConnectionType::parent, tr("Parent")},
                                      std::pair{FamilyConnectionType::spouse, tr("Spouse")},
                                      std::pair{FamilyConnectionType::sibling, tr("Sibling")}}) {
        auto* item = new QWidget(legendContent);
        item->setObjectName(QStringLiteral("familyLegendItem"));
        auto* itemRow = new QHBoxLayout(item);
        itemRow->setContentsMargins(0, 0, 0, 0);
        itemRow->setSpacing(4);
        auto* swatch = new QLabel(item);
        swatch->setObjectName(QStringLiteral("familyLegendSwatch"));
        // Each sample is kept with its connection type so that refreshSwatches() can draw it again
        // later.
        m_swatches.emplace_back(swatch, type);
        itemRow->addWidget(swatch, 0, Qt::AlignVCenter);
        auto* text = new ThemeLabel(label, AppTheme::Colors::textSecondary, AppTheme::Typography::captionSmall(), item);
        itemRow->addWidget(text, 0, Qt::AlignVCenter);
        item->setAccessibleName(label);
        itemsRow->addWidget(item);
    }
    legendRow->addLayout(itemsRow);
    // Has to follow the loop, since it fills the samples that the loop has put into m_swatches.
    refreshSwatches();
    // The zoom buttons: their symbols at the system font's size 16, each a 24 x 24 target at least.
    for (const char* name : {"zoomOutButton", "zoomInButton"})
        if (auto* button = legendContent->findChild<QToolButton*>(QLatin1String(name))) {
            button->setIconSize(QSize(16, 16));
            accessibleControlTarget(button);
        }
    legend->contentLayout()->addWidget(legendContent);
    // 16 points around the capsule, outside its rounded clip.
    auto* legendInset = new QHBoxLayout;
    legendInset->setContentsMargins(16, 16, 16, 16);
    legendInset->addWidget(legend);
    // The same cell as the canvas, so the two overlap; raise() then keeps the legend in front.
    treeGrid->addLayout(legendInset, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    legend->raise();
    m_stack->addWidget(treeArea);
    column->addWidget(m_stack, 1);

    connect(m_canvas, &ZoomPanCanvas::backgroundClicked, this, [this] {
        m_selected.reset();
        m_canvas->update();
    });
    connect(m_canvas, &ZoomPanCanvas::itemClicked, this, [this](const QString& id) { openNode(id); });
    connect(m_canvas, &ZoomPanCanvas::itemDragged, this, [this](const QString& id, const QPointF& point) {
        // The lookup can fail for an id that is no longer in the tree, and the drag is then
        // ignored. A drag changes the node in m_tree and writes nothing to the context.
        if (FamilyNode* node = m_tree.node(id)) {
            node->position = point;
            m_canvas->update();
        }
    });
    // Comes last because it uses the canvas, the page stack and the two empty-state labels.
    rebuild();
}

void FamilyTreeView::refreshSwatches()
{
    for (const auto& [swatch, type] : m_swatches) {
        QPixmap sample(16, 2);
        sample.fill(connectionColor(type).resolve(this));
        // Spouse and sibling links are dashed in the tree, so their samples get a gap: 4 pixels of
        // background between two strokes of 6. The inner block ends the painter before the pixmap
        // is handed to the label.
        if (type != FamilyConnectionType::parent) {
            QPainter p(&sample);
            p.fillRect(6, 0, 4, 2, AppTheme::Colors::backgroundPrimary.resolve(this));
        }
        swatch->setPixmap(sample);
    }
}

void FamilyTreeView::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The legend's samples carry resolved colours: draw them again for the new appearance.
    if (event->type() == QEvent::PaletteChange)
        refreshSwatches();
}

void FamilyTreeView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Reads the characters again on showing, so changes made since the constructor ran are picked
    // up.
    rebuild();
}

void FamilyTreeView::rebuild()
{
    const auto characters = FamilyTree::characters(m_context, m_documentId);
    // Kept because an empty tree alone does not tell refreshState() whether characters or their
    // relationships are missing.
    m_hasCharacters = !characters.empty();
    // A canvas without a size yet would leave the layout no area, so 800 x 600 stands in for it.
    const QSizeF size = m_canvas->size().isEmpty() ? QSizeF(800, 600) : QSizeF(m_canvas->size());
    m_tree.build(characters, m_focus, size, m_mode);
    refreshState();
}

void FamilyTreeView::refreshState()
{
    // Tested before the node list, so the advice to add relationships appears just when there are
    // characters to relate.
    if (!m_hasCharacters) {
        m_emptyTitle->setText(tr("No Characters Yet"));
        m_emptyMessage->setText(tr("Create character profiles to build your family tree."));
        m_stack->setCurrentIndex(0);
    } else if (m_tree.nodes.empty()) {
        m_emptyTitle->setText(tr("No Family Relationships"));
        m_emptyMessage->setText(tr("Add family relationships (parent, child, spouse, sibling) to your characters to "
                                   "visualize their family tree."));
        m_stack->setCurrentIndex(0);
    } else {
        m_stack->setCurrentIndex(1);
    }
    m_canvas->update();
}

void FamilyTreeView::setLayoutMode(FamilyTree::LayoutMode mode)
{
    // Stored before the new layout, which reads it, and kept for later rebuilds.
    m_mode = mode;
    relayout();
}

// Arranges the present nodes again in an area of 800 x 600, whatever the canvas measures. It does
// not look at the context; rebuild() does that.
void FamilyTreeView::relayout()
{
    m_tree.layout(QSizeF(800, 600), m_mode);
    m_canvas->update();
}

// Returns the sheet it has opened, which is not null even when the profile is missing. The sheet
// deletes itself on closing, so a caller must not use the pointer after that.
QDialog* FamilyTreeView::openNode(const QString& id)
{
    m_selected = id;
    m_canvas->update();
    QDialog* sheet = nullptr;
    // The profile is looked up again by id because the tree may be older than the context's data.
    for (EntityProfile* profile : FamilyTree::characters(m_context, m_documentId))
        if (profile->id() == id && !profile->isDeleted()) {
            sheet = new ProfileDetailView(m_context, *profile, this);
            break;
        }
    if (!sheet) {
        // The profile is gone: the sheet opens with nothing in it, and closes as any sheet does.
        sheet = new QDialog(this);
        sheet->setObjectName(QStringLiteral("emptyProfileSheet"));
        sheet->setWindowModality(Qt::WindowModal);
        sheet->resize(360, 240);
    }
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the clean-up waits for finished(), which comes for an accepted
    // and a rejected sheet alike.
    connect(sheet, &QDialog::finished, this, [this] {
        m_selected.reset();
        m_canvas->update();
    });
    sheet->open();
    return sheet;
}

// Worked example with a text 60 wide and 16 high on one line: the chip is 76 x 24 and the whole
// node 70 + 6 + 24 = 100 high. At y = 200 the top is 150, the badge's centre 185, and the chip
// runs from 226 to 250. With labels off the height is 70, the top 165, and the badge's centre
// falls on the position itself.
FamilyTreeView::NodeGeometry FamilyTreeView::geometry(const FamilyNode& node) const
{
    // A column of the badge's 70-point frame (glow included), 6 points and the name chip, whose
    // centre is the node's position: with the chip shown the badge sits above that point.
    NodeGeometry at;
    double chipWidth = 0;
    double chipHeight = 0;
    if (m_showLabels) {
        const QFontMetricsF metrics(AppTheme::Typography::captionSemibold());
        // The name wraps at 100 points, with ample height to measure in. The limits below are
        // still needed: a single long word can be wider than 100, and a long name can take more
        // than the two lines allowed.
        const QRectF text = metrics.boundingRect(QRectF(0, 0, 100, 1000), Qt::AlignCenter | Qt::TextWordWrap, node.name);
        chipWidth = std::min(100.0, text.width()) + 16;
        chipHeight = std::min(text.height(), metrics.height() * 2) + 8;
    }
    const double height = m_showLabels ? 70 + 6 + chipHeight : 70;
    const double top = node.position.y() - height / 2;
    at.badgeCentre = QPointF(node.position.x(), top + 35);
    if (m_showLabels)
        at.chip = QRectF(node.position.x() - chipWidth / 2, top + 76, chipWidth, chipHeight);
    const double width = std::max(70.0, chipWidth);
    at.bounds = QRectF(node.position.x() - width / 2, top, width, height);
    return at;
}

// Runs through the nodes backwards because paintTree() draws later ones over earlier ones: where
// two overlap, the one on top gets the click.
std::optional<QString> FamilyTreeView::hitTest(const QPointF& point) const
{
    // The whole node takes the tap: its badge and its name chip.
    for (auto it = m_tree.nodes.rbegin(); it != m_tree.nodes.rend(); ++it) {
        const NodeGeometry at = geometry(*it);
        // 35 is half the badge's 70-point frame. With labels off the chip is a null rectangle,
        // which contains no point, so the badge alone counts.
        if (QLineF(point, at.badgeCentre).length() <= 35 || at.chip.contains(point))
            return it->id;
    }
    return std::nullopt;
}

// Links are drawn first and the nodes over them, so the badges cover the line ends. Colours are
// resolved against the canvas's palette on each paint, which lets them follow a change of
// appearance.
void FamilyTreeView::paintTree(QPainter& painter)
{
    const QPalette& palette = m_canvas->palette();
    const bool dark = paletteIsDark(palette);
    QHash<QString, const FamilyNode*> byId;
    // If an id occurs twice, the first node gets the links. The pointers refer into m_tree.nodes,
    // so that list must not change while this runs.
    for (const FamilyNode& node : m_tree.nodes)
        if (!byId.contains(node.id))
            byId.insert(node.id, &node);
    for (const FamilyConnection& link : m_tree.connections) {
        const FamilyNode* from = byId.value(link.fromId);
        const FamilyNode* to = byId.value(link.toId);
        // A link with an end that is not in the tree has nowhere to go and is skipped.
        if (!from || !to)
            continue;
        QColor color = connectionColor(link.type).resolve(palette);
        color.setAlphaF(0.7);
        QPen pen(color, link.type == FamilyConnectionType::parent ? 2.5 : 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // Qt counts dashes in pen widths, hence the division: at width 2 the pattern is 4 and 3,
        // which means 8 points on and 6 off.
        if (link.type != FamilyConnectionType::parent)
            pen.setDashPattern({8.0 / pen.widthF(), 6.0 / pen.widthF()});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        QPainterPath path(from->position);
        if (link.type == FamilyConnectionType::parent) {
            // Parent links bend halfway down. From (100, 100) to (300, 240) the middle is 170, so
            // the line drops to (100, 170), crosses to (300, 170) and drops to the child. The
            // arrow's tip is then at (300, 210), with its barbs ending at (292, 202) and (308,
            // 202).
            const double middle = (from->position.y() + to->position.y()) * 0.5;
            path.lineTo(from->position.x(), middle);
            path.lineTo(to->position.x(), middle);
            path.lineTo(to->position);
            painter.drawPath(path);
            const QPointF tip(to->position.x(), to->position.y() - 30);
            painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(tip, tip + QPointF(-8, -8));
            painter.drawLine(tip, tip + QPointF(8, -8));
        } else {
            path.lineTo(to->position);
            painter.drawPath(path);
        }
    }
    const QFont chipFont = AppTheme::Typography::captionSemibold();
    for (const FamilyNode& node : m_tree.nodes) {
        const QColor color = nodeColor(node.color, dark).value_or(AppTheme::Colors::character.resolve(palette));
        const NodeGeometry at = geometry(node);
        const QPointF centre = at.badgeCentre;
        paintBadgeShadow(painter, centre);
        QRadialGradient glow(centre, 45);
        QColor g = color;
        g.setAlphaF(0.3);
        // The glow is at full strength up to the disc's edge at 25 and would reach zero at 45. The
        // circle drawn stops at 35, halfway down, so its rim still has an alpha of about 0.15.
        glow.setColorAt(25.0 / 45.0, g);
        glow.setColorAt(1, Qt::transparent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, 35, 35);
        QLinearGradient disc(centre - QPointF(25, 25), centre + QPointF(25, 25));
        QColor faded = color;
        faded.setAlphaF(0.7);
        disc.setColorAt(0, color);
        disc.setColorAt(1, faded);
        painter.setBrush(disc);
        painter.drawEllipse(centre, 25, 25);
        SymbolIcon::paint(painter, QRectF(centre.x() - 11, centre.y() - 11, 22, 22), u"person.fill", Qt::white);
        if (m_selected && *m_selected == node.id) {
            // Without this the ring would be filled with the disc's gradient and hide the symbol.
            // A pen of 3 at radius 29 covers 27.5 to 30.5, which leaves a narrow gap around the
            // disc.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(AppTheme::Colors::accent.resolve(palette), 3));
            painter.drawEllipse(centre, 29, 29);
        }
        if (m_showLabels) {
            const QRectF chip = at.chip;
            // The saved state undoes the clip after the chip's background; otherwise the text and
            // the nodes that follow would be cut to this chip.
            painter.save();
            QPainterPath chipPath;
            chipPath.addRoundedRect(chip, 8, 8);
            painter.setClipPath(chipPath, Qt::IntersectClip);
            NativeChrome::paint(painter, chip, 8, m_canvas);
            painter.restore();
            painter.setFont(chipFont);
            painter.setPen(AppTheme::Colors::textPrimary.resolve(palette));
            // The insets of 8 and 4 take back the 16 and 8 that geometry() added, so the name
            // wraps in the space it was measured for.
            painter.drawText(chip.adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap, node.name);
        }
    }
}

} // namespace mirefell
