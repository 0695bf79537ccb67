/*
 * Paints a progress ring and moves its arc smoothly when the value changes. Two values are kept:
 * m_progress is the target and sets the text and colour at once, while m_shown is the arc's
 * current length, stepped by the animation with a repaint each time. paintRing() is static and
 * takes all it needs as arguments, so the same ring can be painted without an instance of the
 * widget.
 */
#include "views/story/CircularProgressView.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace mirefell {

CircularProgressView::CircularProgressView(double progress, QWidget* parent)
    : QWidget(parent), m_progress(progress), m_shown(progress)
{
    setAccessibleName(percentText(progress));
}

QEasingCurve CircularProgressView::motionCurve()
{
    // The standard ease-in-out timing: a cubic Bézier through (0.42, 0) and (0.58, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

void CircularProgressView::setProgress(double progress)
{
    // Both values must match to skip. With the target at 0.8 and the arc still at 0.5, a second
    // call with 0.8 starts a new run from 0.5.
    if (progress == m_progress && m_shown == progress)
        return;
    m_progress = progress;
    setAccessibleName(percentText(progress));
    // Stopped before either path below, so that a running animation can't overwrite m_shown after
    // it was set directly.
    if (m_motion)
        m_motion->stop();
    if (AccessibilitySettings::shared().reduceMotion()) {
        m_shown = progress;
        update();
        return;
    }
    if (!m_motion) {
        m_motion = new QVariantAnimation(this);
        m_motion->setDuration(motionMilliseconds);
        m_motion->setEasingCurve(motionCurve());
        connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_shown = value.toDouble();
            update();
        });
    }
    // Starts at the drawn length and not at the old target, so a change halfway doesn't make the
    // arc jump.
    m_motion->setStartValue(m_shown);
    m_motion->setEndValue(progress);
    m_motion->start();
}

ThemeColor CircularProgressView::color(double progress)
{
    if (progress >= 0.8)
        return AppTheme::Colors::success;
    if (progress >= 0.5)
        return AppTheme::Colors::warning;
    return AppTheme::Colors::error;
}

QString CircularProgressView::percentText(double progress)
{
    // The tiny addition offsets binary rounding: 0.29 * 100 comes out just under 29 and would
    // truncate to 28. A true fraction such as 79.9 still reads 79.
    return QStringLiteral("%1%").arg(static_cast<int>(std::trunc(progress * 100 + 1e-9)));
}

QFont CircularProgressView::percentFont()
{
    // The same 9-point figure wherever the ring is drawn, in the row and in the detail header.
    return AppTheme::Typography::system(9, QFont::DemiBold);
}

void CircularProgressView::paintRing(QPainter& painter, const QRectF& rect, double progress, const QPalette& palette,
                                     double arcProgress)
{
    const double arc = arcProgress < 0 ? progress : arcProgress;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = color(progress).resolve(palette);
    // The 3-wide pen is centred on the circle, so 1.5 falls outside it. A side of 44 gives a
    // circle of 41 whose outer edge fits exactly.
    const double side = std::min(rect.width(), rect.height()) - 3;
    const QRectF ring(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    QColor track = tint;
    track.setAlphaF(0.15);
    painter.setPen(QPen(track, 3, Qt::SolidLine, Qt::FlatCap));
    // An outline only: whatever brush the caller painted with last stays out of the ring.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    if (arc > 0) {
        painter.setPen(QPen(tint, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, from three o'clock and anticlockwise. 90 * 16
        // is therefore the top and the negative span runs clockwise: 0.25 gives -1440, a quarter
        // turn. Values above 1 stop at a full circle.
        painter.drawArc(ring, 90 * 16, -static_cast<int>(std::min(arc, 1.0) * 360 * 16));
    }
    painter.setFont(percentFont());
    painter.setPen(tint);
    painter.drawText(rect, Qt::AlignCenter, percentText(progress));
    painter.restore();
}

void CircularProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRing(painter, QRectF(rect()), m_progress, palette(), m_shown);
}

} // namespace mirefell
