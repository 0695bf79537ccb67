#include "platform/spelling/GrammarChecker.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

using namespace mirefell;

// The application's grammar checker must stay quiet on well-formed fiction (dialogue, fragments
// used for style, long sentences): a parser that flagged a third of this fixture was rejected.
TEST(GrammarChecker, StaysQuietOnWellFormedFiction)
{
    const QByteArray prose = mirefell::test::readFile(QStringLiteral(MIREFELL_FIXTURES_DIR "/grammar/good-prose.txt"));
    const QStringList lines = QString::fromUtf8(prose).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 200);
    const GrammarChecker& checker = GrammarChecker::shared();
    int flagged = 0;
    for (const QString& line : lines)
        flagged += checker.checkGrammar(line, 0).found() ? 1 : 0;
    EXPECT_EQ(flagged, 0);
    EXPECT_FALSE(checker.checkGrammar(QString::fromUtf8(prose), 0).found());
}
