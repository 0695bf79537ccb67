/*
 * Draws a quarter arc turning over a faint ring, driven by a looping animation. Each animation
 * value is stored in m_angle and triggers a repaint, and the show and hide events start and stop
 * the loop. The hint and the painting both take their size from diameter().
 */
#include "views/components/ActivitySpinner.h"

#include "theme/AppTheme.h"

#include <QPainter>

#include <cmath>
#include <QVariantAnimation>

namespace mirefell {

int spinnerDiameter(ControlSize size)
{
    switch (size) {
    case ControlSize::mini: return 10;
    case ControlSize::small: return 16;
    case ControlSize::regular: return 24;
    case ControlSize::large: return 32;
    case ControlSize::extraLarge: return 40;
    }
    // Reached only by a value outside the enumeration.
    return 24;
}

ActivitySpinner::ActivitySpinner(ControlSize size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_ink(AppTheme::Colors::textSecondary)
    , m_rotation(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("Loading"));
    m_rotation->setStartValue(0.0);
    m_rotation->setEndValue(360.0);
    m_rotation->setDuration(1000);
    // A loop count of -1 repeats until stop() is called.
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        update();
    });
}

bool ActivitySpinner::isSpinning() const
{
    return m_rotation->state() == QAbstractAnimation::Running;
}

double ActivitySpinner::diameter() const
{
    return spinnerDiameter(m_size) * m_scale;
}

QSize ActivitySpinner::sizeHint() const
{
    const int d = int(std::lround(diameter()));
    return QSize(d, d);
}

void ActivitySpinner::setScale(double scale)
{
    m_scale = scale;
    // The size policy is fixed, so the layout must ask for the new hint: a regular spinner at
    // scale 0.75 takes 18 instead of 24.
    updateGeometry();
    update();
}

void ActivitySpinner::setInk(ThemeColor ink)
{
    m_ink = ink;
    update();
}

void ActivitySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_rotation->start();
}

void ActivitySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_rotation->stop();
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double d = diameter();
    // A tenth of the diameter, but at least 1.5: a diameter of 10 gets 1.5 and one of 40 gets 4.
    const double line = std::max(1.5, d / 10);
    const QRectF circle(QRectF(rect()).center().x() - d / 2 + line / 2, QRectF(rect()).center().y() - d / 2 + line / 2,
                        d - line, d - line);
    QColor ink = m_ink.resolve(this);
    QColor track = ink;
    track.setAlphaF(track.alphaF() * 0.25f);
    painter.setPen(QPen(track, line));
    painter.drawEllipse(circle);
    painter.setPen(QPen(ink, line, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The arc thus
    // starts at the top for angle 0, moves clockwise as m_angle grows and spans a quarter turn.
    painter.drawArc(circle, int((90 - m_angle) * 16), -90 * 16);
}

} // namespace mirefell
