#include "app/SingleInstance.h"

#include "platform/AppIdentity.h"
#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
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

// The socket's folder must be ours alone: whoever may write there can put a listener of their own
// in the socket's place and take the requests of every launch. It is ours alone when it is a
// real folder (not a link), owned by us, that no one else may enter. When `repair` is set, a
// missing folder is created that way and a folder of ours that others may enter is closed to
// them; a folder of another user is never used.
bool isPrivateFolder(const QString& folder, bool repair)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) {
        if (errno != ENOENT || !repair)
            return false;
        if (::mkdir(path.constData(), 0700) != 0 || ::lstat(path.constData(), &info) != 0)
            return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        qCWarning(lcInstance).noquote() << "the folder of the launch socket is not a folder of this user:" << folder;
        return false;
    }
    if ((info.st_mode & 0077) == 0)
        return true;
    if (!repair) {
        qCWarning(lcInstance).noquote() << "the folder of the launch socket is open to other users:" << folder;
        return false;
    }
    return ::chmod(path.constData(), 0700) == 0;
}

QString folderOf(const QString& serverPath)
{
    return QFileInfo(serverPath).absolutePath();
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
    // The folder itself, not a link to it: the folder's owner and mode are checked before use.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(QFileInfo(runtime).canonicalFilePath()).filePath(name);
    // Without a runtime folder, a folder of our own in the temporary folder (made by listen()).
    const QString folder = QString::fromLatin1(AppIdentity::organizationDomain) + u'-' + QString::number(::geteuid());
    return QDir(QDir::temp().filePath(folder)).filePath(name);
}

std::optional<QJsonObject> SingleInstance::forward(const QString& serverPath, const QJsonObject& request,
                                                   int timeoutMilliseconds)
{
    // The request may carry a note's text: it goes only to a listener of this user, in a folder
    // no one else can write to.
    if (!isPrivateFolder(folderOf(serverPath), false))
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (!socket.waitForConnected(1000))
        return std::nullopt;
    if (!isSameUser(&socket)) {
        qCWarning(lcInstance) << "the launch socket is held by another user; the request is not sent";
        socket.abort();
        return std::nullopt;
    }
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
    if (!isPrivateFolder(folderOf(m_serverPath), true)) {
        qCWarning(lcInstance).noquote() << "not listening for other launches: no private folder for the socket";
        return false;
    }
    // Another instance that answers keeps its socket. (Listening would not notice it: the
    // server binds in a private folder and renames the socket into place.)
    {
        QLocalSocket probe;
        probe.connectToServer(m_serverPath);
        if (probe.waitForConnected(500) && isSameUser(&probe))
            return false;
    }
    // Nobody of ours answers: a socket file left by an instance that ended abruptly is taken over.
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
