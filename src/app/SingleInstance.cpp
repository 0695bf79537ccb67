#include "app/SingleInstance.h"

#include "platform/AppIdentity.h"
#include "platform/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

MIREFELL_LOG(lcInstance, "SingleInstance")

namespace mirefell {

namespace {

// Requests and answers are one line of compact JSON each.
QByteArray line(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

bool isSameUser(QLocalSocket* socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace

SingleInstance::SingleInstance(QString serverPath, QObject* parent) : QObject(parent), m_serverPath(std::move(serverPath))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close(); // removes the socket file
}

QString SingleInstance::defaultServerPath()
{
    const QString name = QString::fromLatin1(AppIdentity::organizationDomain) + QStringLiteral(".instance");
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(name);
    return QDir::temp().filePath(name + u'-' + QString::number(::getuid()));
}

std::optional<QJsonObject> SingleInstance::forward(const QString& serverPath, const QJsonObject& request,
                                                   int timeoutMilliseconds)
{
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (!socket.waitForConnected(1000))
        return std::nullopt;
    socket.write(line(request));
    if (!socket.waitForBytesWritten(timeoutMilliseconds))
        return std::nullopt;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMilliseconds)) {
            answer += socket.readAll();
            break;
        }
        answer += socket.readAll();
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer.trimmed());
    // An instance that listens but sends nothing usable still holds the store: the caller must
    // not open a second one, so an empty answer is an answer.
    return document.isObject() ? document.object() : QJsonObject();
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    // Another instance that answers keeps its socket. (Listening would not notice it: the
    // server binds in a private folder and renames the socket into place.)
    {
        QLocalSocket probe;
        probe.connectToServer(m_serverPath);
        if (probe.waitForConnected(500))
            return false;
    }
    // Nobody answers: a socket file left by an instance that ended abruptly is taken over.
    QLocalServer::removeServer(m_serverPath);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverPath)) {
        qCWarning(lcInstance).noquote() << "cannot listen for other launches:" << server->errorString();
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isSameUser(socket)) {
            qCWarning(lcInstance) << "refused a launch request from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket)
{
    // A request that never completes does not hold the connection for ever.
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, [socket] { socket->abort(); });
    timeout->start(10000);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, timeout] {
        if (socket->property("answered").toBool())
            return;
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        if (buffer.size() > maximumRequestBytes) {
            socket->abort();
            return;
        }
        const qsizetype end = buffer.indexOf('\n');
        if (end < 0) {
            socket->setProperty("buffer", buffer);
            return;
        }
        socket->setProperty("answered", true);
        timeout->stop();
        const QJsonDocument document = QJsonDocument::fromJson(buffer.left(end));
        QPointer<QLocalSocket> guard(socket);
        auto reply = [guard](const QJsonObject& answer) {
            if (!guard)
                return;
            guard->write(line(answer));
            guard->flush();
            guard->disconnectFromServer();
        };
        if (!document.isObject() || !m_handler) {
            reply(QJsonObject{{QStringLiteral("ok"), false}});
            return;
        }
        m_handler(document.object(), reply);
    });
}

} // namespace mirefell
