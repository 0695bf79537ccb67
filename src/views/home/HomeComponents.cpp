/*
 * Supplies the home screen's cards, badges and buttons, which paint themselves in theme colours,
 * and containers that choose their arrangement again when resized. A card's pointer state runs one
 * way: enter and leave events and later pointer checks call setHovered(), which calls
 * updateLift(), which sets or animates the drawn scale that CardLiftEffect paints at. Whether a
 * focus ring shows is tracked apart from the focus itself, by the rule in focusRingAfter().
 * SeriesCard is a widget on that base, while RecentDocumentCard is painted by its caller, which
 * passes in the scale and the focus. Its height and its drawing therefore have to add up the same
 * figures.
 */
#include "views/home/HomeComponents.h"
#include "views/components/MenuText.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "theme/AccessibilitySettings.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/export/DocumentActionsHandler.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSpacerItem>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

// Two names are mapped to theme colours before the general lookup. Note that "secondary" gives the
// tertiary text colour, not C::textSecondary.
ThemeColor homeColor(const QString& name)
{
    if (name == u"accent")
        return C::accent;
    if (name == u"secondary")
        return C::textTertiary;
    return ThemeColor::named(name);
}

namespace {

void fillRounded(QPainter& p, const QRectF& r, double radius, const QColor& color)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, color);
}

// Multiplies the alpha the colour already has instead of replacing it: a colour at 0.5 with a
// factor of 0.12 ends at 0.06.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// The lines `text` takes wrapped at `width`, at most `lines` of them: start and length of each.
std::vector<std::pair<int, int>> wrappedLines(const QString& text, const QFont& font, double width, int lines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where it can, and inside a word that is wider than the line, so no line
    // runs past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<std::pair<int, int>> ranges;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A line has no extent until it has a width, so the width is set before its start and
        // length are read.
        line.setLineWidth(width);
        ranges.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return ranges;
}

// The height drawWrapped() uses for the same text.
double wrappedHeight(const QString& text, const QFont& font, double width, int lines)
{
    // Each line counts with its full spacing, the last one too, just as drawWrapped() moves its
    // own y.
    return double(wrappedLines(text, font, width, lines).size()) * QFontMetricsF(font).lineSpacing();
}

// Draws `text` wrapped into at most `lines` lines inside `rect`, the last one elided; returns
// the height used.
double drawWrapped(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, int lines)
{
    double y = 0;
    const QFontMetricsF metrics(font);
    const std::vector<std::pair<int, int>> ranges = wrappedLines(text, font, rect.width(), lines);
    p.setFont(font);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        QString piece = text.mid(ranges[i].first, ranges[i].second).trimmed();
        const bool last = i + 1 == ranges.size();
        // The last line is elided only when text remains behind it. It then takes everything from
        // its own start, so that the cut falls at the width and not at the wrap point. In a text
        // of 100 characters whose second and last line is 40 to 77, 78 is less than 100, so
        // characters 40 to 99 are elided as one string.
        if (last && ranges[i].first + ranges[i].second < text.size())
            piece = metrics.elidedText(text.mid(ranges[i].first).simplified(), Qt::ElideRight, rect.width());
        else
            piece.replace(u'\n', u' ');
        // Only the position and width of `rect` are used, so callers may pass a height of 0. The
        // pen is the caller's; the font stays set afterwards.
        p.drawText(QRectF(rect.left(), rect.top() + y, rect.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   piece);
        y += metrics.lineSpacing();
    }
    return y;
}

} // namespace

// ---- InteractiveCardButton -----------------------------------------------------------------

// Draws a card grown about its centre. The card and its children are painted afresh at the
// grown size (not a stretched picture of them), so text stays sharp; at scale 1 the effect is
// off and the card paints as any widget does. Children kept in place are left out of the grown
// picture and drawn over it at their own size and place, where they also take their clicks.
class CardLiftEffect : public QGraphicsEffect {
public:
    explicit CardLiftEffect(QWidget* card) : QGraphicsEffect(card), m_card(card) { setEnabled(false); }

    void keepInPlace(QWidget* child)
    {
        m_inPlace.append(child);
        // The effect itself filters the child's events, so it can hold back the child's painting
        // while draw() makes the grown picture.
        child->installEventFilter(this);
    }

    double scale() const { return m_scale; }
    void setScale(double scale)
    {
        if (scale == m_scale)
            return;
        m_scale = scale;
        setEnabled(scale != 1.0);
        // The area the effect covers depends on the scale, so it is announced along with the
        // repaint; an old area would cut off the grown edges.
        updateBoundingRect();
        update();
    }

    // Rounded outward to whole pixels in the same way as the picture in draw(), so the picture
    // stays within the area announced here.
    QRectF boundingRectFor(const QRectF& rect) const override { return grown(rect).toAlignedRect(); }

protected:
    void draw(QPainter* painter) override
    {
        if (m_scale == 1.0) {
            drawSource(painter);
            return;
        }
        const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
        const QRectF target = grown(source);
        const QRect pixels = target.toAlignedRect();
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // Sized in device pixels: a grown card of 204 by 102 at a ratio of 2 gets a picture of 408
        // by 204. The floor of one pixel gives an empty card a picture that can still be painted
        // on.
        QPixmap picture((QSizeF(pixels.size()) * ratio).toSize().expandedTo(QSize(1, 1)));
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            QPainter grownPainter(&picture);
            grownPainter.setRenderHint(QPainter::Antialiasing);
            // The calls apply to a point from the last one up: centre to the origin, scale, centre
            // back, then the picture's corner to 0. For a card of 200 by 100 at 1.02, the corner
            // (0, 0) becomes (-100, -50), (-102, -51), (-2, -1) and lands on (0, 0) of the
            // picture.
            grownPainter.translate(-QPointF(pixels.topLeft()));
            const QPointF centre = source.center();
            grownPainter.translate(centre);
            grownPainter.scale(m_scale, m_scale);
            grownPainter.translate(-centre);
            // The card as it paints itself, without the window background a plain render
            // would lay under it: its rounded corners stay open onto what lies behind.
            m_drawingGrown = true;
            m_card->render(&grownPainter, QPoint(), QRegion(), QWidget::DrawChildren);
            m_drawingGrown = false;
        }
        painter->drawPixmap(pixels.topLeft(), picture);
        for (const QPointer<QWidget>& child : std::as_const(m_inPlace)) {
            // Skips children that have been deleted since, and those hidden on the card.
            if (!child || !child->isVisibleTo(m_card))
                continue;
            QPixmap own((QSizeF(child->size()) * ratio).toSize().expandedTo(QSize(1, 1)));
            own.setDevicePixelRatio(ratio);
            own.fill(Qt::transparent);
            // m_drawingGrown is false again by now, so eventFilter() lets this paint through.
            child->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);
            // The place is taken in the card's own unscaled coordinates, so it is the same one the
            // child has at scale 1.
            painter->drawPixmap(child->mapTo(m_card, QPoint()), own);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A child kept in place sits out the grown picture: it is drawn afterwards.
        if (m_drawingGrown && event->type() == QEvent::Paint)
            return true;
        return QGraphicsEffect::eventFilter(watched, event);
    }

private:
    QRectF grown(const QRectF& rect) const
    {
        const QPointF centre = rect.center();
        const QSizeF size = rect.size() * m_scale;
        return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
    }

    // A plain pointer is enough: the effect is the card's child and does not outlive it.
    QWidget* m_card;
    QList<QPointer<QWidget>> m_inPlace;
    double m_scale = 1.0;
    bool m_drawingGrown = false;
};

InteractiveCardButton::InteractiveCardButton(double padding, double radius, QWidget* parent)
    : QAbstractButton(parent), m_radius(radius), m_layout(new QVBoxLayout(this))
{
    const int inset = int(std::lround(padding));
    m_layout->setContentsMargins(inset, inset, inset, inset);
    m_layout->setSpacing(8);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_lift = new CardLiftEffect(this);
    setGraphicsEffect(m_lift);
    // Reduced motion turned on while the pointer rests on a card brings it back to its size.
    connect(&AccessibilitySettings::shared(), &AccessibilitySettings::changed, this, [this] { updateLift(); });
}

QSize InteractiveCardButton::sizeHint() const
{
    return m_layout->sizeHint();
}

QSize InteractiveCardButton::minimumSizeHint() const
{
    return m_layout->minimumSize();
}

bool InteractiveCardButton::hasHeightForWidth() const
{
    return m_layout->hasHeightForWidth();
}

// `width` is that of the whole card, padding included.
int InteractiveCardButton::heightForWidth(int width) const
{
    return m_layout->totalHeightForWidth(width);
}

void InteractiveCardButton::keepOutOfLift(QWidget* child)
{
    m_lift->keepInPlace(child);
}

// Keeps the scale as asked for; updateLift() caps it at maximumLift when it is used.
void InteractiveCardButton::setLiftScale(double scale)
{
    m_liftScale = scale;
    updateLift();
}

// The animation is made on the first animated change, so the pointer is null until then.
bool InteractiveCardButton::isLifting() const
{
    return m_liftAnimation && m_liftAnimation->state() == QAbstractAnimation::Running;
}

void InteractiveCardButton::childEvent(QChildEvent* event)
{
    QAbstractButton::childEvent(event);
    // The children only draw: the whole card is the click target. Buttons inside keep theirs.
    // Judged once the child is whole: when it is added, a button is still being constructed and
    // does not yet read as a button.
    if (event->polished() && event->child()->isWidgetType())
        static_cast<QWidget*>(event->child())
            ->setAttribute(Qt::WA_TransparentForMouseEvents, !qobject_cast<QAbstractButton*>(event->child()));
}

void InteractiveCardButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // A real enter event means that Qt will report the leave as well, so the application-wide
    // watch is no longer needed.
    watchPointer(false);
    setHovered(true);
}

void InteractiveCardButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    watchPointer(false);
    setHovered(false);
}

// While the watch is on, this sees the events of the whole application. It only asks for a later
// check and passes the events on, so nothing else loses its input.
bool InteractiveCardButton::eventFilter(QObject* watched, QEvent* event)
{
    if (m_watchingPointer) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::MouseMove:
        case QEvent::HoverMove:
        case QEvent::HoverLeave:
            followPointerSoon();
            break;
        default:
            break;
        }
    }
    return QAbstractButton::eventFilter(watched, event);
}

void InteractiveCardButton::watchPointer(bool watch)
{
    // Only while it lasts: at rest, nothing watches the pointer.
    if (std::exchange(m_watchingPointer, watch) == watch)
        return;
    if (watch)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void InteractiveCardButton::focusInEvent(QFocusEvent* event)
{
    // A click that gives the card the keyboard shows nothing: the ring marks the keyboard's
    // way through the cards, and a click has no pressed look. Whatever else hands the keyboard
    // back (a menu, another window, a page shown again) hands it back as it was.
    m_focusRing = focusRingAfter(event->reason(), m_focusRing);
    QAbstractButton::focusInEvent(event);
}

// Keyboard reasons show the ring, a click hides it, and any other reason keeps what was shown. A
// card reached by Tab still has its ring after a menu has taken the focus and given it back; one
// that was clicked still has none.
bool focusRingAfter(Qt::FocusReason reason, bool shown)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    case Qt::MouseFocusReason:
        return false;
    default:
        return shown;
    }
}

void InteractiveCardButton::mousePressEvent(QMouseEvent* event)
{
    // Any button: a press hands the card the keyboard by a click, which a window that is not
    // active yet (a menu or a dialog just closed) reports later, and not how. A card that has
    // the keyboard already keeps its ring, as it keeps the keyboard.
    if (!hasFocus())
        m_focusRing = false;
    QAbstractButton::mousePressEvent(event);
}

// A card can appear, move or change its size under a pointer that is at rest, so these three
// handlers look the pointer up themselves and do not count on an enter event.
void InteractiveCardButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    followPointerSoon();
}

void InteractiveCardButton::moveEvent(QMoveEvent* event)
{
    QAbstractButton::moveEvent(event);
    followPointerSoon();
}

void InteractiveCardButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    followPointerSoon();
}

void InteractiveCardButton::followPointerSoon()
{
    // Once the layout pass that moved the card is over, so the card is judged where it ends up.
    if (std::exchange(m_followPending, true))
        return;
    // However many moves and resizes one pass brings, m_followPending lets one check through. The
    // timer is tied to the card, so a card deleted before it fires is not called.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the check, so that a request made during it schedules another one.
        m_followPending = false;
        followPointer();
    });
}

void InteractiveCardButton::followPointer()
{
    // A card that is hidden can get no hover of its own, so it gives up both the watch and the
    // lift.
    if (!isVisible()) {
        watchPointer(false);
        setHovered(false);
        return;
    }
    // Over the part of the card that shows (a scrolled-away part does not count), unless a
    // window of ours, a dialog say, lies above it there.
    const QPoint pointer = QCursor::pos();
    const QWidget* top = QApplication::topLevelAt(pointer);
    // topLevelAt() gives null where none of the application's windows lies under the pointer; the
    // visible region alone decides then.
    setHovered(visibleRegion().contains(mapFromGlobal(pointer)) && (!top || top == window()));
    // When the card counts as hovered but Qt has not registered the pointer on it, no leave event
    // can be expected. The pointer is then watched across the application until a leave or an
    // enter event, or a later check, settles it.
    watchPointer(m_hovered && !underMouse());
}

// An unchanged state is dropped here, so repeated checks do not restart a running animation.
void InteractiveCardButton::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    updateLift();
}

void InteractiveCardButton::updateLift()
{
    const bool reduceMotion = AccessibilitySettings::shared().reduceMotion();
    // The resting size is 1. With reduced motion it is the target even under the pointer.
    const double target = m_hovered && !reduceMotion ? std::min(m_liftScale, maximumLift) : 1.0;
    if (m_liftAnimation)
        m_liftAnimation->stop();
    // Without motion, out of sight or already at the target, the scale is set at once and no
    // animation runs.
    if (reduceMotion || !isVisible() || target == m_drawnScale) {
        setDrawnScale(target);
        return;
    }
    if (!m_liftAnimation) {
        m_liftAnimation = new QVariantAnimation(this);
        connect(m_liftAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setDrawnScale(value.toDouble()); });
    }
    const AnimationCurve& curve = AppTheme::Animation::quick;
    // Starts from the scale now drawn, not from an end point. If the pointer leaves when the card
    // has reached 1.01, it shrinks from 1.01 and does not jump first.
    m_liftAnimation->setStartValue(m_drawnScale);
    m_liftAnimation->setEndValue(target);
    m_liftAnimation->setDuration(curve.durationMs());
    m_liftAnimation->setEasingCurve(curve.easingCurve());
    m_liftAnimation->start();
}

// The one place that changes the drawn scale, so the value the next animation starts from and the
// one the effect paints at stay equal.
void InteractiveCardButton::setDrawnScale(double scale)
{
    m_drawnScale = scale;
    m_lift->setScale(scale);
}

void InteractiveCardButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so a pen 1 wide covers the outermost pixel exactly and does not blur over
    // two.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    fillRounded(p, bounds, m_radius, C::backgroundPrimary.resolve(this));
    QColor edge = C::divider.resolve(this);
    edge.setAlphaF(edge.alphaF() * m_edgeOpacity);
    p.setBrush(Qt::NoBrush);
    if (hasFocus() && m_focusRing) {
        // The keyboard's place: a ring inside the edge, which keeps its resting look.
        p.setPen(QPen(edge, 1));
        p.drawRoundedRect(bounds, m_radius, m_radius);
        p.setPen(QPen(C::accent.resolve(this), 2));
        // Centred 1.5 pixels from the card's side, the ring 2 wide covers 0.5 to 2.5 and is not
        // cut off by the widget's bounds.
        p.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), m_radius, m_radius);
        return;
    }
    p.setPen(QPen(edge, 1));
    p.drawRoundedRect(bounds, m_radius, m_radius);
}

// ---- DocumentLibraryBadgeView --------------------------------------------------------------

DocumentLibraryBadgeView::DocumentLibraryBadgeView(DocumentLibraryBadge badge, QWidget* parent)
    : QWidget(parent), m_badge(std::move(badge))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_badge.text);
}

QSizeF DocumentLibraryBadgeView::size(const DocumentLibraryBadge& badge)
{
    const QFontMetricsF metrics(T::captionSmall());
    // Across: 8 of padding, the dot of 7, a gap of 4, the text, 8 of padding. paint() relies on
    // these figures: its text starts at 19 and is 27 narrower than the badge. A text 40 wide makes
    // a badge of 67, which leaves it 40 again.
    return {8 + 7 + 4 + metrics.horizontalAdvance(badge.text) + 8, 4 + std::max(7.0, metrics.height()) + 4};
}

QSize DocumentLibraryBadgeView::sizeHint() const
{
    // toSize() rounds to the nearest pixel and may round down, so one more pixel of width keeps
    // the text from being cut: 67.4 becomes 67, then 68.
    return size(m_badge).toSize() + QSize(1, 0);
}

// Static, so that RecentDocumentCard can draw a badge without a widget for it. It returns the size
// it used, for the caller to move on by, and leaves its pen, brush and font set on the painter.
QSizeF DocumentLibraryBadgeView::paint(QPainter& p, const QPointF& origin, const DocumentLibraryBadge& badge,
                                       const QPalette& palette)
{
    const QSizeF s = size(badge);
    const QRectF r(origin, s);
    const QColor color = badge.color.resolve(palette);
    fillRounded(p, r, 8, withAlpha(color, 0.12));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(r.left() + 8, r.center().y() - 3.5, 7, 7));
    p.setFont(T::captionSmall());
    // Without a colour of its own the text is in the badge's colour.
    p.setPen(badge.textColor ? badge.textColor->resolve(palette) : color);
    p.drawText(QRectF(r.left() + 19, r.top(), r.width() - 27, r.height()), Qt::AlignLeft | Qt::AlignVCenter, badge.text);
    return s;
}

void DocumentLibraryBadgeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QPointF(0, 0), m_badge, palette());
}

// ---- HomeSymbolButton ----------------------------------------------------------------------

HomeSymbolButton::HomeSymbolButton(QString symbol, double symbolSize, ThemeColor ink, std::optional<ThemeColor> circle,
                                   int side, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(std::move(symbol))
    , m_symbolSize(symbolSize)
    , m_ink(ink)
    , m_circle(circle)
    , m_side(side)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void HomeSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (m_circle) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_circle->resolve(this));
        painter.drawEllipse(bounds);
    }
    // The circle is already drawn, so a press dims only the symbol. The opacity goes back to 1
    // before the focus ring, which keeps its full strength.
    if (isDown())
        painter.setOpacity(0.6);
    const QRectF glyph(bounds.center().x() - m_symbolSize / 2, bounds.center().y() - m_symbolSize / 2, m_symbolSize,
                       m_symbolSize);
    SymbolIcon::paint(painter, glyph, m_symbol, m_ink.resolve(this));
    if (hasFocus()) {
        painter.setOpacity(1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppTheme::Colors::accent.resolve(this), 2));
        painter.drawEllipse(bounds.adjusted(1, 1, -1, -1));
    }
}

// ---- FilterButton --------------------------------------------------------------------------

namespace {

// A filter button reads as a plain button that is selected or not: the checked state it keeps
// for its owner is not a check box to assistive technology.
class FilterButtonAccessible : public QAccessibleWidget {
public:
    explicit FilterButtonAccessible(FilterButton* button) : QAccessibleWidget(button, QAccessible::Button) {}
    QString text(QAccessible::Text kind) const override
    {
        // A name the owner has set comes first; without one, the button's visible text serves as
        // the name.
        const QString own = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && own.isEmpty())
            return static_cast<FilterButton*>(widget())->text();
        return own;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selected = static_cast<FilterButton*>(widget())->isSelected();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // click() acts as a real click does, so the checked state and the owner's handlers follow.
        // A disabled button ignores the action.
        if (name == pressAction() && widget()->isEnabled())
            static_cast<FilterButton*>(widget())->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* filterButtonAccessible(const QString& className, QObject* object)
{
    // Qt asks with the object's class name and then with those of its base classes, so this
    // answers for FilterButton and classes derived from it. Null leaves the object to the other
    // factories.
    if (className == QLatin1String(FilterButton::staticMetaObject.className()))
        if (auto* button = qobject_cast<FilterButton*>(object))
            return new FilterButtonAccessible(button);
    return nullptr;
}

// Used for measuring and for painting, because the heavier weight of a selected button makes its
// text wider.
QFont filterButtonFont(bool selected)
{
    QFont font = T::bodySmall();
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    return font;
}

} // namespace

FilterButton::FilterButton(const QString& title, bool isSelected, QWidget* parent) : QAbstractButton(parent)
{
    // A function-local static is initialised once, so the factory is installed with the first
    // button and not again for later ones.
    static const bool accessible = (QAccessible::installFactory(filterButtonAccessible), true);
    Q_UNUSED(accessible);
    setText(title);
    setCheckable(true);
    // Set before the toggled signal is connected below, so the starting state is not announced as
    // a change.
    setChecked(isSelected);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The padding goes around the text in the weight it is drawn in, which the selection sets.
    connect(this, &QAbstractButton::toggled, this, [this] {
        updateGeometry();
        QAccessible::State changed;
        // This state names what changed, not its new value; assistive technology reads the value
        // from FilterButtonAccessible::state().
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    });
}

QSize FilterButton::sizeHint() const
{
    const QFontMetrics metrics(filterButtonFont(isChecked()));
    // 12 of padding on either side and 6 above and below, but at least 24 each way. A text of 50
    // by 16 makes a button of 74 by 28.
    return {std::max(24, metrics.horizontalAdvance(text()) + 24), std::max(24, metrics.height() + 12)};
}

void FilterButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    fillRounded(p, r, 8, (isChecked() ? C::primaryAction : C::backgroundSecondary).resolve(this));
    p.setFont(filterButtonFont(isChecked()));
    p.setPen((isChecked() ? C::primaryActionForeground : C::textSecondary).resolve(this));
    p.drawText(r, Qt::AlignCenter, text());
    if (hasFocus()) {
        p.setPen(QPen(C::accent.resolve(this), 2));
        p.setBrush(Qt::NoBrush);
        // One pixel inside the fill, so its radius is one less than the fill's 8 and the two
        // curves run parallel.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 7, 7);
    }
}

// ---- StatCard ------------------------------------------------------------------------------

namespace {

// The trend's arrow and figure on its colour at 10 %, in a rectangle of radius 4.
class StatTrendPill : public QWidget {
public:
    StatTrendPill(ThemeColor tone, QWidget* parent = nullptr) : QWidget(parent), m_tone(tone) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        fillRounded(p, QRectF(rect()), 4, m_tone.withOpacity(0.1).resolve(this));
    }

private:
    ThemeColor m_tone;
};

} // namespace

StatCard::StatCard(const QString& icon, const QString& value, const QString& label, ThemeColor color,
                   std::optional<double> trend, const QString& detail, QWidget* parent)
    : NativeSurface(12, 12, C::backgroundPrimary, parent)
{
    auto* column = contentLayout();
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(new SymbolView(icon, 18, color));
    header->addStretch(1);
    if (trend) {
        // Zero counts as rising, and a value that is not a number does not.
        const bool rising = !std::isnan(*trend) && *trend >= 0;
        const ThemeColor tone = ThemeColor::named(rising ? u"green" : u"red");
        auto* pill = new StatTrendPill(tone);
        pill->setObjectName(QStringLiteral("trendPill"));
        // As tall as its arrow and figure, whatever height the card is given.
        pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(pill);
        row->setContentsMargins(6, 3, 6, 3);
        row->setSpacing(4);
        row->addWidget(new SymbolView(rising ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right"), 10, tone));
        // The figure has no sign, since the arrow and the colour show the direction: -12.4 appears
        // as a red arrow down and "12%".
        row->addWidget(new ThemeLabel(QString::asprintf("%.0f%%", std::fabs(*trend)), tone, T::system(11, QFont::DemiBold)));
        header->addWidget(pill, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* valueLabel = new ThemeLabel(value, C::textPrimary, T::system(24, QFont::Bold));
    valueLabel->setObjectName(QStringLiteral("value"));
    texts->addWidget(valueLabel);
    texts->addWidget(new ThemeLabel(label, C::textSecondary, T::bodySmall()));
    // Without a detail no label is made, so the layout leaves no gap for one.
    if (!detail.isEmpty()) {
        auto* detailLabel = new ThemeLabel(detail, C::textTertiary, T::caption());
        detailLabel->setObjectName(QStringLiteral("detail"));
        detailLabel->setWordWrap(true);
        detailLabel->setMaximumLines(2);
        texts->addWidget(detailLabel);
    }
    column->addLayout(texts);
}

// ---- tips ----------------------------------------------------------------------------------

namespace {

// A symbol centred on a disc of its colour, by default at 15 % opacity.
class TintedDisc : public QWidget {
public:
    TintedDisc(const QString& symbol, double symbolSize, ThemeColor tone, int side, double discOpacity = 0.15,
               QWidget* parent = nullptr)
        : QWidget(parent), m_symbol(symbol), m_symbolSize(symbolSize), m_tone(tone), m_discOpacity(discOpacity)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tone = m_tone.resolve(this);
        p.setPen(Qt::NoPen);
        // Only the disc is faded; the symbol on it has the tone in full.
        p.setBrush(withAlpha(tone, m_discOpacity));
        p.drawEllipse(QRectF(rect()));
        const double s = m_symbolSize;
        SymbolIcon::paint(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_symbol, tone);
    }

private:
    QString m_symbol;
    double m_symbolSize;
    ThemeColor m_tone;
    double m_discOpacity;
};

} // namespace

TipCard::TipCard(const TipItem& tip, QWidget* parent) : NativeSurface(12, 12, C::backgroundSecondary, parent)
{
    setObjectName(QStringLiteral("TipCard"));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Held at the top, so the disc stays beside the title when the description takes two lines.
    row->addWidget(new TintedDisc(tip.icon, 17, homeColor(tip.color), 40), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    QFont titleFont = T::bodySmall();
    titleFont.setWeight(QFont::DemiBold);
    texts->addWidget(new ThemeLabel(tip.title, C::textPrimary, titleFont));
    auto* description = new ThemeLabel(tip.description, C::textSecondary, T::caption());
    description->setWordWrap(true);
    description->setMaximumLines(2);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    contentLayout()->addLayout(row);
}

CompactTipBadge::CompactTipBadge(const TipItem& tip, QWidget* parent) : QWidget(parent), m_tip(tip)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(tip.title);
}

QSize CompactTipBadge::sizeHint() const
{
    const QFontMetrics metrics(T::caption());
    // 8 of padding, the symbol of 12, a gap of 6, the title, 8 of padding and one spare pixel.
    // paintEvent() uses the same figures: the title starts at 26 and gets the width less 34. A
    // title 50 wide asks for 85 and has 51 to draw in.
    return {8 + 12 + 6 + metrics.horizontalAdvance(m_tip.title) + 8 + 1, std::max(12, metrics.height()) + 12};
}

QSize CompactTipBadge::minimumSizeHint() const
{
    // A layout may squeeze the badge down to this width; the title then has 26 left and is elided.
    return {60, sizeHint().height()};
}

void CompactTipBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const QColor tone = homeColor(m_tip.color).resolve(this);
    // Half the height as radius makes both ends round.
    fillRounded(p, r, r.height() / 2, withAlpha(tone, 0.12));
    const QColor ink = tone;
    SymbolIcon::paint(p, QRectF(8, (r.height() - 12) / 2, 12, 12), m_tip.icon, ink);
    p.setFont(T::caption());
    p.setPen(ink);
    const QRectF text(26, 0, r.width() - 34, r.height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(T::caption()).elidedText(m_tip.title, Qt::ElideRight, text.width()));
}

// ---- SeriesCard ----------------------------------------------------------------------------

namespace {

class CircleButton : public QAbstractButton {
public:
    CircleButton(const QString& symbol, QWidget* parent) : QAbstractButton(parent), m_symbol(symbol)
    {
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Starts as shown, so a button that first gets the focus in some way other than a click
        // has its ring.
        setProperty(focusRingProperty, true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(C::backgroundSecondary.resolve(this));
        p.drawEllipse(QRectF(rect()));
        // The keyboard's ring lies over the disc's edge, so the disc keeps its full size.
        if (hasFocus() && property(focusRingProperty).toBool()) {
            p.setPen(QPen(C::accent.resolve(this), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        // A symbol of 12 in a button of 28 leaves 8 on each side.
        SymbolIcon::paint(p, QRectF(8, 8, 12, 12), m_symbol, C::textSecondary.resolve(this));
    }
    // The card's rule: no ring for a click, the keyboard's ring for the keyboard.
    void focusInEvent(QFocusEvent* event) override
    {
        setProperty(focusRingProperty, focusRingAfter(event->reason(), property(focusRingProperty).toBool()));
        QAbstractButton::focusInEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!hasFocus())
            setProperty(focusRingProperty, false);
        QAbstractButton::mousePressEvent(event);
    }

private:
    QString m_symbol;
};

class NumberDisc : public QWidget {
public:
    NumberDisc(int number, QWidget* parent = nullptr) : QWidget(parent), m_number(number) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = C::accent.resolve(this);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(accent, 0.12));
        p.drawEllipse(QRectF(rect()));
        p.setFont(T::system(11, QFont::Bold));
        p.setPen(accent);
        p.drawText(QRectF(rect()), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// The empty reading order's ground: a rounded fill of the accent at 6 %, without an edge.
class TintedPanel : public QWidget {
public:
    explicit TintedPanel(QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->setSpacing(0);
    }
    // The cast holds because the constructor installs a QVBoxLayout.
    QVBoxLayout* contentLayout() const { return static_cast<QVBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        fillRounded(p, QRectF(rect()), 12, withAlpha(C::accent.resolve(this), 0.06));
    }
};

QWidget* separator()
{
    struct Line : QWidget {
        Line() { setFixedHeight(1); }
        void paintEvent(QPaintEvent*) override
        {
            QPainter(this).fillRect(QRectF(6, 0, width() - 6, 1), withAlpha(C::accent.resolve(this), 0.12));
        }
    };
    return new Line;
}

} // namespace

// The labels take their texts here, at construction; later changes to the series do not reach
// them. The parts are made without parents and pass to the card when their layouts are joined to
// its own.
SeriesCard::SeriesCard(const WritingSeries& series, qint64 characterCount, qint64 worldbuildingCount, QWidget* parent)
    : InteractiveCardButton(16, 16, parent), m_seriesId(series.id())
{
    setObjectName(QStringLiteral("SeriesCard"));
    setAccessibleName(series.title());
    setEdgeOpacity(0.55);
    setLiftScale(1.02);
    auto* column = contentLayout();
    column->setSpacing(12);

    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    auto* title = new ThemeLabel(series.title(), C::textPrimary, T::headline());
    title->setObjectName(QStringLiteral("seriesTitle"));
    title->setWordWrap(true);
    title->setMaximumLines(2);
    titleRow->addWidget(title, 1, Qt::AlignBottom);
    titleRow->addWidget(new SymbolView(QStringLiteral("books.vertical.fill"), 20, C::accent), 0, Qt::AlignBottom);
    // Room for the trash button, which is not in the layout. The button covers 12 to 40 from the
    // card's right side; the row ends at 16, so a space of 32 reaches to 48 and leaves 8 between
    // the symbol and the button.
    titleRow->addSpacing(32);
    header->addLayout(titleRow);
    // A subtitle that is missing and one that is empty are treated alike: no line and no gap.
    if (const auto subtitle = series.subtitle(); subtitle && !subtitle->isEmpty()) {
        auto* line = new ThemeLabel(*subtitle, C::textSecondary, T::bodySmall());
        line->setObjectName(QStringLiteral("seriesSubtitle"));
        line->setWordWrap(true);
        line->setMaximumLines(2);
        header->addWidget(line);
    }
    column->addLayout(header);
    column->addWidget(separator());

    // Three equal pills, 0 to 8 apart as the width allows.
    auto* metrics = new QHBoxLayout;
    metrics->setSpacing(0);
    const auto pill = [](const QString& caption, qint64 value) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("metric:") + caption);
        box->setMinimumHeight(42);
        auto* texts = new QVBoxLayout(box);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(4);
        // This stretch and the one at the end centre the figure and its caption within the pill's
        // height.
        texts->addStretch(1);
        texts->addWidget(new ThemeLabel(QString::number(value), C::textPrimary, T::headline()), 0, Qt::AlignHCenter);
        texts->addWidget(new ThemeLabel(caption, C::textSecondary, T::caption()), 0, Qt::AlignHCenter);
        texts->addStretch(1);
        return box;
    };
    const auto gap = [] { return new QSpacerItem(8, 0, QSizePolicy::Maximum, QSizePolicy::Minimum); };
    metrics->addWidget(pill(QStringLiteral("Books"), series.bookCount()), 1);
    metrics->addItem(gap());
    metrics->addWidget(pill(QStringLiteral("Characters"), characterCount), 1);
    metrics->addItem(gap());
    metrics->addWidget(pill(QStringLiteral("Worldbuilding"), worldbuildingCount), 1);
    column->addLayout(metrics);

    auto* order = new QVBoxLayout;
    order->setSpacing(8);
    order->addWidget(new ThemeLabel(tr("Reading Order").toUpper(), C::textTertiary, T::captionSemibold()));
    const auto books = series.orderedManuscripts();
    if (!books.empty()) {
        // At most the first three books in reading order get a row, numbered from 1.
        for (std::size_t i = 0; i < std::min<std::size_t>(3, books.size()); ++i) {
            auto* line = new QWidget;
            line->setObjectName(QStringLiteral("readingOrderRow"));
            line->setMinimumHeight(28);
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 8, 0);
            row->setSpacing(8);
            row->addWidget(new NumberDisc(int(i) + 1));
            auto* bookTitle = new ThemeLabel(books[i]->title(), C::textPrimary, T::bodySmall());
            bookTitle->setObjectName(QStringLiteral("title"));
            row->addWidget(bookTitle, 1);
            order->addWidget(line);
        }
        // The books beyond the three rows are given as a number: with five books the line reads "+
        // 2 more books".
        if (series.bookCount() >= 4) {
            auto* more = new ThemeLabel(tr("+ %1 more books").arg(series.bookCount() - 3), C::textSecondary, T::caption());
            more->setObjectName(QStringLiteral("moreBooks"));
            // The disc of 22 and the row's spacing of 8 make 30, so this line starts below the
            // book titles.
            more->setContentsMargins(30, 0, 0, 0);
            order->addWidget(more);
        }
    } else {
        auto* empty = new TintedPanel;
        empty->setObjectName(QStringLiteral("emptyReadingOrder"));
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new TintedDisc(QStringLiteral("plus.circle"), 18, C::accent, 28, 0.10));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        QFont bold = T::bodySmall();
        bold.setWeight(QFont::DemiBold);
        texts->addWidget(new ThemeLabel(tr("No books attached yet"), C::textPrimary, bold));
        auto* hint = new ThemeLabel(tr("Open this series to add drafts in reading order."), C::textSecondary, T::caption());
        hint->setWordWrap(true);
        hint->setMaximumLines(2);
        texts->addWidget(hint);
        row->addLayout(texts, 1);
        empty->contentLayout()->addLayout(row);
        empty->setMinimumHeight(58);
        empty->setAttribute(Qt::WA_TransparentForMouseEvents);
        order->addWidget(empty);
    }
    column->addLayout(order);
    column->addWidget(separator());

    auto* footer = new QHBoxLayout;
    const qint64 words = series.totalWordCount();
    // With no words yet, a plain phrase stands in place of a zero.
    auto* tracked = new ThemeLabel(words < 1 ? tr("Series workspace ready")
                                             : tr("%1 words tracked").arg(HomeDashboardData::compactCount(words)),
                                   C::textSecondary, T::caption());
    tracked->setObjectName(QStringLiteral("wordsTracked"));
    footer->addWidget(tracked);
    footer->addStretch(1);
    footer->addWidget(new SymbolView(QStringLiteral("arrow.right.circle.fill"), 22, C::accent));
    column->addLayout(footer);
    column->addStretch(1);

    // A direct child outside the layouts: resizeEvent() places it in the corner. Being a button,
    // it keeps its own clicks, as childEvent() arranges.
    m_delete = new CircleButton(QStringLiteral("trash"), this);
    m_delete->setObjectName(QStringLiteral("deleteSeries"));
    m_delete->setAccessibleName(tr("Delete Series"));
    connect(m_delete, &QAbstractButton::clicked, this, &SeriesCard::deleteRequested);
    // The trash stays where it is while the card grows under it.
    keepOutOfLift(m_delete);
}

void SeriesCard::resizeEvent(QResizeEvent* event)
{
    InteractiveCardButton::resizeEvent(event);
    // A card 300 wide puts the button at 300 - 12 - 28 = 260. It is raised because it shares the
    // corner with the card's other children.
    m_delete->move(width() - 12 - m_delete->width(), 12);
    m_delete->raise();
}

void SeriesCard::contextMenuEvent(QContextMenuEvent* event)
{
    // The sidebar's series menu, the card's own click as its first entry. The chosen entry runs
    // once the menu has closed, so a dialog it opens is not stacked on the closing menu.
    std::function<void()> chosen;
    // Wraps an action so that picking its entry only stores it in `chosen`. Holding `chosen` by
    // reference works because exec() returns before this method ends, and the menu is destroyed
    // first.
    const auto choose = [&chosen](std::function<void()> action) {
        return std::function<void()>([&chosen, action = std::move(action)] { chosen = action; });
    };
    // The stored actions test this when they run, and do nothing once the card is gone.
    QPointer<SeriesCard> self(this);
    const auto emitting = [self](void (SeriesCard::*signal)()) {
        return std::function<void()>([self, signal] {
            if (self)
                emit(self.data()->*signal)();
        });
    };
    QMenu menu(this);
    addSeriesContextMenu(menu, choose([self] {
                             if (self)
                                 self->click();
                         }),
                         choose(emitting(&SeriesCard::newPopOutDocumentRequested)),
                         choose(emitting(&SeriesCard::editRequested)), choose(emitting(&SeriesCard::duplicateRequested)),
                         choose(emitting(&SeriesCard::deleteRequested)));
    menu.exec(event->globalPos());
    // Closing the menu without a choice leaves `chosen` empty, so nothing runs.
    if (chosen)
        chosen();
}

// ---- RecentDocumentCard --------------------------------------------------------------------

QString RecentDocumentCard::previewText(const QString& plainText)
{
    if (plainText.isEmpty())
        return QStringLiteral("Empty document");
    // Counts characters as a reader sees them, so the cut does not split a letter from its accent.
    // A letter with a combining accent is one character here but moves `end` by two.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, plainText);
    int characters = 0;
    qsizetype end = 0;
    while (characters < previewCharacters) {
        const qsizetype next = finder.toNextBoundary();
        // The end came before the limit: the text is short enough and is returned whole.
        if (next < 0)
            return plainText;
        end = next;
        ++characters;
    }
    return plainText.left(end);
}

namespace {

QFont recentCardTitleFont()
{
    QFont font = T::bodySmall();
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

int RecentDocumentCard::heightForWidth(double width) const
{
    // The padding is 12 on each side. The floor of 1 keeps the wrapping width positive on a very
    // narrow card.
    const double inner = std::max(1.0, width - 24);
    // Adds up the steps of paint(): padding, the icon row, a gap, the title, a gap of 4. In a card
    // 224 wide, a title of one line at 16, no badge and a preview of two lines at 14 give 12 + 24
    // + 8 + 16 + 4 + 28 + 12 = 104. A change to one method has to be made in the other.
    double height = 12 + 24 + 8 + wrappedHeight(title, recentCardTitleFont(), inner, 2) + 8 - 4;
    if (badge)
        height += DocumentLibraryBadgeView::size(*badge).height() + 8;
    height += wrappedHeight(preview, T::caption(), inner, 2) + 12;
    return int(std::ceil(height));
}

// Draws from its arguments and the card's own data, without a widget. The painter's state is saved
// and restored, so the scaling does not carry over to whatever is drawn next.
void RecentDocumentCard::paint(QPainter& p, const QRectF& rect, const QPalette& palette, double scale, bool focused,
                               const QDateTime& now) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Under the pointer the whole card grows a little about its centre, as the home's cards
    // do; nothing else changes.
    if (scale != 1.0) {
        const QPointF centre = rect.center();
        p.translate(centre);
        p.scale(scale, scale);
        p.translate(-centre);
    }
    const QRectF bounds = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    fillRounded(p, bounds, 12, C::backgroundPrimary.resolve(palette));
    const QColor edge = C::divider.resolve(palette);
    p.setPen(QPen(focused ? C::accent.resolve(palette) : edge, focused ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    // Both outlines end at the card's side: the plain one is centred at 0.5 and covers 0 to 1, the
    // focused one, 2 wide, is centred at 1 and covers 0 to 2.
    p.drawRoundedRect(focused ? bounds.adjusted(0.5, 0.5, -0.5, -0.5) : bounds, 12, 12);

    const QRectF inner = rect.adjusted(12, 12, -12, -12);
    double y = inner.top();
    SymbolIcon::paint(p, QRectF(inner.left(), y, 24, 24), u"doc.richtext", C::accent.resolve(palette));
    const QFont small = T::captionSmall();
    p.setFont(small);
    p.setPen(C::textTertiary.resolve(palette));
    // The time has the rest of the icon row, from 6 past the icon of 24.
    p.drawText(QRectF(inner.left() + 30, y, inner.width() - 30, 24), Qt::AlignRight | Qt::AlignVCenter,
               abbreviatedRelativeTime(lastModified, now));
    y += 24 + 8;
    p.setPen(C::textPrimary.resolve(palette));
    y += drawWrapped(p, QRectF(inner.left(), y, inner.width(), 0), title, recentCardTitleFont(), 2) + 8 - 4;
    if (badge) {
        const QSizeF size = DocumentLibraryBadgeView::paint(p, QPointF(inner.left(), y), *badge, palette);
        y += size.height() + 8;
    }
    p.setPen(C::textSecondary.resolve(palette));
    drawWrapped(p, QRectF(inner.left(), y, inner.width(), 0), preview, T::caption(), 2);
    p.restore();
}

// ---- one-line widths -----------------------------------------------------------------------

namespace {

// Declared ahead because layouts and their items measure each other in turn, down through nested
// layouts.
int oneLineLayoutWidth(const QLayout* layout);

int oneLineItemWidth(QLayoutItem* item)
{
    // -1 means that the item takes no part, so the caller adds neither a width nor a gap for it. A
    // hidden widget is such an item; 0 would still cost a gap.
    if (item->isEmpty())
        return -1;
    if (const QWidget* widget = item->widget())
        return oneLineWidth(widget);
    if (const QLayout* layout = item->layout())
        return oneLineLayoutWidth(layout);
    return item->sizeHint().width();
}

int oneLineLayoutWidth(const QLayout* layout)
{
    const auto* box = qobject_cast<const QBoxLayout*>(layout);
    if (!box)
        return layout->sizeHint().width();
    const bool row = box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft;
    int width = 0;
    int shown = 0;
    for (int i = 0; i < box->count(); ++i) {
        const int item = oneLineItemWidth(box->itemAt(i));
        if (item < 0)
            continue;
        // Items in a row add up; in a column the widest one decides. A row of 40 and 60 with a
        // hidden third item and a spacing of 8 comes to 100 + 8 = 108.
        width = row ? width + item : std::max(width, item);
        ++shown;
    }
    if (row && shown > 1)
        width += (shown - 1) * std::max(0, box->spacing());
    const QMargins m = box->contentsMargins();
    return width + m.left() + m.right();
}

} // namespace

int oneLineWidth(const QWidget* widget)
{
    int width = widget->sizeHint().width();
    // A label that wraps hints at a wrapped shape, which can be narrower than its text on one
    // line, so the text itself is measured.
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->wordWrap()) {
        const QMargins m = label->contentsMargins();
        width = int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->text()))) + m.left() + m.right();
    } else if (const QLayout* layout = widget->layout(); layout && width == layout->totalSizeHint().width()) {
        // A plain container: its layout decides its size, so its items' one-line widths do.
        const QMargins m = widget->contentsMargins();
        width = oneLineLayoutWidth(layout) + m.left() + m.right();
    }
    // The widget's own limits have the last word: one with a fixed width gives that width,
    // whatever its content needs.
    return std::clamp(width, widget->minimumWidth(), widget->maximumWidth());
}

// ---- ResponsiveGrid ------------------------------------------------------------------------

ResponsiveGrid::ResponsiveGrid(std::vector<std::pair<int, int>> steps, QWidget* parent)
    : QWidget(parent), m_steps(std::move(steps))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
}

int ResponsiveGrid::columnsFor(int width) const
{
    int columns = 1;
    // The last step that fits wins, so the steps have to be in rising order. With {500, 2} and
    // {800, 3}, a width of 300 gives one column, 600 two and 900 three. Under natural widths a
    // step can start later: if the widest item needs 280, two columns wait for 2 * 280 + 12 = 572.
    for (const auto& [from, count] : m_steps) {
        if (width >= (m_naturalWidths ? std::max(from, naturalWidth(count)) : from))
            columns = count;
    }
    return columns;
}

void ResponsiveGrid::setUsesNaturalWidths(bool on)
{
    m_naturalWidths = on;
    // Before the first placement there is nothing to redo; the setting then applies when the
    // columns are first chosen.
    if (m_columns)
        relayout(columnsFor(width()));
}

int ResponsiveGrid::naturalWidth(int columns) const
{
    int widest = 0;
    for (const QWidget* item : m_items)
        widest = std::max(widest, oneLineWidth(item));
    // The columns share the width equally, so each is counted as wide as the widest item.
    return columns * widest + std::max(0, columns - 1) * 12;
}

void ResponsiveGrid::addWidget(QWidget* widget)
{
    m_items.push_back(widget);
    widget->setParent(this);
    // Keeps the column count in force, or chooses one if there is none yet. The floor of 1 matters
    // because relayout() divides by it.
    relayout(std::max(1, m_columns ? m_columns : columnsFor(width())));
}

void ResponsiveGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int columns = columnsFor(width());
    if (columns != m_columns)
        relayout(columns);
}

void ResponsiveGrid::relayout(int columns)
{
    auto* grid = static_cast<QGridLayout*>(layout());
    // Takes the item out of the layout only; the widget stays a child of the grid.
    for (QWidget* item : m_items)
        grid->removeWidget(item);
    // Columns no longer in use have their stretch cleared as well, or an empty one would still
    // take its share. Going from three to two sets columns 0 and 1 to 1 and column 2 to 0.
    for (int c = 0; c < std::max(columns, m_columns); ++c)
        grid->setColumnStretch(c, c < columns ? 1 : 0);
    m_columns = columns;
    // Fills row by row: with three columns, the item at index 4 goes to row 1, column 1.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        grid->addWidget(m_items[i], int(i) / columns, int(i) % columns);
    // A widget given a new parent is hidden until it is shown, as happens in addWidget().
    for (QWidget* item : m_items)
        item->show();
    // Place the cells now, at the width that chose the columns, not at the next layout pass.
    if (isVisible())
        grid->activate();
}

FitChoice::FitChoice(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// The order of the calls is the order of preference: the first alternative that fits is taken, and
// the last is the fallback.
void FitChoice::addAlternative(QWidget* alternative)
{
    alternative->setParent(this);
    alternative->hide();
    m_alternatives.push_back(alternative);
    // Forgets the choice, so that choose() sets the visibility of all alternatives again even if
    // it comes to the same index.
    m_chosen = -1;
    updateGeometry();
    choose();
}

int FitChoice::indexFor(int width) const
{
    // The last alternative is not measured, because it is used when none before it fits. With
    // hints of 400, 250 and 120, a width of 300 gives index 1, and 100 gives index 2 although that
    // is too narrow. Without alternatives the result is -1.
    for (std::size_t i = 0; i + 1 < m_alternatives.size(); ++i)
        if (m_alternatives[i]->sizeHint().width() <= width)
            return int(i);
    return int(m_alternatives.size()) - 1;
}

QWidget* FitChoice::chosen() const
{
    return m_chosen >= 0 ? m_alternatives[std::size_t(m_chosen)] : nullptr;
}

QSize FitChoice::sizeHint() const
{
    if (m_alternatives.empty())
        return QSize(0, 0);
    const int index = indexFor(width() > 0 ? width() : m_alternatives.front()->sizeHint().width());
    // The width asked for is that of the first choice whatever is shown now, so a parent with room
    // offers enough to go back to it. The height belongs to the alternative that fits the present
    // width.
    return QSize(m_alternatives.front()->sizeHint().width(), m_alternatives[std::size_t(index)]->sizeHint().height());
}

QSize FitChoice::minimumSizeHint() const
{
    if (m_alternatives.empty())
        return QSize(0, 0);
    int narrowest = m_alternatives.back()->minimumSizeHint().width();
    // The least width of any alternative, not of the one shown: otherwise the shown one would hold
    // the container too wide to change to a narrower one.
    for (QWidget* alternative : m_alternatives)
        narrowest = std::min(narrowest, alternative->minimumSizeHint().width());
    QWidget* now = chosen() ? chosen() : m_alternatives.back();
    return QSize(narrowest, now->minimumSizeHint().height());
}

int FitChoice::heightForWidth(int width) const
{
    if (m_alternatives.empty())
        return 0;
    // Judged for the width asked about, which may call for another alternative than the one now
    // shown.
    QWidget* alternative = m_alternatives[std::size_t(indexFor(width))];
    return alternative->hasHeightForWidth() ? alternative->heightForWidth(width) : alternative->sizeHint().height();
}

bool FitChoice::event(QEvent* event)
{
    // An alternative's content changed size: the choice may change, and so may its height.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        choose();
    }
    return QWidget::event(event);
}

void FitChoice::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    choose();
}

void FitChoice::choose()
{
    if (m_alternatives.empty())
        return;
    const int index = indexFor(width());
    if (index != m_chosen) {
        for (std::size_t i = 0; i < m_alternatives.size(); ++i)
            m_alternatives[i]->setVisible(int(i) == index);
        m_chosen = index;
        updateGeometry();
    }
    // There is no layout here, so the alternative is sized by hand, even when the choice is the
    // same, since the container may have changed size.
    chosen()->setGeometry(rect());
}

FitArrangement::FitArrangement(int wideSpacing, int narrowSpacing, QWidget* parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)), m_wideSpacing(wideSpacing),
      m_narrowSpacing(narrowSpacing)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(wideSpacing);
}

void FitArrangement::addItem(QWidget* item, Qt::Alignment wideAlignment, Qt::Alignment narrowAlignment, int wideStretch)
{
    // m_items is the lasting record; arrange() rebuilds the layout from it after each addition.
    m_items.push_back({item, wideAlignment, narrowAlignment, wideStretch, 0});
    arrange(m_wide);
}

void FitArrangement::addWideSpacing(int spacing)
{
    // An entry without a widget stands for a space, which arrange() uses in the row and leaves out
    // of the column.
    m_items.push_back({nullptr, {}, {}, 0, spacing});
    arrange(m_wide);
}

int FitArrangement::wideWidth() const
{
    // A width function, where one is set, replaces the sum below.
    if (m_wideWidth)
        return m_wideWidth();
    int width = 0;
    int shown = 0;
    for (const Item& item : m_items) {
        if (!item.widget) {
            width += item.spacing;
            continue;
        }
        // isHidden() is true only for an item hidden on its own account, so items still count
        // while the container itself is not on screen.
        if (item.widget->isHidden())
            continue;
        width += item.widget->sizeHint().width();
        ++shown;
    }
    // Widgets of 100 and 80, an extra space of 12 and a spacing of 8 make 100 + 80 + 12 + 8 = 200.
    // The spacing comes between widgets only.
    return width + std::max(0, shown - 1) * m_wideSpacing;
}

void FitArrangement::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= wideWidth();
    if (wide != m_wide)
        arrange(wide);
}

void FitArrangement::arrange(bool wide)
{
    m_wide = wide;
    // Deletes the layout's items, not the widgets they held, which are added again below.
    while (QLayoutItem* taken = m_layout->takeAt(0))
        delete taken;
    m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_layout->setSpacing(wide ? m_wideSpacing : m_narrowSpacing);
    for (const Item& item : m_items) {
        if (!item.widget) {
            if (wide)
                m_layout->addSpacing(item.spacing);
            continue;
        }
        // The stretch applies to the row alone; in the column it would share out height instead of
        // width.
        m_layout->addWidget(item.widget, wide ? item.wideStretch : 0, wide ? item.wideAlignment : item.narrowAlignment);
    }
    // Called once the layout is filled, so the callback finds the items in their new arrangement.
    if (m_onArrange)
        m_onArrange(wide);
    // A row and a column differ in height, so the parent is asked to measure again.
    updateGeometry();
}

} // namespace mirefell
