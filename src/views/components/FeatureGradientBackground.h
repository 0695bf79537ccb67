#pragma once

#include "theme/AppTheme.h"

#include <QWidget>

namespace mirefell {

// A faint diagonal gradient behind a screen's content: from `startColor` at `opacity` in the
// top-left corner to `endColor` at half that opacity in the bottom-right corner.
class FeatureGradientBackground : public QWidget {
    Q_OBJECT
public:
    explicit FeatureGradientBackground(ThemeColor startColor = AppTheme::Colors::aiGradientStart,
                                       ThemeColor endColor = AppTheme::Colors::aiGradientEnd, double opacity = 0.08,
                                       QWidget* parent = nullptr);

    ThemeColor startColor() const { return m_start.withOpacity(m_opacity); }
    ThemeColor endColor() const { return m_end.withOpacity(m_opacity * 0.5); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_start;
    ThemeColor m_end;
    double m_opacity;
};

} // namespace mirefell
