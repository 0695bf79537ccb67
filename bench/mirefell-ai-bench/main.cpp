// Streaming speed of the provider clients against a local server: a 1 MB reply in 4,000 events,
// in the OpenAI-compatible (chat-completions) and the Anthropic framing. Prints
//   first-chunk/<framing>  seconds from the request to the first chunk, less the server's delay
//   stream-1mb/<framing>   seconds from the request to the end of the parsed stream
//   peak-rss-mb            the process's peak resident memory after all runs
// and the same stream at 8 MB, whose peak memory should match the 1 MB one.

#include "services/ai/providers/AnthropicService.h"
#include "services/ai/providers/ModelCache.h"
#include "services/ai/providers/OpenAICompatibleLocalService.h"

#include "platform/Settings.h"
#include "support/BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace mirefell;
using namespace mirefell::ai;

namespace {

// Used twice: the server waits this long before answering, and measure() takes it off the
// first-chunk time. Both must use the same value.
constexpr int serverDelayMs = 20;

// A reply made of an opening, one event line repeated, and a closing.
struct EventBody {
    QByteArray opening;
    QByteArray line;
    int count = 0;
    QByteArray closing;
    // Announced as the Content-Length, so it must equal exactly what answer() writes: the opening,
    // `count` copies of the line, and the closing.
    qsizetype size() const { return opening.size() + line.size() * count + closing.size(); }
};

// Answers every request after `serverDelayMs` with the event stream, writing it as the socket
// drains so the server never holds the whole reply (the measured memory is the client's).
class StreamServer : public QObject {
public:
    explicit StreamServer(EventBody body) : m_body(std::move(body))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // A request may arrive in several pieces. Each connection collects them in its own
                // buffer, which the lambda's shared pointer keeps alive between signals.
                auto received = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                    *received += socket->readAll();
                    const qsizetype head = received->indexOf("\r\n\r\n");
                    if (head < 0)
                        return;
                    // Header names are case-insensitive, so the search runs on a lower-cased copy
                    // of the head.
                    const QByteArray lower = received->left(head).toLower();
                    const qsizetype at = lower.indexOf("content-length:");
                    const qsizetype length = at < 0 ? 0 : lower.mid(at + 15, lower.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                    // The 4 is the blank line's "\r\n\r\n". With a head of 100 bytes and a body of
                    // 50, the answer waits until 154 bytes are in.
                    if (received->size() < head + 4 + length)
                        return;
                    socket->disconnect(this);
                    // With the socket as context, the timer's call is dropped if the socket is
                    // destroyed before the delay is over.
                    QTimer::singleShot(serverDelayMs, socket, [this, socket] { answer(socket); });
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system choose a free port, which address() then reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void answer(QTcpSocket* socket)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nContent-Length: "
                      + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body.opening);
        // The count is shared because refill is copied into the signal connection and outlives
        // this call; both copies must advance the same number.
        auto written = std::make_shared<int>(0);
        auto refill = [this, socket, written] {
            // At most about 256 KB waits in the socket. Each bytesWritten signal tops it up again,
            // so even the 8 MB reply is never queued whole.
            while (socket->bytesToWrite() < 256 * 1024 && *written < m_body.count) {
                socket->write(m_body.line);
                ++*written;
            }
            // bytesWritten keeps firing while the tail drains, after the last line has been
            // counted. The property makes sure the closing is written once only.
            if (*written == m_body.count && socket->property("closed").isNull()) {
                socket->setProperty("closed", true);
                socket->write(m_body.closing);
                // disconnectFromHost() lets pending data go out before it closes, so the closing
                // events still reach the client.
                socket->disconnectFromHost();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, refill);
        refill();
    }

    QTcpServer m_server;
    EventBody m_body;
};

EventBody openAICompatibleBody(qsizetype totalBytes, int events)
{
    // The division rounds down: 1,048,576 bytes over 4,000 events gives 262 characters each. The
    // event framing comes on top of that size.
    const QByteArray text(totalBytes / events, 'a');
    return {QByteArray(), "data: {\"choices\":[{\"delta\":{\"content\":\"" + text + "\"}}]}\n\n", events,
            "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":1,\"completion_tokens\":2}}\n\ndata: [DONE]\n\n"};
}

// Same text size per event as the other framing, but each event also carries its name and type, so
// the whole reply is larger for the same totalBytes.
EventBody anthropicBody(qsizetype totalBytes, int events)
{
    const QByteArray text(totalBytes / events, 'a');
    return {"event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"usage\":{\"input_tokens\":1}}}\n\n",
            "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
            "\"delta\":{\"type\":\"text_delta\",\"text\":\"" + text + "\"}}\n\n",
            events,
            "data: {\"type\":\"message_delta\",\"usage\":{\"output_tokens\":2}}\n\ndata: {\"type\":\"message_stop\"}\n\n"};
}

struct Timing {
    double firstChunk = 0;
    double whole = 0;
    qsizetype characters = 0;
};

// The client is taken by value so that the coroutine's frame shares ownership of it across every
// suspension.
QCoro::Task<Timing> measure(std::shared_ptr<AIServiceProtocol> client)
{
    Timing timing;
    QElapsedTimer timer;
    timer.start();
    // The request is built before the await: g++ 12 cannot keep a braced temporary alive inside
    // an awaited call.
    std::vector<ChatMessageData> messages;
    messages.push_back(ChatMessageData(MessageRole::user, "Go"));
    const AIChatRequest request(messages, "bench-model");
    auto opening = client->stream(request);
    auto stream = co_await std::move(opening);
    bool first = true;
    // next() gives an empty result at the end of the stream, which ends the loop; the whole time
    // is read only after that.
    while (auto chunk = co_await stream->next()) {
        if (first) {
            // The delay is taken off here only; the whole time below still includes its 20 ms.
            timing.firstChunk = double(timer.nsecsElapsed()) / 1e9 - serverDelayMs / 1000.0;
            first = false;
        }
        timing.characters += chunk->content.size();
    }
    timing.whole = double(timer.nsecsElapsed()) / 1e9;
    co_return timing;
}

// Takes a copy because it sorts. The list must not be empty; seven runs give the fourth smallest
// value, and an even count gives the upper of the two middle ones.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// On Linux ru_maxrss is in kilobytes. It is a high-water mark for the whole process and never goes
// down, so the order of the runs in main decides what each reading covers.
double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

APIKeyProvider fixedKey()
{
    return []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("bench-key"); };
}

void run(const char* framing, const char* size, const EventBody& body, bool anthropic, int rounds)
{
    // One server serves all rounds, but each round creates its own client, so no client state
    // carries over from one timing to the next.
    StreamServer server(body);
    std::vector<double> first, whole;
    for (int i = 0; i < rounds; ++i) {
        std::shared_ptr<AIServiceProtocol> client;
        if (anthropic)
            client = AnthropicService::create(QUrl(server.address() + "/v1"), {}, fixedKey());
        else
            client = OpenAICompatibleLocalService::create(server.address(), {}, fixedKey());
        // Client and server share this thread. waitFor() runs an event loop while it waits, and
        // that loop is also what lets the server answer.
        const auto timing = QCoro::waitFor(measure(client));
        first.push_back(timing.firstChunk);
        whole.push_back(timing.whole);
    }
    std::printf("first-chunk/%s %.6f\n", framing, median(first));
    std::printf("stream-%s/%s %.6f\n", size, framing, median(whole));
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    auto settings = Settings::inMemory();
    // The cache refers to the settings and is shared through a plain pointer, so both must stay
    // alive until the last run is over.
    ModelCache cache(*settings);
    ModelCache::setShared(&cache);

    const qsizetype oneMB = bench::sized(1024 * 1024, 64 * 1024);
    const int runs = bench::sized(7, 1);
    run("openai-compatible", "1mb", openAICompatibleBody(oneMB, bench::sized(4000, 250)), false, runs);
    run("anthropic", "1mb", anthropicBody(oneMB, bench::sized(4000, 250)), true, runs);
    // Must be read before the 8 MB run, which could raise the peak for good.
    std::printf("peak-rss-mb %.1f\n", peakRssMb());
    // Bytes and events both grow eightfold, so an event still holds 262 characters and only the
    // length of the stream differs.
    run("openai-compatible", "8mb", openAICompatibleBody(8 * oneMB, bench::sized(32000, 2000)), false, bench::sized(3, 1));
    std::printf("peak-rss-mb-after-8mb %.1f\n", peakRssMb());
    return 0;
}
