// The on-device model's costs on this side of the server: reading a 16 KB JSON reply, and one
// availability probe of a local server that answers at once. Prints "name seconds" lines
// (medians). The proofreading figures follow once selection proofreading exists.

#include "services/ai/LocalServerOnDeviceModel.h"
#include "services/proofreading/OnDeviceProofreadingReplies.h"

#include "support/BenchFigures.h"
#include "support/LocalHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcoro/qcorotask.h>

using namespace mirefell;

namespace {

// A JSON reply of exactly `bytes` bytes: eight edits, the last replacement padded.
QString replyOfSize(qsizetype bytes)
{
    auto build = [](const QString& padding) {
        QStringList edits;
        for (int i = 0; i < 8; ++i)
            edits << QStringLiteral(R"({"original":"teh %1","replacement":"the %1%2","category":"spelling"})")
                         .arg(i)
                         .arg(i == 7 ? padding : QString());
        return QStringLiteral("{\"edits\":[") + edits.join(QLatin1Char(',')) + QStringLiteral("]}");
    };
    const qsizetype base = build(QString()).toUtf8().size();
    return build(QString(bytes - base, QLatin1Char('x')));
}

double medianSeconds(int rounds, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    return bench::percentile(times, 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    const QString reply = replyOfSize(16384);
    if (reply.toUtf8().size() != 16384 || OnDeviceProofreading::decodeTransformationResponse(reply).size() != 8) {
        std::fprintf(stderr, "the 16 KB reply did not decode\n");
        return 1;
    }
    bench::print("decode-16k", medianSeconds(200, [&] { OnDeviceProofreading::decodeTransformationResponse(reply); }));

    test::LocalHttpServer server;
    server.route(QStringLiteral("/api/tags"),
                 test::ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":4113301824}]})"));
    ai::LocalServerOnDeviceModel model(
        ai::LocalServerOnDeviceModel::Choice{ai::LocalServerOnDeviceModel::ServerKind::ollama, server.baseAddress(),
                                             QStringLiteral("mistral")});
    QCoro::waitFor(model.probeAvailability()); // the first connection
    if (!model.isAvailable()) {
        std::fprintf(stderr, "the probe did not find the model\n");
        return 1;
    }
    bench::print("probe", medianSeconds(50, [&] { QCoro::waitFor(model.probeAvailability()); }));
    return 0;
}
