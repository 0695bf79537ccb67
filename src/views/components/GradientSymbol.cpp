/*
 * Renders the symbol in white at the device's pixel ratio, recolours it with a diagonal gradient
 * and draws the result into the target rectangle.
 */
#include "views/components/GradientSymbol.h"

#include "theme/SymbolIcon.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace mirefell {

void paintGradientSymbol(QPainter& painter, const QRectF& rect, QStringView symbol, const QColor& from,
                         const QColor& to)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage glyph = SymbolIcon::pixmap(symbol, rect.width(), Qt::white, ratio).toImage();
    {
        QPainter tint(&glyph);
        // SourceIn keeps the glyph's alpha and replaces its colour, so the gradient shows only
        // where the symbol has ink.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient gradient(QPointF(0, 0), QPointF(rect.width(), rect.height()));
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        tint.fillRect(QRectF(QPointF(0, 0), rect.size()), gradient);
    }
    painter.drawImage(rect, glyph);
}

} // namespace mirefell
