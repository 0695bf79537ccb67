/*
 * Feeds the body of an opened network reply, line by line, to a provider's handler and queues the
 * chunks that the handler yields. reading() connects the reply to the stream; arrivals go through
 * processBuffered() to the handler, which calls back into yield(), finish() or fail(). The first
 * ending sets m_finished, after which arrivals, yields and further endings are ignored. Queued
 * chunks outlive the end, so next() hands them out before it reports the result.
 * openReadingStream() judges the answer's head first and throws, without creating a stream, when
 * it is refused.
 */
#include "services/ai/providers/AIStream.h"

#include "platform/JsonLimits.h"

#include <qcoro/qcorosignal.h>

#include <QCoreApplication>

namespace mirefell::ai {

void StreamLineHandler::handleEnd(AIStream& stream)
{
    stream.finish();
}

std::exception_ptr StreamLineHandler::readFailure(const PlatformError& failure)
{
    return std::make_exception_ptr(AIServiceError::fromNetworkError(failure));
}

AIStream::AIStream() = default;

AIStream::~AIStream()
{
    stopTransfer();
}

std::shared_ptr<AIStream> AIStream::reading(OpenedStream opened, std::unique_ptr<StreamLineHandler> handler)
{
    auto stream = std::make_shared<AIStream>();
    stream->m_session = opened.session;
    stream->m_reply = opened.reply;
    stream->m_handler = std::move(handler);
    // m_reply is a QPointer, so it is also null when the reply has already been deleted. The
    // stream is then returned already failed, and the caller learns of it from next().
    if (!stream->m_reply) {
        stream->fail(cancelledError());
        return stream;
    }
    QObject::connect(stream->m_reply, &QNetworkReply::readyRead, stream.get(), &AIStream::onReadyRead);
    QObject::connect(stream->m_reply, &QNetworkReply::finished, stream.get(), &AIStream::onFinished);
    // Whatever arrived with the head is read on the next turn of the event loop, after the
    // caller has the stream in hand.
    QMetaObject::invokeMethod(stream.get(), [s = stream.get()] {
        // A reply that finished before the connections were made will not emit finished again, so
        // onFinished() is called by hand. If the signal does arrive before this queued call, the
        // first run clears m_reply and the second returns at once.
        if (s->m_reply && s->m_reply->isFinished())
            s->onFinished();
        else
            s->onReadyRead();
    }, Qt::QueuedConnection);
    return stream;
}

void AIStream::onReadyRead()
{
    if (m_finished || !m_reply)
        return;
    m_buffer += m_reply->readAll();
    processBuffered(false);
}

// Example: with "ab\r\ncd" buffered the newline is at 3, end steps back to 2, the handler gets
// "ab" and start becomes 4. The "cd" is kept for the next arrival, or handed over as the last line
// when atEnd is set.
void AIStream::processBuffered(bool atEnd)
{
    qsizetype start = 0;
    while (!m_finished) {
        const qsizetype newline = m_buffer.indexOf('\n', start);
        if (newline < 0)
            break;
        qsizetype end = newline;
        if (end > start && m_buffer.at(end - 1) == '\r')
            --end;
        if (end - start > json::untrustedMaxLineBytes) {
            failOverlongLine();
            break;
        }
        // The view points into m_buffer and holds only during the call, so a handler must copy
        // what it keeps.
        m_handler->handleLine(QByteArrayView(m_buffer).sliced(start, end - start), *this);
        start = newline + 1;
    }
    // A line whose break has not arrived is measured too; otherwise it could grow without bound
    // while waiting for one.
    if (!m_finished && m_buffer.size() - start > json::untrustedMaxLineBytes)
        failOverlongLine();
    if (m_finished) {
        m_buffer.clear();
        stopTransfer();
        return;
    }
    if (start > 0)
        m_buffer.remove(0, start);
    if (atEnd && !m_buffer.isEmpty()) {
        QByteArray last = std::exchange(m_buffer, {});
        if (last.endsWith('\r'))
            last.chop(1);
        m_handler->handleLine(last, *this);
    }
}

void AIStream::failOverlongLine()
{
    fail(AIServiceError::streamingError(
        QCoreApplication::translate("AIServiceError",
                                    "The reply sent a line longer than %1 MB, so it was stopped.")
            .arg(json::untrustedMaxLineBytes / (1024 * 1024))));
}

void AIStream::onFinished()
{
    if (m_finished || !m_reply)
        return;
    QNetworkReply* reply = m_reply;
    if (reply->error() != QNetworkReply::NoError) {
        if (AISession::cancelledByCaller(reply))
            fail(cancelledError());
        else
            fail(m_handler->readFailure(transportFailure(reply)));
        return;
    }
    m_buffer += reply->readAll();
    processBuffered(true);
    if (!m_finished)
        m_handler->handleEnd(*this);
    // A handler whose handleEnd() leaves the stream open would keep next() waiting for ever, so
    // the end is forced here.
    if (!m_finished)
        finish();
}

void AIStream::stopTransfer()
{
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        // Clearing the member and disconnecting both come before abort(), which emits finished
        // synchronously and would otherwise re-enter onFinished() while the stream is being
        // stopped or destroyed.
        m_reply = nullptr;
        reply->disconnect(this);
        if (reply->isRunning()) {
            reply->setProperty("mirefell.cancelled", true);
            reply->abort();
        }
        reply->deleteLater();
    }
}

void AIStream::yield(AIStreamChunk chunk)
{
    if (m_finished)
        return;
    m_chunks.push_back(std::move(chunk));
    m_pulse.fire();
    emit changed();
}

void AIStream::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    stopTransfer();
    m_pulse.fire();
    emit changed();
}

void AIStream::fail(std::exception_ptr failure)
{
    if (m_finished)
        return;
    m_failure = std::move(failure);
    m_finished = true;
    stopTransfer();
    m_pulse.fire();
    emit changed();
}

void AIStream::cancel()
{
    fail(cancelledError());
}

std::deque<AIStreamChunk> AIStream::takeAvailable()
{
    return std::exchange(m_chunks, {});
}

QCoro::Task<std::optional<AIStreamChunk>> AIStream::next()
{
    // The condition is tested again after each pulse, since takeAvailable() may have emptied the
    // queue in between. The coroutine does not own the stream, so the caller must keep it alive,
    // as collect() does with its by-value pointer.
    while (m_chunks.empty() && !m_finished)
        co_await m_pulse.wait();
    if (!m_chunks.empty()) {
        AIStreamChunk chunk = std::move(m_chunks.front());
        m_chunks.pop_front();
        co_return chunk;
    }
    if (m_failure)
        std::rethrow_exception(m_failure);
    co_return std::nullopt;
}

QString AIStream::Collected::text() const
{
    QString text;
    for (const auto& chunk : chunks)
        text += chunk.content;
    return text;
}

QCoro::Task<AIStream::Collected> AIStream::collect(std::shared_ptr<AIStream> stream)
{
    Collected collected;
    try {
        while (auto chunk = co_await stream->next())
            collected.chunks.push_back(std::move(*chunk));
    } catch (...) {
        collected.failure = std::current_exception();
    }
    co_return collected;
}

// ---- opening a provider's stream ----------------------------------------------------------------

namespace {

bool accepted(const StreamStatusRules& rules, int status)
{
    return rules.acceptsAnySuccess ? status >= 200 && status <= 299 : status == 200;
}

// Stops the transfer of an answer that will not be read.
void discard(OpenedStream& opened)
{
    if (opened.reply) {
        opened.reply->abort();
        opened.reply->deleteLater();
    }
}

} // namespace

QCoro::Task<std::shared_ptr<AIStream>> openReadingStream(std::shared_ptr<AISession> session, HttpRequest request,
                                                       StreamStatusRules rules,
                                                       std::unique_ptr<StreamLineHandler> handler)
{
    auto opening = openStream(std::move(session), std::move(request));
    OpenedStream opened = co_await std::move(opening);
    if (!opened.isHTTP) {
        discard(opened);
        throw AIServiceError(AIServiceError::Kind::invalidResponse);
    }
    if (!accepted(rules, opened.statusCode)) {
        // Tested before bodyFailure, so with rateLimitOn429 set that function is not asked about a
        // 429.
        if (rules.rateLimitOn429 && opened.statusCode == 429) {
            discard(opened);
            throw AIServiceError::rateLimited(rules.model);
        }
        if (rules.bodyFailure) {
            auto reading = readErrorBody(opened);
            const QByteArray body = co_await std::move(reading);
            throw rules.bodyFailure(opened.statusCode, body);
        }
        discard(opened);
        throw AIServiceError::httpError(opened.statusCode, std::nullopt);
    }
    co_return AIStream::reading(opened, std::move(handler));
}

} // namespace mirefell::ai
