#pragma once
// Shows or hides a widget with a fade of its opacity (an ease-in-out curve), or at once while
// reduce motion is on or the widget's window is not on screen. A widget being faded out stays
// in its place until the fade ends; asking for the other state midway turns the fade around.

class QWidget;

namespace mirefell {
struct AnimationCurve;
}

namespace mirefell::fadevisibility {

void setShown(QWidget& widget, bool shown);
// The same with the fade's curve given; once fully shown the widget draws without the effect.
void setShown(QWidget& widget, bool shown, const AnimationCurve& curve);
// Shows or hides the widget at once, ending a fade under way.
void setShownAtOnce(QWidget& widget, bool shown);
// Whether the widget is, or is fading to, shown.
bool isShown(const QWidget& widget);

} // namespace mirefell::fadevisibility
