/*
 * Measures and paints text pills for the palette and defines its symbol-only button. size and
 * paint use the same paddings, so a rectangle made from size holds its text without eliding.
 * Colours are resolved against the widget passed in, which also supplies the background for the
 * contrast check.
 */
#include "views/palette/PaletteChips.h"

#include "theme/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace mirefell::PaletteChips {

QSizeF size(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

QColor inkColor(ThemeColor ink, ThemeColor fill, const QWidget* widget, Ink choice)
{
    if (choice == Ink::exact)
        return ink.resolve(widget);
    // A translucent fill is judged as it looks over the window colour; without a widget, white
    // stands in for that.
    const QColor under = widget ? widget->palette().color(QPalette::Window) : QColor(Qt::white);
    return Contrast::readableOn(ink.resolve(widget), Contrast::composite(fill.resolve(widget), under));
}

void paint(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, ThemeColor ink,
           ThemeColor fill, double radius, const QWidget* widget, Ink choice)
{
    // Saved and restored, so the caller's pen, font and render hints survive.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // For a pill 22 high, a radius above 11 becomes 11.
    const double r = std::min(radius, rect.height() / 2);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    painter.fillPath(path, fill.resolve(widget));
    painter.setPen(inkColor(ink, fill, widget, choice));
    painter.setFont(font);
    const QRectF inner = rect.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(text, Qt::ElideRight, inner.width()));
    painter.restore();
}

} // namespace mirefell::PaletteChips

namespace mirefell {

PaletteSymbolButton::PaletteSymbolButton(const QString& symbol, double pointSize, ThemeColor ink, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_pointSize(pointSize), m_ink(ink)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // It draws no focus mark, so the keyboard stays in the search field beside it.
    setFocusPolicy(Qt::NoFocus);
}

QSize PaletteSymbolButton::sizeHint() const
{
    // Rounded up to whole units, so a size of 13.5 gives a square of 14.
    const int side = int(std::ceil(m_pointSize));
    return QSize(side, side);
}

void PaletteSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.6);
    const QRectF bounds(rect());
    // The symbol shrinks with a button smaller than its point size and stays centred.
    const double side = std::min({m_pointSize, bounds.width(), bounds.height()});
    SymbolIcon::paint(painter, QRectF(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side), m_symbol,
                      m_ink.resolve(this));
}

} // namespace mirefell
