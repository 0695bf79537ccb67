/*
 * Draws a push button entirely by hand: a gradient capsule, then a symbol and a label in white.
 * The size hint and the paint code each work out the same row (left padding, a symbol as tall as
 * the font, a gap, the text), so a change to one has to be made in the other. The two gradient
 * colours are resolved on each paint and not stored.
 */
#include "views/story/GradientCapsuleButton.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace mirefell {

namespace {
constexpr int capsuleSymbolGap = 6;
} // namespace

GradientCapsuleButton::GradientCapsuleButton(const QString& symbol, const QString& text, ThemeColor from, ThemeColor to,
                                             QWidget* parent)
    : QPushButton(text, parent), m_symbol(symbol), m_from(from), m_to(to)
{
    setFont(AppTheme::Typography::semibold(AppTheme::Typography::bodySmall()));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GradientCapsuleButton::setPadding(int horizontal, int vertical)
{
    // Equal padding returns early, so no layout pass or repaint is asked for when nothing changes.
    if (horizontal == m_paddingX && vertical == m_paddingY)
        return;
    m_paddingX = horizontal;
    m_paddingY = vertical;
    updateGeometry();
    update();
}

QSize GradientCapsuleButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int symbolSide = metrics.height();
    // One point of slack: the text is measured in whole points, drawn in fractional ones.
    return QSize(m_paddingX * 2 + symbolSide + capsuleSymbolGap + metrics.horizontalAdvance(text()) + 1,
                 m_paddingY * 2 + metrics.height());
}

void GradientCapsuleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    else if (isDown())
        painter.setOpacity(0.8);
    const QRectF bounds(rect());
    QPainterPath capsule;
    // A corner radius of half the height makes both ends full half circles.
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    QLinearGradient gradient(bounds.topLeft(), bounds.topRight());
    gradient.setColorAt(0, m_from.resolve(this));
    gradient.setColorAt(1, m_to.resolve(this));
    painter.fillPath(capsule, gradient);
    if (hasFocus()) {
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawPath(capsule);
    }
    const QFontMetricsF metrics(font());
    const double side = QFontMetrics(font()).height();
    const double contentWidth = side + capsuleSymbolGap + metrics.horizontalAdvance(text());
    // The row is centred in spare width but never starts left of the padding. With padding 20 and
    // a row 100 wide, a width of 200 starts it at 50; at a width of 120 the centred start would be
    // 10, so 20 is used and the text is elided.
    const double left = std::max<double>(m_paddingX, (width() - contentWidth) / 2);
    SymbolIcon::paint(painter, QRectF(left, (height() - side) / 2, side, side), m_symbol, Qt::white);
    painter.setPen(Qt::white);
    painter.setFont(font());
    const QRectF textRect(left + side + capsuleSymbolGap, 0, width() - left - side - capsuleSymbolGap - m_paddingX,
                          height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text(), Qt::ElideRight, textRect.width() + 1));
}

} // namespace mirefell
