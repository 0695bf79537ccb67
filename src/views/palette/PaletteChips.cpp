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

} // namespace mirefell::PaletteChips
