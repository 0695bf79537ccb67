#pragma once

#include <QFrame>

namespace mirefell {

// A plain one-pixel rule across (or down) its parent in the palette's mid colour, taken from
// the palette in force each time it paints, so it follows a switch of appearance (a style sheet
// naming palette(mid) would keep the colour of the appearance it was polished in).
class DividerLine : public QFrame {
    Q_OBJECT
public:
    explicit DividerLine(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mirefell
