#pragma once
// A rounded box filled with a theme colour, without an edge: the story-structure screens' cards
// and rows, the endpoints card of a connection, the cells of a detail sheet. The colour is
// resolved as it paints, so it follows the appearance.

#include "theme/ThemeColor.h"

#include <QWidget>

namespace mirefell {

class RoundedBox : public QWidget {
public:
    explicit RoundedBox(ThemeColor background, double radius = 12, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_background;
    double m_radius;
};

} // namespace mirefell
