// Timing of the proofreading services on the 200,000-word manuscript of bench/text-model (the
// same generator and seed, as plain text). Prints "name seconds" lines; quote release figures.
//   first-result   analyze() of the whole manuscript until its first (partial) result
//   spelling-full  every word of the manuscript checked, with guesses for each misspelling,
//                  by a checker that has seen nothing yet
//   analysis-complete  analyze() until the continuation has published the complete result
//   range-update   a correction session's 1,000 issue ranges moved after one keystroke
//   false-misspellings  misspellings the complete analysis reports on a 200,000-word text of
//                  dictionary words only (a count, not seconds; the goal is 0)

#include "platform/Settings.h"
#include "platform/spelling/GrammarChecker.h"
#include "platform/spelling/SpellChecker.h"
#include "services/proofreading/ProofingCorrection.h"
#include "services/proofreading/WritingAnalysisService.h"
#include "support/BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <iterator>

using namespace mirefell;

namespace {

// The text of bench/text-model's manuscript: chapters of about 4,000 words after a form feed
// and a heading, paragraphs of 60 to 140 words, a scene break per chapter.
QString manuscript(int words)
{
    static const char* vocabulary[] = {"the", "night", "was", "cold", "and", "Mara", "walked", "along",
                                       "harbour", "wall", "where", "lanterns", "swayed", "above", "water",
                                       "she", "remembered", "letter", "her", "brother", "had", "sent",
                                       "before", "storm", "café", "naïve", "—", "whispered", "quietly"};
    QRandomGenerator random(42);
    QString text;
    int written = 0;
    int chapter = 0;
    while (written < words) {
        if (chapter > 0)
            text += u'\f';
        ++chapter;
        text += QStringLiteral("Chapter %1\n").arg(chapter);
        for (int inChapter = 0; inChapter < 4000 && written < words;) {
            if (inChapter > 2000 && inChapter < 2140)
                text += QStringLiteral("***\n");
            const int length = 60 + int(random.bounded(80));
            QString run;
            for (int w = 0; w < length; ++w) {
                const quint32 pick = random.bounded(1000);
                const QString word = QString::fromUtf8(vocabulary[random.bounded(int(std::size(vocabulary)))]);
                if (pick < 15 || pick == 999) {
                    text += run;
                    run.clear();
                    text += word;
                    run = QStringLiteral(" ");
                } else {
                    run += word + (w + 1 < length ? QStringLiteral(" ") : QStringLiteral("."));
                }
            }
            run += u'\n';
            text += run;
            inChapter += length;
            written += length;
        }
    }
    return text;
}

void print(const char* name, double seconds)
{
    std::printf("%s %.4f\n", name, seconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    const QString text = manuscript(bench::sized(200000, 10000));
    const QStringList folders = SpellChecker::defaultDictionaryFolders();
    auto settings = Settings::inMemory();
    QuietGrammarChecker grammar;

    {
        // Loaded up front, as the application does at start-up.
        SpellChecker checker(folders, settings.get());
        checker.setLanguage(QStringLiteral("en_US"));
        QElapsedTimer load;
        load.start();
        checker.preload();
        print("dictionary-load", load.nsecsElapsed() / 1e9);

        QElapsedTimer timer;
        timer.start();
        const auto ranges = checker.misspelledRanges(text, TextRange{0, int(text.size())});
        for (const TextRange& r : ranges)
            checker.guesses(text.mid(r.location, r.length));
        print("spelling-full", timer.nsecsElapsed() / 1e9);
        std::printf("spelling-full.misspellings %zu\n", ranges.size());
    }

    SpellChecker checker(folders, settings.get());
    checker.setLanguage(QStringLiteral("en_US"));
    checker.preload();
    WritingAnalysisService service(checker, grammar, *settings);
    service.setContinuationPauses(0, 0);
    QElapsedTimer timer;
    timer.start();
    const WritingAnalysisResult first = QCoro::waitFor(service.analyze(text));
    print("first-result", timer.nsecsElapsed() / 1e9);
    std::printf("first-result.partial %d\n", int(first.isPartialAnalysis));
    while (service.lastAnalysis()->isPartialAnalysis || service.isContinuingAnalysis())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    print("analysis-complete", timer.nsecsElapsed() / 1e9);

    {
        // Dictionary words only, of lengths that put the first stage's cut inside a word.
        static const char* sound[] = {"wonderful", "the", "harbor", "remembered", "lanterns", "quietly",
                                      "brother", "whispered", "along", "water", "before", "storm"};
        QRandomGenerator random(7);
        QStringList clean;
        for (int i = 0; i < bench::sized(200000, 10000); ++i)
            clean << QString::fromUtf8(sound[random.bounded(int(std::size(sound)))]);
        WritingAnalysisService cleanService(checker, grammar, *settings);
        cleanService.setContinuationPauses(0, 0);
        QCoro::waitFor(cleanService.analyze(clean.join(u' ')));
        while (cleanService.lastAnalysis()->isPartialAnalysis || cleanService.isContinuingAnalysis())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        std::printf("false-misspellings %zu\n", cleanService.lastAnalysis()->spellingIssues.size());
    }

    // A session of 1,000 issues spread over the book; one letter typed in the middle.
    std::vector<WritingIssue> issues;
    for (int i = 0; i < 1000; ++i) {
        const int at = int(qint64(text.size()) * i / 1000);
        issues.emplace_back(WritingIssue::IssueType::spelling, WritingIssue::Range{at, 3}, text.mid(at, 3));
    }
    QString edited = text;
    edited.insert(text.size() / 2 + 1, u'x');
    const int rounds = bench::sized(200, 5);
    size_t kept = 0;
    timer.restart();
    for (int i = 0; i < rounds; ++i)
        kept += ProofingSessionRangeUpdater::updating(issues, text, edited).size();
    print("range-update", timer.nsecsElapsed() / 1e9 / rounds);
    return kept > 0 ? 0 : 1;
}
