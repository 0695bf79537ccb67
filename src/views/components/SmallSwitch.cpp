/*
 * Paints an on/off button as a capsule with a round knob at one end, taking its whole look from
 * the checked, enabled and focus states at each paint.
 */
#include "views/components/SmallSwitch.h"

#include "theme/AppTheme.h"
#include "theme/ControlLook.h"

#include <QPainter>

namespace mirefell {

SmallSwitch::SmallSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    // A click does not take the focus, so the ring below appears for keyboard users.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(switchSize);
}

void SmallSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    // The half-pixel inset keeps the one-pixel focus ring inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush((isChecked() ? AppTheme::Colors::accent : ControlLook::borderRaised).resolve(this));
    p.drawRoundedRect(track, radius, radius);
    if (hasFocus()) {
        QColor ring = AppTheme::Colors::accent.resolve(this);
        ring.setAlphaF(0.5);
        p.setPen(QPen(ring, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track, radius, radius);
        p.setPen(Qt::NoPen);
    }
    // The knob, with a faint shadow to lift it off the track.
    const double d = track.height() - 2;
    // The knob keeps one pixel from the track's end: for a 26 by 16 widget it is 13 across, at 1.5
    // when off and 11.5 when on.
    const double x = isChecked() ? track.right() - 1 - d : track.left() + 1;
    const QRectF knob(x, track.top() + 1, d, d);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(knob.translated(0, 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}

} // namespace mirefell
