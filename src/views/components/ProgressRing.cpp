#include "views/components/ProgressRing.h"

#include <QPainter>
#include <QVariantAnimation>

namespace mirefell {

ProgressRing::ProgressRing(double progress, double lineWidth, ThemeColor color, QWidget* parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_shown(progress)
    , m_lineWidth(lineWidth)
    , m_color(color)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(AppTheme::Animation::smooth.durationMs());
    m_animation->setEasingCurve(AppTheme::Animation::smooth.easingCurve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        update();
    });
}

void ProgressRing::setProgress(double progress)
{
    // Keyed to the raw value: 1.5 after 1.0 animates (and draws the same full ring).
    if (progress == m_progress)
        return;
    m_progress = progress;
    m_animation->stop();
    m_animation->setStartValue(m_shown);
    m_animation->setEndValue(progress);
    m_animation->start();
}

double ProgressRing::displayedFraction() const
{
    return std::clamp(m_shown, 0.0, 1.0);
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The strokes are inset by half their width, so the whole ring lies inside the space given
    // (a stroke centred on the edge would be cut flat where it meets the widget's sides).
    const double side = std::max(0.0, std::min(width(), height()) - m_lineWidth);
    const QPointF centre = QRectF(rect()).center();
    const QRectF circle(centre.x() - side / 2, centre.y() - side / 2, side, side);
    painter.setPen(QPen(m_color.withOpacity(0.2).resolve(this), m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    const double fraction = displayedFraction();
    if (fraction <= 0)
        return;
    painter.setPen(QPen(m_color.resolve(this), m_lineWidth, Qt::SolidLine, Qt::RoundCap));
    if (fraction >= 1)
        painter.drawEllipse(circle);
    else
        painter.drawArc(circle, 90 * 16, -int(std::lround(fraction * 360 * 16)));
}

} // namespace mirefell
