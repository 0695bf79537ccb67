// Tries selection proofreading against a real local model server by hand:
//   mirefell-ondevice-probe --server ollama|openai_compatible_local [--endpoint URL] --model ID FILE
// prints one line per suggestion (location, length, original, replacement, category, reason)
// or the failure text the author would see. The whole file is the manuscript and the passage:
// the rule checks, the spelling checker, placement, the evidence checks and the merge all run as
// they do for a selection in the editor.

#include "services/ai/providers/LocalServerOnDeviceModel.h"
#include "services/proofreading/OnDeviceProofreadingAttempt.h"
#include "support/LocalHttpServer.h"
#include "support/BenchFigures.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <optional>

using namespace mirefell;
using namespace mirefell::OnDeviceProofreading;

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"server", "ollama or openai_compatible_local", "kind"});
    parser.addOption({"endpoint", "the server's address (default: the server's usual one)", "url"});
    parser.addOption({"model", "one of the server's local models", "id"});
    parser.addPositionalArgument("file", "a UTF-8 text file with the passage");
    // A smoke run proofreads a line of its own against a local server standing in for Ollama.
    QStringList arguments = app.arguments();
    std::optional<test::LocalHttpServer> smokeServer; // a smoke run's only
    QTemporaryDir smokeFolder;
    if (mirefell::bench::smoke()) {
        smokeServer.emplace();
        smokeServer->route(QStringLiteral("/api/tags"), test::ScriptedResponse::json(R"({"models":[{"name":"smoke:latest","size":1}]})"));
        smokeServer->route(QStringLiteral("/api/chat"),
                          test::ScriptedResponse::json(R"({"model":"smoke","message":{"role":"assistant","content":)"
                                                       R"("{\"edits\":[{\"original\":\"walk\",\"replacement\":\"walks\",)"
                                                       R"(\"category\":\"grammar\",\"reason\":\"Agreement.\"}]}"},"done":true,"done_reason":"stop"})"));
        const QString passage = smokeFolder.filePath(QStringLiteral("smoke.txt"));
        QFile text(passage);
        if (!text.open(QIODevice::WriteOnly))
            return 1;
        text.write("Every night she walk along the harbour wall.\n");
        text.close();
        arguments = {arguments.value(0), QStringLiteral("--server"), QStringLiteral("ollama"), QStringLiteral("--endpoint"),
                     smokeServer->baseAddress(), QStringLiteral("--model"), QStringLiteral("smoke:latest"), passage};
    }
    parser.process(arguments);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "usage: mirefell-ondevice-probe --server KIND --endpoint URL --model ID FILE\n");
        return 2;
    }
    QFile file(parser.positionalArguments().front());
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        return 2;
    }
    const QString text = QString::fromUtf8(file.readAll());
    const auto source = LocalProofreadingSource::make(QStringLiteral("PROBE"), QDateTime::currentDateTimeUtc(), text,
                                                      {0, int(text.size())});
    if (!source) {
        std::fprintf(stderr, "the file holds no text to proofread\n");
        return 2;
    }

    ai::LocalServerOnDeviceModel model(ai::LocalServerOnDeviceModel::Choice{
        ai::LocalServerOnDeviceModel::serverFromRaw(parser.value("server")), parser.value("endpoint"),
        parser.value("model")});
    int status = 0;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            auto running = suggestionsForSelection({model, *source, QStringList{}, {}});
            const Suggestions found = co_await std::move(running);
            for (const auto& s : found)
                std::printf("%d\t%d\t%s\t%s\t%s\t%s\n", s.range.location, s.range.length, qPrintable(s.original),
                            qPrintable(s.replacement), qPrintable(s.category), qPrintable(s.reason));
            if (found.empty())
                std::printf("No suggestions.\n");
            if (mirefell::bench::smoke())
                std::printf("suggestions %zu\n", found.size());
        } catch (const Failure& failure) {
            std::printf("%s\n", qPrintable(failure.description()));
            status = 1;
        } catch (const std::exception& e) {
            std::printf("%s\n", e.what());
            status = 1;
        }
    }());
    return status;
}
