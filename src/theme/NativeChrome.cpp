/*
 * Provides a rounded, slightly see-through bar that holds content in a vertical layout and paints
 * its own background. The fill is chosen anew at each paint from the shared accessibility
 * settings, and a change in them triggers a repaint, so no copy of the settings is kept. The
 * static paint function lets other widgets draw the same surface without being a NativeChrome.
 */
#include "theme/NativeChrome.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

namespace {
// The bar material: the window colour, slightly see-through.
constexpr ThemeColor barMaterial = AppTheme::Colors::backgroundPrimary.withOpacity(0.85);
} // namespace

NativeChrome::NativeChrome(double padding, double radius, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_layout(new QVBoxLayout(this))
{
    const int inset = int(std::lround(padding));
    m_layout->setContentsMargins(inset, inset, inset, inset);
    m_layout->setSpacing(0);
    connect(&AccessibilitySettings::shared(), &AccessibilitySettings::changed, this, qOverload<>(&QWidget::update));
}

// Adds below whatever is already there; a second call does not replace the first widget. Null is
// ignored.
void NativeChrome::setContent(QWidget* content)
{
    if (content)
        m_layout->addWidget(content);
}

bool NativeChrome::isOpaque()
{
    // Reduce transparency is asked first; when it is on, the contrast does not matter.
    const AccessibilitySettings& settings = AccessibilitySettings::shared();
    if (settings.reduceTransparency())
        return true;
    return settings.increaseContrast();
}

void NativeChrome::paint(QPainter& painter, const QRectF& bounds, double radius, const QWidget* widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColor fill = isOpaque() ? AppTheme::Colors::backgroundPrimary : barMaterial;
    QPainterPath shape;
    // Capped at half the shorter side: a bar 20 high with radius 16 gets 10.
    const double r = std::min(radius, std::min(bounds.width(), bounds.height()) / 2);
    shape.addRoundedRect(bounds, r, r);
    painter.fillPath(shape, fill.resolve(widget));
    painter.restore();
}

void NativeChrome::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_radius, this);
}

} // namespace mirefell
