/*
 * Serves scripted HTTP answers over loopback sockets, one request per connection. Bytes gather in
 * m_buffers until a whole request has arrived; it is then recorded, announced by signal and
 * matched to a route, the fallback or a 404. The chosen answer is dropped (a stall), parked in
 * m_held, or written as one body or as timed chunks. m_buffers and m_complete carry each
 * connection's progress, and the disconnect handler reads both to tell a finished exchange from a
 * client that hung up. Everything runs in signal handlers and timers, so the thread's event loop
 * must keep turning.
 */
#include "support/LocalHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace mirefell::test {

ScriptedResponse ScriptedResponse::json(const QByteArray& body, int status)
{
    ScriptedResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    return r;
}

ScriptedResponse ScriptedResponse::text(const QByteArray& body, int status)
{
    ScriptedResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/plain"));
    return r;
}

// The delay applies to the first piece too: three pieces at 50 ms leave about 50, 100 and 150 ms
// after the head. With no pieces the answer goes out as an empty body with a Content-Length.
ScriptedResponse ScriptedResponse::events(const std::vector<QByteArray>& pieces, int delayMs,
                                          const QByteArray& contentType)
{
    ScriptedResponse r;
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    for (const auto& piece : pieces)
        r.pieces.push_back({piece, delayMs});
    return r;
}

ScriptedResponse ScriptedResponse::redirect(const QByteArray& location, int status)
{
    ScriptedResponse r;
    r.status = status;
    r.headers.append(std::pair<QByteArray, QByteArray>("Location", location));
    return r;
}

ScriptedResponse ScriptedResponse::stalled()
{
    ScriptedResponse r;
    r.stall = true;
    return r;
}

LocalHttpServer::LocalHttpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
    // Port 0 lets the system pick a free port; url() reads the chosen one back from the socket, so
    // servers in parallel tests don't collide.
    m_server.listen(QHostAddress::LocalHost, 0);
}

LocalHttpServer::~LocalHttpServer()
{
    m_server.close();
    // The connections go first, unheard: a socket closing later would run its handlers against
    // members already destroyed.
    auto sockets = findChildren<QTcpSocket*>();
    // Sockets handed out by nextPendingConnection() are children of m_server, not of this object,
    // so both are searched. All are disconnected before the first one is deleted.
    sockets += m_server.findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets)
        socket->disconnect(this);
    for (QTcpSocket* socket : sockets)
        delete socket;
}

QUrl LocalHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LocalHttpServer::route(const QString& path, ScriptedResponse response)
{
    // Replaces whatever was left of an earlier script for this path. A single entry is never
    // popped, so it answers every request.
    m_routes[path] = {std::move(response)};
}

void LocalHttpServer::route(const QString& path, std::vector<ScriptedResponse> responses)
{
    m_routes[path] = std::deque<ScriptedResponse>(responses.begin(), responses.end());
}

QList<RecordedRequest> LocalHttpServer::requestsTo(const QString& path) const
{
    QList<RecordedRequest> found;
    for (const auto& request : m_requests)
        if (request.path == path)
            found.append(request);
    return found;
}

void LocalHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_complete[socket] = false;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // An abort counts only once the request was read in full, which the marker in
            // m_buffers shows. A client that leaves halfway through sending its request still has
            // plain bytes there and is not counted; one that leaves a stalled or held answer is.
            if (m_complete.contains(socket) && !m_complete.value(socket) && m_buffers.contains(socket)) {
                // The request was read and the answer not finished: the client hung up.
                if (m_buffers.value(socket) == QByteArray("\x01answering")) {
                    ++m_aborted;
                    emit clientAborted();
                }
            }
            m_buffers.remove(socket);
            m_complete.remove(socket);
            // The socket is still emitting this signal, so its deletion waits for the event loop.
            socket->deleteLater();
        });
    }
}

void LocalHttpServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    // The marker's first byte can't begin an HTTP method, so it can't be mistaken for request
    // data. Later bytes on this connection are left unread.
    if (buffer.startsWith('\x01'))
        return; // already answering this connection
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    const QUrl target(QString::fromUtf8(first.value(1)));
    // Routes match on the path alone: "/v1/models?limit=5" is looked up as "/v1/models", and the
    // query is kept apart.
    request.path = target.path();
    request.query = QUrlQuery(target.query());
    qsizetype contentLength = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A repeated header keeps its last value, since insert() replaces. Names are lowered here
        // because RecordedRequest looks them up in lower case.
        request.headers.insert(name, value);
        if (name == "content-length")
            contentLength = value.toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n". With headEnd at 60 and a Content-Length of 10, nothing
    // happens before 74 bytes are in; until then the buffer stays as it is and the next readyRead
    // parses it again from the start.
    if (buffer.size() < headEnd + 4 + contentLength)
        return;
    request.body = buffer.mid(headEnd + 4, contentLength);
    // Set before the signal and the answer, because answering may close the socket and run the
    // disconnect handler, which looks for this marker.
    buffer = QByteArray("\x01answering");
    m_requests.append(request);
    emit requestReceived(request.path);
    respond(socket, request);
}

static QByteArray reasonPhrase(int status)
{
    // Statuses not listed, such as 503, get a placeholder phrase; clients act on the number.
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

void LocalHttpServer::respond(QTcpSocket* socket, const RecordedRequest& request)
{
    ScriptedResponse response;
    auto route = m_routes.find(request.path);
    if (route != m_routes.end() && !route->second.empty()) {
        // Copied, not moved, because the last entry stays in the queue to repeat. A script of 500
        // then 200 fails the first request and answers 200 from then on. A route given an empty
        // list falls through to the fallback.
        response = route->second.front();
        if (route->second.size() > 1)
            route->second.pop_front();
    } else if (m_fallback) {
        response = m_fallback(request);
    } else {
        response = ScriptedResponse::text("no route", 404);
    }
    // The socket stays open with m_complete false, so the client's own time-out shows up as an
    // abort.
    if (response.stall)
        return;
    if (response.held) {
        m_held.emplace_back(socket, std::move(response));
        return;
    }
    answer(socket, std::move(response));
}

void LocalHttpServer::releaseHeldAnswers()
{
    // The list is emptied before any answer is written, so a request that arrives meanwhile and is
    // held joins a fresh list and not the one being walked. Clients that have gone are skipped:
    // the QPointer is null once the socket is deleted.
    for (auto& [socket, response] : std::exchange(m_held, {}))
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            answer(socket, std::move(response));
}

void LocalHttpServer::answer(QTcpSocket* socket, ScriptedResponse response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // Pieces decide the framing: when there are any, `body` is ignored.
    const bool chunked = !response.pieces.empty();
    if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (!chunked) {
        socket->write(response.body);
        // Must come before disconnectFromHost(), which can emit disconnected at once; the handler
        // would otherwise count a finished answer as an abort.
        m_complete[socket] = true;
        socket->disconnectFromHost();
        return;
    }
    // Pushes the head out now, so the client sees the status and headers before the first delay.
    // The response is then shared, because the timers outlive this call.
    socket->flush();
    writePieces(socket, std::make_shared<ScriptedResponse>(std::move(response)), 0);
}

void LocalHttpServer::writePieces(QPointer<QTcpSocket> socket, std::shared_ptr<ScriptedResponse> response,
                                  std::size_t index)
{
    // Pieces without a delay go out back to back; a delay hands the rest to a timer.
    for (;; ++index) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        // Past the last piece, a zero-length chunk ends the body. With stallAfterPieces it is
        // withheld, so the client goes on waiting and its hang-up counts as an abort.
        if (index == response->pieces.size()) {
            if (response->stallAfterPieces)
                return;
            socket->write("0\r\n\r\n");
            m_complete[socket] = true;
            socket->disconnectFromHost();
            return;
        }
        const auto& piece = response->pieces[index];
        if (piece.delayMs > 0)
            break;
        // The size goes out in hexadecimal: 26 bytes are announced as "1a". An empty piece is
        // skipped, since a chunk of size 0 would end the body early; it still serves as a pure
        // delay.
        if (!piece.data.isEmpty())
            socket->write(QByteArray::number(piece.data.size(), 16) + "\r\n" + piece.data + "\r\n");
        socket->flush();
    }
    // Having `this` as context drops the timer if the server is destroyed first. The socket may
    // close during the wait, so it is checked again before writing.
    QTimer::singleShot(response->pieces[index].delayMs, this, [this, socket, response, index] {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        const QByteArray& data = response->pieces[index].data;
        if (!data.isEmpty())
            socket->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
        socket->flush();
        writePieces(socket, response, index + 1);
    });
}

} // namespace mirefell::test
