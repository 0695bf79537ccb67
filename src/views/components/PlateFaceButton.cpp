/*
 * Paints a tool button wholly by itself, layer by layer: plate, focus ring, symbol, then text.
 * sizeHint() and paintEvent() share the paddings and the gap, so a change to the layout must be
 * made in both. A click does not alter the chosen state; only setChosen() does.
 */
#include "views/components/PlateFaceButton.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace mirefell {

PlateFaceButton::PlateFaceButton(QString symbol, ThemeColor tint, QWidget* parent)
    : QToolButton(parent), m_symbol(std::move(symbol)), m_tint(tint)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlateFaceButton::setChosen(bool chosen)
{
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    update();
}

QSize PlateFaceButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The symbol is a square as high as the font. With height 16 and a text 40 wide this gives 24
    // + 16 + 6 + 40 + 1 = 87 by 32.
    return {2 * paddingX + metrics.height() + gap + metrics.horizontalAdvance(text()) + 1, 2 * paddingY + metrics.height()};
}

void PlateFaceButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(plate, (m_chosen ? m_tint.withOpacity(0.2) : AppTheme::Colors::backgroundSecondary).resolve(this));
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QColor ring = AppTheme::Colors::accent.resolve(this);
        ring.setAlphaF(0.6);
        painter.setPen(QPen(ring, 1.5));
        painter.drawPath(plate);
    }
    const QColor ink = AppTheme::Colors::textPrimary.resolve(this);
    const double side = QFontMetrics(font()).height();
    SymbolIcon::paint(painter, QRectF(paddingX, (height() - side) / 2, side, side), m_symbol, ink);
    painter.setPen(ink);
    painter.setFont(font());
    // In that button 87 wide, the text starts at 34 and has 42 pixels for its 40.
    painter.drawText(QRectF(paddingX + side + gap, 0, width() - 2 * paddingX - side - gap + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace mirefell
