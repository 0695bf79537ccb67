#include "views/components/WindowPlacement.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace mirefell::WindowPlacement {

namespace {

// The frame the window manager drew last: the windows of one program get the same decoration,
// so a window not framed yet is placed as if it had this one.
QMargins& lastSeenFrame()
{
    static QMargins margins;
    return margins;
}

QScreen* screenFor(const QWidget* window, const QWidget* anchor)
{
    if (anchor && anchor->isVisible())
        return anchor->screen();
    if (window && window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}

// The frame a placement reckons with: the window's own once it is framed, else that of the
// window it opens over, else the last one seen.
QMargins assumedFrame(const QWidget* window, const QWidget* anchor)
{
    if (const QMargins own = frameMargins(window); !own.isNull())
        return own;
    if (anchor && anchor->isWindow())
        if (const QMargins other = frameMargins(anchor); !other.isNull())
            return other;
    return lastSeenFrame();
}

// The available area of the screen that holds most of `frame`, else of the primary screen.
QRect roomAround(const QRect& frame)
{
    QRect room;
    qint64 best = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->availableGeometry().intersected(frame);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (area > best) {
            best = area;
            room = screen->availableGeometry();
        }
    }
    if (best == 0 && QGuiApplication::primaryScreen())
        room = QGuiApplication::primaryScreen()->availableGeometry();
    return room;
}

// Gives `window` the frame `wanted`, moved and shrunk into `room`; `margins` is the frame's
// reach past the client area.
void applyFrame(QWidget* window, const QRect& wanted, const QRect& room, const QMargins& margins)
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QRect inner = room.marginsRemoved(margins);
    // A window whose contents ask for more than the screen has is given less: its contents are
    // cramped, but its title bar and buttons stay within reach.
    // The minimum is known once the layout ran: before the first show it has not.
    if (QLayout* layout = window->layout())
        layout->activate();
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    if (!inner.isEmpty() && (least.width() > inner.width() || least.height() > inner.height()))
        window->setMinimumSize(least.boundedTo(inner.size()));
    QSize client = wanted.size().shrunkBy(margins);
    if (!inner.isEmpty())
        client = client.boundedTo(inner.size());
    client = client.expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    const QRect frame = fitted(QRect(wanted.topLeft(), client.grownBy(margins)), room);
    const QRect target = frame.marginsRemoved(margins);
    if (window->geometry() != target || !window->testAttribute(Qt::WA_Moved))
        window->setGeometry(target);
}

// The window's frame, at its size, put in place by `position` within the room and then fitted.
template <class Position>
void placeFrame(QWidget* window, const QWidget* anchor, Position position)
{
    const QRect room = availableRoom(window, anchor);
    const QMargins margins = assumedFrame(window, anchor);
    QRect frame(QPoint(), window->size().grownBy(margins));
    position(frame, room);
    applyFrame(window, frame, room, margins);
}

void centreNow(QWidget* window, const QWidget* anchor)
{
    const bool overAnchor = anchor && anchor->isVisible();
    placeFrame(window, anchor, [&](QRect& frame, const QRect& room) {
        frame.moveCenter(overAnchor ? anchor->frameGeometry().center() : room.center());
    });
}

// The centre of the screen `anchor` is on, not of the anchor itself.
void centreOnScreenNow(QWidget* window, const QWidget* anchor)
{
    placeFrame(window, anchor, [](QRect& frame, const QRect& room) { frame.moveCenter(room.center()); });
}

void alongTrailingEdgeNow(QWidget* window, const QWidget* anchor)
{
    placeFrame(window, anchor, [](QRect& frame, const QRect& room) { frame.moveTopRight(room.topRight()); });
}

void restoreNow(QWidget* window, const SavedGeometry& saved)
{
    QMargins margins = frameMargins(window);
    if (margins.isNull())
        margins = saved.frame;
    const QRect frame = saved.client.marginsAdded(margins);
    applyFrame(window, frame, roomAround(frame), margins);
}

// Watches a window until the window manager has framed it, then places it once more. The
// frame is looked for while the window is shown; a window that is never framed (no window
// manager, or one that draws no frames) is given up after half a minute.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget* window, std::function<void()> place)
        : QObject(window), m_window(window), m_place(std::move(place))
    {
        setObjectName(QStringLiteral("windowPlacementFrameWatch"));
        window->installEventFilter(this);
        m_poll.setInterval(50);
        connect(&m_poll, &QTimer::timeout, this, &FrameWatch::check);
        if (window->isVisible())
            start();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show)
            start();
        else if (watched == m_window && event->type() == QEvent::Hide)
            m_poll.stop();
        return QObject::eventFilter(watched, event);
    }

private:
    void start()
    {
        if (!m_clock.isValid())
            m_clock.start();
        m_poll.start();
    }

    void check()
    {
        if (!m_window || !m_window->isVisible())
            return;
        const QMargins margins = frameMargins(m_window);
        if (margins.isNull()) {
            if (m_clock.hasExpired(30000))
                finish();
            return;
        }
        lastSeenFrame() = margins;
        auto place = std::move(m_place);
        finish();
        if (place)
            place();
    }

    void finish()
    {
        m_poll.stop();
        if (m_window)
            m_window->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> m_window;
    std::function<void()> m_place;
    QTimer m_poll;
    QElapsedTimer m_clock;
};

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

QMargins frameMargins(const QWidget* window)
{
    if (!window || !window->isWindow() || !window->isVisible())
        return {};
    // The platform window asks the window manager; the widget's own figure follows it only at
    // the next move or resize.
    if (const QWindow* handle = window->windowHandle())
        return handle->frameMargins();
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

void placeAgainWhenFramed(QWidget* window, std::function<void()> place)
{
    if (window)
        new FrameWatch(window, std::move(place));
}

namespace {

// Places the window beside its anchor now, and once more when the window manager has framed it.
void placeNowAndWhenFramed(QWidget* window, const QWidget* anchor, void (*place)(QWidget*, const QWidget*))
{
    place(window, anchor);
    QPointer<QWidget> self(window);
    QPointer<const QWidget> over(anchor);
    placeAgainWhenFramed(window, [self, over, place] {
        if (self)
            place(self, over);
    });
}

} // namespace

void centre(QWidget* window, const QWidget* anchor)
{
    placeNowAndWhenFramed(window, anchor, &centreNow);
}

void centreOnScreen(QWidget* window, const QWidget* anchor)
{
    placeNowAndWhenFramed(window, anchor, &centreOnScreenNow);
}

void alongTrailingEdge(QWidget* window, const QWidget* anchor)
{
    placeNowAndWhenFramed(window, anchor, &alongTrailingEdgeNow);
}

void bringToFront(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

void restore(QWidget* window, const SavedGeometry& saved)
{
    if (saved.maximized)
        window->setWindowState((window->windowState() | Qt::WindowMaximized) & ~Qt::WindowMinimized);
    restoreNow(window, saved);
    QPointer<QWidget> self(window);
    // Framing moves a window, never resizes it: a window whose size changed before its frame came
    // was resized by the author (or the program) and keeps that size where the author put it.
    const QSize placedSize = window->size();
    placeAgainWhenFramed(window, [self, saved, placedSize] {
        if (self && self->size() == placedSize)
            restoreNow(self, saved);
    });
}

SavedGeometry savedGeometry(const QWidget* window)
{
    SavedGeometry saved;
    saved.maximized = window->isMaximized();
    const QRect normal = window->normalGeometry();
    saved.client = (window->isMaximized() || window->isFullScreen()) && normal.isValid() ? normal : window->geometry();
    saved.frame = frameMargins(window);
    return saved;
}

QString SavedGeometry::toText() const
{
    QString text = QStringLiteral("%1,%2,%3,%4;%5,%6,%7,%8")
                       .arg(client.x())
                       .arg(client.y())
                       .arg(client.width())
                       .arg(client.height())
                       .arg(frame.left())
                       .arg(frame.top())
                       .arg(frame.right())
                       .arg(frame.bottom());
    if (maximized)
        text += QStringLiteral(";maximized");
    return text;
}

std::optional<SavedGeometry> SavedGeometry::fromText(const QString& text)
{
    const QStringList parts = text.split(u';');
    if (parts.size() < 2 || parts.size() > 3 || (parts.size() == 3 && parts[2] != QLatin1String("maximized")))
        return std::nullopt;
    const auto numbers = [](const QString& part, int (&out)[4]) {
        const QStringList fields = part.split(u',');
        if (fields.size() != 4)
            return false;
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            out[i] = fields[i].toInt(&ok);
            // Far outside any screen: a damaged value, not a place.
            if (!ok || out[i] < -100000 || out[i] > 100000)
                return false;
        }
        return true;
    };
    int rect[4];
    int margins[4];
    if (!numbers(parts[0], rect) || !numbers(parts[1], margins))
        return std::nullopt;
    if (rect[2] <= 0 || rect[3] <= 0 || *std::min_element(std::begin(margins), std::end(margins)) < 0
        || *std::max_element(std::begin(margins), std::end(margins)) > 500)
        return std::nullopt;
    SavedGeometry saved;
    saved.client = QRect(rect[0], rect[1], rect[2], rect[3]);
    saved.frame = QMargins(margins[0], margins[1], margins[2], margins[3]);
    saved.maximized = parts.size() == 3;
    return saved;
}

} // namespace mirefell::WindowPlacement
