#pragma once
// CommandCenter: the application's command notifications. Screens never call each other to
// carry out a command: a menu item, a shortcut, a formatting bar or a service posts a named
// notification (CommandNames.h), and whoever is responsible observes that name and acts.
//
// - Delivery is synchronous: every observer of the name has run when post() returns, so a
//   query object (PendingEditorContentSyncQuery) holds its answer right after the post.
// - Everything runs on the GUI thread. A post from another thread is handed to the GUI thread
//   and waits there for delivery to finish.
// - Nothing is queued: a notification posted while nobody observes its name is lost.
// - Observers see every notification of their name, whatever its object; editor receivers
//   filter with ActiveDocumentEditorScopeStore::matches.
// - The order in which several observers of one name run is not to be relied on.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace mirefell {

struct CommandNotification {
    QString name;
    // The scope id (a QString), a query object (a QObject pointer), or nothing.
    QVariant object;
    // Absent when the notification carries no user info at all (never an empty map then).
    std::optional<QVariantMap> userInfo;

    // A user-info value, or an invalid QVariant when there is no user info or no such key.
    QVariant value(const QString& key) const
    {
        return userInfo ? userInfo->value(key) : QVariant();
    }
};

class CommandCenter : public QObject {
    Q_OBJECT
public:
    // The application's one command center (created on first use, on the GUI thread).
    static CommandCenter& shared();

    explicit CommandCenter(QObject* parent = nullptr);
    ~CommandCenter() override;

    using Handler = std::function<void(const CommandNotification&)>;

    void post(const QString& name, const QVariant& object = QVariant(),
              const std::optional<QVariantMap>& userInfo = std::nullopt);
    void post(const CommandNotification& notification);

    // Runs `handler` for every notification named `name` until `context` is destroyed or the
    // returned connection is disconnected (removeObserver).
    QMetaObject::Connection observe(const QString& name, const QObject* context, Handler handler);
    static void removeObserver(const QMetaObject::Connection& connection);

signals:
    // Every notification, as it is delivered (a catch-all for receivers of several names).
    void notificationPosted(const mirefell::CommandNotification& notification);
};

} // namespace mirefell

Q_DECLARE_METATYPE(mirefell::CommandNotification)
