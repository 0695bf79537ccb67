/*
 * Draws a filled disc, its outline and a symbol, the last two in one colour. Colours are resolved
 * at each paint, and the geometry starts from the widget's centre, so the badge stays centred in a
 * larger area.
 */
#include "views/components/IconBadge.h"

#include "theme/SymbolIcon.h"

#include <QPainter>

#include <cmath>

namespace mirefell {

IconBadge::IconBadge(const QString& icon, ThemeColor color, double size, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize IconBadge::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void IconBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QRectF circle(centre.x() - m_size / 2, centre.y() - m_size / 2, m_size, m_size);
    const QColor fill = AppTheme::Colors::backgroundSecondary.resolve(this);
    const QColor ink = m_color.resolve(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    painter.setPen(QPen(ink, 1));
    painter.setBrush(Qt::NoBrush);
    // The 1 px pen straddles its path, so the half-pixel inset keeps the stroke inside the disc:
    // at size 44 the path is 43 wide and the stroke's outer edge reaches 44.
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    const double s = symbolSize();
    SymbolIcon::paint(painter, QRectF(centre.x() - s / 2, centre.y() - s / 2, s, s), m_icon, ink);
}

} // namespace mirefell
