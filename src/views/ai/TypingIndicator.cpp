/*
 * Draws three dots of which the outer two rise and fall in turn while the middle one rests. A
 * looping animation turns its progress into m_phase, dotOffset() turns that into a height for each
 * dot, and paintEvent() draws the result. restart() decides from visibility and the reduced-motion
 * setting whether the animation runs.
 */
#include "views/ai/TypingIndicator.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace mirefell {

namespace {
constexpr double typingDotSize = 6;
constexpr double dotSpacing = 4;
constexpr double lift = 4;
} // namespace

TypingIndicator::TypingIndicator(QWidget* parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Phase 0 to 2 and back, each way eased in and out over 0.4 s.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(800);
    m_animation->setLoopCount(-1);
    // The animation keeps Qt's linear default, so the easing comes from the curve applied here.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_phase = AnimationCurve::easeInOut(0.4).reversingValue(value.toDouble());
        update();
    });
    // A change of the setting takes effect at once, even while the dots are showing.
    connect(&AccessibilitySettings::shared(), &AccessibilitySettings::changed, this, &TypingIndicator::restart);
}

bool TypingIndicator::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

double TypingIndicator::dotOffset(int index) const
{
    if (AccessibilitySettings::shared().reduceMotion())
        return 0;
    if (index == 0)
        return -lift * (1 - m_phase);
    if (index == 2)
        return -lift * m_phase;
    return 0;
}

QSize TypingIndicator::sizeHint() const
{
    // 3 * 6 + 2 * 4 = 26 wide and 6 + 4 = 10 high, the extra 4 being room for the lift.
    return QSize(int(3 * typingDotSize + 2 * dotSpacing), int(typingDotSize + lift));
}

void TypingIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    restart();
}

void TypingIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

void TypingIndicator::restart()
{
    if (isVisible() && !AccessibilitySettings::shared().reduceMotion()) {
        if (!isAnimating())
            m_animation->start();
    } else {
        m_animation->stop();
        m_phase = 0;
    }
    update();
}

void TypingIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::Colors::textTertiary.resolve(this));
    const double left = (width() - sizeHint().width()) / 2.0;
    // At the hinted height of 10 a resting dot spans 4 to 10 and a fully lifted one 0 to 6, so
    // neither is cut off.
    const double restingTop = (height() - sizeHint().height()) / 2.0 + lift;
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QRectF(left + i * (typingDotSize + dotSpacing), restingTop + dotOffset(i), typingDotSize, typingDotSize));
}

} // namespace mirefell
