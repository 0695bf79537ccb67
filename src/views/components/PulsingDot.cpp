/*
 * Animates a dot whose scale and opacity both follow one progress value. Showing the widget sets
 * the pulsing flag and calls restart(), which starts or stops the animation; a change of the
 * accessibility settings calls it too. Each animation step stores the progress and asks for a
 * repaint, and paintEvent() reads the current scale and opacity.
 */
#include "views/components/PulsingDot.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace mirefell {

PulsingDot::PulsingDot(ThemeColor color, double size, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_size(size)
    , m_animation(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // One loop swells and shrinks back, each way eased in and out over 0.6 s.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1200);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The animation runs evenly from 0 to 1 over both halves of the loop; the curve maps that
        // to a progress that rises and falls again.
        m_progress = AnimationCurve::easeInOut(0.6).reversingValue(value.toDouble());
        update();
    });
    connect(&AccessibilitySettings::shared(), &AccessibilitySettings::changed, this, &PulsingDot::restart);
}

bool PulsingDot::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

double PulsingDot::currentScale() const
{
    // Tested first, because a dot stopped by reduce motion is still marked as pulsing and would
    // otherwise rest at 1.2.
    if (AccessibilitySettings::shared().reduceMotion())
        return 1.0;
    if (!isAnimating())
        return m_isPulsing ? 1.2 : 0.8;
    // Halfway, at progress 0.5, the scale is 1.0 and the opacity 0.8.
    return 0.8 + 0.4 * m_progress;
}

double PulsingDot::currentOpacity() const
{
    if (!isAnimating())
        return m_isPulsing ? 1.0 : 0.6;
    return 0.6 + 0.4 * m_progress;
}

QSize PulsingDot::sizeHint() const
{
    // Room for the swollen dot, which grows past its nominal size.
    const int side = int(std::ceil(m_size * 1.2));
    return QSize(side, side);
}

void PulsingDot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_isPulsing = true;
    restart();
}

void PulsingDot::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Saves timer work while hidden. The pulsing flag stays set, and the next show event starts
    // the animation again.
    m_animation->stop();
}

void PulsingDot::restart()
{
    if (m_isPulsing && isVisible() && !AccessibilitySettings::shared().reduceMotion()) {
        // A settings change that leaves motion allowed does not disturb a cycle already running.
        if (!isAnimating())
            m_animation->start();
    } else {
        m_animation->stop();
    }
    update();
}

void PulsingDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(currentOpacity());
    const double d = m_size * currentScale();
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color.resolve(this));
    painter.drawEllipse(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d));
}

} // namespace mirefell
