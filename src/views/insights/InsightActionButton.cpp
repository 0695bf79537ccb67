/*
 * Sizes and paints a pill-shaped button whose click runs one stored callback. The size hint and
 * the painting add up the same parts (padding, symbol square, gap, text), so at its hinted size
 * the title fits whole; a change to one has to be made in the other. The base class supplies the
 * symbol, the press opacity and the colours, which are resolved against the widget at each paint.
 */
#include "views/insights/InsightActionButton.h"

#include "theme/ControlLook.h"
#include "theme/ControlStyle.h"
#include "theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace mirefell {

InsightActionButton::InsightActionButton(const QString& title, const QString& systemImage, std::function<void()> action,
                                         QWidget* parent)
    : StyledButton(title, ChipButtonStyle{false, AppTheme::Colors::accent}, parent)
{
    setSymbol(systemImage);
    setFont(AppTheme::Typography::captionSemibold());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The callback moves into the connection, which lives as long as the button. Calling an empty
    // std::function throws, hence the test.
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

// A font 15 high gives 14.25, so a symbol 14 square.
double InsightActionButton::symbolSide() const
{
    return std::round(QFontMetricsF(font()).height() * 0.95);
}

QSize InsightActionButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double symbolWidth = symbol().isEmpty() ? 0 : symbolSide() + ControlLook::symbolGap;
    const double width = metrics.horizontalAdvance(text()) + symbolWidth + 2 * horizontalPadding;
    const double height = metrics.height() + 2 * verticalPadding;
    // Rounding up keeps a fractional text width from falling short, which would elide the title.
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize InsightActionButton::minimumSizeHint() const
{
    return sizeHint();
}

void InsightActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    // Set before anything is drawn, so the pill, the focus ring and the ink fade together.
    painter.setOpacity(pressOpacity());
    const double radius = bounds.height() / 2;
    QPainterPath pill;
    pill.addRoundedRect(bounds, radius, radius);
    painter.fillPath(pill, fillColor().resolve(this));
    if (hasFocus())
        ControlStyle::paintFocusRing(painter, bounds, this, radius);
    QColor ink = textColor().resolve(this);
    if (!isEnabled())
        ink.setAlphaF(ink.alphaF() * 0.5f);
    painter.setPen(ink);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const double side = symbol().isEmpty() ? 0 : symbolSide();
    const double gap = symbol().isEmpty() ? 0 : ControlLook::symbolGap;
    const double available = std::max(0.0, bounds.width() - 2 * horizontalPadding - side - gap);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, available);
    const double left = horizontalPadding;
    if (!symbol().isEmpty())
        SymbolIcon::paint(painter, QRectF(left, bounds.center().y() - side / 2, side, side), symbol(), ink);
    // The box is 1 wider than the width the text was elided to, which leaves room for rounding.
    painter.drawText(QRectF(left + side + gap, bounds.top(), available + 1, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace mirefell
