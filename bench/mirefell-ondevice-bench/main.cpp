// The on-device model's costs on this side of the server, against a local server that answers at
// once. Prints "name seconds" lines (medians):
//   attempt-overhead  suggestionsForSelection of a 1,200-byte selection in the middle of the
//                     200,000-word manuscript of bench/text-model, minus the server's own time
//   gui-stall-max     the longest block of the event loop during those runs
//   resolve-evidence  eight candidates placed, evidence-checked and merged
//   catalogue         the contextual sentence catalogue of 2,000 characters
//   decode-16k        a 16,384-byte JSON reply read and checked
//   probe             one availability probe

#include "services/ai/providers/LocalServerOnDeviceModel.h"
#include "services/proofreading/OnDeviceProofreadingAttempt.h"
#include "services/proofreading/OnDeviceProofreadingReplies.h"
#include "services/proofreading/OnDeviceProofreadingTokenBudget.h"
#include "services/proofreading/ProofreadingSentenceInput.h"
#include "platform/spelling/SpellChecker.h"
#include "services/editor/DocumentOutlineService.h"

#include "support/BenchFigures.h"
#include "support/LocalHttpServer.h"
#include "support/ModelManuscript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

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
    if (mirefell::bench::smoke())
        rounds = 1;
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    return bench::percentile(times, 0.5);
}

// The longest gap between ticks of a 1 ms timer while `work` runs on the event loop.
struct StallWatch {
    QTimer timer;
    QElapsedTimer sinceTick;
    double longest = 0;
    StallWatch()
    {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e9);
            sinceTick.restart();
        });
    }
    void start()
    {
        sinceTick.start();
        timer.start();
    }
    void stop() { timer.stop(); }
};

// A passage of the model manuscript: the paragraphs around the middle, cut to `bytes` UTF-8 bytes
// at a word boundary.
TextRange middlePassage(const QString& book, int bytes)
{
    int start = int(book.size() / 2);
    while (start > 0 && book.at(start - 1) != u'\n')
        --start;
    int end = start;
    while (end < book.size() && book.mid(start, end - start).toUtf8().size() < bytes)
        ++end;
    while (end > start && !book.at(end - 1).isSpace())
        --end;
    return {start, end - start};
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    SpellChecker::shared().preload();
    const QString book = test::manuscript(200000).string();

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

    // A selection mid-book, with the chapter ranges the editor passes; the server answers at
    // once with one edit of a word of the passage.
    const TextRange selection = middlePassage(book, 1200);
    std::vector<TextRange> chapters;
    for (const auto& section : DocumentOutlineService::summarySections(AttributedString(book), {0, int(book.size())}))
        chapters.push_back(section.range);
    const auto source = LocalProofreadingSource::make(QStringLiteral("BOOK"), QDateTime::currentDateTimeUtc(), book,
                                                      selection, chapters);
    if (!source) {
        std::fprintf(stderr, "no passage\n");
        return 1;
    }
    const QString firstWord = source->text().section(u' ', 0, 0);
    const QByteArray edit = QByteArray::fromStdString(
        json::Json{{"edits", json::Json::array({json::Json{{"original", json::toStd(firstWord)},
                                                          {"replacement", json::toStd(firstWord + QStringLiteral("s"))},
                                                          {"category", "grammar"},
                                                          {"reason", "Agreement."}}})}}
            .dump());
    server.route(QStringLiteral("/api/chat"),
                 test::ScriptedResponse::json("{\"model\":\"mistral\",\"message\":{\"role\":\"assistant\",\"content\":"
                                              + QByteArray::fromStdString(json::Json(edit.toStdString()).dump())
                                              + "},\"done\":true,\"done_reason\":\"stop\"}"));
    // The server's own share: one bare request of the same size.
    const double serverSeconds = medianSeconds(20, [&] {
        QCoro::waitFor(model.respond(QStringLiteral("x"), source->text(),
                                     OnDeviceProofreading::GeneratedProofreadingReview::schema(), {}));
    });
    StallWatch stalls;
    std::vector<double> attempts;
    for (int i = 0; i < 20; ++i) {
        stalls.start();
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(OnDeviceProofreading::suggestionsForSelection({model, *source, QStringList{}, {}}));
        attempts.push_back(double(clock.nsecsElapsed()) / 1e9);
        stalls.stop();
    }
    bench::print("attempt-overhead", std::max(0.0, bench::percentile(attempts, 0.5) - serverSeconds));
    bench::print("gui-stall-max", stalls.longest);

    // Eight candidates of the passage's own words, placed, checked and merged.
    std::vector<LocalProofreadingCandidate> candidates;
    const QStringList words = source->text().split(u' ', Qt::SkipEmptyParts);
    // Two-word spans, so each is found once and goes on to the evidence checks.
    for (int i = 0; candidates.size() < 8 && i * 7 + 1 < words.size(); ++i) {
        const QString span = words[i * 7] + u' ' + words[i * 7 + 1];
        if (source->text().count(span) == 1)
            candidates.push_back({span, words[i * 7] + QStringLiteral("s ") + words[i * 7 + 1], QStringLiteral("grammar"),
                                  QStringLiteral("Agreement.")});
    }
    bench::print("resolve-evidence", medianSeconds(50, [&] {
        const auto placed = source->resolve(candidates, false);
        const auto kept = source->evidenceCheckedModelSuggestions(placed, false, false, false, false);
        LocalProofreadingSource::mergingNativeSuggestions({}, kept);
    }));

    const auto passage = LocalProofreadingSource::make(QStringLiteral("BOOK"), QDateTime::currentDateTimeUtc(), book,
                                                       middlePassage(book, 2000));
    bench::print("catalogue", medianSeconds(50, [&] {
        ProofreadingSentenceInput input(passage->text());
        input.contextualPrompt(*passage, true, true, false);
    }));
    return 0;
}
