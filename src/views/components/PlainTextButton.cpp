#include "views/components/PlainTextButton.h"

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

QSize PlainTextButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 4, int(std::ceil(metrics.height())) + 2);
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
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace mirefell
