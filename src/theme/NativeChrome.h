#pragma once

#include <QWidget>

class QPainter;
class QRectF;
class QVBoxLayout;

namespace mirefell {

// Window chrome (side columns, bars, glass cards): a translucent bar material over what lies
// behind, or — with reduce transparency or increased contrast — the solid window background.
// An optional corner radius clips it to a rounded rectangle without a border.
class NativeChrome : public QWidget {
    Q_OBJECT
public:
    explicit NativeChrome(double padding = 0, double radius = 0, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QVBoxLayout* contentLayout() const { return m_layout; }

    // Whether the solid background is drawn now instead of the material.
    static bool isOpaque();
    // Draws the chrome into `bounds` clipped to `radius`, for a widget that is chrome itself.
    static void paint(QPainter& painter, const QRectF& bounds, double radius, const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    QVBoxLayout* m_layout;
};

} // namespace mirefell
