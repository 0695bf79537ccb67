#pragma once
// The place of a side panel at the trailing edge of a row: the panel (with its divider) moves in
// from that edge while the widget beside it gives way, and leaves the same way. The move runs
// only while it plays; with reduce motion, or while the window is not on screen, the panel comes
// and goes at once.

#include "theme/AppTheme.h"

#include <QWidget>

class QHBoxLayout;

namespace mirefell {

class SidePanelSlide : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int shownWidth READ shownWidth WRITE setShownWidth)
public:
    static constexpr AnimationCurve curve = AppTheme::Animation::standard; // 0.25 s ease-in-out

    explicit SidePanelSlide(QWidget* parent = nullptr);

    // The parts, leading to trailing (a divider, then the panel); the slide owns them.
    void addPart(QWidget* part);
    // Shows or hides the parts, moving them when `animated`.
    void setShown(bool shown, bool animated);
    // Shown, or moving in.
    bool isShown() const { return m_shown; }
    bool isSliding() const;

    // How much of the parts' width shows at the trailing edge now.
    int shownWidth() const;
    void setShownWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The width the parts take while they move: their own, within their limits.
    int partsWidth() const;
    void settle();

    QWidget* m_parts;
    QHBoxLayout* m_row;
    bool m_shown = false;
    int m_movingWidth = -1; // the parts' width while they move; -1 at rest
};

} // namespace mirefell
