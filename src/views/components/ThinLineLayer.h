#pragma once
// Draws many translucent hairlines (no wider than a device pixel) into a transparent image of
// device pixels, for a graph zoomed far out. QPainter hands the coverage of such lines to its
// span blenders a few hundred spans at a time, and for every batch over a few dozen spans it
// fans the blend out to worker threads and waits for them: a frame of 1,500 edges then spends
// most of its time handing work over rather than blending. Here each line is an antialiased
// (Wu) line written straight into the pixels, and the finished layer is composited in one copy.

#include <QImage>
#include <QLineF>
#include <QRect>
#include <QRgb>
#include <QTransform>

#include <vector>

class QPainter;

namespace mirefell {

class ThinLineLayer {
public:
    // The device pixels a painter draws in: its window, cut to its clip. "Device pixels" here
    // are the painter's own coordinates times the device's pixel ratio, so a widget painted
    // into a window's backing store counts from its own corner.
    static QRect paintedArea(const QPainter& painter);
    // From the painter's current coordinates to those device pixels.
    static QTransform toPixels(const QPainter& painter);

    // Starts a layer over `deviceArea` (device pixels of the painter's device), cleared. An empty
    // area draws nothing.
    void begin(const QRect& deviceArea);
    // A line between two points in device pixels, `width` (0 to 1) device pixels wide, in a
    // colour that may be translucent. The parts outside the area are left out.
    void drawLine(const QLineF& line, const QColor& color, double width);
    // Many such lines, blended in order: the same pixels as drawing them one at a time, faster.
    struct Hairline {
        QLineF line;    // device pixels
        QColor color;   // may be translucent
        double width = 1; // 0 to 1 device pixels
    };
    void drawLines(const std::vector<Hairline>& lines);
    // Lines of any width, solid or dashed, with flat ends: the strokes of a large graph at any
    // zoom. Each pixel takes the share of its square that the stroke covers (across the line and
    // along it, so dash ends are cut square to the line), and strokes are blended in order. The
    // rows of the layer are shared among a few threads, each drawing every stroke within its
    // own rows, so the result does not depend on the number of threads.
    struct Stroke {
        QLineF line;        // device pixels
        QColor color;       // may be translucent
        double width = 1;   // device pixels
        double dash = 0;    // 0: solid; else the length of each dash and of each gap, from the start
    };
    void drawStrokes(const std::vector<Stroke>& strokes);
    // Composites the layer onto the painter's device at its area, whatever the painter's transform.
    void paint(QPainter& painter) const;
    const QImage& image() const { return m_image; }
    const QRect& area() const { return m_area; }

private:
    static double pixelRatio(const QPainter& painter);

    QImage m_image;
    QRect m_area;
};

} // namespace mirefell
