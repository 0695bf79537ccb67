// The stall watchdog around a provider's reply stream.

#include "services/ai/chat/AIChatTurnRunner.h"

#include "services/ai/providers/AIStream.h"

#include <QElapsedTimer>
#include <QTimer>

namespace mirefell::ai {

namespace {

// Forwards the chunks of a source stream into an output stream and fails the output when no
// chunk has arrived for longer than the timeout. It lives as a child of the output, so it goes
// when the consumer drops the output; the source (and its transfer) goes with it.
class StallForwarder final : public QObject {
public:
    StallForwarder(std::shared_ptr<AIStream> source, AIStream* output, double timeoutSeconds, int intervalMs)
        : QObject(output), m_source(std::move(source)), m_output(output), m_timeoutSeconds(timeoutSeconds)
    {
        m_lastChunk.start();
        connect(m_source.get(), &AIStream::changed, this, &StallForwarder::forward);
        connect(m_output, &AIStream::changed, this, &StallForwarder::outputChanged);
        connect(&m_timer, &QTimer::timeout, this, &StallForwarder::check);
        m_timer.start(intervalMs);
        forward();
    }

private:
    void forward()
    {
        if (m_stopped) {
            // A chunk after the forwarding stopped ends an output that is still open as cancelled.
            if (!m_source->takeAvailable().empty())
                m_output->fail(std::make_exception_ptr(cancelledError()));
            return;
        }
        for (auto& chunk : m_source->takeAvailable()) {
            m_lastChunk.restart();
            m_output->yield(std::move(chunk));
        }
        if (m_source->isFinished()) {
            stop();
            if (m_source->hasFailed())
                m_output->fail(m_source->failure());
            else
                m_output->finish();
        }
    }

    void outputChanged()
    {
        // The consumer stopped listening (or the output ended): the source stops too.
        if (m_output->isFinished() && !m_stopped) {
            stop();
            m_source->cancel();
        }
    }

    void check()
    {
        if (m_stopped)
            return;
        const double idle = double(m_lastChunk.elapsed()) / 1000.0;
        if (idle > m_timeoutSeconds) {
            stop();
            m_source->cancel();
            m_output->fail(AIServiceError::streamingError(
                QStringLiteral("Stream stalled \u2014 no data received for %1 seconds").arg(qint64(m_timeoutSeconds))));
        }
    }

    void stop()
    {
        m_stopped = true;
        m_timer.stop();
    }

    std::shared_ptr<AIStream> m_source;
    AIStream* m_output;
    double m_timeoutSeconds;
    QTimer m_timer;
    QElapsedTimer m_lastChunk;
    bool m_stopped = false;
};

} // namespace

std::shared_ptr<AIStream> AIChatTurnRunner::streamWithStallTimeout(std::shared_ptr<AIStream> source) const
{
    auto output = std::make_shared<AIStream>();
    new StallForwarder(std::move(source), output.get(), m_timings.streamStallTimeoutSeconds, m_timings.watchdogIntervalMs);
    return output;
}

} // namespace mirefell::ai
