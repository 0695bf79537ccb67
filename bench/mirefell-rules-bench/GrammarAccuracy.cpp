// Precision and recall of the rule-based grammar checker on the fixtures beside this file:
//   clean-*.txt   well-formed fiction, one paragraph a line; a line with any finding is a false alarm
//   errors-*.tsv  a line with one error, a tab, and the line as it should read; the error counts as
//                 found when one finding's replacement, applied to the line, gives that reading
// "tuning" files are the ones the checks were adjusted against; "held-out" files were kept aside.
// Lines starting with '#' and empty lines are skipped.

#include "GrammarAccuracy.h"

#include "services/proofreading/RuleGrammarChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace mirefell::bench {

namespace {

QStringList fixtureLines(const QString& name)
{
    QFile file(QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("fixtures/") + name));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read fixture %s\n", qPrintable(file.fileName()));
        return {};
    }
    QStringList lines;
    for (QString line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty() && !line.startsWith(u'#'))
            lines.append(line);
    }
    return lines;
}

struct SetFigures {
    int clean = 0;
    int flagged = 0;
    int errors = 0;
    int found = 0;
};

SetFigures measure(const QString& set, bool verbose)
{
    SetFigures figures;
    for (const QString& line : fixtureLines(QStringLiteral("clean-%1.txt").arg(set))) {
        ++figures.clean;
        const auto findings = RuleGrammarChecker::findings(line);
        if (findings.empty())
            continue;
        ++figures.flagged;
        if (verbose)
            for (const auto& f : findings)
                std::fprintf(stderr, "false alarm (%s): %s\n    %s -> %s\n", qPrintable(set), qPrintable(line),
                             qPrintable(f.original), qPrintable(f.replacement));
    }
    for (const QString& line : fixtureLines(QStringLiteral("errors-%1.tsv").arg(set))) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 2) {
            std::fprintf(stderr, "malformed error line: %s\n", qPrintable(line));
            continue;
        }
        ++figures.errors;
        const QString& faulty = fields[0];
        bool hit = false;
        const auto findings = RuleGrammarChecker::findings(faulty);
        // Either apostrophe will do: the checker writes the one the manuscript uses.
        auto plain = [](QString s) { return s.replace(QChar(0x2019), u'\''); };
        for (const auto& f : findings)
            hit |= plain(faulty.left(f.range.location) + f.replacement + faulty.mid(f.range.end())) == plain(fields[1]);
        figures.found += hit ? 1 : 0;
        if (!hit && verbose) {
            std::fprintf(stderr, "missed (%s): %s\n", qPrintable(set), qPrintable(faulty));
            for (const auto& f : findings)
                std::fprintf(stderr, "    found instead %s -> %s\n", qPrintable(f.original), qPrintable(f.replacement));
        }
    }
    return figures;
}

} // namespace

bool grammarAccuracyMeetsGoals(bool verbose)
{
    bool met = true;
    for (const char* set : {"tuning", "held-out"}) {
        const SetFigures f = measure(QString::fromLatin1(set), verbose);
        const double flaggedShare = f.clean ? double(f.flagged) / f.clean : 1.0;
        const double recall = f.errors ? double(f.found) / f.errors : 0.0;
        std::printf("grammar-flagged-clean-%s %.4f\ngrammar-recall-%s %.4f\n", set, flaggedShare, set, recall);
        std::fprintf(stderr, "%s: %d of %d well-formed lines flagged; %d of %d errors found with the right suggestion\n",
                     set, f.flagged, f.clean, f.found, f.errors);
        met &= f.clean >= 100 && f.errors >= 30 && flaggedShare <= 0.01 && recall >= 0.85;
    }
    std::fflush(stdout);
    return met;
}

} // namespace mirefell::bench
