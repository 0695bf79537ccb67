#pragma once

#include "theme/AppTheme.h"

#include <QWidget>

class QVariantAnimation;

namespace mirefell {

// A circular progress ring filling the space it is given (its strokes inside that space): a
// faint full track and an arc from
// twelve o'clock clockwise for the fraction done (capped at 1; nothing below 0). Changes of
// the progress animate smoothly.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(double progress = 0, double lineWidth = 4, ThemeColor color = AppTheme::Colors::accent,
                          QWidget* parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    // The fraction of the circle the arc covers now (while animating, the value on its way).
    double displayedFraction() const;
    double lineWidth() const { return m_lineWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress;
    double m_shown;
    double m_lineWidth;
    ThemeColor m_color;
    QVariantAnimation* m_animation;
};

} // namespace mirefell
