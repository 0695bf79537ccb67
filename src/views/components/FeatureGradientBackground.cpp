/*
 * Paints a corner-to-corner gradient that lets mouse events through to what lies beneath.
 */
#include "views/components/FeatureGradientBackground.h"

#include <QLinearGradient>
#include <QPainter>

namespace mirefell {

FeatureGradientBackground::FeatureGradientBackground(ThemeColor startColor, ThemeColor endColor, double opacity,
                                                     QWidget* parent)
    : QWidget(parent)
    , m_start(startColor)
    , m_end(endColor)
    , m_opacity(opacity)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FeatureGradientBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The axis follows the current size, so it is rebuilt on each paint; with an opacity of 0.08
    // the stops get 0.08 and 0.04.
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0, startColor().resolve(this));
    gradient.setColorAt(1, endColor().resolve(this));
    painter.fillRect(rect(), gradient);
}

} // namespace mirefell
