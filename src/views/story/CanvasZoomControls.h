#pragma once
// The bar under a story canvas (the family tree, the relationship graph): zoom out, the scale as
// a percentage and zoom in, wired to the canvas they steer, then a rule and the canvas's legend.

class QHBoxLayout;
class QLabel;
class QWidget;

namespace mirefell {

class DividerLine;
class ZoomPanCanvas;

struct CanvasControlsRow {
    // The bar's row: the caller adds the legend after the rule.
    QHBoxLayout* row;
    // The percentage, following the canvas.
    QLabel* scale;
    DividerLine* rule;
};

// Lays out `bar` as the row of zoom controls and a rule.
CanvasControlsRow addCanvasControlsRow(ZoomPanCanvas* canvas, QWidget* bar);

// The short vertical rule between the groups of the bar.
DividerLine* canvasBarRule(QWidget* parent);

} // namespace mirefell
