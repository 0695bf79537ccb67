#pragma once

// The HTTP session of a provider client: one network access manager with the session's
// time-outs and redirect rule, and a record of the transfers it runs so that invalidating the
// session cancels them all and refuses new ones.
//
// Time-outs work as a URL session's do: the request time-out is the longest wait for data
// (a request may shorten it for itself), the resource time-out bounds a whole transfer.
// A session that refuses redirects hands the 3xx answer itself to its caller. Any other session
// follows a redirect only to the same scheme, host and port, so the keys in a request's headers
// never reach another server; a redirect elsewhere fails the request with an HTTP error of its
// 3xx status that says it was not followed.

#include "services/ai/providers/AIServiceTypes.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>

namespace mirefell::ai {

struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The longest wait for data of this request, in seconds; 0 takes the session's.
    double timeoutSeconds = 0;

    void setHeader(const QByteArray& name, const QByteArray& value);
};

struct HttpResponse {
    bool isHTTP = false;
    int statusCode = 0;
    QByteArray body;
};

class AISession : public QObject {
    Q_OBJECT
public:
    struct Configuration {
        double requestTimeoutSeconds = 60;
        double resourceTimeoutSeconds = 604800;
        bool refuseRedirects = false;
    };

    explicit AISession(Configuration configuration, QObject* parent = nullptr);
    ~AISession() override;
    static std::shared_ptr<AISession> create(Configuration configuration);

    const Configuration& configuration() const { return m_configuration; }

    // Starts a transfer; throws PlatformError (cancelled) once the session is invalidated.
    QNetworkReply* start(const HttpRequest& request);
    // Cancels every running transfer and refuses new ones. May be called more than once.
    void invalidate();

    // The longest wait for data, in seconds, of each running transfer, in no particular order.
    // A request's own wait holds for the whole transfer, a streamed body included.
    QList<double> dataWaits() const;

    // Why a finished transfer failed, for the error shown to the author.
    static bool timedOut(const QNetworkReply* reply);
    static bool cancelledByCaller(const QNetworkReply* reply);

private:
    Configuration m_configuration;
    QSet<QNetworkReply*> m_running;
    bool m_invalidated = false;
    // Last, so its transfers go before the record of them.
    QNetworkAccessManager m_network;
};

// Callers await fetch() and openStream() in a statement of their own, the request built as a
// named value first: g++ 12 destroys by-value arguments of a coroutine called inside a co_await
// expression twice.
//
// The whole exchange: waits for the body and returns the answer. A transfer that produced no
// HTTP answer (no connection, time-out, cancellation) throws PlatformError.
QCoro::Task<HttpResponse> fetch(std::shared_ptr<AISession> session, HttpRequest request);

// An opened exchange whose body is still arriving.
struct OpenedStream {
    std::shared_ptr<AISession> session;
    QPointer<QNetworkReply> reply;
    bool isHTTP = false;
    int statusCode = 0;
};

// Waits for the answer's head (or its end) and returns it with the body still open.
QCoro::Task<OpenedStream> openStream(std::shared_ptr<AISession> session, HttpRequest request);

// Reads the body of an opened exchange until it ends or more than `limit` bytes are held
// (the byte that passes the limit is the last one kept), then cancels the transfer.
QCoro::Task<QByteArray> readErrorBody(OpenedStream& opened, qsizetype limit = 4096);

// The platform failure of a finished transfer without an HTTP answer.
PlatformError transportFailure(const QNetworkReply* reply);

// Builds the URL of `path` (one or more segments, "/"-separated) under `base`, keeping the
// base's own path; a query is added from `query`.
QUrl appendingPath(const QUrl& base, const QString& path,
                   const QList<std::pair<QString, QString>>& query = {});

} // namespace mirefell::ai
