#pragma once

// What this platform draws where the desktop toolkit it stands in for has its own control look:
// one metric for buttons, fields and pickers, the faint fill behind content, and the surface of
// anything that floats over the window. They are not theme tokens; screens reach for them only
// to draw a native-looking control or floating surface.

#include "theme/ThemeColor.h"

#include <QPalette>

namespace mirefell::ControlLook {

// Every button, field and picker of the components is this tall and rounded with this radius,
// so controls line up wherever they meet.
inline constexpr int height = 28;
inline constexpr double radius = 6;
inline constexpr int horizontalPadding = 12;
inline constexpr int symbolGap = 6;

// The faintest level of the text hierarchy, for fills behind content rather than for text.
inline constexpr ThemeColor textQuaternary = ThemeColor::palette(QPalette::WindowText, 0.1, 0.1);

// Surfaces that float over the window (toasts, menu cards, popovers): white in light
// surroundings, a lighter gray than the window in dark ones, always with a visible edge.
inline constexpr ThemeColor backgroundRaised = ThemeColor::adaptive({1, 1, 1}, {0.235, 0.235, 0.25});
inline constexpr ThemeColor borderRaised = ThemeColor::palette(QPalette::WindowText, 0.14, 0.2);

} // namespace mirefell::ControlLook
