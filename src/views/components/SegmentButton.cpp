#include "views/components/SegmentButton.h"

#include "theme/AppTheme.h"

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

QSize SegmentButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * AppTheme::Control::horizontalPadding, AppTheme::Control::height};
}

void SegmentButton::paintEvent(QPaintEvent*)
{
    namespace C = AppTheme::Colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(bounds, AppTheme::Control::radius, AppTheme::Control::radius);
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
        p.drawRoundedRect(bounds.adjusted(-0.5, -0.5, 0.5, 0.5), AppTheme::Control::radius, AppTheme::Control::radius);
    }
    p.setPen(isChecked() ? palette().color(QPalette::HighlightedText) : C::textPrimary.resolve(this));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace mirefell
