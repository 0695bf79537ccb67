// The paragraph index on disk: real SQLite files in a temporary folder, read back with the
// sqlite3 shell and the C API.
#include "services/editor/SeriesPassageQuery.h"
#include "services/editor/SqliteParagraphIndex.h"
#include "support/LibraryTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace mirefell {
namespace sqlite_paragraph_index_tests {

using test::awaitResult;
using Passage = ManuscriptParagraphIndex::Passage;

// Both builders below use this one date, so an entry and its source carry the same revision, and
// the search test can compare a passage's revision with it exactly.
const QDateTime revisionDate = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

// The fingerprint is whatever the test passes and is not worked out from any text. A test that
// changes a book's text must therefore pass a new fingerprint as well, or the update writes
// nothing.
IndexedManuscript indexedBook(const QUuid& id, const QString& fingerprint, const QString& title = QStringLiteral("Book"))
{
    return IndexedManuscript{id, fingerprint, revisionDate, title};
}

ManuscriptParagraphIndex::Source indexSource(const QUuid& id, const QString& text)
{
    return ManuscriptParagraphIndex::Source{id, revisionDate, QStringLiteral("Book"), AttributedString(text)};
}

// The line break between two lines counts as one unit of a paragraph's location. After "Chapter
// 1", 9 units long, the next line starts at 10.
QString joinedLines(const QStringList& lines) { return lines.join(u'\n'); }

// Runs SQL with the sqlite3 shell against the file and returns its output.
QString sqliteShell(const QString& path, const QString& sql)
{
    QProcess process;
    // The SQL goes in as one argument of a list and no command shell reads it, so quotes and
    // semicolons need no escaping.
    process.start(QStringLiteral("sqlite3"), {path, sql});
    // However long a loaded machine takes: a shell cut off halfway leaves a file in another state
    // than the one the test makes (the test's own time limit still ends a shell that hangs).
    process.waitForFinished(-1);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << sql.toStdString();
    // The shell ends its output with a line break. Trimming it lets a single value compare equal
    // to a literal such as "2", and a query without rows gives an empty string.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Tests compare the whole file before and after an operation. SQLite raises a change counter in
// the file header when it commits a write, so equal bytes also rule out a commit that put the same
// rows back. A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own folder, index and two random book ids. The order of the members matters:
// the path is built from the folder and the index from the path, and destruction runs the other
// way, so the index is gone before the temporary folder is removed.
class SqliteParagraphIndexTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // The "cache" folder does not exist yet. The first operation of the index has to make it along
    // with the file.
    QString path = folder.filePath(QStringLiteral("cache/ParagraphSearch.sqlite"));
    SqliteParagraphIndex index{path};
    QUuid bookA = QUuid::createUuid();
    QUuid bookB = QUuid::createUuid();

    // Reads the result without checking for an error, so it suits tests in which the lookup must
    // succeed. Tests that expect an error call the index directly and look at the result first.
    bool contains(const IndexedManuscript& m) { return *awaitResult(index.contains(m)); }
    // True means that the index wrote the text. False means that the fingerprint was already held,
    // or that the update failed, and a failure is also reported here with its message.
    bool update(const IndexedManuscript& m, const QString& text)
    {
        auto result = awaitResult(index.update(m, indexSource(m.id, text)));
        EXPECT_TRUE(result) << (result ? QString() : result.error().message).toStdString();
        return result && *result;
    }
    // Gives the stored rows as the shell prints them: columns split by "|", one row to a line. A
    // missing chapter shows as "-", which keeps it apart from an empty one. The id is put in
    // capitals and without braces because the table holds it that way, and SQLite compares text by
    // case unless told otherwise.
    QString rows(const QUuid& id)
    {
        return sqliteShell(path, QStringLiteral("SELECT ordinal, location, length, ifnull(chapter,'-'), text FROM paragraph "
                                          "WHERE manuscript='%1' ORDER BY ordinal")
                               .arg(id.toString(QUuid::WithoutBraces).toUpper()));
    }
};

TEST_F(SqliteParagraphIndexTest, ANewFileHoldsTheThreeTablesAtVersionTwo)
{
    EXPECT_FALSE(QFile::exists(path)); // nothing is touched before the first operation
    // A lookup is enough to create the file with its tables, even though it finds nothing.
    EXPECT_FALSE(contains(indexedBook(bookA, QStringLiteral("f1"))));
    const QString schema = sqliteShell(path, QStringLiteral(".schema"));
    EXPECT_EQ(schema.count(QStringLiteral("CREATE TABLE")), 3) << schema.toStdString();
    EXPECT_TRUE(schema.contains(QStringLiteral("CREATE TABLE manuscript (id TEXT PRIMARY KEY, fingerprint TEXT NOT NULL);")));
    // A table without rowids is stored in the order of its primary key, so reading along that key
    // needs no separate index.
    EXPECT_TRUE(schema.contains(QStringLiteral("WITHOUT ROWID")));
    EXPECT_TRUE(schema.contains(QStringLiteral("CREATE TABLE proofreading")));
    EXPECT_FALSE(schema.contains(QStringLiteral("CREATE INDEX")));
    EXPECT_EQ(sqliteShell(path, QStringLiteral("PRAGMA user_version")), QStringLiteral("2"));
    // The shell is a second connection, so it sees just what the file itself records. Write-ahead
    // mode would be stored in the file and show up here as "wal".
    EXPECT_EQ(sqliteShell(path, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
}

TEST_F(SqliteParagraphIndexTest, UpdateWritesOnlyForANewFingerprint)
{
    const auto first = indexedBook(bookA, QStringLiteral("f1"));
    EXPECT_FALSE(contains(first));
    EXPECT_TRUE(update(first, joinedLines({QStringLiteral("Chapter 1"), QString(), QStringLiteral("  Mara walked."), QStringLiteral("   ")})));
    EXPECT_TRUE(contains(first));
    // An entry counts as held when both the id and the fingerprint match. The next two lines
    // change one of them each.
    EXPECT_FALSE(contains(indexedBook(bookA, QStringLiteral("f2"))));
    EXPECT_FALSE(contains(indexedBook(bookB, QStringLiteral("f1"))));
    // Blank lines get no row and no ordinal but still take up room in the text. "Chapter 1" fills
    // units 0 to 8, its line break is 9, the empty line's break is 10, so the second row starts at
    // 11. Its length of 14 includes the two leading spaces, which are kept.
    EXPECT_EQ(rows(bookA), QStringLiteral("0|0|9|Chapter 1|Chapter 1\n1|11|14|Chapter 1|  Mara walked."));

    const QByteArray before = fileBytes(path);
    // The text differs on purpose: the fingerprint alone decides whether anything is written.
    EXPECT_FALSE(update(first, QStringLiteral("Other text entirely"))); // same fingerprint: nothing written
    EXPECT_EQ(fileBytes(path), before);

    // New content without a non-blank paragraph: no rows, the new fingerprint.
    EXPECT_TRUE(update(indexedBook(bookA, QStringLiteral("f3")), QStringLiteral(" \n\n\t")));
    EXPECT_EQ(rows(bookA), QString());
    // The book stays listed although it has no rows, so the same blank content is recognised next
    // time and not indexed again.
    EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT fingerprint FROM manuscript")), QStringLiteral("f3"));
}

TEST_F(SqliteParagraphIndexTest, AShrinkingBookKeepsItsUnchangedRowsUntouched)
{
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("Paragraph number %1.").arg(i);
    ASSERT_TRUE(update(indexedBook(bookA, QStringLiteral("f1")), joinedLines(twelve)));
    // Every later write to a row is logged.
    sqliteShell(path, QStringLiteral("CREATE TABLE written (ordinal INTEGER); "
                               "CREATE TRIGGER logged AFTER UPDATE ON paragraph BEGIN INSERT INTO written VALUES (new.ordinal); END;"));

    QStringList nine = twelve.mid(0, 9);
    nine[5] = QStringLiteral("Paragraph number five, rewritten.");
    const qsizetype grown = nine[5].size() - twelve[5].size();
    // The trigger fires for an UPDATE even if the new values equal the old ones, so a needless
    // rewrite of rows 0 to 4 would appear in the log.
    ASSERT_TRUE(update(indexedBook(bookA, QStringLiteral("f2")), joinedLines(nine)));

    // Row 5 changed its text and rows 6 to 8 moved; rows 0 to 4 were left alone.
    EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT group_concat(ordinal) FROM written")), QStringLiteral("5,6,7,8"));
    // Rows 9 to 11 of the longer text are gone. A count of 9 with a highest ordinal of 8 also
    // shows that no gap was left.
    EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT count(*), max(ordinal) FROM paragraph")), QStringLiteral("9|8"));
    // Each of the first ten lines has 19 units plus a line break, so row 6 began at 6 * 20 = 120.
    // The rewritten line has 33 units instead of 19, which moves row 6 by 14 to 134.
    EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT location FROM paragraph WHERE ordinal=6")),
              QString::number(6 * 20 + grown));
}

TEST_F(SqliteParagraphIndexTest, ACancellationBetweenTwoWritesLeavesTheFileAsItWas)
{
    ASSERT_TRUE(update(indexedBook(bookA, QStringLiteral("f1")), joinedLines({QStringLiteral("One"), QStringLiteral("Two")})));
    const QByteArray before = fileBytes(path);

    auto cancellation = std::make_shared<CancelFlag>();
    // Sets the flag right after the second of three paragraphs is written. At that point "Uno" and
    // "Dos" have replaced the old rows inside the open transaction and "Tres" is still to come, so
    // the update must undo work it has already done.
    index.afterParagraphWrite = [&](qsizetype ordinal) {
        if (ordinal == 1)
            cancellation->cancelled = true;
    };
    auto result = awaitResult(index.update(indexedBook(bookA, QStringLiteral("f2")),
                                           indexSource(bookA, joinedLines({QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")})),
                                           cancellation));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().cancelled);
    EXPECT_EQ(fileBytes(path), before);
    // A journal left beside the file would mean that the transaction was still open or had been
    // cut off, and SQLite would have to roll it back at the next opening.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    EXPECT_TRUE(contains(indexedBook(bookA, QStringLiteral("f1"))));
}

// What an opening does with the file it finds; `siblings` puts journal files beside it.
struct IndexFileState {
    const char* name;
    // Puts the file into the state under test before an index opens it. The "new" state does
    // nothing, so the index finds no file.
    std::function<void(const QString& path)> make;
    bool recreated; // deleted with its siblings and made anew
    // Whether the entry with the fingerprint "kept" is still found after opening. It is not simply
    // the opposite of `recreated`: a new file is not recreated, yet has no entry to keep.
    bool keepsEntry;
};

// Builds the file with the shell and not with the index, so that it can carry a version the index
// would not write itself. The proofreading table is left out on purpose: opening such a file has
// to add it while keeping the entry, or, for a version above 2, start again from nothing.
void makeIndexFileAtVersion(const QString& path, int version, bool tables)
{
    QString sql;
    if (tables)
        sql = QStringLiteral("CREATE TABLE manuscript (id TEXT PRIMARY KEY, fingerprint TEXT NOT NULL);"
                             "CREATE TABLE paragraph (manuscript TEXT NOT NULL, ordinal INTEGER NOT NULL, location INTEGER NOT NULL,"
                             " length INTEGER NOT NULL, chapter TEXT, text TEXT NOT NULL, PRIMARY KEY (manuscript, ordinal)) WITHOUT ROWID;"
                             "INSERT INTO manuscript VALUES ('%1', 'kept');")
                  .arg(QStringLiteral("00000000-0000-0000-0000-00000000000A"));
    sql += QStringLiteral("PRAGMA user_version=%1;").arg(version);
    sqliteShell(path, sql);
}

TEST_F(SqliteParagraphIndexTest, EachFileStateOpensAsTheRecoveryRuleSays)
{
    // Written with a small "a", while the file holds a capital one. The entry is found because the
    // index looks ids up in capitals, whatever the spelling the QUuid was parsed from.
    const QUuid kept(QStringLiteral("00000000-0000-0000-0000-00000000000a"));
    const std::vector<IndexFileState> states = {
        {"new", [](const QString&) {}, false, false},
        {"version 1", [](const QString& p) { makeIndexFileAtVersion(p, 1, true); }, false, true},
        {"negative version", [](const QString& p) { makeIndexFileAtVersion(p, -4, true); }, false, true},
        {"version 3", [](const QString& p) { makeIndexFileAtVersion(p, 3, true); }, true, false},
        {"not a database",
         [](const QString& p) {
             QFile file(p);
             file.open(QIODevice::WriteOnly);
             // A SQLite file starts with a fixed header text. A page full of "x" has none, so
             // SQLite refuses the file as no database.
             file.write(QByteArray(4096, 'x'));
         },
         true, false},
        {"damaged",
         [](const QString& p) {
             // The version is right and lies within the first 100 bytes, which stay whole. What
             // calls for a new file is therefore the broken page and not the version number.
             makeIndexFileAtVersion(p, 2, true);
             QFile file(p);
             // Opening for reading and writing keeps the existing content. Write-only mode would
             // empty the file first and leave nothing to damage.
             file.open(QIODevice::ReadWrite);
             file.seek(100); // the first page's b-tree header
             file.write(QByteArray(8, '\xff'));
         },
         true, false},
    };
    for (const IndexFileState& state : states) {
        for (const bool siblings : {false, true}) {
            SCOPED_TRACE(std::string(state.name) + (siblings ? " with siblings" : ""));
            // Every combination gets a folder of its own, so no file or sibling from the round
            // before can affect the next one.
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("ParagraphSearch.sqlite"));
            state.make(file);
            if (siblings) {
                for (const char* suffix : {"-wal", "-shm"}) {
                    QFile sibling(file + QLatin1String(suffix));
                    sibling.open(QIODevice::WriteOnly);
                }
            }
            SqliteParagraphIndex opened(file);
            auto held = awaitResult(opened.contains(indexedBook(kept, QStringLiteral("kept"))));
            // Recreating a file is not reported as an error: the caller gets an ordinary answer,
            // and a lost entry simply reads as not held.
            ASSERT_TRUE(held) << held.error().message.toStdString();
            EXPECT_EQ(*held, state.keepsEntry);
            EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA user_version")), QStringLiteral("2"));
            // Files made at version 1 or -4 had two tables, so a count of three shows that the
            // missing one was added without dropping the others.
            EXPECT_EQ(sqliteShell(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table'")), QStringLiteral("3"));
            // The rule deletes the siblings along with the file; an opening that needs no
            // recovery leaves them.
            EXPECT_EQ(QFile::exists(file + QStringLiteral("-wal")), siblings && !state.recreated);
            // The operation after it works against the file.
            auto written = awaitResult(opened.update(indexedBook(kept, QStringLiteral("new")), indexSource(kept, QStringLiteral("Text"))));
            // The fingerprint "new" differs from "kept", so a write is due in each state, whether
            // the old entry survived or not.
            EXPECT_TRUE(written && *written);
        }
    }
}

TEST_F(SqliteParagraphIndexTest, FailuresThatAreNotRecoveredReachTheCaller)
{
    // A folder where the file should be cannot be opened (14), and is no case for recovery.
    QDir().mkpath(path);
    auto result = awaitResult(index.contains(indexedBook(bookA, QStringLiteral("f"))));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, 14);
    EXPECT_EQ(result.error().message, QStringLiteral("Paragraph index database error (14)."));
    // Recovery would have deleted what lies at the path. The folder is still there, so this error
    // went straight to the caller.
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// ---- reading ---------------------------------------------------------------------------------

TEST_F(SqliteParagraphIndexTest, SearchFindsTextInCurrentBooksOnly)
{
    const auto a = indexedBook(bookA, QStringLiteral("fa"), QStringLiteral("Alpha"));
    const auto b = indexedBook(bookB, QStringLiteral("fb"), QStringLiteral("Beta"));
    ASSERT_TRUE(update(a, joinedLines({QStringLiteral("Chapter 1"), QStringLiteral("The Queen rode."), QStringLiteral("The Quéen slept.")})));
    ASSERT_TRUE(update(b, joinedLines({QStringLiteral("A queen of nothing.")})));

    auto found = awaitResult(index.search(QStringLiteral("queen"), {a, b}));
    ASSERT_TRUE(found);
    // "Quéen" in the third paragraph of the first book is no match for "queen": case is ignored,
    // accents are not.
    ASSERT_EQ(found->passages.size(), 2u);
    EXPECT_FALSE(found->hasMore);
    const Passage& first = found->passages[0];
    EXPECT_EQ(first.documentID, bookA);
    // The title comes from the entry given to the search. The source that was indexed is titled
    // "Book" for every book, so a title taken from there would fail here.
    EXPECT_EQ(first.title, QStringLiteral("Alpha"));
    EXPECT_EQ(first.revision, revisionDate);
    EXPECT_EQ(first.chapter, QStringLiteral("Chapter 1"));
    EXPECT_EQ(first.paragraph, (ManuscriptParagraph{10, 15, QStringLiteral("The Queen rode.")}));
    EXPECT_EQ(first.fingerprint, QStringLiteral("fa"));
    // The ids are random in each run, so an order by id would put the books the wrong way round in
    // about half of them. The expected order is that of the list passed in.
    EXPECT_EQ(found->passages[1].documentID, bookB);

    // An empty text, no sources, or a book whose fingerprint moved on: nothing.
    EXPECT_TRUE(awaitResult(index.search(QString(), {a, b}))->passages.empty());
    EXPECT_TRUE(awaitResult(index.search(QStringLiteral("queen"), {}))->passages.empty());
    // A fingerprint that no longer matches is not an error. That book is left out, and the other
    // books in the list still give their matches.
    const auto moved = awaitResult(index.search(QStringLiteral("queen"), {indexedBook(bookA, QStringLiteral("old")), b}));
    ASSERT_EQ(moved->passages.size(), 1u);
    EXPECT_EQ(moved->passages[0].documentID, bookB);
}

TEST_F(SqliteParagraphIndexTest, SearchIgnoresCaseAcrossScripts)
{
    // Paragraphs in ASCII and beyond it, with the characters whose case folding is ASCII (the
    // Kelvin sign folds to k, the long s to s).
    const QStringList paragraphs = {
        QStringLiteral("The lanterns swayed above the water."),
        QString::fromUtf8("THE LANTERNS SWAYED \u2014 above the café."),
        QString::fromUtf8("Seven \u212Aeys hung by the door."),
        QString::fromUtf8("A \u017Fhip in the harbour."),
        QString::fromUtf8("The QUÉEN and the queen met."),
        QString::fromUtf8("Die Straße war leer."),
        QStringLiteral("ends with lant"),
        QString::fromUtf8("na\u00efve words, \u201Cquoted\u201D, and \U0001F600 smiles."),
    };
    const auto a = indexedBook(bookA, QStringLiteral("fa"));
    ASSERT_TRUE(update(a, joinedLines(paragraphs)));
    const struct {
        QString text;
        // The matching paragraphs in the order of the text; the comparison below checks the order
        // as well as the content.
        QStringList found;
    } cases[] = {
        {QStringLiteral("lanterns SWAYED"), {paragraphs[0], paragraphs[1]}},
        {QStringLiteral("keys"), {paragraphs[2]}},
        {QStringLiteral("SHIP"), {paragraphs[3]}},
        {QString::fromUtf8("quéen"), {paragraphs[4]}},
        {QStringLiteral("queen"), {paragraphs[4]}},
        {QString::fromUtf8("CAFÉ"), {paragraphs[1]}},
        {QStringLiteral("cafe"), {}},
        {QStringLiteral("strasse"), {}},
        {QString::fromUtf8("STRASSE"), {}},
        {QString::fromUtf8("\u212Aeys"), {paragraphs[2]}},
        {QStringLiteral("lantern"), {paragraphs[0], paragraphs[1]}},
        {QStringLiteral("lant"), {paragraphs[0], paragraphs[1], paragraphs[6]}},
        {QStringLiteral("lanterns swayed above the water. and more"), {}},
        {QString::fromUtf8("\u201Cquoted\u201D"), {paragraphs[7]}},
        {QString::fromUtf8("\U0001F600 SMILES"), {paragraphs[7]}},
        {QStringLiteral("."), {paragraphs[0], paragraphs[1], paragraphs[2], paragraphs[3], paragraphs[4], paragraphs[5], paragraphs[7]}},
        {QStringLiteral("zzyzxq"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto found = awaitResult(index.search(c.text, {a}));
        ASSERT_TRUE(found);
        QStringList texts;
        for (const Passage& passage : found->passages)
            texts << passage.paragraph.text;
        EXPECT_EQ(texts, c.found);
        // The same answer as comparing the decoded texts.
        QStringList expected;
        // Works out the answer a second time with Qt's own comparison, so the list written by hand
        // and the search are both held to the same rule. Qt folds one character to one character
        // here, which is why "ß" does not equal "ss" and "strasse" finds nothing, while the Kelvin
        // sign does equal "k".
        for (const QString& paragraph : paragraphs)
            if (paragraph.contains(c.text, Qt::CaseInsensitive))
                expected << paragraph;
        EXPECT_EQ(texts, expected);
    }
}

TEST_F(SqliteParagraphIndexTest, SearchReadsPagesAndStopsAtAHundredMatches)
{
    QStringList lines;
    for (int i = 0; i < 600; ++i)
        lines << (i < 150 ? QStringLiteral("match %1").arg(i) : QStringLiteral("plain %1").arg(i));
    const auto a = indexedBook(bookA, QStringLiteral("f"));
    ASSERT_TRUE(update(a, joinedLines(lines)));

    std::vector<int> pages;
    index.afterSearchPage = [&](int rows) { pages.push_back(rows); };
    // The one match is the last of 600 rows, so the search has to read every page: 256 + 256 + 88.
    auto last = awaitResult(index.search(QStringLiteral("plain 599"), {a}));
    EXPECT_EQ(pages, (std::vector<int>{256, 256, 88}));
    ASSERT_EQ(last->passages.size(), 1u);
    EXPECT_FALSE(last->hasMore);
    // Reading stops at the 101st match, inside the first page.
    pages.clear();

    auto many = awaitResult(index.search(QStringLiteral("match"), {a}));
    // Row 100 holds the 101st match. It is read just to learn that there are more and is not
    // returned, so the passages end at "match 99" after 101 rows.
    ASSERT_EQ(many->passages.size(), 100u);
    EXPECT_TRUE(many->hasMore);
    EXPECT_EQ(many->passages.front().paragraph.text, QStringLiteral("match 0"));
    EXPECT_EQ(many->passages.back().paragraph.text, QStringLiteral("match 99"));
    EXPECT_EQ(pages, (std::vector<int>{101}));

    // Exactly a hundred: all of them, nothing more.
    lines = lines.mid(50);
    // Dropping the first 50 lines leaves "match 50" to "match 149", exactly 100 matches, followed
    // by plain lines. The search then finds no 101st match and must say so. The new fingerprint is
    // needed for the shorter text to be written at all.
    ASSERT_TRUE(update(indexedBook(bookA, QStringLiteral("g")), joinedLines(lines)));
    auto exact = awaitResult(index.search(QStringLiteral("match"), {indexedBook(bookA, QStringLiteral("g"))}));
    EXPECT_EQ(exact->passages.size(), 100u);
    EXPECT_FALSE(exact->hasMore);
}

TEST_F(SqliteParagraphIndexTest, ABookOpensWithItsFirstProse)
{
    struct Case {
        const char* name;
        QString text;
        // No value means that the book has no opening passage, which is the case for an empty
        // text. A book of headings alone falls back to its first heading.
        std::optional<QString> opening;
    };
    const std::vector<Case> cases = {
        {"prose under a heading", joinedLines({QString(), QStringLiteral("Chapter One"), QString(), QStringLiteral("It rained.")}),
         QStringLiteral("It rained.")},
        {"prose before any heading", joinedLines({QStringLiteral("Foreword."), QStringLiteral("Chapter One")}), QStringLiteral("Foreword.")},
        {"headings only", joinedLines({QStringLiteral("Chapter One"), QStringLiteral("Chapter Two")}), QStringLiteral("Chapter One")},
        {"empty", QString(), std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases reuse one book, so each needs a fresh fingerprint; otherwise the update would
        // keep the paragraphs of the case before.
        const auto m = indexedBook(bookA, QStringLiteral("f%1").arg(++n));
        ASSERT_TRUE(update(m, c.text));
        auto opening = awaitResult(index.openingPassage(m));
        ASSERT_TRUE(opening);
        // There are two layers: the result says whether the read worked, and the optional inside
        // it whether a passage was found.
        EXPECT_EQ(*opening ? std::optional<QString>((*opening)->paragraph.text) : std::nullopt, c.opening);
    }
    // An outdated fingerprint gives a successful read without a passage, even though rows for that
    // book are stored.
    EXPECT_FALSE(*awaitResult(index.openingPassage(indexedBook(bookA, QStringLiteral("stale")))));
}

TEST_F(SqliteParagraphIndexTest, RankingInterleavesBooksAndAddsChapterNeighbours)
{
    const SeriesPassageQuery query(QStringLiteral("lantern harbour"));
    // Each book has two paragraphs of equal score (4 + 4 + 6 = 14).
    const auto a = indexedBook(bookA, QStringLiteral("fa"), QStringLiteral("A"));
    const auto b = indexedBook(bookB, QStringLiteral("fb"), QStringLiteral("B"));
    ASSERT_TRUE(update(a, joinedLines({QStringLiteral("Chapter 1"), QStringLiteral("Before."), QStringLiteral("A lantern harbour glowed."),
                                      QStringLiteral("After."), QStringLiteral("Chapter 2"), QStringLiteral("Lantern harbour again."),
                                      QStringLiteral("Then a harbour.")})));
    // "no chapter here" lies between two matches and still must not appear in the result, because
    // neighbours are taken from within a chapter and this book has none.
    ASSERT_TRUE(update(b, joinedLines({QStringLiteral("lantern harbour at once"), QStringLiteral("no chapter here"),
                                      QStringLiteral("the lantern harbour twice")})));

    // The limit of 5 applies to the ranked matches. Neighbours come on top of it and after all of
    // them, so the result holds seven passages.
    auto ranked = awaitResult(index.rankedPassages(query, {a, b}, 5));
    ASSERT_TRUE(ranked);
    QStringList texts;
    for (const Passage& passage : *ranked)
        texts << passage.paragraph.text;
    // Ranked: A's first, B's first, A's second, B's second, then A's lone harbour (score 4).
    // Neighbours of the top four: A's first has "Before." and "After." in its chapter; A's
    // second has the heading before it (skipped) and "Then a harbour." already ranked; B has
    // no chapter.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("A lantern harbour glowed."), QStringLiteral("lantern harbour at once"),
                                  QStringLiteral("Lantern harbour again."), QStringLiteral("the lantern harbour twice"),
                                  QStringLiteral("Then a harbour."), QStringLiteral("Before."), QStringLiteral("After.")}));
    // Neighbours carry a fingerprint just as the ranked passages do.
    for (const Passage& passage : *ranked)
        EXPECT_TRUE(passage.fingerprint);

    // A limit of 0, or a question of stop words only: nothing, and no file is made.
    QTemporaryDir elsewhere;
    SqliteParagraphIndex untouched(elsewhere.filePath(QStringLiteral("x/ParagraphSearch.sqlite")));
    EXPECT_TRUE(awaitResult(untouched.rankedPassages(query, {a}, 0))->empty());
    EXPECT_TRUE(awaitResult(untouched.rankedPassages(SeriesPassageQuery(QStringLiteral("Who was it?")), {a}))->empty());
    EXPECT_FALSE(QFile::exists(untouched.path()));
}

TEST_F(SqliteParagraphIndexTest, HeadingsAreNeverNeighboursAndGetNone)
{
    const auto a = indexedBook(bookA, QStringLiteral("fa"));
    ASSERT_TRUE(update(a, joinedLines({QStringLiteral("Chapter 1"), QStringLiteral("Only the comet."), QStringLiteral("Next line.")})));
    // The heading paragraph itself: "Chapter 1" scores for "chapter" but equals its chapter,
    // so it gets no neighbours.
    auto ranked = awaitResult(index.rankedPassages(SeriesPassageQuery(QStringLiteral("comet")), {a}));
    QStringList texts;
    for (const Passage& passage : *ranked)
        texts << passage.paragraph.text;
    // "Chapter 1" comes directly before the match but is a heading, so just the line after it is
    // added.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Only the comet."), QStringLiteral("Next line.")}));

    auto heading = awaitResult(index.rankedPassages(SeriesPassageQuery(QStringLiteral("chapter")), {a}));
    // "Only the comet." follows the heading within the same chapter. A size of 1 shows that it was
    // not added as a neighbour.
    ASSERT_EQ(heading->size(), 1u);
    EXPECT_EQ(heading->front().paragraph.text, QStringLiteral("Chapter 1"));
}

// A series turn that was stopped: its reads of a large index end at the next row they read,
// with the cancellation error, instead of scanning every book to its end.
TEST_F(SqliteParagraphIndexTest, ACancelledCallerStopsEveryRead)
{
    QStringList paragraphs;
    for (int i = 0; i < 3000; ++i)
        paragraphs << QStringLiteral("Chapter %1").arg(i); // headings only: the opening reads on to the end
    const auto big = indexedBook(bookA, QStringLiteral("fa"));
    ASSERT_TRUE(update(big, joinedLines(paragraphs)));
    // Each of the 3000 paragraphs contains this word, so each row is a match for the ranking to
    // weigh.
    const SeriesPassageQuery query(QStringLiteral("chapter"));

    // The two reads return different types. Each is wrapped to give back just its error, or
    // nothing on success, so the same checks can run on both.
    struct Read {
        const char* name;
        std::function<std::optional<ParagraphIndexDatabase::Error>(CancelToken)> run;
    };
    const auto failure = [](const auto& result) {
        return result ? std::nullopt : std::optional<ParagraphIndexDatabase::Error>(result.error());
    };
    const std::vector<Read> reads = {
        {"ranking", [&](CancelToken t) { return failure(awaitResult(index.rankedPassages(query, {big}, 24, t))); }},
        {"opening", [&](CancelToken t) { return failure(awaitResult(index.openingPassage(big, t))); }},
    };
    for (const Read& read : reads) {
        SCOPED_TRACE(read.name);
        auto token = std::make_shared<CancelFlag>();
        // Atomic, so that the hook may count on a thread other than the one that checks the total.
        std::atomic<int> rowsRead{0};
        index.afterRowRead = [&](qint64 ordinal) {
            ++rowsRead;
            // Ordinals start at 0, so the flag is set once the tenth row has been read. A count of
            // 10 below means that the read noticed it before taking an eleventh.
            if (ordinal == 9)
                token->cancelled = true;
        };
        const auto error = read.run(token);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->cancelled);
        EXPECT_EQ(rowsRead.load(), 10);
        // Not cancelled: the same read runs through.
        rowsRead = 0;
        index.afterRowRead = [&](qint64) { ++rowsRead; };
        EXPECT_FALSE(read.run(std::make_shared<CancelFlag>()));
        // Without a cancellation every row is read once. The opening also gets this far, since it
        // settles for a heading only after finding no prose in the whole book.
        EXPECT_EQ(rowsRead.load(), 3000);
    }
    // The hook refers to a counter that lived inside the loop and is gone by now. It has to be
    // cleared before the index is used again.
    index.afterRowRead = nullptr;

    // A caller cancelled before it asks: nothing is read or written, the entry stays as it was.
    auto cancelled = std::make_shared<CancelFlag>();
    cancelled->cancelled = true;
    const QByteArray before = fileBytes(path);
    const auto asked = awaitResult(index.contains(big, cancelled));
    ASSERT_FALSE(asked);
    EXPECT_TRUE(asked.error().cancelled);
    // The fingerprint is new, so this update would write if it were not cancelled. That makes the
    // unchanged bytes below meaningful.
    const auto written = awaitResult(index.update(indexedBook(bookA, QStringLiteral("fb")),
                                                  indexSource(bookA, QStringLiteral("New text")), cancelled));
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().cancelled);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_TRUE(contains(big));
}

} // namespace sqlite_paragraph_index_tests

using namespace sqlite_paragraph_index_tests;
} // namespace mirefell
