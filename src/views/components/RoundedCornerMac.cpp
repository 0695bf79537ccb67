/*
 * Builds rectangle outlines with chosen corners rounded, and uses them to clip an existing widget
 * or to draw a frame. RoundedCornerMac::path() supplies the geometry for both. cornerRadius() puts
 * a graphics effect on a widget, or adds a shape to the one already there, and the effect redraws
 * the widget's picture through the intersection of its shapes. RoundedCornerFrame fills its own
 * outline in paintEvent(), flat or as a gradient, with an optional border on top; its setters
 * store a value and ask for a repaint.
 */
#include "views/components/RoundedCornerMac.h"

#include <QGraphicsEffect>
#include <QLinearGradient>
#include <QPen>
#include <QPixmap>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace mirefell {

QPainterPath RoundedCornerMac::path(const QRectF& rect) const
{
    // Half the shorter side is the largest radius at which two arcs on one side do not overlap: a
    // 100 by 40 rectangle caps a radius of 30 at 20. The outer max keeps the limit from going
    // negative, which std::clamp does not allow.
    const double limit = std::max(0.0, std::min(rect.width(), rect.height()) / 2);
    // NaN would pass through the clamp unchanged and spoil every coordinate, so it counts as 0.
    const double capped = std::clamp(std::isnan(radius) ? 0.0 : radius, 0.0, limit);
    const auto r = [&](qint64 corner) { return corners.contains(corner) ? capped : 0.0; };
    const double tl = r(RectCorner::topLeft);
    const double tr = r(RectCorner::topRight);
    const double bl = r(RectCorner::bottomLeft);
    const double br = r(RectCorner::bottomRight);
    const double minX = rect.left();
    const double minY = rect.top();
    const double maxX = rect.right();
    const double maxY = rect.bottom();

    // QPainterPath::arcTo takes a bounding box and degrees counter-clockwise on screen; a
    // negative sweep draws each quarter with increasing angles in y-down coordinates.
    QPainterPath path;
    // The outline runs clockwise from the top edge, each line ending where the next arc begins. A
    // square corner has radius 0, so its lines meet in the corner itself.
    path.moveTo(minX + tl, minY);
    path.lineTo(maxX - tr, minY);
    path.arcTo(QRectF(maxX - 2 * tr, minY, 2 * tr, 2 * tr), 90, -90);
    path.lineTo(maxX, maxY - br);
    path.arcTo(QRectF(maxX - 2 * br, maxY - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(minX + bl, maxY);
    path.arcTo(QRectF(minX, maxY - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(minX, minY + tl);
    path.arcTo(QRectF(minX, minY, 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

namespace {

// Draws its widget (with the widget's children) through the outline of every shape it holds.
class CornerClipEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    std::vector<RoundedCornerMac> shapes;

    QPainterPath outline(const QRectF& bounds) const
    {
        QPainterPath path;
        // The first shape is taken as it is, because intersecting with the empty starting path
        // would leave nothing.
        for (size_t index = 0; index < shapes.size(); ++index)
            path = index == 0 ? shapes[index].path(bounds) : path.intersected(shapes[index].path(bounds));
        path.setFillRule(Qt::WindingFill);
        return path;
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        // Without padding the picture covers just the widget; `offset` receives the place where
        // its top left belongs.
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (source.isNull())
            return;
        const QRectF bounds = boundingRectFor(sourceBoundingRect(Qt::LogicalCoordinates));
        // The shape is filled with the widget's picture, so its edge is antialiased like any
        // filled path (a clip region would cut it in whole pixels).
        QBrush picture(source);
        // A brush pattern starts at the painter's origin, so it is moved to where the picture was
        // taken; otherwise the contents would appear shifted.
        picture.setTransform(QTransform::fromTranslate(offset.x(), offset.y()));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(picture);
        painter->drawPath(outline(bounds));
        painter->restore();
    }
};

} // namespace

// Calls add up instead of replacing each other: a radius of 12 followed by 6 on the same corners
// still shows 12, since only the area common to both shapes remains.
void cornerRadius(QWidget* widget, double radius, RectCorner corners)
{
    if (!widget)
        return;
    // The effect class has no Q_OBJECT, so qobject_cast cannot recognise it.
    auto* effect = dynamic_cast<CornerClipEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new CornerClipEffect(widget);
        // The widget takes ownership, and as it holds one graphics effect at a time, an effect of
        // another kind is deleted here.
        widget->setGraphicsEffect(effect);
    }
    effect->shapes.push_back(RoundedCornerMac{radius, corners});
    effect->update();
}

QPainterPath cornerClipOutline(const QWidget* widget)
{
    const auto* effect = widget ? dynamic_cast<const CornerClipEffect*>(widget->graphicsEffect()) : nullptr;
    // A widget without this effect, or a null one, gives an empty path.
    return effect ? effect->outline(QRectF(widget->rect())) : QPainterPath();
}

RoundedCornerFrame::RoundedCornerFrame(ThemeColor fill, double radius, RectCorner corners, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_shape{radius, corners}
{
}

void RoundedCornerFrame::setGradientEnd(std::optional<ThemeColor> end)
{
    m_gradientEnd = end;
    update();
}

void RoundedCornerFrame::setSecondClip(std::optional<RoundedCornerMac> clip)
{
    m_secondClip = clip;
    update();
}

QPainterPath RoundedCornerFrame::outline() const
{
    const QRectF bounds(rect());
    QPainterPath path = m_shape.path(bounds);
    // The second clip can only take area away from the first shape.
    if (m_secondClip)
        path = path.intersected(m_secondClip->path(bounds));
    return path;
}

void RoundedCornerFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const QPainterPath path = outline();
    if (m_gradientEnd) {
        // The gradient runs from the top left to the bottom right of the full bounds, whatever the
        // clips cut away.
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
        gradient.setColorAt(0, m_fill.resolve(this));
        gradient.setColorAt(1, m_gradientEnd->resolve(this));
        painter.fillPath(path, gradient);
    } else {
        painter.fillPath(path, m_fill.resolve(this));
    }
    if (m_border) {
        // Stroked on a path inset by half the line, so the whole line lies inside the shape.
        const double half = m_borderWidth / 2;
        RoundedCornerMac inset = m_shape;
        inset.radius = std::max(0.0, inset.radius - half);
        painter.setPen(QPen(m_border->resolve(this), m_borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(inset.path(bounds.adjusted(half, half, -half, -half)));
    }
}

void RoundedCornerFrame::setBorder(std::optional<ThemeColor> color, double width)
{
    m_border = color;
    m_borderWidth = width;
    update();
}

} // namespace mirefell
