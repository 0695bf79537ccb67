/*
 * Paints one rounded rectangle over the widget's full bounds; the pixels outside its corners stay
 * unpainted, so whatever lies behind the widget shows there.
 */
#include "views/components/RoundedBox.h"

#include <QPainter>
#include <QPainterPath>

namespace mirefell {

RoundedBox::RoundedBox(ThemeColor background, double radius, QWidget* parent)
    : QWidget(parent), m_background(background), m_radius(radius)
{
}

void RoundedBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(path, m_background.resolve(this));
}

} // namespace mirefell
