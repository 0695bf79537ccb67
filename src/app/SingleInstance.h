#pragma once
// One running instance per user: the first launch listens on a local socket in the user's
// private runtime folder; a later launch hands its request over that socket, prints the answer
// and ends, so two instances never open one store. Only processes of the same user are heard, and
// a launch hands its request only to a listener of the same user, in a folder that is the user's
// alone (owned by the user, closed to everyone else).

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace mirefell {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Answers one request; call `reply` once, now or later.
    using Handler = std::function<void(const QJsonObject& request, std::function<void(const QJsonObject&)> reply)>;

    explicit SingleInstance(QString serverPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/com.korvath.Lorvane.instance, or the same name in a per-user folder in the
    // temporary folder.
    static QString defaultServerPath();

    // The running instance's answer to `request`; none when no instance of this user listens (or
    // the socket's folder is not the user's alone: nothing is sent then).
    static std::optional<QJsonObject> forward(const QString& serverPath, const QJsonObject& request,
                                              int timeoutMilliseconds = 10000);

    // Starts listening, taking over a socket left behind by an instance that crashed, and making
    // the socket's folder when it is missing. False when another instance answers on it, or the
    // folder belongs to another user, or the socket cannot be created.
    bool listen();
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QString& serverPath() const { return m_serverPath; }

    // The largest request a launch may send; longer ones are refused.
    static constexpr qint64 maximumRequestBytes = 1024 * 1024;

private:
    void accept();
    void serve(QLocalSocket* socket);

    QString m_serverPath;
    QLocalServer* m_server = nullptr;
    Handler m_handler;
};

} // namespace mirefell
