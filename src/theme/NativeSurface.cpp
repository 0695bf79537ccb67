/*
 * Paints a rounded card and its hairline border with the widget itself, leaving the children to a
 * zero-spacing vertical layout whose margins come from the padding. Colours are kept as ThemeColor
 * and resolved against the widget at each paint, so no painted colour is stored. The border's
 * width and colour are read from the shared accessibility settings when needed, and a change there
 * or a new background leads to a repaint.
 */
#include "theme/NativeSurface.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

NativeSurface::NativeSurface(double padding, double radius, ThemeColor background, QWidget* parent)
    : QWidget(parent)
    , m_padding(padding)
    , m_radius(radius)
    , m_background(background)
    , m_layout(new QVBoxLayout(this))
{
    // Layout margins are whole pixels, so 10.5 becomes 11, while padding() still reports the value
    // that was passed in.
    const int inset = int(std::lround(padding));
    m_layout->setContentsMargins(inset, inset, inset, inset);
    m_layout->setSpacing(0);
    // A repaint is enough, because borderWidth() and borderColor() read the setting afresh. The
    // connection ends with this widget.
    connect(&AccessibilitySettings::shared(), &AccessibilitySettings::changed, this, qOverload<>(&QWidget::update));
}

void NativeSurface::setContent(QWidget* content)
{
    if (content)
        m_layout->addWidget(content);
}

void NativeSurface::setBackground(ThemeColor background)
{
    if (background == m_background)
        return;
    m_background = background;
    update();
}

double NativeSurface::borderWidth() const
{
    return AccessibilitySettings::shared().increaseContrast() ? 1.0 : 0.5;
}

ThemeColor NativeSurface::borderColor() const
{
    return AccessibilitySettings::shared().increaseContrast() ? AppTheme::Colors::textSecondary
                                                              : AppTheme::Colors::divider;
}

void NativeSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    // Caps the radius at half the shorter side: 12 on a 100 by 16 surface becomes 8, which gives
    // round ends.
    const double radius = std::min(m_radius, std::min(bounds.width(), bounds.height()) / 2);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, m_background.resolve(this));

    // The stroke lies inside the shape: inset by half its width.
    const double width = borderWidth();
    QPen pen(borderColor().resolve(this), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroke straddles its path. With a width of 1, moving the path in by 0.5 keeps the outer
    // edge on the bounds, and a radius of 12 shrinks to 11.5 so both curves stay concentric.
    const QRectF inner = bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    const double innerRadius = std::max(0.0, radius - width / 2);
    painter.drawRoundedRect(inner, innerRadius, innerRadius);
}

} // namespace mirefell
