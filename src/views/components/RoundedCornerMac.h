#pragma once

// A rectangle with only some corners rounded, all with one radius; the set that names the
// corners; a clip of any widget (its children included) to that shape; and a frame that paints
// its fill clipped to it (the chat bubbles: three round corners and one square one, and the
// search palette's top or bottom pair).

#include "theme/ThemeColor.h"

#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <initializer_list>
#include <limits>
#include <optional>

namespace mirefell {

// A set of corners as bits of one signed 64-bit value. Every operation works on the bits; a
// list of corners stands for their union ({RectCorner::topLeft, RectCorner::topRight} is 3).
struct RectCorner {
    qint64 rawValue = 0;

    static constexpr qint64 topLeft = 1;
    static constexpr qint64 topRight = 2;
    static constexpr qint64 bottomLeft = 4;
    static constexpr qint64 bottomRight = 8;
    static constexpr qint64 allCorners = 15;

    constexpr RectCorner() = default;
    constexpr RectCorner(qint64 raw) : rawValue(raw) {}
    constexpr RectCorner(std::initializer_list<qint64> members)
    {
        for (const qint64 member : members)
            rawValue |= member;
    }

    constexpr bool isEmpty() const { return rawValue == 0; }
    // Every corner of `corners` is in the set.
    constexpr bool contains(RectCorner corners) const { return (rawValue & corners.rawValue) == corners.rawValue; }

    constexpr RectCorner united(RectCorner other) const { return {rawValue | other.rawValue}; }
    constexpr RectCorner intersected(RectCorner other) const { return {rawValue & other.rawValue}; }
    constexpr RectCorner symmetricDifference(RectCorner other) const { return {rawValue ^ other.rawValue}; }
    constexpr RectCorner subtracting(RectCorner other) const { return {rawValue & ~other.rawValue}; }

    // Adds `member`; true when it was not in the set already.
    constexpr bool insert(RectCorner member)
    {
        const bool inserted = !contains(member);
        rawValue |= member.rawValue;
        return inserted;
    }
    // Takes `member` out; what of it was in the set, or nothing when none of it was.
    constexpr std::optional<RectCorner> remove(RectCorner member)
    {
        const RectCorner present = intersected(member);
        rawValue &= ~member.rawValue;
        return present.isEmpty() ? std::nullopt : std::optional<RectCorner>(present);
    }
    // Adds `member`; what of it was in the set before, or nothing when none of it was.
    constexpr std::optional<RectCorner> update(RectCorner member)
    {
        const RectCorner present = intersected(member);
        rawValue |= member.rawValue;
        return present.isEmpty() ? std::nullopt : std::optional<RectCorner>(present);
    }
    constexpr void formUnion(RectCorner other) { rawValue |= other.rawValue; }
    constexpr void formIntersection(RectCorner other) { rawValue &= other.rawValue; }
    constexpr void formSymmetricDifference(RectCorner other) { rawValue ^= other.rawValue; }
    constexpr void subtract(RectCorner other) { rawValue &= ~other.rawValue; }

    constexpr bool isSubset(RectCorner of) const { return (rawValue & ~of.rawValue) == 0; }
    constexpr bool isSuperset(RectCorner of) const { return of.isSubset(*this); }
    constexpr bool isStrictSubset(RectCorner of) const { return isSubset(of) && rawValue != of.rawValue; }
    constexpr bool isStrictSuperset(RectCorner of) const { return of.isStrictSubset(*this); }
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

// Clips `widget` and everything inside it to RoundedCornerMac{radius, corners}, antialiased and
// with the non-zero fill rule, without changing its size or layout. A second clip on the same
// widget applies after the first: the widget shows inside both shapes. The clip is the widget's
// graphics effect (it replaces one set before and is replaced by one set after).
void cornerRadius(QWidget* widget, double radius, RectCorner corners);
// The outline `widget` is clipped to now (empty when it is not clipped).
QPainterPath cornerClipOutline(const QWidget* widget);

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
