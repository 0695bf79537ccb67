/*
 * Draws a button as bare text with an optional symbol before it, and sizes it to fit. sizeHint()
 * and paintEvent() must agree on the symbol's side and the gap of 4, or the text would be cut off;
 * both take the side from symbolSide(). The inherited QAbstractButton handles clicks and holds the
 * text.
 */
#include "views/components/PlainTextButton.h"

#include "theme/SymbolIcon.h"

#include <QPainter>

#include <cmath>

namespace mirefell {

PlainTextButton::PlainTextButton(const QString& text, const QFont& font, ThemeColor color, QWidget* parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setText(text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainTextButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    // The symbol changes the width, so layouts must ask for the size hint again before the
    // repaint.
    updateGeometry();
    update();
}

double PlainTextButton::symbolSide() const
{
    return m_symbol.isEmpty() ? 0 : std::round(QFontMetricsF(font()).height() * 0.9);
}

QSize PlainTextButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // With a font height of 20 and a text 50 wide, the symbol is 18, so the hint is 18 + 4 + 50 +
    // 4 = 76 wide.
    const double symbol = m_symbol.isEmpty() ? 0 : symbolSide() + 4;
    return QSize(int(std::ceil(symbol + metrics.horizontalAdvance(text()))) + 4, int(std::ceil(metrics.height())) + 2);
}

void PlainTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor ink = m_color.resolve(this);
    if (isDown())
        ink.setAlphaF(ink.alphaF() * 0.6f);
    if (!isEnabled())
        ink.setAlphaF(ink.alphaF() * 0.4f);
    painter.setPen(ink);
    // A link-like button shows the keyboard's focus as an underline: a ring would crowd the text.
    QFont shown = font();
    if (hasFocus() && focusPolicy() != Qt::NoFocus)
        shown.setUnderline(true);
    painter.setFont(shown);
    if (m_symbol.isEmpty()) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    const double side = symbolSide();
    const QRectF bounds(rect());
    // Symbol and text are centred as one group: in a button 76 wide, a group of 72 starts at 2 and
    // its text at 24.
    const double width = side + 4 + QFontMetricsF(shown).horizontalAdvance(text());
    const double left = bounds.center().x() - width / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::paint(painter, QRectF(left, bounds.center().y() - side / 2, side, side), m_symbol, ink);
    painter.drawText(QRectF(left + side + 4, bounds.top(), bounds.right() - left - side - 4, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace mirefell
