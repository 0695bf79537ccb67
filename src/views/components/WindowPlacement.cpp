#include "views/components/WindowPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace mirefell::WindowPlacement {

namespace {

QScreen* screenFor(const QWidget* window, const QWidget* anchor)
{
    if (anchor && anchor->isVisible())
        return anchor->screen();
    if (window && window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}

QMargins marginsOf(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// The space the window manager's frame takes around the client area: known once the window was
// shown; before that, the frame of a window already shown (the windows of one program get the
// same decoration), else none.
QMargins frameMargins(const QWidget* window, const QWidget* anchor)
{
    if (window->isVisible())
        return marginsOf(window);
    if (anchor && anchor->isVisible() && anchor->isWindow())
        return marginsOf(anchor);
    return {};
}

void place(QWidget* window, QRect client, const QRect& room, const QWidget* anchor)
{
    const QMargins margins = frameMargins(window, anchor);
    const QRect inner = room.marginsRemoved(margins);
    // A window whose contents ask for more than the screen has is given less: its contents are
    // cramped, but its title bar and buttons stay within reach.
    // The minimum is known once the layout ran: before the first show it has not.
    if (QLayout* layout = window->layout())
        layout->activate();
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    if (!inner.isEmpty() && (least.width() > inner.width() || least.height() > inner.height()))
        window->setMinimumSize(least.boundedTo(inner.size()));
    const QSize size = client.size().boundedTo(inner.size()).expandedTo(window->minimumSize());
    client.setSize(size);
    client = fitted(client, inner);
    if (window->size() != client.size())
        window->resize(client.size());
    window->move(client.topLeft() - QPoint(margins.left(), margins.top()) + (window->pos() - window->geometry().topLeft()));
}

} // namespace

QRect fitted(const QRect& frame, const QRect& room)
{
    if (room.isEmpty())
        return frame;
    QRect out(frame.topLeft(), frame.size().boundedTo(room.size()));
    out.moveLeft(std::clamp(out.left(), room.left(), room.right() - out.width() + 1));
    out.moveTop(std::clamp(out.top(), room.top(), room.bottom() - out.height() + 1));
    return out;
}

QRect availableRoom(const QWidget* window, const QWidget* anchor)
{
    const QScreen* screen = screenFor(window, anchor);
    return screen ? screen->availableGeometry() : QRect();
}

void centre(QWidget* window, const QWidget* anchor)
{
    const QRect room = availableRoom(window, anchor);
    const QRect around = anchor && anchor->isVisible() ? anchor->frameGeometry() : room;
    QRect client(QPoint(), window->size());
    client.moveCenter(around.center());
    place(window, client, room, anchor);
}

void alongTrailingEdge(QWidget* window, const QWidget* anchor)
{
    const QRect room = availableRoom(window, anchor);
    QRect client(QPoint(), window->size());
    client.moveTopRight(room.topRight());
    place(window, client, room, anchor);
}

void keepOnScreen(QWidget* window)
{
    const QRect room = availableRoom(window, nullptr);
    if (room.isEmpty() || window->isMaximized() || window->isFullScreen())
        return;
    // The screen the window was on may be gone: the one it overlaps most, else the primary one.
    QRect target = room;
    int best = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->availableGeometry().intersected(window->frameGeometry());
        const int area = overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
        if (area > best) {
            best = area;
            target = screen->availableGeometry();
        }
    }
    if (best <= 0 && QGuiApplication::primaryScreen())
        target = QGuiApplication::primaryScreen()->availableGeometry();
    // Also when it fits now: its contents may ask for more than the screen once it is shown.
    place(window, window->geometry(), target, nullptr);
}

} // namespace mirefell::WindowPlacement
