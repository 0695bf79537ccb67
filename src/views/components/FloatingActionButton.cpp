/*
 * Paints a round button whose disc and symbol scale together about the widget's centre. The press
 * and release callbacks feed setPressed(), which restarts a single animation; each animation step
 * stores m_scale and asks for a repaint, and paintEvent() reads it. Only the drawing shrinks: the
 * size hint keeps the full diameter.
 */
#include "views/components/FloatingActionButton.h"

#include "theme/AppStyles.h"
#include "theme/SymbolIcon.h"
#include "views/components/PressEventsModifier.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace mirefell {

FloatingActionButton::FloatingActionButton(const QString& icon, std::function<void()> action, ThemeColor color,
                                           double size, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_color(color)
    , m_size(size)
    , m_scaleAnimation(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // An empty action stays unconnected, because calling an empty std::function throws.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action] { action(); });
    applyShadow(this, AppTheme::Shadow::large());
    m_scaleAnimation->setDuration(AppTheme::Animation::springQuick.durationMs());
    m_scaleAnimation->setEasingCurve(AppTheme::Animation::springQuick.easingCurve());
    connect(m_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toDouble();
        update();
    });
    pressEvents(this, [this] { setPressed(true); }, [this] { setPressed(false); });
}

QSize FloatingActionButton::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void FloatingActionButton::setPressed(bool pressed)
{
    if (pressed == m_isPressed)
        return;
    m_isPressed = pressed;
    m_scaleAnimation->stop();
    // Starting from the current scale lets an early release turn back without a jump: let go at
    // 0.95, and the disc grows from 0.95 to 1.0.
    m_scaleAnimation->setStartValue(m_scale);
    m_scaleAnimation->setEndValue(pressed ? 0.92 : 1.0);
    m_scaleAnimation->start();
}

void FloatingActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color.resolve(this));
    // The origin is now the centre, so a size of 56 spans -28 to 28, and its 22.4 symbol spans
    // -11.2 to 11.2.
    painter.drawEllipse(QRectF(-m_size / 2, -m_size / 2, m_size, m_size));
    const double s = symbolSize();
    SymbolIcon::paint(painter, QRectF(-s / 2, -s / 2, s, s), m_icon,
                      AppTheme::Colors::primaryActionForeground.resolve(this));
}

} // namespace mirefell
