#pragma once

// A small HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for tests of network clients. Each
// path answers from a script: a whole body, or pieces written one by one with delays (so events
// arrive split across packets), a redirect, a stall that never answers, or an answer held back
// until the test releases it. It records every request and notices a client that hangs up
// before the answer is complete.
//
// It runs on the test's own event loop: QCoro::waitFor or QTest::qWaitFor drive both sides.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QTcpSocket;

namespace mirefell::test {

struct ScriptedResponse {
    struct Piece {
        QByteArray data;
        int delayMs = 0; // wait before writing this piece
    };

    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // When set, the body is sent as these chunks (chunked transfer encoding) instead of `body`.
    std::vector<Piece> pieces;
    // Never answer (the client's time-out must end the request).
    bool stall = false;
    // Send the head and the pieces, then keep the connection open without ending the body.
    bool stallAfterPieces = false;
    // Keep the whole answer back until releaseHeldAnswers() (a reply that comes late on cue).
    bool held = false;

    static ScriptedResponse json(const QByteArray& body, int status = 200);
    static ScriptedResponse text(const QByteArray& body, int status = 200);
    // An event stream: each piece is written as it stands, `delayMs` apart.
    static ScriptedResponse events(const std::vector<QByteArray>& pieces, int delayMs = 0,
                                   const QByteArray& contentType = "text/event-stream");
    static ScriptedResponse redirect(const QByteArray& location, int status = 302);
    static ScriptedResponse stalled();
};

struct RecordedRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
};

class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

    LocalHttpServer();
    ~LocalHttpServer() override;

    // http://127.0.0.1:PORT followed by `path`.
    QUrl url(const QString& path = QString()) const;
    QString baseAddress() const { return url().toString(); }

    // Answers for a path ("/v1/models"): each request takes the next one; the last one repeats.
    void route(const QString& path, ScriptedResponse response);
    void route(const QString& path, std::vector<ScriptedResponse> responses);
    // Answers every path that has no route (404 when there is no handler either).
    void setFallback(Handler handler) { m_fallback = std::move(handler); }

    const QList<RecordedRequest>& requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    int requestCount(const QString& path) const { return int(requestsTo(path).size()); }
    // Connections the client closed before the answer was complete.
    int abortedConnections() const { return m_aborted; }
    // Sends the answers kept back (`held`), in the order their requests came.
    void releaseHeldAnswers();
    void clear() { m_requests.clear(); }

signals:
    void requestReceived(const QString& path);
    void clientAborted();

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const RecordedRequest& request);
    void answer(QTcpSocket* socket, ScriptedResponse response);
    void writePieces(QPointer<QTcpSocket> socket, std::shared_ptr<ScriptedResponse> response, std::size_t index);

    QTcpServer m_server;
    std::map<QString, std::deque<ScriptedResponse>> m_routes;
    Handler m_fallback;
    QList<RecordedRequest> m_requests;
    std::vector<std::pair<QPointer<QTcpSocket>, ScriptedResponse>> m_held;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QTcpSocket*, bool> m_complete;
    int m_aborted = 0;
};

} // namespace mirefell::test
