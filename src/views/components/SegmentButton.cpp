/*
 * Measures and paints a checkable button by hand from one set of helpers. The side of the symbol
 * feeds the content width, and both the size hints and the painting build on that width, so the
 * room asked for matches what is drawn. A change to the gap or the symbol's size has to reach the
 * measuring and the painting together.
 */
#include "views/components/SegmentButton.h"

#include "theme/AppTheme.h"
#include "theme/ControlLook.h"
#include "theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace mirefell {

SegmentButton::SegmentButton(QWidget* parent) : QToolButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void SegmentButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    // The symbol counts towards the size hints, so the layout must ask for them again; a repaint
    // alone would keep the old width.
    updateGeometry();
    update();
}

int SegmentButton::symbolSide() const
{
    // Zero also stands for "no symbol": contentWidth() then adds no gap and paintEvent() centres
    // the text alone.
    return m_symbol.isEmpty() ? 0 : QFontMetrics(font()).height();
}

int SegmentButton::contentWidth() const
{
    const int side = symbolSide();
    return QFontMetrics(font()).horizontalAdvance(text()) + (side > 0 ? side + ControlLook::symbolGap : 0);
}

QSize SegmentButton::sizeHint() const
{
    return {contentWidth() + 2 * ControlLook::horizontalPadding, ControlLook::height};
}

QSize SegmentButton::minimumSizeHint() const
{
    // Two pixels remain on each side of the content.
    return {contentWidth() + 4, ControlLook::height};
}

void SegmentButton::paintEvent(QPaintEvent*)
{
    namespace C = AppTheme::Colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(bounds, ControlLook::radius, ControlLook::radius);
    if (isChecked()) {
        p.fillPath(path, C::accent.resolve(this));
    } else {
        if (underMouse())
            p.fillPath(path, C::accent.withOpacity(0.08).resolve(this));
        p.setPen(QPen(C::divider.resolve(this), 1));
        p.drawPath(path);
    }
    if (hasFocus()) {
        p.setPen(QPen(C::accent.resolve(this), 2));
        p.drawRoundedRect(bounds.adjusted(-0.5, -0.5, 0.5, 0.5), ControlLook::radius, ControlLook::radius);
    }
    const QColor ink = isChecked() ? palette().color(QPalette::HighlightedText) : C::textPrimary.resolve(this);
    p.setPen(ink);
    p.setFont(font());
    const int side = symbolSide();
    if (side == 0) {
        p.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    // The symbol and the text as one centred run.
    const int left = (width() - contentWidth()) / 2;
    // In a segment 100 wide with 60 of content, the run starts at 20, where the symbol is drawn.
    SymbolIcon::paint(p, QRectF(left, (height() - side) / 2.0, side, side), m_symbol, ink);
    const int textLeft = left + side + ControlLook::symbolGap;
    p.drawText(QRect(textLeft, 0, width() - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace mirefell
