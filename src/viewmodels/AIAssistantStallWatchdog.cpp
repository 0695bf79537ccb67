// The stall watchdog around a provider's reply stream, and the streaming display helpers.

#include "viewmodels/AIAssistantViewModel.h"

#include "models/ai/AIProposalParser.h"
#include "services/ai/AIStream.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>

namespace mirefell {

using namespace mirefell::ai;

namespace {

// Forwards the chunks of a source stream into an output stream and fails the output when no
// chunk has arrived for longer than the timeout. It lives as a child of the output, so it goes
// when the consumer drops the output; the source (and its transfer) goes with it.
class StallForwarder final : public QObject {
public:
    // Both streams are connected before the closing forward(), which picks up chunks that were
    // already waiting and a source that had already ended, for which no further signal need come.
    StallForwarder(std::shared_ptr<AIStream> source, AIStream* output, double timeoutSeconds, int intervalMs)
        : QObject(output), m_source(std::move(source)), m_output(output), m_timeoutSeconds(timeoutSeconds)
    {
        // The clock starts now, not at the first chunk, so a source that never sends anything also
        // times out.
        m_lastChunk.start();
        connect(m_source.get(), &AIStream::changed, this, &StallForwarder::forward);
        connect(m_output, &AIStream::changed, this, &StallForwarder::outputChanged);
        connect(&m_timer, &QTimer::timeout, this, &StallForwarder::check);
        // The interval sets how late a stall is noticed: with a timeout of 60 s and a check every
        // 5 s, the output fails roughly 60 to 65 s after the last chunk.
        m_timer.start(intervalMs);
        forward();
    }

private:
    void forward()
    {
        if (m_stopped)
            return;
        // Chunks are passed on before the end is looked at, so those that arrive together with the
        // end still reach the consumer.
        for (auto& chunk : m_source->takeAvailable()) {
            m_lastChunk.restart();
            m_output->yield(std::move(chunk));
        }
        if (m_source->isFinished()) {
            // Stopping comes before ending the output, so that outputChanged(), if the ending
            // triggers it, finds m_stopped set and does not cancel a source that is already done.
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
            // The order matters: with m_stopped set first, a change signalled by the cancelled
            // source is ignored by forward(), which could otherwise end the output before the
            // stall error is set.
            stop();
            m_source->cancel();
            m_output->fail(AIServiceError::streamingError(
                QStringLiteral("Stream stalled \u2014 no data received for %1 seconds").arg(qint64(m_timeoutSeconds))));
        }
    }

    // Final: nothing sets m_stopped back, so the output is ended at most once from here.
    void stop()
    {
        m_stopped = true;
        m_timer.stop();
    }

    std::shared_ptr<AIStream> m_source;
    // Not owned: the output is this object's parent. A shared pointer here would form a cycle and
    // keep both alive.
    AIStream* m_output;
    double m_timeoutSeconds;
    QTimer m_timer;
    QElapsedTimer m_lastChunk;
    bool m_stopped = false;
};

} // namespace

std::shared_ptr<AIStream> AIAssistantViewModel::streamWithStallTimeout(std::shared_ptr<AIStream> source) const
{
    auto output = std::make_shared<AIStream>();
    // No delete is needed, since the output owns the forwarder as its child. The output may
    // already hold chunks, or be finished, when it is returned.
    new StallForwarder(std::move(source), output.get(), m_timings.streamStallTimeoutSeconds, m_timings.watchdogIntervalMs);
    return output;
}

QString AIAssistantViewModel::displayStreamingContent() const
{
    if (m_streamingContent.isEmpty())
        return QString();
    return stripProposalMarkers(m_streamingContent);
}

// For each marker pair, cuts out the complete blocks, then an opened block that has no end yet,
// then a trailing piece of an opening marker. The parser's own stripping runs last, over what
// remains.
QString AIAssistantViewModel::stripProposalMarkers(const QString& input)
{
    QString text = input;
    for (const auto& pair : AIProposalParser::allMarkerPairs) {
        const QString open = pair.start.toString();
        const QString close = pair.end.toString();
        while (true) {
            const qsizetype start = text.indexOf(open);
            if (start < 0)
                break;
            // The search starts behind the opening marker, so a stray closing marker before it is
            // not matched. With markers [[P]] and [[/P]], "a[[P]]x[[/P]]b" has start 1 and end 7;
            // removing 7 + 6 - 1 = 12 characters leaves "ab".
            const qsizetype end = text.indexOf(close, start + open.size());
            if (end < 0)
                break;
            text.remove(start, end + close.size() - start);
        }
        // An opening marker still present here has no closing one after it, so everything from it
        // on is a block still arriving.
        const qsizetype dangling = text.indexOf(open);
        if (dangling >= 0)
            text.truncate(dangling);
        if (text.endsWith(QStringLiteral("[[")) || (text.size() >= 2 && text.endsWith(QLatin1Char('[')))) {
            // The longest prefix is tried first so that the whole piece goes at once; stopping at
            // two characters leaves a single bracket of ordinary text alone.
            for (qsizetype length = open.size(); length >= 2; --length) {
                if (text.endsWith(QStringView(open).left(length))) {
                    text.chop(length);
                    break;
                }
            }
        }
    }
    return AIProposalParser::stripAllProposalMarkers(text).trimmed();
}

bool AIAssistantViewModel::computeIsDetectingProposals() const
{
    if (!m_isStreaming || m_streamingContent.isEmpty())
        return false;
    for (const auto& pair : AIProposalParser::allMarkerPairs) {
        const QString open = pair.start.toString();
        // Only the last opening marker of a pair is checked; if a closing one follows it, this
        // pair counts as closed.
        const qsizetype last = m_streamingContent.lastIndexOf(open);
        if (last >= 0 && m_streamingContent.indexOf(pair.end.toString(), last + open.size()) < 0)
            return true;
    }
    return AIProposalParser::hasUnclosedProposalMarker(m_streamingContent);
}

bool AIAssistantViewModel::isDetectingProposals()
{
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // Within 0.3 s of the last check the stored answer is returned without scanning the reply,
    // which grows with each chunk, so the answer can lag by that much.
    if (now - m_lastProposalCheckTime < 0.3)
        return m_cachedIsDetectingProposals;
    const bool result = computeIsDetectingProposals();
    m_lastProposalCheckTime = now;
    if (result != m_cachedIsDetectingProposals) {
        // Time and answer are both stored before the signal, so a slot that asks again at once
        // gets the new answer from the cache instead of starting another scan.
        m_cachedIsDetectingProposals = result;
        emit isDetectingProposalsChanged();
    }
    return result;
}

} // namespace mirefell
