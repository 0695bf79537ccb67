#pragma once
// Where a window appears: always whole on the screen it opens on, so its title bar, buttons and
// edges can be reached with the mouse, and new windows centred on the window they came from.

#include <QRect>

class QScreen;
class QWidget;

namespace mirefell {

namespace WindowPlacement {

// `frame` moved (and, when it is larger, shrunk) to lie inside `room`.
QRect fitted(const QRect& frame, const QRect& room);

// The available area of the screen `window` is on (or that of `anchor`, or the primary one).
QRect availableRoom(const QWidget* window, const QWidget* anchor = nullptr);

// Centres `window` on `anchor` (on its screen when there is none) and keeps it inside the screen.
void centre(QWidget* window, const QWidget* anchor);

// Against the right edge of `anchor`'s screen, full height of the room at most.
void alongTrailingEdge(QWidget* window, const QWidget* anchor);

// Brings a restored window back inside the screen it is on, shrinking it when the screen is
// now smaller than the window was.
void keepOnScreen(QWidget* window);

} // namespace WindowPlacement

} // namespace mirefell
