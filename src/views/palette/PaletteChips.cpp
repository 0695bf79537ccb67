#include "views/palette/PaletteChips.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace mirefell::PaletteChips {

QSizeF size(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

void paint(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, ThemeColor ink,
           ThemeColor fill, double radius, const QWidget* widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = std::min(radius, rect.height() / 2);
    const QColor fillColor = fill.resolve(widget);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    painter.fillPath(path, fillColor);
    const QColor under = widget ? widget->palette().color(QPalette::Window) : QColor(Qt::white);
    const QColor inkColor = Contrast::readableOn(ink.resolve(widget), Contrast::composite(fillColor, under));
    painter.setPen(inkColor);
    painter.setFont(font);
    const QRectF inner = rect.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(text, Qt::ElideRight, inner.width()));
    painter.restore();
}

QPainterPath roundedCorners(const QRectF& rect, double radius, int corners)
{
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    const double d = 2 * r;
    QPainterPath path;
    const QRectF b = rect;
    if (corners & topLeft) {
        path.moveTo(b.left(), b.top() + r);
        path.arcTo(QRectF(b.left(), b.top(), d, d), 180, -90);
    } else {
        path.moveTo(b.topLeft());
    }
    if (corners & topRight)
        path.arcTo(QRectF(b.right() - d, b.top(), d, d), 90, -90);
    else
        path.lineTo(b.topRight());
    if (corners & bottomRight)
        path.arcTo(QRectF(b.right() - d, b.bottom() - d, d, d), 0, -90);
    else
        path.lineTo(b.bottomRight());
    if (corners & bottomLeft)
        path.arcTo(QRectF(b.left(), b.bottom() - d, d, d), 270, -90);
    else
        path.lineTo(b.bottomLeft());
    path.closeSubpath();
    return path;
}

} // namespace mirefell::PaletteChips
