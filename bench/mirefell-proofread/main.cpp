// Checks each line of a UTF-8 text file on its own, as one paragraph, with every proofreading
// rule (spelling included) and the rule-based grammar checker, and prints each finding as
//   LINE<TAB>START<TAB>LENGTH<TAB>ORIGINAL<TAB>REPLACEMENT<TAB>REASON
// LINE counts from 1; START and LENGTH are UTF-16 units of the line.
//   mirefell-proofread FILE

#include "platform/spelling/SpellChecker.h"
#include "services/proofreading/RuleGrammarChecker.h"
#include "support/BenchFigures.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace mirefell;

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    // A smoke run checks a few lines of its own.
    QTemporaryDir smokeFolder;
    QByteArray smokePath;
    if (bench::smoke() && argc == 1) {
        smokePath = QFile::encodeName(smokeFolder.filePath(QStringLiteral("smoke.txt")));
        QFile text(QString::fromLocal8Bit(smokePath));
        if (!text.open(QIODevice::WriteOnly))
            return 1;
        text.write("Their is a problem with teh door.\nShe go to the the market yesterday.\n");
        text.close();
        argv[1] = smokePath.data();
        argc = 2;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirefell-proofread FILE\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mirefell-proofread: cannot read %s\n", argv[1]);
        return 1;
    }
    SpellChecker spelling(SpellChecker::defaultDictionaryFolders(), nullptr);
    spelling.setLanguage(QStringLiteral("en_US"));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    auto field = [](QString s) { return s.replace(u'\t', u' ').replace(u'\r', u' ').toUtf8(); };
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const auto source = LocalProofreadingSource::make(QString(), QDateTime(), line, {0, int(line.size())});
        if (!source)
            continue;
        auto findings = RuleGrammarChecker::sourceFindings(*source, {}, &spelling);
        for (auto& f : RuleGrammarChecker::findings(line)) {
            const bool seen = std::any_of(findings.begin(), findings.end(), [&](const auto& g) {
                return g.range == f.range && g.replacement == f.replacement;
            });
            if (!seen)
                findings.push_back(std::move(f));
        }
        sortSuggestionsByLocation(findings);
        for (const auto& f : findings)
            std::printf("%d\t%d\t%d\t%s\t%s\t%s\n", i + 1, f.range.location, f.range.length, field(f.original).constData(),
                        field(f.replacement).constData(), field(f.reason).constData());
    }
    return 0;
}
