/*
 * Paints a bar whose opacity follows an animation that turns round each time it ends. Showing the
 * widget starts the fade from fully drawn; hiding it stops the animation and resets the opacity.
 */
#include "views/ai/BlinkingCursor.h"

#include "theme/AppTheme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace mirefell {

BlinkingCursor::BlinkingCursor(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    m_blink = new QVariantAnimation(this);
    m_blink->setStartValue(1.0);
    m_blink->setEndValue(0.0);
    m_blink->setDuration(500);
    m_blink->setEasingCurve(QEasingCurve::InOutQuad);
    // One pass per run, because the direction is turned in the finished handler, which an endless
    // loop would not reach.
    m_blink->setLoopCount(1);
    connect(m_blink, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
    // Out and back in, for as long as the cursor is shown.
    connect(m_blink, &QVariantAnimation::finished, this, [this] {
        if (!isVisible())
            return;
        // A backward run starts from the end value, so the fade goes 1 to 0, then 0 to 1: one
        // second for a full blink.
        m_blink->setDirection(m_blink->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                 : QAbstractAnimation::Forward);
        m_blink->start();
    });
}

bool BlinkingCursor::isBlinking() const
{
    return m_blink->state() == QAbstractAnimation::Running;
}

void BlinkingCursor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The cursor may have been hidden on its way back in, so the direction is reset before
    // starting.
    m_blink->setDirection(QAbstractAnimation::Forward);
    m_blink->start();
}

void BlinkingCursor::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_blink->stop();
    m_opacity = 1.0;
}

void BlinkingCursor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.fillRect(rect(), AppTheme::Colors::accent.resolve(this));
}

} // namespace mirefell
