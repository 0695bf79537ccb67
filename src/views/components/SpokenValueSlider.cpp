/*
 * Bridges a slider to Qt's accessibility layer and keeps its tint alive. Constructing a slider
 * installs the factory that wraps sliders in an adapter; the adapter multiplies positions by the
 * scale on the way out and divides by it on the way in. The tint lives in the widget's palette, so
 * it is written again after a palette change.
 */
#include "views/components/SpokenValueSlider.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>

#include <cmath>

namespace mirefell {

namespace {

class SpokenValueSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SpokenValueSliderAccessible(SpokenValueSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // With two base classes the value interface has its own address inside the object, so the
        // cast must come before the conversion to void*.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return slider()->valueText();
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return slider()->quantity(); }
    void setCurrentValue(const QVariant& value) override
    {
        const double quantity = value.toDouble();
        // Turns a quantity back into the nearest position: at scale 0.5, 2.7 gives 5.4 and so
        // position 5. NaN, infinity and a zero scale leave the slider alone.
        if (std::isfinite(quantity) && slider()->scale() != 0)
            slider()->setValue(int(std::lround(quantity / slider()->scale())));
    }
    QVariant maximumValue() const override { return slider()->maximum() * slider()->scale(); }
    QVariant minimumValue() const override { return slider()->minimum() * slider()->scale(); }
    QVariant minimumStepSize() const override { return slider()->singleStep() * slider()->scale(); }

private:
    SpokenValueSlider* slider() const { return static_cast<SpokenValueSlider*>(widget()); }
};

QAccessibleInterface* spokenValueSliderFactory(const QString& className, QObject* object)
{
    // Qt also asks with the names of base classes, hence the exact match; nullptr lets it try
    // other factories.
    if (className == QLatin1String(SpokenValueSlider::staticMetaObject.className()))
        if (auto* slider = qobject_cast<SpokenValueSlider*>(object))
            return new SpokenValueSliderAccessible(slider);
    return nullptr;
}

} // namespace

SpokenValueSlider::SpokenValueSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    // A function-local static runs its initialiser once, so further sliders don't install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(spokenValueSliderFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void SpokenValueSlider::setScale(double perPosition)
{
    m_scale = perPosition;
}

void SpokenValueSlider::setValueText(std::function<QString(double)> text)
{
    m_valueText = std::move(text);
}

QString SpokenValueSlider::valueText() const
{
    return m_valueText ? m_valueText(quantity()) : QString::number(quantity());
}

void SpokenValueSlider::setTint(const ThemeColor& tint)
{
    m_tint = tint;
    applyTint();
}

void SpokenValueSlider::changeEvent(QEvent* event)
{
    QSlider::changeEvent(event);
    // setPalette in applyTint sends another PaletteChange back here before it returns; the flag
    // stops that recursion.
    if (event->type() == QEvent::PaletteChange && !m_applyingTint)
        applyTint();
}

void SpokenValueSlider::applyTint()
{
    if (!m_tint)
        return;
    // Only the highlight is set here, so the rest of the palette still follows the window's.
    QPalette shade = palette();
    const QColor colour = m_tint->resolve(this);
    if (shade.color(QPalette::Highlight) == colour)
        return;
    m_applyingTint = true;
    shade.setColor(QPalette::Highlight, colour);
    setPalette(shade);
    m_applyingTint = false;
}

} // namespace mirefell
