#include "views/editor/AIFloatingButton.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {

// The swell and the shrink back each take this long, eased in and out.
constexpr int pulseHalfMilliseconds = 2000;
constexpr int pulseSwells = 3;
// A change of scale that moves the drawing's outer edge (40 points from the centre) by 0.2.
constexpr double pulseRepaintStep = 0.2 / 40;

} // namespace

AIFloatingButton::AIFloatingButton(bool isActive, QWidget* parent)
    : QAbstractButton(parent), m_active(isActive), m_activeness(isActive ? 1.0 : 0.0)
{
    setObjectName(QStringLiteral("AIFloatingButton"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // One loop of the pulse is a swell to 1.05 and the shrink back. It is repeated a few times
    // after the assistant is hidden, then the button rests: an endless pulse would keep the
    // application drawing (about 2 % of a core) for as long as an author writes without the
    // assistant, and a writing tool at rest takes no processor time.
    m_pulse = new QVariantAnimation(this);
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(2 * pulseHalfMilliseconds);
    m_pulse->setLoopCount(pulseSwells);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const int half = std::max(1, m_pulse->duration() / 2);
        const double next = 1.0 + 0.05 * AnimationCurve::easeInOut(half / 1000.0).reversingValue(v.toDouble());
        // The swell moves the drawing's edge by a point and a half over two seconds: repainting
        // every frame would redraw the same pixels most of the time (and the editor under the
        // button with them). The button is drawn again once its edge has moved a fifth of a point.
        if (std::abs(next - m_scale) < pulseRepaintStep)
            return;
        m_scale = next;
        update();
    });
    connect(m_pulse, &QVariantAnimation::finished, this, [this] {
        m_scale = 1.0;
        update();
    });
    // A press swings the look into its new state on the standard spring.
    m_press = new QVariantAnimation(this);
    m_press->setStartValue(0.0);
    m_press->setEndValue(1.0);
    m_press->setDuration(AppTheme::Animation::springStandard.durationMs());
    connect(m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double travelled = AppTheme::Animation::springStandard.springValue(v.toDouble());
        const double target = m_active ? 1.0 : 0.0;
        m_activeness = m_springFrom + (target - m_springFrom) * travelled;
        update();
    });
    connect(m_press, &QVariantAnimation::finished, this, [this] {
        m_activeness = m_active ? 1.0 : 0.0;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] { flip(true); });
    setAnimating(!m_active);
}

void AIFloatingButton::setActive(bool active)
{
    if (active == m_active)
        return;
    flip(false);
}

void AIFloatingButton::flip(bool animated)
{
    m_active = !m_active;
    m_press->stop();
    if (animated && isVisible()) {
        m_springFrom = m_activeness;
        m_press->start();
    } else {
        m_activeness = m_active ? 1.0 : 0.0;
    }
    setAnimating(!m_active);
    update();
    emit activeChanged(m_active);
}

void AIFloatingButton::setAnimating(bool animating)
{
    m_animating = animating;
    m_pulse->stop();
    m_scale = 1.0;
    if (animating) {
        m_pulseClock.start();
        if (isVisible())
            startPulse();
    }
    update();
}

void AIFloatingButton::startPulse()
{
    // Shown again after a while behind another screen, the pulse goes on where it would be, or
    // not at all once its swells would be over.
    const qint64 elapsed = m_pulseClock.elapsed();
    if (elapsed >= qint64(m_pulse->totalDuration()))
        return;
    m_pulse->start();
    m_pulse->setCurrentTime(int(elapsed));
}

// A hidden button (the editor behind home or the library) does not animate: every frame of
// the pulse wakes the application.
void AIFloatingButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    if (m_animating && m_pulse->state() != QAbstractAnimation::Running)
        startPulse();
}

void AIFloatingButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    m_pulse->stop();
    if (m_press->state() == QAbstractAnimation::Running) {
        m_press->stop();
        m_activeness = m_active ? 1.0 : 0.0;
    }
}

void AIFloatingButton::setPulseDurationForTesting(int milliseconds)
{
    const bool running = m_pulse->state() == QAbstractAnimation::Running;
    m_pulse->stop();
    m_pulse->setDuration(2 * std::max(1, milliseconds));
    if (running)
        startPulse();
}

bool AIFloatingButton::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

QRect AIFloatingButton::footprintRect() const
{
    return QRect(bleed, bleed, footprint, footprint);
}

bool AIFloatingButton::hitButton(const QPoint& pos) const
{
    return footprintRect().contains(pos);
}

void AIFloatingButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    p.translate(c);
    p.scale(m_scale, m_scale);
    p.setPen(Qt::NoPen);
    // The glow: a circle of the footprint's size in the gradient's first colour at 30 %,
    // blurred by 8 points, so it is full strength well inside its edge and fades out over the
    // blur on both sides of it.
    const double glowStrength = std::clamp(m_activeness, 0.0, 1.0);
    if (glowStrength > 0) {
        const double radius = footprint / 2.0;
        const double blur = 8;
        QColor glow = AppTheme::Colors::aiGradientStart.resolve(this);
        QRadialGradient soft(QPointF(0, 0), radius + blur);
        glow.setAlphaF(0.3 * glowStrength);
        soft.setColorAt(0, glow);
        soft.setColorAt((radius - blur) / (radius + blur), glow);
        glow.setAlphaF(0);
        soft.setColorAt(1.0, glow);
        p.setBrush(soft);
        p.drawEllipse(QPointF(0, 0), radius + blur, radius + blur);
    }
    const double r = diameter / 2.0;
    const ShadowStyle& shadow = AppTheme::Shadow::medium();
    // The shadow is the circle blurred by the style's radius: full strength well inside the
    // edge, fading out over the blur on both sides of it.
    const double blur = shadow.radius;
    const QPointF shadowCentre(shadow.x, shadow.y);
    QRadialGradient shade(shadowCentre, r + blur);
    QColor clear = shadow.color;
    clear.setAlphaF(0);
    shade.setColorAt(0, shadow.color);
    shade.setColorAt(std::max(0.0, (r - blur) / (r + blur)), shadow.color);
    shade.setColorAt(1, clear);
    p.setBrush(shade);
    p.drawEllipse(shadowCentre, r + blur, r + blur);
    QLinearGradient fill(QPointF(-r, -r), QPointF(r, r));
    fill.setColorAt(0, AppTheme::Colors::aiGradientStart.resolve(this));
    fill.setColorAt(1, AppTheme::Colors::aiGradientEnd.resolve(this));
    p.setBrush(fill);
    p.drawEllipse(QPointF(0, 0), r, r);
    // Hidden, the symbol leans back by 10 degrees; shown, it stands upright.
    p.rotate(-10 * (1 - m_activeness));
    SymbolIcon::paint(p, QRectF(-11, -11, 22, 22), m_active ? u"sparkles.rectangle.stack.fill" : u"sparkles", Qt::white);
}

} // namespace mirefell
