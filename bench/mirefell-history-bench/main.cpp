// Writing history after one save in a library of 500 documents (about 200,000 words in all):
//   mirefell-history-bench [DIR]
// prints "name seconds" lines: history-first (the catalog snapshot that counts every
// document once), history-update (one save of one changed document, median of 25), and
// history-update-2000 (the same in a library of 2,000 documents, to show the cost does not
// grow with the library). The store is a real SQLite file.
// It first prints the version history's paragraph comparison of a 50-paragraph early version
// against a 20,000-paragraph book: diff-50x20000 (median of 5, seconds) and diff-peak-mb (how far
// the comparison raised the process's peak memory, in MB).
#include "models/ModelSchema.h"
#include "models/editor/DailyWritingHistory.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/editor/RevisionParagraphChange.h"
#include "services/insights/WritingHistoryTrackingService.h"
#include "support/BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

using namespace mirefell;

namespace {

QString text(int words, int seed)
{
    static const QStringList vocabulary{"the", "night", "river", "café", "whispered", "lantern", "Mirela",
                                        "over", "stone", "and", "quietly", "“yes,”", "she", "said."};
    QString out;
    out.reserve(words * 7);
    for (int i = 0; i < words; ++i) {
        out += vocabulary[(i * 7 + seed + i / 13) % vocabulary.size()];
        out += (i % 120 == 119) ? QStringLiteral("\n") : QStringLiteral(" ");
    }
    return out;
}

void print(const char* name, double value) { std::printf("%s %.6f\n", name, value); }

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// An early version of 50 paragraphs, and the book it grew into: 20,000 paragraphs among which
// the early ones still stand, a few of them rewritten.
void comparisonFigures()
{
    // Every paragraph its own (a numbered line), as in a real book.
    const auto paragraph = [](int i, int seed) {
        return text(40 + i % 17, seed + i).trimmed() + QStringLiteral(" (%1.%2)").arg(seed).arg(i);
    };
    QStringList early, book;
    for (int i = 0; i < 50; ++i)
        early << paragraph(i, 1);
    for (int i = 0; i < bench::sized(20000, 1000); ++i) {
        if (i % 400 == 0 && i / 400 < 50)
            book << (i / 400 % 10 == 3 ? paragraph(i / 400, 1) + QStringLiteral(" Rewritten.") : early[i / 400]);
        else
            book << paragraph(i, 7);
    }
    const QString revision = early.join(u'\n');
    const QString current = book.join(u'\n');
    const double before = peakMegabytes();
    std::vector<double> samples;
    std::size_t changes = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        changes = RevisionParagraphChange::compare(revision, current).size();
        samples.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(samples.begin(), samples.end());
    print("diff-50x20000", samples[samples.size() / 2]);
    print("diff-peak-mb", peakMegabytes() - before);
    std::fprintf(stderr, "diff-50x20000 changes=%zu\n", changes);
}

void settle(WritingHistoryTrackingService& tracker)
{
    while (!tracker.isIdle())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Times one recording until the day's record is written.
template <class Fn>
double timed(WritingHistoryTrackingService& tracker, Fn fn)
{
    QElapsedTimer timer;
    timer.start();
    fn();
    settle(tracker);
    return double(timer.nsecsElapsed()) / 1e9;
}

struct Run {
    double first = 0;
    double update = 0;
};

Run run(const QString& folder, int documents)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(
                                                                    folder + QStringLiteral("/history-%1.store").arg(documents)));
    if (!container) {
        std::fprintf(stderr, "%s\n", qPrintable(container.error().description()));
        std::exit(1);
    }
    auto& context = (*container)->mainContext();
    context.setAutosaveInterval(0);
    std::vector<WritingDocument> library;
    for (int i = 0; i < documents; ++i)
        library.emplace_back(AttributedString(text(400, i)), QStringLiteral("Chapter %1").arg(i + 1));
    // Every document is loaded: its text is counted, and a count is kept for the same text.
    WritingHistoryTrackingService tracker;
    tracker.configure(&context);
    Run result;
    result.first = timed(tracker, [&] { tracker.recordCatalogSnapshot(library); });
    std::vector<double> samples;
    for (int i = 0; i < 25; ++i) {
        WritingDocument& saved = library[std::size_t(i * 17) % library.size()];
        saved.content = AttributedString(text(400 + i, i));
        samples.push_back(timed(tracker, [&] { tracker.recordSave(saved, library); }));
    }
    std::sort(samples.begin(), samples.end());
    result.update = samples[samples.size() / 2];
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    comparisonFigures();
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const Run small = run(folder, bench::sized(500, 25));
    print("history-first", small.first);
    print("history-update", small.update);
    const Run large = run(folder, bench::sized(2000, 100));
    print("history-update-2000", large.update);
    return 0;
}
