#include "views/components/ShrinkingLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace mirefell {

ShrinkingLabel::ShrinkingLabel(const QString& text, ThemeColor color, const QFont& font, double minimumScale, QWidget* parent)
    : ThemeLabel(text, color, font, parent), m_minimumScale(minimumScale)
{
}

void ShrinkingLabel::setMinimumScale(double scale)
{
    if (scale == m_minimumScale)
        return;
    m_minimumScale = scale;
    update();
}

QFont ShrinkingLabel::fittedFont(const QFont& font, const QString& text, double room, double minimumScale)
{
    QFont f = font;
    const double natural = QFontMetricsF(f).horizontalAdvance(text);
    if (natural <= room || natural <= 0)
        return f;
    const double scale = std::clamp(room / natural, std::min(minimumScale, 1.0), 1.0);
    if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, int(std::floor(f.pixelSize() * scale))));
    else
        f.setPointSizeF(f.pointSizeF() * scale);
    return f;
}

QFont ShrinkingLabel::drawnFont() const
{
    return fittedFont(font(), text(), QRectF(contentsRect()).width(), m_minimumScale);
}

void ShrinkingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont f = drawnFont();
    painter.setFont(f);
    painter.setPen(color().resolve(this));
    const QRectF area = QRectF(contentsRect());
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
                     QFontMetricsF(f).elidedText(text(), Qt::ElideRight, area.width() + 0.5));
}

} // namespace mirefell
