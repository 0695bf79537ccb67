#pragma once

// A streamed reply: the chunks of AIStreamChunk that a provider client reads from the body,
// buffered without limit, ending normally or with a failure.
//
// The client returns the stream as soon as the answer's head is known; the body is then read
// line by line on the event loop as it arrives (a partial line waits for the rest of it, so an
// event split across network packets is read whole). Only the partial line is held, so memory
// stays flat however long the reply is; a line longer than json::untrustedMaxLineBytes ends the
// stream with a streaming error and cancels the transfer.
//
// The consumer awaits next() or listens to changed() and takes what is buffered. When it stops
// listening (cancel(), or it drops the stream) the transfer is cancelled; a session that is
// invalidated ends the stream with AIServiceError::cancelled.

#include "services/ai/providers/AISession.h"
#include "services/ai/providers/AIServiceTypes.h"

#include "platform/AsyncPulse.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace mirefell::ai {

class AIStream;

// Turns the lines of one provider's streamed body into chunks.
class StreamLineHandler {
public:
    virtual ~StreamLineHandler() = default;
    // One line of the body, without its line break. May yield, finish or fail the stream.
    virtual void handleLine(QByteArrayView line, AIStream& stream) = 0;
    // The body ended without the handler finishing the stream.
    virtual void handleEnd(AIStream& stream);
    // Reading the body failed (not by cancellation): by default a network error carrying the
    // transport's description.
    virtual std::exception_ptr readFailure(const PlatformError& failure);
};

class AIStream : public QObject {
    Q_OBJECT
public:
    AIStream();
    ~AIStream() override;

    // Starts reading the body of `opened` with `handler`.
    static std::shared_ptr<AIStream> reading(OpenedStream opened, std::unique_ptr<StreamLineHandler> handler);

    // ---- consumer ----
    // The next chunk; nullopt after a normal end; throws the stream's failure after the
    // chunks that came before it.
    QCoro::Task<std::optional<AIStreamChunk>> next();
    // Chunks buffered now, without waiting.
    std::deque<AIStreamChunk> takeAvailable();
    bool isFinished() const { return m_finished; }
    bool hasFailed() const { return bool(m_failure); }
    std::exception_ptr failure() const { return m_failure; }
    // Stops listening: cancels the transfer; nothing more arrives.
    void cancel();

    // ---- producer ----
    void yield(AIStreamChunk chunk);
    void finish();
    void fail(std::exception_ptr failure);
    template <class E>
    void fail(const E& error) { fail(std::make_exception_ptr(error)); }

    // Every chunk of a stream, for tools and tests: the chunks and the failure, if any.
    struct Collected {
        std::vector<AIStreamChunk> chunks;
        std::exception_ptr failure;
        QString text() const;
    };
    static QCoro::Task<Collected> collect(std::shared_ptr<AIStream> stream);

signals:
    // A chunk was buffered or the stream ended.
    void changed();

private:
    void onReadyRead();
    void onFinished();
    void processBuffered(bool atEnd);
    void failOverlongLine();
    void stopTransfer();

    std::deque<AIStreamChunk> m_chunks;
    std::exception_ptr m_failure;
    bool m_finished = false;
    bool m_failureDelivered = false;
    std::shared_ptr<AISession> m_session;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<StreamLineHandler> m_handler;
    QByteArray m_buffer;
    AsyncPulse m_pulse;
};

// How a provider judges the head of a streamed answer before its body is read. A transfer without
// an HTTP answer fails with AIServiceError::invalidResponse; a status the rules do not accept
// fails as they say, its transfer stopped.
struct StreamStatusRules {
    // Any 2xx status opens the stream; otherwise 200 alone does.
    bool acceptsAnySuccess = false;
    // A 429 fails with AIServiceError::rateLimited(model) at once, its body unread.
    bool rateLimitOn429 = true;
    // The model a rate-limit failure names.
    QString model;
    // Set: the refused answer's body (up to 4 KiB) is read and this makes its failure. Otherwise
    // the failure is AIServiceError::httpError(status) without a message, the body unread.
    std::function<AIServiceError(int status, const QByteArray& body)> bodyFailure;
};

// The one step every streaming provider takes: opens `request` on `session` (whose redirect rule
// applies as for any request) and, when the answer's head passes `rules`, reads its body with
// `handler`. Await it in a statement of its own, as openStream().
QCoro::Task<std::shared_ptr<AIStream>> openReadingStream(std::shared_ptr<AISession> session, HttpRequest request,
                                                       StreamStatusRules rules,
                                                       std::unique_ptr<StreamLineHandler> handler);

// The failure a stream ends with when its transfer was cancelled.
inline AIServiceError cancelledError() { return AIServiceError(AIServiceError::Kind::cancelled); }

} // namespace mirefell::ai
