#pragma once

// A rectangle with only some corners rounded, all with one radius, and a frame that paints its
// fill clipped to that shape (the chat bubbles: three round corners and one square one).

#include "theme/ThemeColor.h"

#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <limits>
#include <optional>

namespace mirefell {

struct RectCorner {
    qint64 rawValue = 0;

    static constexpr qint64 topLeft = 1;
    static constexpr qint64 topRight = 2;
    static constexpr qint64 bottomLeft = 4;
    static constexpr qint64 bottomRight = 8;
    static constexpr qint64 allCorners = 15;

    constexpr RectCorner() = default;
    constexpr RectCorner(qint64 raw) : rawValue(raw) {}
    constexpr bool contains(qint64 corner) const { return (rawValue & corner) == corner; }
    constexpr RectCorner united(RectCorner other) const { return {rawValue | other.rawValue}; }
    constexpr RectCorner intersected(RectCorner other) const { return {rawValue & other.rawValue}; }
    constexpr bool isDisjoint(RectCorner other) const { return (rawValue & other.rawValue) == 0; }
    friend constexpr bool operator==(RectCorner, RectCorner) = default;
};

struct RoundedCornerMac {
    double radius = std::numeric_limits<double>::infinity();
    RectCorner corners = RectCorner::allCorners;

    // The outline, clockwise from the top edge. Each corner's radius is capped at half the
    // shorter side, so the default unbounded radius gives a capsule instead of a broken path.
    QPainterPath path(const QRectF& rect) const;
};

// A widget whose background is `fill` clipped to a RoundedCornerMac; its children lie on it.
class RoundedCornerFrame : public QWidget {
    Q_OBJECT
public:
    RoundedCornerFrame(ThemeColor fill, double radius, RectCorner corners, QWidget* parent = nullptr);
    // A second fill from the top-leading to the bottom-trailing corner (a gradient), if set.
    void setGradientEnd(std::optional<ThemeColor> end);
    // A second clip after the first: the outline becomes the intersection of both shapes (a
    // bubble rounded at 16 and then at 4 on one corner).
    void setSecondClip(std::optional<RoundedCornerMac> clip);
    // A line of `width` points drawn along the outline, inside it, if set.
    void setBorder(std::optional<ThemeColor> color, double width = 1);
    std::optional<ThemeColor> border() const { return m_border; }
    double borderWidth() const { return m_borderWidth; }
    QPainterPath outline() const;
    ThemeColor fill() const { return m_fill; }
    RoundedCornerMac shape() const { return m_shape; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_fill;
    std::optional<ThemeColor> m_gradientEnd;
    std::optional<ThemeColor> m_border;
    double m_borderWidth = 1;
    RoundedCornerMac m_shape;
    std::optional<RoundedCornerMac> m_secondClip;
};

} // namespace mirefell
