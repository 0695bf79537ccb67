// The version history's paragraph comparison: the same lists as before on the usual edits, a
// shortest list of changes however long and different the texts are, and a stop whenever the
// history view lets the comparison go.

#include "services/editor/RevisionParagraphChange.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace mirefell;

namespace {

// "-text" for a removal, "+text" for an addition, in list order; ids checked on the way.
QStringList listed(const std::vector<RevisionParagraphChange>& changes)
{
    QStringList out;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].id, int(i));
        out << (changes[i].kind == RevisionParagraphChange::Kind::added ? QStringLiteral("+") : QStringLiteral("-"))
                   + changes[i].text;
    }
    return out;
}

// The length of a longest common subsequence, by the textbook table.
int commonLength(const QStringList& a, const QStringList& b)
{
    std::vector<int> row(std::size_t(b.size()) + 1, 0);
    for (const QString& x : a) {
        int diagonal = 0;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[std::size_t(j)];
            row[std::size_t(j)] = x == b[j - 1] ? diagonal + 1 : std::max(above, row[std::size_t(j - 1)]);
            diagonal = above;
        }
    }
    return row.back();
}

// Whether `part` can be read out of `whole` in order.
bool isSubsequence(const QStringList& part, const QStringList& whole)
{
    qsizetype at = 0;
    for (const QString& p : part) {
        while (at < whole.size() && whole[at] != p)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

// The changes are as few as a shortest edit script has; the removals are revision paragraphs
// from the last to the first, the additions current paragraphs in order, and what both texts
// keep is the same.
void expectShortestScript(const QStringList& revision, const QStringList& current)
{
    const auto changes = RevisionParagraphChange::compare(revision.join(u'\n'), current.join(u'\n'));
    const int shortest = int(revision.size() + current.size()) - 2 * commonLength(revision, current);
    ASSERT_EQ(int(changes.size()), shortest);
    QStringList removed, added;
    for (const auto& c : changes)
        (c.kind == RevisionParagraphChange::Kind::removed ? removed : added) << c.text;
    ASSERT_EQ(listed(changes).size(), qsizetype(changes.size())); // ids in order
    QStringList backwards(revision.rbegin(), revision.rend());
    EXPECT_TRUE(isSubsequence(removed, backwards));
    EXPECT_TRUE(isSubsequence(added, current));
    QHash<QString, int> kept;
    for (const QString& p : revision)
        ++kept[p];
    for (const QString& p : removed)
        --kept[p];
    for (const QString& p : current)
        --kept[p];
    for (const QString& p : added)
        ++kept[p];
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        EXPECT_EQ(it.value(), 0) << it.key().toStdString();
}

QStringList randomParagraphs(std::mt19937& random, int count, int alphabet)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("p%1").arg(int(random() % unsigned(alphabet)));
    return out;
}

} // namespace

// Ordinary revisions give exactly the lists the history has always shown, ties included (which
// blank paragraph was removed, which of two swapped paragraphs moved).
TEST(RevisionParagraphChangeComparison, OrdinaryEditsListTheSameChangesAsBefore)
{
    const struct {
        const char* revision;
        const char* current;
        QStringList expected;
    } cases[] = {
        {"a\nb\nc", "a\nB\nc", {"-b", "+B"}},
        {"Once.\nTwice.\nThrice.", "Once.\nTwice.\nNew.\nThrice.", {"+New."}},
        {"a\nb", "a\n\nb", {"+"}},
        {"a\nb\nc\nd\ne", "a\nc\nX\ne", {"-d", "-b", "+X"}},
        {"One\n\nTwo\n\nThree", "One\n\nThree", {"-", "-Two"}},
        {"A\nB", "B\nA", {"-A", "+A"}},
        {"A\nB\nC\nD", "A\nC\nB\nD", {"-B", "+B"}},
        {"x\ny\nx\ny", "y\nx\ny\nx", {"-x", "+x"}},
        {"P1\nP2\nP3", "P1\r\nP2 edited\u2029P3", {"-P2", "+P2 edited"}},
        {"old one\nold two", "new one\nnew two\nnew three", {"-old two", "-old one", "+new one", "+new two", "+new three"}},
        {"", "only", {"+only"}},
        {"only", "", {"-only"}},
        {"a\na\na", "a\na", {"-a"}},
        {"Chapter 1\n\nIt was late.\n\nChapter 2\n\nRain.",
         "Chapter 1\n\nIt was very late.\n\nChapter 2\n\nRain.\n\nChapter 3\n\nSun.",
         {"-It was late.", "+It was very late.", "+", "+Chapter 3", "+", "+Sun."}},
        {"same\ntext", "same\ntext\n", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(listed(RevisionParagraphChange::compare(QString::fromUtf8(c.revision), QString::fromUtf8(c.current))),
                  c.expected)
            << c.revision << " -> " << c.current;
    }
}

// However long the script, which of several equal paragraphs stays is decided as the greedy
// shortest-edit search decides it: here the current text keeps the revision's first two b, so
// its third is among the removals.
TEST(RevisionParagraphChangeComparison, LongScriptsBreakTiesLikeShortOnes)
{
    QStringList current{"T", "b", "b"};
    for (int i = 0; i < 3000; ++i)
        current << QStringLiteral("filler %1").arg(i);
    const QStringList changes =
        listed(RevisionParagraphChange::compare(QStringLiteral("S\nb\na\nc\nb\nb\nc\na"), current.join(u'\n')));
    ASSERT_EQ(changes.size(), 3007);
    EXPECT_EQ(changes.mid(0, 8), QStringList({"-a", "-c", "-b", "-c", "-a", "-S", "+T", "+filler 0"}));
    EXPECT_EQ(changes.last(), "+filler 2999");
}

// Short scripts, long scripts and a short early version against a long book: always a shortest
// list that turns one text into the other.
TEST(RevisionParagraphChangeComparison, AnyPairOfTextsGivesAShortestList)
{
    std::mt19937 random(20261217);
    for (int round = 0; round < 300; ++round) {
        const QStringList a = randomParagraphs(random, int(random() % 14), 1 + int(random() % 5));
        const QStringList b = randomParagraphs(random, int(random() % 14), 1 + int(random() % 5));
        ASSERT_NO_FATAL_FAILURE(expectShortestScript(a, b)) << a.join(u',').toStdString() << " -> "
                                                             << b.join(u',').toStdString();
    }
    // An early version of 50 paragraphs against the 20,000 of the book it became (some of the
    // early ones kept, in order); and two long drafts far apart.
    QStringList early = randomParagraphs(random, 50, 40);
    QStringList book = randomParagraphs(random, 20000, 4000);
    for (int i = 0; i < 50; i += 3)
        book[i * 397] = early[i];
    ASSERT_NO_FATAL_FAILURE(expectShortestScript(early, book));
    ASSERT_NO_FATAL_FAILURE(expectShortestScript(randomParagraphs(random, 900, 30), randomParagraphs(random, 1100, 30)));
}

// The history view drops a comparison by cancelling it: a comparison cancelled after the texts
// are split, while the changes are worked out, answers nothing and stops there.
TEST(RevisionParagraphChangeComparison, CancellingWhileComparingAnswersNothing)
{
    std::mt19937 random(7);
    const struct {
        QStringList revision;
        QStringList current;
    } cases[] = {
        {randomParagraphs(random, 300, 20), randomParagraphs(random, 300, 20)}, // a short script
        {randomParagraphs(random, 50, 20), randomParagraphs(random, 20000, 20)}, // a long one
    };
    for (const auto& c : cases) {
        const int paragraphs = int(c.revision.size() + c.current.size());
        int asked = 0;
        int askedAfterCancel = 0;
        const auto changes = RevisionParagraphChange::compare(c.revision.join(u'\n'), c.current.join(u'\n'), [&] {
            ++asked;
            const bool cancelled = asked > paragraphs + 1; // the split and its check are done
            if (cancelled)
                ++askedAfterCancel;
            return cancelled;
        });
        EXPECT_TRUE(changes.empty()) << c.current.size();
        EXPECT_EQ(askedAfterCancel, 1) << "stops at the first check after the cancel";
    }
}
