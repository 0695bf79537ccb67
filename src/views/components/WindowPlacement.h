#pragma once
// Where a window appears: always whole on the screen it opens on, its frame included, so its
// title bar, buttons and edges can be reached with the mouse. A window manager frames a window
// only after it is shown (on a busy machine a good while later), so every placement made before
// then is made once more when the window manager has framed the window and the frame's size is
// known.

#include <QMargins>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QScreen;
class QWidget;

namespace mirefell {

namespace WindowPlacement {

// `frame` moved (and, when it is larger, shrunk) to lie inside `room`.
QRect fitted(const QRect& frame, const QRect& room);

// The available area of the screen `window` is on (or that of `anchor`, or the primary one).
QRect availableRoom(const QWidget* window, const QWidget* anchor = nullptr);

// How far the window manager's frame reaches past the client area on each side: none while the
// window is hidden or not framed (yet).
QMargins frameMargins(const QWidget* window);

// Centres `window` on `anchor` (on its screen when there is none) and keeps it inside the screen.
void centre(QWidget* window, const QWidget* anchor);

// Centres `window` on the screen `anchor` is on (its own, or the primary one, without one).
void centreOnScreen(QWidget* window, const QWidget* anchor);

// Against the right edge of `anchor`'s screen, full height of the room at most.
void alongTrailingEdge(QWidget* window, const QWidget* anchor);

// Shows `window` (restored when it is minimised), raises it and gives it the keyboard.
void bringToFront(QWidget* window);

// Runs `place` again once the window manager has framed `window`: a placement made before the
// frame was known may leave the frame past the screen's edge.
void placeAgainWhenFramed(QWidget* window, std::function<void()> place);

// A window's place between launches: its client area (the normal one while it is maximised),
// the frame the window manager drew around it then, and whether it was maximised. Restoring
// gives back the same client area, so a window that is not moved stays where it is.
struct SavedGeometry {
    QRect client;
    QMargins frame;
    bool maximized = false;

    QString toText() const;
    static std::optional<SavedGeometry> fromText(const QString& text);
    bool operator==(const SavedGeometry& other) const
    {
        return client == other.client && frame == other.frame && maximized == other.maximized;
    }
};

SavedGeometry savedGeometry(const QWidget* window);

// Gives a window (shown or not) the place `saved` describes; when that frame does not lie inside
// the screen it overlaps most (a smaller screen, or a screen that is gone), it is moved and
// shrunk into it. Once the window manager has framed the window, the frame is checked again.
void restore(QWidget* window, const SavedGeometry& saved);

} // namespace WindowPlacement

} // namespace mirefell
