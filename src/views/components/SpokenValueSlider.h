#pragma once
// A slider whose handle positions stand for a quantity in other units (half seconds standing
// for seconds). Assistive technologies get that quantity: as a number (position times the
// scale, with its range and step) and as the text the page shows for it ("2.5s"), never the
// bare position. Its name and hint stay the accessible name and description set on it.
// It may carry a tint of its own for the filled part of its groove.

#include "theme/ThemeColor.h"

#include <QSlider>

#include <functional>
#include <optional>

namespace mirefell {

class SpokenValueSlider : public QSlider {
    Q_OBJECT
public:
    explicit SpokenValueSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The quantity one position stands for (0.5 when the positions are half seconds).
    void setScale(double perPosition);
    double scale() const { return m_scale; }
    double quantity() const { return value() * m_scale; }

    // What assistive technologies read as the slider's value, made from the quantity the handle
    // stands at (so it is right the moment the handle moves); without it, the bare quantity.
    void setValueText(std::function<QString(double quantity)> text);
    QString valueText() const;

    // The colour of the filled part of the groove, instead of the accent; resolved again when
    // the appearance changes.
    void setTint(const ThemeColor& tint);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTint();

    double m_scale = 1.0;
    std::optional<ThemeColor> m_tint;
    bool m_applyingTint = false;
    std::function<QString(double)> m_valueText;
};

} // namespace mirefell
