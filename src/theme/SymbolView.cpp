/*
 * Paints one symbol from stored values: setters record a change and ask Qt for a relayout, a
 * repaint or both, and paintEvent reads the values later.
 */
#include "theme/SymbolView.h"

#include "theme/SymbolIcon.h"

#include <QPainter>

#include <cmath>

namespace mirefell {

SymbolView::SymbolView(const QString& symbol, double size, ThemeColor color, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_color(color)
{
    // Fixed makes layouts take sizeHint() as the exact size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void SymbolView::setColor(ThemeColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void SymbolView::setSymbolSize(double size)
{
    if (size == m_size)
        return;
    m_size = size;
    updateGeometry();
    // Inside a wider slot the geometry may not change, so the repaint is requested separately.
    update();
}

void SymbolView::setSlotWidth(double width)
{
    m_slotWidth = width;
    updateGeometry();
}

QSize SymbolView::sizeHint() const
{
    // Rounding up avoids clipping: size 16.5 in slot 24 gives 24 by 17.
    const int side = int(std::ceil(m_size));
    return QSize(std::max(side, int(std::ceil(m_slotWidth))), side);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    SymbolIcon::paint(painter, QRectF(centre.x() - m_size / 2, centre.y() - m_size / 2, m_size, m_size), m_symbol,
                      m_color.resolve(this));
}

} // namespace mirefell
