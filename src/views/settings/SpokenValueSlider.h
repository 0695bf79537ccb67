#pragma once
// A slider whose handle positions stand for a quantity in other units (half seconds standing
// for seconds). Assistive technologies get that quantity: as a number (position times the
// scale, with its range and step) and as the text the page shows for it ("2.5s"), never the
// bare position. Its name and hint stay the accessible name and description set on it.

#include <QSlider>

#include <functional>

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

private:
    double m_scale = 1.0;
    std::function<QString(double)> m_valueText;
};

} // namespace mirefell
