/*
 * Paints a moving highlight over a widget, cut to the shape of what that widget's children draw.
 * An endless animation moves the phase and asks for a repaint, and each paint builds the gradient
 * at that phase and multiplies it by a stored mask. The mask is a snapshot of the content, dropped
 * when the size changes or the sweep is restarted and taken again from the event loop. Visibility
 * and the reduce motion setting decide whether the animation runs.
 */
#include "views/components/ShimmerEffect.h"

#include "theme/AccessibilitySettings.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

namespace mirefell {

ShimmerEffect::ShimmerEffect(QWidget* content)
    : QWidget(content)
    , m_content(content)
    , m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The phase is the left end of the gradient in pixels: halfway through a sweep, at 750 ms, it
    // is 100.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(200.0);
    m_animation->setDuration(1500);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_phase = value.toDouble();
        update();
    });
    // A new snapshot per sweep picks up changes in the content without rendering it on every
    // frame.
    connect(m_animation, &QAbstractAnimation::currentLoopChanged, this, &ShimmerEffect::captureMask);
    connect(&AccessibilitySettings::shared(), &AccessibilitySettings::changed, this, &ShimmerEffect::restart);
    if (m_content) {
        m_content->installEventFilter(this);
        // Overlay and content share one origin, so mask pixels line up with what lies beneath.
        setGeometry(m_content->rect());
        raise();
    }
    restart();
}

bool ShimmerEffect::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

double ShimmerEffect::overlayOpacity() const
{
    return AccessibilitySettings::shared().reduceMotion() ? 0.0 : 1.0;
}

bool ShimmerEffect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(m_content->rect());
            // The old mask has the old size; a null one makes the next paint ask for a new
            // capture.
            m_mask = QImage();
            break;
        case QEvent::Show:
        case QEvent::Hide:
            restart();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ShimmerEffect::restart()
{
    // A call while the sweep is running only drops the mask; the phase carries on without a jump.
    if (m_content && m_content->isVisible() && !AccessibilitySettings::shared().reduceMotion()) {
        m_mask = QImage();
        if (!isAnimating())
            m_animation->start();
    } else {
        m_animation->stop();
        m_phase = 0;
    }
    update();
}

void ShimmerEffect::captureMask()
{
    if (!m_content || m_capturing || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    QImage mask(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(dpr);
    mask.fill(Qt::transparent);
    // The overlay is itself a child of the content, so render() paints it too. This flag makes its
    // paintEvent() return at once, keeping the band out of its own mask.
    m_capturing = true;
    // Without the window background flag, areas where no child draws stay transparent and so hide
    // the band.
    m_content->render(&mask, QPoint(), QRegion(), QWidget::DrawChildren);
    m_capturing = false;
    // The content's own alpha is the mask: the band shows as strongly as the content is opaque
    // (half as strongly over a half-translucent placeholder), and not where it draws nothing.
    m_mask = mask;
}

void ShimmerEffect::paintEvent(QPaintEvent*)
{
    if (m_capturing || !m_content || overlayOpacity() == 0 || width() <= 0 || height() <= 0)
        return;
    if (m_mask.isNull()) {
        // Capture after this paint, never inside it.
        QMetaObject::invokeMethod(this, [this] { captureMask(); update(); }, Qt::QueuedConnection);
        return;
    }
    const qreal dpr = m_mask.devicePixelRatio();
    QImage band(m_mask.size(), QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(dpr);
    band.fill(Qt::transparent);
    {
        QPainter p(&band);
        // With a width of 300 and a phase of 100 the gradient runs from 100 to 400 and is
        // brightest at 250.
        QLinearGradient gradient(QPointF(m_phase, 0), QPointF(m_phase + width(), 0));
        gradient.setColorAt(0, QColor(255, 255, 255, 0));
        gradient.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.3f));
        gradient.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(QRectF(0, 0, width(), height()), gradient);
        // Keeps the band in proportion to the mask's alpha: 0.3 over a half-opaque pixel becomes
        // 0.15.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(QPointF(0, 0), m_mask);
    }
    QPainter painter(this);
    painter.setOpacity(overlayOpacity());
    painter.drawImage(QPointF(0, 0), band);
}

ShimmerEffect* shimmer(QWidget* content)
{
    // The content is the parent and deletes the overlay with itself; the caller must not delete it
    // after that.
    return new ShimmerEffect(content);
}

} // namespace mirefell
