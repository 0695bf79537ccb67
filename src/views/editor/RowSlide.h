#pragma once
// The slide of a row that opens under another (the find bar's replace row): it grows down while
// it fades in, and goes back the same way.

#include "theme/AppTheme.h"

class QGraphicsOpacityEffect;
class QParallelAnimationGroup;
class QWidget;

namespace mirefell::rowslide {

// Fills the stopped and cleared `group` with the slide of `row` (faded through `opacity`, which
// is on it) to shown or hidden, and starts it: from where a slide cut short left the row when
// `wasSliding`, else from fully shown or hidden, along `curve`. The owner settles the row when
// `group` finishes.
void start(QParallelAnimationGroup& group, QWidget& row, QGraphicsOpacityEffect& opacity, bool show, bool wasSliding,
           const AnimationCurve& curve = AppTheme::Animation::standard);

} // namespace mirefell::rowslide
