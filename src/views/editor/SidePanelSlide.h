#pragma once
// The place of a panel at one edge of its layout (the trailing edge of a row, or the top of a
// column): the panel (with its divider) moves in from that edge while the widget beside it gives
// way, and leaves the same way; it may fade in and out with the move. The move runs only while
// it plays; with reduce motion, or while the window is not on screen, the panel comes and goes at
// once.

#include "theme/AppTheme.h"

#include <QWidget>

class QBoxLayout;
class QGraphicsOpacityEffect;

namespace mirefell {

class SidePanelSlide : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int shownWidth READ shownWidth WRITE setShownWidth)
public:
    static constexpr AnimationCurve curve = AppTheme::Animation::standard; // 0.25 s ease-in-out

    // `edge`: Qt::RightEdge (the trailing edge of a row) or Qt::TopEdge (the top of a column).
    explicit SidePanelSlide(QWidget* parent = nullptr, Qt::Edge edge = Qt::RightEdge);

    // The parts, leading to trailing or top to bottom (a divider, then the panel); the slide
    // owns them.
    void addPart(QWidget* part);
    // The parts fade in as they move in, and out as they leave.
    void setFades(bool fades) { m_fades = fades; }
    // Shows or hides the parts, moving them when `animated`.
    void setShown(bool shown, bool animated);
    // Shown, or moving in.
    bool isShown() const { return m_shown; }
    bool isSliding() const;

    // How much of the parts shows at the edge now: a width at the trailing edge, a height at
    // the top.
    int shownWidth() const;
    void setShownWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A move ended, or the parts came or went at once.
    void settled();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isHorizontal() const { return m_edge != Qt::TopEdge; }
    int extent(const QSize& size) const { return isHorizontal() ? size.width() : size.height(); }
    // The length the parts take while they move: their own, within their limits.
    int partsWidth() const;
    void placeParts();
    // At rest: the parts' own limits.
    void applyLimits();
    void settle();

    Qt::Edge m_edge;
    QWidget* m_parts;
    QBoxLayout* m_row;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    bool m_fades = false;
    bool m_shown = false;
    int m_movingWidth = -1; // the parts' length while they move; -1 at rest
};

} // namespace mirefell
