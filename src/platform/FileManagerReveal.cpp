/*
 * Sends one asynchronous D-Bus call per request and lets a watcher on the event loop decide
 * whether to open the folder instead; a handler, when set, takes the request before the bus is
 * touched.
 */
#include "platform/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace mirefell::FileManagerReveal {

namespace {

std::function<void(const QString&)>& revealHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

void openFolderOf(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

void setHandlerForTesting(std::function<void(const QString&)> handler)
{
    revealHandler() = std::move(handler);
}

void showItem(const QString& path)
{
    if (revealHandler()) {
        revealHandler()(path);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, so the empty string must be sent too. The
    // path is made absolute first, because a file URL has no working directory to resolve against.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
    // After 5000 ms without a reply the call finishes as an error, which leads to the folder.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, path] {
        // No file manager on the bus (or it refused): the folder alone is the next best thing.
        if (QDBusPendingReply<>(*watcher).isError())
            openFolderOf(path);
        // Nothing else owns the watcher, and it is still emitting its signal here, so deletion
        // waits for the event loop.
        watcher->deleteLater();
    });
}

} // namespace mirefell::FileManagerReveal
