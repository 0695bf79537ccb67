// Tries selection proofreading against a real local model server by hand:
//   mirefell-ondevice-probe --server ollama|openai_compatible_local [--endpoint URL] --model ID FILE
// prints one line per suggestion (location, length, original, replacement, category, reason)
// or the failure text the author would see. The passage's own rule checks are not run here:
// edits are placed where their quoted text occurs exactly once.

#include "services/ai/LocalServerOnDeviceModel.h"
#include "services/proofreading/OnDeviceProofreadingAttempt.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace mirefell;
using namespace mirefell::OnDeviceProofreading;

namespace {

// The passage handed to proofreading: its text and its range in the document.
struct Passage {
    QString text;
    TextRange range;
};

PassageChecks uniquePlacement(const Passage& source)
{
    PassageChecks checks;
    checks.findings = [](const QStringList&, bool, bool) { return PassageChecks::Findings{}; };
    checks.resolve = [&source](const std::vector<ReplyCandidate>& candidates, bool) {
        Suggestions placed;
        for (const auto& c : candidates) {
            const qsizetype at = c.original.isEmpty() ? -1 : source.text.indexOf(c.original);
            if (at < 0 || source.text.indexOf(c.original, at + 1) >= 0 || c.original == c.replacement)
                continue;
            QString category = c.category.trimmed().toLower();
            if (!category.isEmpty())
                category[0] = category[0].toUpper();
            placed.push_back({{source.range.location + int(at), int(c.original.size())}, c.original, c.replacement,
                              category, c.reason.trimmed()});
        }
        return placed;
    };
    checks.filter = [](const Suggestions& placed, bool, bool, bool) { return placed; };
    checks.minimize = [](const LocalProofreadingSuggestion& s) { return s; };
    checks.merge = [](const Suggestions& native, const Suggestions& model) {
        Suggestions all = native;
        all.insert(all.end(), model.begin(), model.end());
        std::stable_sort(all.begin(), all.end(),
                         [](const auto& a, const auto& b) { return a.range.location < b.range.location; });
        return all;
    };
    return checks;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"server", "ollama or openai_compatible_local", "kind"});
    parser.addOption({"endpoint", "the server's address (default: the server's usual one)", "url"});
    parser.addOption({"model", "one of the server's local models", "id"});
    parser.addPositionalArgument("file", "a UTF-8 text file with the passage");
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "usage: mirefell-ondevice-probe --server KIND --endpoint URL --model ID FILE\n");
        return 2;
    }
    QFile file(parser.positionalArguments().front());
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        return 2;
    }
    Passage source;
    source.text = QString::fromUtf8(file.readAll());
    source.range = {0, int(source.text.size())};

    ai::LocalServerOnDeviceModel model(ai::LocalServerOnDeviceModel::Choice{
        ai::LocalServerOnDeviceModel::serverFromRaw(parser.value("server")), parser.value("endpoint"),
        parser.value("model")});
    const PassageChecks checks = uniquePlacement(source);
    int status = 0;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            auto running = suggestionsForSelection({model, source.text, source.range, checks, {}, {}});
            const Suggestions found = co_await std::move(running);
            for (const auto& s : found)
                std::printf("%d\t%d\t%s\t%s\t%s\t%s\n", s.range.location, s.range.length, qPrintable(s.original),
                            qPrintable(s.replacement), qPrintable(s.category), qPrintable(s.reason));
            if (found.empty())
                std::printf("No suggestions.\n");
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
