#include "views/editor/AIFloatingButton.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace mirefell {

AIFloatingButton::AIFloatingButton(bool isActive, QWidget* parent) : QAbstractButton(parent), m_active(isActive)
{
    setObjectName(QStringLiteral("AIFloatingButton"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    m_pulse = new QVariantAnimation(this);
    m_pulse->setStartValue(1.0);
    m_pulse->setEndValue(1.05);
    m_pulse->setDuration(2000);
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale = v.toDouble();
        update();
    });
    // Swell and shrink back, a few times; the last half ends back at the normal size.
    connect(m_pulse, &QVariantAnimation::finished, this, [this] {
        if (!m_animating || AccessibilitySettings::shared().reduceMotion() || --m_halvesLeft <= 0)
            return;
        m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                  : QAbstractAnimation::Forward);
        m_pulse->start();
    });
    connect(this, &QAbstractButton::clicked, this, [this] { setActive(!m_active); });
    setAnimating(!m_active);
}

void AIFloatingButton::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    setAnimating(!active);
    update();
    emit activeChanged(active);
}

void AIFloatingButton::setAnimating(bool animating)
{
    m_animating = animating;
    m_pulse->stop();
    // With reduce motion on, the button rests at its normal size.
    if (animating && !AccessibilitySettings::shared().reduceMotion()) {
        m_halvesLeft = 2 * pulseSwells;
        m_pulseClock.start();
        if (isVisible()) {
            m_pulse->setDirection(QAbstractAnimation::Forward);
            m_pulse->start();
        }
    } else {
        m_halvesLeft = 0;
        m_scale = 1.0;
    }
    update();
}

// A hidden button (the editor behind home or the library) does not animate: every frame of
// the pulse wakes the application. Its swells keep their time meanwhile, so shown again it
// goes on where the pulse would be by now, or rests when the pulse would be over.
void AIFloatingButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    if (!m_animating || m_halvesLeft <= 0 || m_pulse->state() == QAbstractAnimation::Running
        || AccessibilitySettings::shared().reduceMotion())
        return;
    const qint64 half = std::max(1, m_pulse->duration());
    const qint64 elapsed = m_pulseClock.elapsed();
    const qint64 halvesDone = elapsed / half;
    if (halvesDone >= 2 * pulseSwells) {
        m_halvesLeft = 0;
        m_scale = 1.0;
        update();
        return;
    }
    m_halvesLeft = int(2 * pulseSwells - halvesDone);
    const bool swelling = halvesDone % 2 == 0;
    m_pulse->setDirection(swelling ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_pulse->start();
    const int into = int(elapsed % half);
    m_pulse->setCurrentTime(swelling ? into : int(half) - into);
}

void AIFloatingButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    m_pulse->stop(); // no finished(): the swells left stay counted
}

void AIFloatingButton::setPulseDurationForTesting(int milliseconds)
{
    m_pulse->setDuration(milliseconds);
}

bool AIFloatingButton::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

void AIFloatingButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    p.translate(c);
    p.scale(m_scale, m_scale);
    if (m_active) {
        QColor glow = AppTheme::Colors::aiGradientStart.resolve(this);
        QRadialGradient soft(QPointF(0, 0), 32);
        glow.setAlphaF(0.3);
        soft.setColorAt(0.75, glow);
        glow.setAlphaF(0);
        soft.setColorAt(1.0, glow);
        p.setPen(Qt::NoPen);
        p.setBrush(soft);
        p.drawEllipse(QPointF(0, 0), 32, 32);
    }
    const double r = diameter / 2.0;
    const ShadowStyle& shadow = AppTheme::Shadow::medium();
    p.setPen(Qt::NoPen);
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
    if (!m_active)
        p.rotate(-10);
    SymbolIcon::paint(p, QRectF(-11, -11, 22, 22), m_active ? u"sparkles.rectangle.stack.fill" : u"sparkles", Qt::white);
}

} // namespace mirefell
