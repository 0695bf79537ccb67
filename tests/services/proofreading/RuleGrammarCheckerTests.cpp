// The rule-based grammar checker and the precision of all proofreading rules together: quiet on
// well-formed fiction, exact on every known error.

#include "services/proofreading/ProofreadingTestSupport.h"

#include "platform/spelling/SpellChecker.h"
#include "services/proofreading/ProofreadingCoveragePolicy.h"
#include "services/proofreading/RuleGrammarChecker.h"
#include "support/TestFolders.h"

#include <QtConcurrent>

#include <iostream>

using namespace mirefell;
using mirefell::test::wholeSource;

namespace {

// Reads a fixture as UTF-8 and drops blank lines and lines that start with "#". Kept lines are not
// trimmed, because tabs separate the fields of the error table. The split is at line feeds alone,
// so a fixture with carriage returns would keep one at the end of its last field and fail exact
// comparisons.
QStringList fixtureLines(const char* name)
{
    const QByteArray bytes = test::readFile(QStringLiteral(MIREFELL_FIXTURES_DIR "/grammar/") + QLatin1String(name));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith(u'#'))
            lines.append(line);
    return lines;
}

SpellChecker& englishChecker()
{
    // Both statics are set up once, on the first call, and the checker is then shared by the tests
    // in this program. The expectation runs on every call, so a missing en_US dictionary fails
    // each test that uses the checker, not just the first.
    static SpellChecker checker(QStringList{QStringLiteral("/usr/share/hunspell")}, nullptr);
    static const bool set = checker.setLanguage(QStringLiteral("en_US"));
    EXPECT_TRUE(set);
    return checker;
}

// Every rule and the grammar checker over one line as its own paragraph.
std::vector<LocalProofreadingSuggestion> everyRule(const QString& line)
{
    // The two lists are joined without removing repeats, so an error that both report appears
    // twice. The callers ask just whether the list is empty or holds a given finding, which
    // repeats do not change.
    auto all = RuleGrammarChecker::sourceFindings(wholeSource(line), {}, &englishChecker());
    const auto checker = RuleGrammarChecker::findings(line);
    all.insert(all.end(), checker.begin(), checker.end());
    return all;
}

} // namespace

TEST(RuleGrammarCheckerPrecision, FlagsUnderTwoPercentOfWellFormedFiction)
{
    QStringList lines = fixtureLines("good-prose.txt");
    // The exact count pins the base of the rate below: lines added to or lost from the fixture
    // would otherwise shift the percentage unnoticed.
    ASSERT_EQ(lines.size(), 203);
    const QStringList neighbours = fixtureLines("rule-neighbours.txt");
    ASSERT_GE(neighbours.size(), 100);
    lines += neighbours;
    int flagged = 0;
    for (const QString& line : lines) {
        const auto findings = everyRule(line);
        if (findings.empty())
            continue;
        // A line counts once however many findings it has, so the rate is of lines, not of
        // findings.
        ++flagged;
        std::cout << "flagged: " << line.toStdString() << "\n";
        for (const auto& f : findings)
            std::cout << "    " << f.original.toStdString() << " -> " << f.replacement.toStdString() << " ("
                      << f.reason.toStdString() << ")\n";
    }
    const double rate = double(flagged) / lines.size();
    std::cout << "flagged " << flagged << " of " << lines.size() << " well-formed lines (" << rate * 100 << "%)\n";
    // The bound is strict. With the least permitted 303 lines, six flagged lines give 1.98% and
    // pass, while seven give 2.3% and fail.
    EXPECT_LT(rate, 0.02);
}

// Rows come in two kinds. A "find" row holds a text, the flagged words, the replacement and the
// reason. The other kind holds a manuscript, a phrase, its replacement, a category, the names of
// the switches to turn on, and whether the coverage policy should permit the suggestion.
TEST(RuleGrammarCheckerPrecision, FindsEveryKnownErrorExactly)
{
    int cases = 0, found = 0;
    for (const QString& line : fixtureLines("rule-errors.tsv")) {
        const QStringList f = line.split(u'\t');
        ++cases;
        if (f[0] == QLatin1String("find")) {
            ASSERT_EQ(f.size(), 5) << line.toStdString();
            bool hit = false;
            // One finding has to match in words, replacement and reason together. Other findings
            // on the same line are not counted against it.
            for (const auto& s : everyRule(f[1]))
                hit |= s.original == f[2] && s.replacement == f[3] && s.reason == f[4];
            found += hit ? 1 : 0;
            EXPECT_TRUE(hit) << "missed: " << line.toStdString();
        } else {
            // The field count is asserted before the fields are read, since the code below indexes
            // up to 6.
            ASSERT_EQ(f.size(), 7) << line.toStdString();
            const QString manuscript = f[1];
            const auto source = wholeSource(manuscript);
            // The first occurrence is the one judged, so a phrase that stands more than once in
            // the manuscript is tested at its earliest place.
            const int at = int(manuscript.indexOf(f[2]));
            const LocalProofreadingSuggestion s{{at, int(f[2].size())}, f[2], f[3], f[4], QStringLiteral("Because.")};
            const bool permitted = ProofreadingCoveragePolicy::permits(s, source, f[5].contains(QLatin1String("articles")),
                                                                       f[5].contains(QLatin1String("ownership")),
                                                                       f[5].contains(QLatin1String("plural")));
            const bool expected = f[6] == QLatin1String("yes");
            found += permitted == expected ? 1 : 0;
            EXPECT_EQ(permitted, expected) << line.toStdString();
        }
    }
    std::cout << "found " << found << " of " << cases << " known error cases\n";
    // Without this lower bound an empty fixture would run no case and pass.
    EXPECT_GE(cases, 40);
}

TEST(RuleGrammarChecker, AnswersSentenceBySentenceFromOneRun)
{
    const QString text = QStringLiteral("Chapter One\nThe key of the doors are rusty. She slept.\n"
                                        "He opened the the door and she ate a apple.\n");
    const GrammarChecker& checker = RuleGrammarChecker::shared();
    // The answer is the first sentence at or after the given start that has findings, so the
    // heading is passed over here.
    const GrammarFinding first = checker.checkGrammar(text, 0);
    ASSERT_TRUE(first.found());
    ASSERT_EQ(first.details.size(), 1u);
    EXPECT_EQ(text.mid(first.sentenceRange.location, first.sentenceRange.length).trimmed(),
              QStringLiteral("The key of the doors are rusty."));
    EXPECT_EQ(text.mid(first.details[0].range->location, first.details[0].range->length), QStringLiteral("are"));
    EXPECT_EQ(first.details[0].userDescription, QString::fromUtf16(u"Use ‘is’ to agree with the subject ‘key’."));
    EXPECT_EQ(first.details[0].corrections, QStringList{QStringLiteral("is")});

    // Findings inside words or of one letter are widened to whole words.
    const GrammarFinding second = checker.checkGrammar(text, first.sentenceRange.end());
    ASSERT_TRUE(second.found());
    ASSERT_EQ(second.details.size(), 2u);
    EXPECT_EQ(text.mid(second.details[0].range->location, second.details[0].range->length), QStringLiteral("the the"));
    EXPECT_EQ(second.details[0].corrections, QStringList{QStringLiteral("the")});
    EXPECT_EQ(text.mid(second.details[1].range->location, second.details[1].range->length), QStringLiteral("a apple"));
    EXPECT_EQ(second.details[1].corrections, QStringList{QStringLiteral("an apple")});
    EXPECT_FALSE(checker.checkGrammar(text, second.sentenceRange.end()).found());
    EXPECT_FALSE(checker.checkGrammar(text, 0, QStringLiteral("fr_FR")).found());
    EXPECT_FALSE(checker.checkGrammar(QStringLiteral("   \n"), 0).found());
}

TEST(RuleGrammarChecker, AnswersAlikeFromSeveralThreads)
{
    QString book = QStringLiteral("Chapter One\n");
    for (int i = 0; i < 60; ++i)
        book += QString::fromUtf16(u"The key of the doors are rusty. “Come in” she said. One of the keys were gone. "
                                   u"They hung there coats by the door. Mr. Hale said nothing. Mr. Hales eyes narrowed.\n");
    auto run = [&] { return RuleGrammarChecker::findings(book); };
    auto a = QtConcurrent::run(run);
    auto b = QtConcurrent::run(run);
    const auto first = a.result();
    // An expectation, not an assertion: returning early here would destroy the book while the
    // second task may still be reading it through the captured reference.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, b.result());
    // A further run after both tasks must agree too, so state left behind by them would show here.
    EXPECT_EQ(first, run());
}
