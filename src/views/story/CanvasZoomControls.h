#pragma once
// The zoom controls under a story canvas (the family tree, the relationship graph): zoom out,
// the scale as a percentage, zoom in, wired to the canvas they steer.

class QBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace mirefell {

class ZoomPanCanvas;

struct CanvasZoomControls {
    QToolButton* zoomOut;
    QLabel* scale;
    QToolButton* zoomIn;
};

// Adds the three controls (children of `parent`) to `row`; the percentage follows the canvas.
CanvasZoomControls addCanvasZoomControls(ZoomPanCanvas* canvas, QBoxLayout* row, QWidget* parent);

} // namespace mirefell
