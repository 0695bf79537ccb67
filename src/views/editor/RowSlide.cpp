#include "views/editor/RowSlide.h"

#include "theme/AppTheme.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

namespace mirefell::rowslide {

void start(QParallelAnimationGroup& group, QWidget& row, QGraphicsOpacityEffect& opacity, bool show, bool wasSliding,
           const AnimationCurve& curve)
{
    // A row of wrapped text is as tall as its width makes it.
    const int full = row.hasHeightForWidth() && row.width() > 0 ? row.heightForWidth(row.width()) : row.sizeHint().height();
    const bool shownNow = row.isVisible();
    const int fromHeight = shownNow ? (wasSliding ? row.height() : full) : 0;
    const double fromOpacity = shownNow ? (wasSliding ? opacity.opacity() : 1.0) : 0.0;
    opacity.setOpacity(fromOpacity);
    opacity.setEnabled(true);
    row.setMaximumHeight(fromHeight);
    row.setVisible(true);
    auto* height = new QPropertyAnimation(&row, "maximumHeight");
    height->setStartValue(fromHeight);
    height->setEndValue(show ? full : 0);
    height->setDuration(curve.durationMs());
    height->setEasingCurve(curve.easingCurve());
    auto* fade = new QPropertyAnimation(&opacity, "opacity");
    fade->setStartValue(fromOpacity);
    fade->setEndValue(show ? 1.0 : 0.0);
    fade->setDuration(curve.durationMs());
    fade->setEasingCurve(curve.easingCurve());
    group.addAnimation(height);
    group.addAnimation(fade);
    group.start();
}

} // namespace mirefell::rowslide
