#pragma once

#include <QAbstractButton>

namespace mirefell {

// An on/off switch in the smallest control size: a capsule track, filled with the accent colour
// while on, and a white knob that stands at the trailing end while on and the leading end while
// off. It is a checkable button: a click or Space flips it and `toggled` reports the new value.
class SmallSwitch : public QAbstractButton {
public:
    static constexpr QSize switchSize{26, 15};
    explicit SmallSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return switchSize; }
    QSize minimumSizeHint() const override { return switchSize; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace mirefell
