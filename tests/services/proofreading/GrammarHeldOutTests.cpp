// The grammar checker measured on fiction it was never adjusted on: well-formed lines it must
// leave alone (names, dialogue, dialect and archaic speech among them) and lines with one
// everyday slip it must find with the right replacement. Two sets, each held to the goals on its
// own; the figures are printed on every run.

#include "services/proofreading/RuleGrammarChecker.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace mirefell;

namespace {

QStringList heldOutLines(const char* name)
{
    const QByteArray bytes = test::readFile(QStringLiteral(MIREFELL_FIXTURES_DIR "/grammar/") + QLatin1String(name));
    QStringList lines;
    for (QString line : QString::fromUtf8(bytes).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty() && !line.startsWith(u'#'))
            lines.append(line);
    }
    return lines;
}

// Either apostrophe will do: the checker writes the one the manuscript uses.
QString withStraightApostrophes(QString s)
{
    return s.replace(QChar(0x2019), u'\'');
}

struct HeldOutSet {
    const char* clean;
    const char* errors;
    int minimumClean;
    int minimumErrors;
};

const HeldOutSet heldOutSets[] = {
    {"held-out-fiction.txt", "held-out-errors.tsv", 300, 60},
    {"second-held-out-fiction.txt", "second-held-out-errors.tsv", 200, 40},
};

} // namespace

TEST(GrammarHeldOut, FlagsAtMostOnePercentOfWellFormedFiction)
{
    for (const HeldOutSet& set : heldOutSets) {
        const QStringList lines = heldOutLines(set.clean);
        ASSERT_GE(lines.size(), set.minimumClean) << set.clean;
        int flagged = 0;
        for (const QString& line : lines) {
            const auto findings = RuleGrammarChecker::findings(line);
            if (findings.empty())
                continue;
            ++flagged;
            std::cout << "false alarm: " << line.toStdString() << "\n";
            for (const auto& f : findings)
                std::cout << "    " << f.original.toStdString() << " -> " << f.replacement.toStdString() << "\n";
        }
        const double rate = double(flagged) / lines.size();
        std::cout << set.clean << ": " << flagged << " of " << lines.size() << " well-formed lines flagged ("
                  << rate * 100 << "%)\n";
        EXPECT_LE(rate, 0.01) << set.clean;
    }
}

TEST(GrammarHeldOut, FindsAtLeastEightyEightPercentOfSlipsWithTheRightReplacement)
{
    for (const HeldOutSet& set : heldOutSets) {
        const QStringList lines = heldOutLines(set.errors);
        ASSERT_GE(lines.size(), set.minimumErrors) << set.errors;
        int found = 0;
        for (const QString& line : lines) {
            const QStringList fields = line.split(u'\t');
            ASSERT_EQ(fields.size(), 2) << line.toStdString();
            const QString& faulty = fields[0];
            const auto findings = RuleGrammarChecker::findings(faulty);
            bool hit = false;
            for (const auto& f : findings)
                hit |= withStraightApostrophes(faulty.left(f.range.location) + f.replacement + faulty.mid(f.range.end()))
                    == withStraightApostrophes(fields[1]);
            found += hit ? 1 : 0;
            if (!hit) {
                std::cout << "missed: " << faulty.toStdString() << "\n";
                for (const auto& f : findings)
                    std::cout << "    found instead " << f.original.toStdString() << " -> "
                              << f.replacement.toStdString() << "\n";
            }
        }
        const double recall = double(found) / lines.size();
        std::cout << set.errors << ": " << found << " of " << lines.size() << " slips found with the right replacement ("
                  << recall * 100 << "%)\n";
        EXPECT_GE(recall, 0.88) << set.errors;
    }
}
