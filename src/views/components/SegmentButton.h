#pragma once
// One segment of a small segmented choice (a workspace's sections, where a new record is saved):
// the chosen segment filled with the accent colour, the others outlined, so the choice reads at a
// glance in light and dark appearance alike. Checkable; group the segments with a QButtonGroup.

#include <QToolButton>

namespace mirefell {

class SegmentButton : public QToolButton {
    Q_OBJECT
public:
    explicit SegmentButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mirefell
