/*
 * Shows a drawing through a zoom and a pan, and turns mouse, wheel and pinch input into changes of
 * the two. The changes go through setScale and setOffset, which repaint and emit viewChanged only
 * when the value really differs. Hit tests and item drags work in content coordinates, so
 * toContent, toWidget and the painter's transform must describe the same mapping. The limits
 * choose the order of pan and zoom, and which gestures count.
 */
#include "views/components/ZoomPanCanvas.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace mirefell {

ZoomPanCanvas::ZoomPanCanvas(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    grabGesture(Qt::PinchGesture);
}

// Setting the current scale again clamps it to the new limits: a scale of 3 under a maximum of 2
// drops to 2.
void ZoomPanCanvas::setLimits(const Limits& limits)
{
    m_limits = limits;
    setScale(m_scale);
}

void ZoomPanCanvas::setScale(double scale)
{
    // std::clamp requires that the minimum does not exceed the maximum.
    const double clamped = std::clamp(scale, m_limits.minimumScale, m_limits.maximumScale);
    if (clamped == m_scale)
        return;
    m_scale = clamped;
    update();
    emit viewChanged();
}

void ZoomPanCanvas::setOffset(const QPointF& offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    update();
    emit viewChanged();
}

void ZoomPanCanvas::zoomIn()
{
    setScale(std::min(m_scale + m_limits.step, m_limits.maximumScale));
}

void ZoomPanCanvas::zoomOut()
{
    setScale(std::max(m_scale - m_limits.step, m_limits.minimumScale));
}

void ZoomPanCanvas::resetView()
{
    // A reset in the middle of a drag must also clear the pan that the drag started from, or the
    // next move would bring it back.
    m_offsetAtPress = QPointF();
    setScale(1.0);
    setOffset(QPointF());
}

QString ZoomPanCanvas::zoomLabel(double scale)
{
    // Cut off, not rounded: 1.259 reads 125%.
    return QStringLiteral("%1%").arg(static_cast<int>(std::trunc(scale * 100)));
}

QString ZoomPanCanvas::zoomLabel() const
{
    return zoomLabel(m_scale);
}

// In a widget 200 wide at scale 2 with offset 10, x = 130 maps to (130 - 10 - 100) / 2 + 100 = 110
// when the offset follows the zoom, and to (130 - 100) / 2 + 100 - 10 = 105 otherwise. toWidget
// takes both back to 130.
QPointF ZoomPanCanvas::toContent(const QPointF& p) const
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    if (m_limits.offsetAfterZoom)
        return (p - m_offset - centre) / m_scale + centre;
    return (p - centre) / m_scale + centre - m_offset;
}

QPointF ZoomPanCanvas::toWidget(const QPointF& p) const
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    if (m_limits.offsetAfterZoom)
        return (p - centre) * m_scale + centre + m_offset;
    return (p + m_offset - centre) * m_scale + centre;
}

void ZoomPanCanvas::paintEvent(QPaintEvent*)
{
    if (!m_painter)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    if (m_limits.offsetAfterZoom) {
        // QPainter applies the transform set last to the points first, so these calls read in
        // reverse of the formula in toWidget.
        painter.translate(centre + m_offset);
        painter.scale(m_scale, m_scale);
        painter.translate(-centre);
    } else {
        // The pan is kept in content units, applied inside the zoom.
        painter.translate(centre);
        painter.scale(m_scale, m_scale);
        painter.translate(m_offset - centre);
    }
    m_painter(painter, QSizeF(size()));
}

void ZoomPanCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    m_dragging = false;
    m_pressPoint = event->position();
    m_offsetAtPress = m_offset;
    // The item is settled at the press, so a release slightly off it still clicks it.
    m_pressedItem = m_hitTest ? m_hitTest(toContent(event->position())) : std::nullopt;
}

void ZoomPanCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    // Travel is measured from the press, not from the previous move, so rounding does not build
    // up. Once past the threshold, the press stays a drag even if the pointer comes back.
    const QPointF travel = event->position() - m_pressPoint;
    if (!m_dragging && std::hypot(travel.x(), travel.y()) < dragThreshold)
        return;
    m_dragging = true;
    const bool movesItem = m_pressedItem && m_limits.dragsItems;
    // The pan goes first so that a dragged item lands under the pointer in the panned drawing.
    if ((!movesItem || m_limits.panWithItemDrags) && (!m_panAllowed || m_panAllowed()))
        setOffset(m_offsetAtPress + travel / m_scale);
    // toContent reads the offset just set, so the pan must already be done here.
    if (movesItem)
        emit itemDragged(*m_pressedItem, toContent(event->position()));
}

void ZoomPanCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // A drag ends without a click signal; only a press that stayed below the threshold reports an
    // item or the background.
    if (m_dragging) {
        m_offsetAtPress = m_offset;
    } else if (m_pressedItem) {
        emit itemClicked(*m_pressedItem);
    } else {
        emit backgroundClicked();
    }
    m_dragging = false;
}

void ZoomPanCanvas::mouseDoubleClickEvent(QMouseEvent*)
{
    // QWidget's handler takes the second press for a new one, which would report a second click.
}

// Ctrl zooms and a plain wheel pans. A notch of 120 pans by 120 / 4 / scale, which is 15 at scale
// 2.
void ZoomPanCanvas::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Accepted though nothing zooms, so that a Ctrl+wheel does not pass to the parent widgets.
        if (!m_limits.wheelZoom) {
            event->accept();
            return;
        }
        const double notches = event->angleDelta().y() / 120.0;
        if (m_limits.wheelZoomSteps) {
            // Whole notches only, each one step of the buttons; a trackpad's small deltas add up.
            m_wheelNotches += notches;
            // Two deltas of 60 add up to one step; a third leaves 0.5 waiting for the next event.
            while (m_wheelNotches >= 1.0) {
                m_wheelNotches -= 1.0;
                zoomIn();
            }
            while (m_wheelNotches <= -1.0) {
                m_wheelNotches += 1.0;
                zoomOut();
            }
        } else {
            // Multiplying makes opposite notches cancel out within the limits: two notches give
            // 1.21 times the scale, two back undo it.
            setScale(m_scale * std::pow(1.1, notches));
        }
        event->accept();
        return;
    }
    if (!m_limits.wheelPans) {
        event->ignore();
        return;
    }
    // A plain wheel pans, like a trackpad scroll.
    setOffset(m_offset + QPointF(event->angleDelta().x(), event->angleDelta().y()) / 4.0 / m_scale);
    event->accept();
}

bool ZoomPanCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture && m_limits.pinch) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // The total factor counts from the start of the pinch, so it multiplies a base fixed
            // then, not the current scale. From scale 2 a factor of 1.5 gives 3, or 1.5 under
            // pinchReplacesZoom. The base is cleared at the end so that the next pinch takes a new
            // one.
            if (!m_pinchStart)
                m_pinchStart = m_limits.pinchReplacesZoom ? 1.0 : m_scale;
            setScale(pinch->totalScaleFactor() * *m_pinchStart);
            if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled)
                m_pinchStart.reset();
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace mirefell
