#pragma once

#include "theme/AppTheme.h"

#include <QWidget>

class QVariantAnimation;

namespace mirefell {

// A status dot that swells (scale 0.8 → 1.2, opacity 0.6 → 1) and shrinks back every 0.6 s
// while on screen. With reduce motion it stands still at full size and opacity.
class PulsingDot : public QWidget {
    Q_OBJECT
public:
    explicit PulsingDot(ThemeColor color = AppTheme::Colors::accent, double size = 8, QWidget* parent = nullptr);

    double dotSize() const { return m_size; }
    ThemeColor color() const { return m_color; }
    bool isPulsing() const { return m_isPulsing; }
    bool isAnimating() const;
    // What the dot is drawn with now.
    double currentScale() const;
    double currentOpacity() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void restart();

    ThemeColor m_color;
    double m_size;
    bool m_isPulsing = false;
    double m_progress = 0; // 0: shrunk, 1: swollen
    QVariantAnimation* m_animation;
};

} // namespace mirefell
