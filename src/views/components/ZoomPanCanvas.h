#pragma once
// A drawing that can be zoomed about its centre and panned, for the story-bible graphs and the
// family tree. The screen supplies how to paint the content and how to find the item under a
// point (both in content coordinates, the unzoomed drawing of the canvas' own size), and the
// limits of its zoom; the canvas turns pointer input into clicks, item drags and pans:
//
// - a press that moves less than the drag threshold (10 points) is a click: itemClicked() on an
//   item, backgroundClicked() elsewhere;
// - moving further drags the item under the press (itemDragged() with the content point) or, on
//   the background, pans: offset = offset at the press + the pointer's travel divided by the
//   scale (the offset is in content units, applied inside the zoom), so the drawing follows the
//   pointer at every zoom (with `offsetAfterZoom` the same offset is added after the zoom);
// - a double click is the one click of its first press, not two;
// - the wheel with Ctrl (or a pinch, when enabled) zooms, a plain wheel pans (each can be off); zoomIn()/zoomOut() step the scale,
//   each clamped to [minimumScale, maximumScale]; resetView() gives scale 1 and no pan.
//
// zoomLabel() is the scale as a whole percentage, the fraction dropped ("75%"): the scale is
// stepped in binary floating point, so 0.3 + 7 × 0.25 reads 204%, not 205%.

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace mirefell {

class ZoomPanCanvas : public QWidget {
    Q_OBJECT
public:
    struct Limits {
        double minimumScale = 0.3;
        double maximumScale = 4.0;
        double step = 0.25;
        bool pinch = true;
        // Ctrl + wheel zooms; off, only zoomIn()/zoomOut() change the scale.
        bool wheelZoom = true;
        // Ctrl + wheel steps the scale by `step` per notch, as the zoom buttons do; off, it
        // multiplies the scale by 1.1 per notch.
        bool wheelZoomSteps = false;
        // A plain wheel pans, like a trackpad scroll; off, a plain wheel does nothing.
        bool wheelPans = true;
        // A drag that starts on an item moves the item; off, it pans like one on the background.
        bool dragsItems = true;
        // A drag that moves an item pans the drawing at the same time.
        bool panWithItemDrags = false;
        // The family tree's view: the offset counts in screen points, added after the zoom, while
        // a pan still divides the travel by the scale (at 200 % the tree moves half as far as the
        // pointer); and a pinch sets the zoom to its own magnification, starting again from 100 %.
        bool offsetAfterZoom = false;
        bool pinchReplacesZoom = false;
    };
    using Painter = std::function<void(QPainter& painter, const QSizeF& contentSize)>;
    using HitTest = std::function<std::optional<QString>(const QPointF& contentPoint)>;

    static constexpr double dragThreshold = 10.0;

    explicit ZoomPanCanvas(QWidget* parent = nullptr);

    void setLimits(const Limits& limits);
    const Limits& limits() const { return m_limits; }
    void setPainter(Painter painter) { m_painter = std::move(painter); update(); }
    void setHitTest(HitTest hitTest) { m_hitTest = std::move(hitTest); }
    // Whether a drag may pan just now (null: always).
    void setPanAllowed(std::function<bool()> allowed) { m_panAllowed = std::move(allowed); }

    double scale() const { return m_scale; }
    void setScale(double scale);
    QPointF offset() const { return m_offset; }
    void setOffset(const QPointF& offset);
    void zoomIn();
    void zoomOut();
    void resetView();
    QString zoomLabel() const;
    static QString zoomLabel(double scale);

    // Widget point <-> content point.
    QPointF toContent(const QPointF& widgetPoint) const;
    QPointF toWidget(const QPointF& contentPoint) const;

signals:
    void itemClicked(const QString& id);
    void backgroundClicked();
    void itemDragged(const QString& id, const QPointF& contentPoint);
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    Limits m_limits;
    Painter m_painter;
    HitTest m_hitTest;
    std::function<bool()> m_panAllowed;
    double m_scale = 1.0;
    QPointF m_offset;
    // The press in progress.
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPoint;
    QPointF m_offsetAtPress;
    std::optional<QString> m_pressedItem;
    std::optional<double> m_pinchStart;
    double m_wheelNotches = 0.0;
};

} // namespace mirefell
