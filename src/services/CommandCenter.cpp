/*
 * Delivers command notifications by emitting one signal on the center's own thread, where each
 * observer's filter picks out its name. Both post overloads end in that emit, directly or by way
 * of a blocking call from another thread.
 */
#include "services/CommandCenter.h"

#include <QCoreApplication>
#include <QThread>

namespace mirefell {

CommandCenter& CommandCenter::shared()
{
    // Held by pointer and never deleted, so no destructor runs during static teardown.
    static CommandCenter* center = [] {
        auto* c = new CommandCenter();
        // Lives for the process, on the GUI thread, whichever thread asked first.
        if (auto* app = QCoreApplication::instance())
            c->moveToThread(app->thread());
        return c;
    }();
    return *center;
}

CommandCenter::CommandCenter(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<CommandNotification>();
}

CommandCenter::~CommandCenter() = default;

void CommandCenter::post(const QString& name, const QVariant& object,
                         const std::optional<QVariantMap>& userInfo)
{
    post(CommandNotification{name, object, userInfo});
}

void CommandCenter::post(const CommandNotification& notification)
{
    // The thread test is also what prevents a deadlock: a blocking queued call to one's own thread
    // would never return. A sender must not hold a lock that a handler needs, since it waits until
    // all handlers finish.
    if (QThread::currentThread() != thread()) {
        // Observers touch interface state: deliver on our thread, and keep the post
        // synchronous for the sender.
        QMetaObject::invokeMethod(
            this, [this, notification] { emit notificationPosted(notification); },
            Qt::BlockingQueuedConnection);
        return;
    }
    emit notificationPosted(notification);
}

QMetaObject::Connection CommandCenter::observe(const QString& name, const QObject* context,
                                               Handler handler)
{
    // The direct connection runs the handler inside the emit, whatever thread the context lives
    // on; a queued one would let post() return first.
    return connect(
        this, &CommandCenter::notificationPosted, context,
        [name, handler = std::move(handler)](const CommandNotification& notification) {
            if (notification.name == name)
                handler(notification);
        },
        Qt::DirectConnection);
}

void CommandCenter::removeObserver(const QMetaObject::Connection& connection)
{
    QObject::disconnect(connection);
}

} // namespace mirefell
