/*
 * Stores the paragraphs of manuscripts in an SQLite file and answers text searches,
 * opening-passage lookups and ranked lookups from it. A public method packs its work into a body,
 * and perform runs that body on a one-thread pool, where withDatabase opens the file, brings its
 * schema up to date and closes it afterwards. Failures travel as thrown structs until perform
 * turns them into an Error value. A manuscript's rows count as valid while its stored fingerprint
 * equals the caller's, so readers check isCurrent first and update commits rows and fingerprint
 * together. Since withDatabase may run a body twice, a body must build its result from scratch and
 * leave its captures unchanged.
 */
#include "services/editor/SqliteParagraphIndex.h"

#include "platform/AppIdentity.h"
#include "services/editor/SeriesPassageQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace mirefell {

namespace {

using Passage = ManuscriptParagraphIndex::Passage;
using Cancellation = ParagraphIndexDatabase::Cancellation;

// Failures inside an operation, turned into an Error where the operation returns.
struct DatabaseFailure {
    // A primary result code, already reduced by primary(), so withDatabase can compare it directly
    // with SQLITE_CORRUPT and the like.
    int code;
};
// Carries a finished, translated message; perform reports it with code 0 because no SQLite code
// belongs to it.
struct FileSystemFailure {
    QString message;
};
// Becomes an Error with its first field true and an empty message, which sets it apart from real
// failures.
struct CancelledFailure {};

// The version is set inside the transaction, so an interrupted run leaves it at 0 and the script
// simply runs again. WITHOUT ROWID stores the paragraphs in primary key order, which lets the
// reads walk one manuscript by ordinal without sorting.
const char* const firstScript = "BEGIN;\n"
                                "CREATE TABLE IF NOT EXISTS manuscript (id TEXT PRIMARY KEY, fingerprint TEXT NOT NULL);\n"
                                "CREATE TABLE IF NOT EXISTS paragraph (\n"
                                "    manuscript TEXT NOT NULL, ordinal INTEGER NOT NULL, location INTEGER NOT NULL,\n"
                                "    length INTEGER NOT NULL, chapter TEXT, text TEXT NOT NULL, PRIMARY KEY (manuscript, ordinal)\n"
                                ") WITHOUT ROWID;\n"
                                "PRAGMA user_version=1;\n"
                                "COMMIT;";
// Adds a table and leaves the paragraph rows alone, so a file at version 1 keeps its index.
const char* const secondScript = "BEGIN;\n"
                                 "CREATE TABLE IF NOT EXISTS proofreading (\n"
                                 "    manuscript TEXT NOT NULL, hash TEXT NOT NULL, version INTEGER NOT NULL,\n"
                                 "    result TEXT NOT NULL, PRIMARY KEY (manuscript, hash, version)\n"
                                 ") WITHOUT ROWID;\n"
                                 "PRAGMA user_version=2;\n"
                                 "COMMIT;";
const char* const storedFingerprintSql = "SELECT fingerprint FROM manuscript WHERE id=?";
// The WHERE clause leaves an identical row unwritten. If paragraph 5 grows from 40 to 43, row 5
// gets a new length and text, while the later rows change only their location and the CASE keeps
// their stored text. The chapter needs IS NOT because != yields NULL, not true, when one side is
// NULL.
const char* const paragraphUpsertSql =
    "INSERT INTO paragraph VALUES (?1, ?2, ?3, ?4, ?5, ?6)\n"
    "ON CONFLICT(manuscript, ordinal) DO UPDATE SET\n"
    "location=excluded.location, length=excluded.length, chapter=excluded.chapter,\n"
    "text=CASE WHEN paragraph.text=excluded.text THEN paragraph.text ELSE excluded.text END\n"
    "WHERE paragraph.location != excluded.location OR paragraph.length != excluded.length\n"
    "  OR paragraph.chapter IS NOT excluded.chapter OR paragraph.text != excluded.text";
// Removes what a shortened manuscript leaves behind: going from 10 paragraphs to 7 binds 7 and
// deletes ordinals 7, 8 and 9.
const char* const surplusRowsSql = "DELETE FROM paragraph WHERE manuscript=? AND ordinal>=?";
const char* const manuscriptRowSql = "INSERT OR REPLACE INTO manuscript VALUES (?, ?)";
// Pages continue after the last ordinal seen instead of using an offset, so a late page costs no
// more than an early one. The LIMIT must stay equal to pageSize.
const char* const pageReadSql = "SELECT ordinal, location, length, chapter, text FROM paragraph\n"
                                "WHERE manuscript=? AND ordinal>? ORDER BY ordinal LIMIT 256";
const char* const fullReadSql = "SELECT ordinal, location, length, chapter, text FROM paragraph\n"
                                "WHERE manuscript=? ORDER BY ordinal";
// A NULL chapter never satisfies chapter=?, so this stays within one named chapter.
const char* const neighbourReadSql = "SELECT ordinal, location, length, chapter, text FROM paragraph\n"
                                     "WHERE manuscript=? AND ordinal IN (?, ?) AND chapter=? ORDER BY ordinal";

// search takes a page with fewer rows than this for the last one. If it were larger than the LIMIT
// in pageReadSql, the search would stop after the first page.
constexpr int pageSize = 256;
constexpr int searchLimit = 100;
// Each of these entries can add two neighbours, so rankedPassages may return up to eight passages
// more than its limit.
constexpr int neighbourEntries = 4;

// Drops the extended part of a result code: SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff gives 11,
// which is SQLITE_CORRUPT.
int primary(int code) { return code & 0xff; }

// Throwing lets the unwinding finalize statements, roll back an open transaction and close the
// file from any depth.
void checkCancelled(const Cancellation& cancellation)
{
    if (isCancelled(cancellation))
        throw CancelledFailure{};
}

// Writers and readers must share this exact spelling, because SQLite compares these TEXT keys byte
// by byte; another letter case would make stored manuscripts unfindable.
QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// A prepared statement, finalized when it leaves scope (before the operation goes on or throws).
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
        if (rc != SQLITE_OK) {
            // The destructor does not run for an object whose constructor throws, so the handle is
            // released here; finalizing a null statement does nothing.
            sqlite3_finalize(m_statement);
            throw DatabaseFailure{primary(rc)};
        }
        // SQLite reports success with a null statement when the SQL holds nothing but blanks or
        // comments.
        if (!m_statement)
            throw DatabaseFailure{SQLITE_ERROR};
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameter numbers start at 1. A missing text is stored as NULL, which is how a paragraph
    // without a chapter is kept apart from one with an empty chapter.
    void bind(int index, const std::optional<QString>& text)
    {
        int rc;
        if (!text) {
            rc = sqlite3_bind_null(m_statement, index);
        } else {
            const QByteArray bytes = text->toUtf8();
            // The byte count is a signed 32-bit integer: a longer text cannot be stored.
            if (bytes.size() > qsizetype(INT_MAX))
                throw DatabaseFailure{SQLITE_TOOBIG};
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once; they are gone at the end of
            // this block, before the statement is stepped.
            rc = sqlite3_bind_text(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            throw DatabaseFailure{primary(rc)};
    }
    void bind(int index, qint64 value)
    {
        const int rc = sqlite3_bind_int64(m_statement, index, value);
        if (rc != SQLITE_OK)
            throw DatabaseFailure{primary(rc)};
    }
    // A statement that has been stepped must be reset before it accepts new bindings. The old
    // bindings survive the reset, so a caller has to bind each parameter whose value changes.
    void reset()
    {
        const int rc = sqlite3_reset(m_statement);
        if (rc != SQLITE_OK)
            throw DatabaseFailure{primary(rc)};
    }
    // True for a row, false when done; anything else throws.
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw DatabaseFailure{primary(rc)};
    }
    // For statements that return no rows; an unexpected row counts as a failure here.
    void stepDone()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc != SQLITE_DONE)
            throw DatabaseFailure{primary(rc)};
    }
    std::optional<QString> text(int column) const
    {
        if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
            return std::nullopt;
        // The text is fetched before its byte count, so that the count refers to the UTF-8 form.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    // The column's UTF-8 bytes as SQLite holds them (valid until the next step), none for NULL.
    std::optional<QByteArrayView> bytes(int column) const
    {
        if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
            return std::nullopt;
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// Runs scripts of several statements and stops at the first that fails. A transaction left open by
// that is undone when the connection closes, or by the ROLLBACK in update.
void execute(sqlite3* db, const char* sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseFailure{primary(rc)};
}

// No value means that the manuscript has no row, that is, no update for it has been committed to
// this file.
std::optional<QString> storedFingerprint(const QUuid& id, sqlite3* db)
{
    Statement statement(db, storedFingerprintSql);
    statement.bind(1, std::optional<QString>(idText(id)));
    if (!statement.step())
        return std::nullopt;
    return statement.text(0);
}

// The gate in front of each read: rows written for another fingerprint are treated as if they were
// absent.
bool isCurrent(const IndexedManuscript& manuscript, sqlite3* db)
{
    const auto stored = storedFingerprint(manuscript.id, db);
    return stored && *stored == manuscript.fingerprint;
}

// A row of the three reads (ordinal, location, length, chapter, text) as a passage of `source`.
Passage passageOf(const Statement& row, const IndexedManuscript& source, const QString& text)
{
    // Title, revision and fingerprint come from the caller's source, while chapter and position
    // come from the row. The text is passed in because the callers have already decoded it. The
    // statement must still stand on that row.
    return Passage{source.id,
                   source.revision,
                   source.title,
                   row.text(3),
                   ManuscriptParagraph{qsizetype(row.integer(1)), qsizetype(row.integer(2)), text},
                   source.fingerprint};
}

// A case-insensitive search for one text in the stored (UTF-8) paragraphs that decodes only the
// paragraphs it has to. Most paragraphs and most searched texts are ASCII once case-folded: then
// a paragraph matches exactly when its bytes hold the folded text, ASCII letters compared without
// case, as long as it has no character that folds to ASCII from outside it (the Kelvin sign, the
// long s). Any other paragraph or text is decoded and compared as QString compares.
class ParagraphTextMatcher {
public:
    explicit ParagraphTextMatcher(const QString& text) : m_text(text)
    {
        QByteArray folded;
        folded.reserve(text.size());
        for (const char32_t c : text.toUcs4()) {
            const char32_t f = QChar::toCaseFolded(c);
            // One such character sends all comparisons down the decoding path. "Café" folds to a
            // text with é (0xE9), so the bytes are dropped, whereas a Kelvin sign in the searched
            // text folds to "k" and stays on the fast path.
            if (f >= 0x80) {
                folded.clear();
                break;
            }
            folded.append(char(f));
        }
        m_asciiFolded = folded;
    }

    bool matches(QByteArrayView paragraph) const
    {
        // QString::contains would find an empty text in any paragraph; here an empty search finds
        // nothing.
        if (m_text.isEmpty())
            return false;
        // The empty check must come first in this method, since containsAsciiFolded reads the
        // first folded byte without testing for one.
        if (m_asciiFolded.isEmpty() || holdsCharacterFoldingToAscii(paragraph))
            return QString::fromUtf8(paragraph).contains(m_text, Qt::CaseInsensitive);
        return containsAsciiFolded(paragraph);
    }

private:
    // Bytes of multi-byte UTF-8 characters lie outside A to Z and pass through unchanged.
    static char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

    // Comparing bytes is exact because the parts of a multi-byte UTF-8 character are never ASCII
    // values, so a match cannot begin inside one. Searching "ring" in "The Ring" passes over
    // indexes 0 to 3, meets R at 4 through firstUpper, and compares the other three bytes in lower
    // case.
    bool containsAsciiFolded(QByteArrayView paragraph) const
    {
        const char* data = paragraph.data();
        const qsizetype size = paragraph.size();
        const qsizetype length = m_asciiFolded.size();
        const char first = m_asciiFolded.at(0);
        const char firstUpper = first >= 'a' && first <= 'z' ? char(first - 'a' + 'A') : first;
        // A paragraph shorter than the searched text never enters the loop.
        for (qsizetype i = 0; i + length <= size; ++i) {
            if (data[i] != first && data[i] != firstUpper)
                continue;
            qsizetype k = 1;
            while (k < length && lowerAscii(data[i + k]) == m_asciiFolded.at(k))
                ++k;
            if (k == length)
                return true;
        }
        return false;
    }

    // The UTF-8 forms of the characters beyond ASCII whose case folding is ASCII. Case folding
    // keeps characters beyond the Basic Multilingual Plane there, so only it is searched.
    static const std::vector<QByteArray>& charactersFoldingToAscii()
    {
        // Built once, at the first call, and shared by all matchers from then on; the walk over
        // some 65,000 code points is not repeated per paragraph.
        static const std::vector<QByteArray> characters = [] {
            std::vector<QByteArray> found;
            for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
                // A lone surrogate is no character and has no UTF-8 form.
                if (QChar::isSurrogate(c))
                    continue;
                if (QChar::toCaseFolded(c) < 0x80)
                    found.push_back(QString(QChar(c)).toUtf8());
            }
            return found;
        }();
        return characters;
    }

    static bool holds(QByteArrayView paragraph, const QByteArray& character)
    {
        // memchr finds the lead byte many bytes at a time; QByteArrayView::indexOf of so short a
        // needle walks byte by byte.
        const char* from = paragraph.data();
        const char* end = from + paragraph.size();
        const qsizetype length = character.size();
        while (end - from >= length) {
            // The length covers only the starts at which the whole character still fits, which
            // keeps memcmp inside the paragraph: with 10 bytes left and a 3-byte character, 8
            // positions are searched.
            const auto* lead = static_cast<const char*>(std::memchr(from, character.at(0), size_t(end - from - length + 1)));
            if (!lead)
                return false;
            if (std::memcmp(lead, character.constData(), size_t(length)) == 0)
                return true;
            from = lead + 1;
        }
        return false;
    }

    static bool holdsCharacterFoldingToAscii(QByteArrayView paragraph)
    {
        for (const QByteArray& character : charactersFoldingToAscii())
            if (holds(paragraph, character))
                return true;
        return false;
    }

    // Kept unfolded for the decoding path, where Qt does the case folding itself.
    QString m_text;
    QByteArray m_asciiFolded; // empty when the folded text is not all ASCII
};

// Opens and migrates the file, runs the body, and closes the file in every case.
template <class T>
T openAndRun(const QString& path, const std::function<T(sqlite3*, const Cancellation&)>& body,
             const Cancellation& cancellation)
{
    // Checked before the disk is touched, so a request cancelled while it waited in the queue
    // creates neither folder nor file.
    checkCancelled(cancellation);
    const QString folder = QFileInfo(path).absolutePath();
    // SQLite creates a missing file but not a missing folder.
    if (!QDir().mkpath(folder))
        throw FileSystemFailure{QObject::tr("The folder “%1” could not be created.").arg(folder)};
    sqlite3* db = nullptr;
    const int opened = sqlite3_open(QFile::encodeName(path).constData(), &db);
    // Takes over the handle before the result is checked, because sqlite3_open usually returns one
    // even on failure and it has to be closed as well.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection(db, &sqlite3_close_v2);
    if (opened != SQLITE_OK)
        throw DatabaseFailure{primary(opened)};
    if (!db)
        throw DatabaseFailure{SQLITE_CANTOPEN};
    // Waits up to a second for a lock held by another connection before giving up with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db, 1000);
    int version = 0;
    {
        Statement statement(db, "PRAGMA user_version");
        if (!statement.step())
            throw DatabaseFailure{SQLITE_DONE};
        version = int(statement.integer(0));
    }
    if (version == 0) {
        execute(db, firstScript);
        execute(db, secondScript);
    } else if (version == 1 || version < 0) {
        execute(db, secondScript);
    } else if (version > 2) {
        // This code is one of the three that make withDatabase delete the file, so a file at
        // version 3 is replaced by an empty one at version 2.
        throw DatabaseFailure{SQLITE_SCHEMA};
    }
    return body(db, cancellation);
}

// The recovery rule: a damaged file, a changed schema or a newer version, or a file that is not
// a database is deleted with its journal siblings, and the operation runs once more.
template <class T>
T withDatabase(const QString& path, const std::function<T(sqlite3*, const Cancellation&)>& body,
               const Cancellation& cancellation)
{
    try {
        return openAndRun<T>(path, body, cancellation);
    } catch (const DatabaseFailure& failure) {
        // Other failures, such as a busy file or a full disk, say nothing about the content, so
        // the file is kept and the caller gets the error.
        if (failure.code != SQLITE_CORRUPT && failure.code != SQLITE_SCHEMA && failure.code != SQLITE_NOTADB)
            throw;
    }
    // The connection was closed during unwinding, before this point. The siblings must go too,
    // since SQLite could apply a leftover journal to the new database.
    for (const QString& file : {path, path + QStringLiteral("-journal"), path + QStringLiteral("-wal"),
                                path + QStringLiteral("-shm")}) {
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw FileSystemFailure{QObject::tr("The file “%1” could not be deleted.").arg(file)};
    }
    // Runs outside the try, so a second failure reaches the caller instead of looping. The file is
    // now empty: readers find no current manuscript until update has written it again.
    return openAndRun<T>(path, body, cancellation);
}

} // namespace

// withDatabase may delete this file, so it must hold nothing that cannot be produced again.
QString SqliteParagraphIndex::defaultPath()
{
    return QDir(AppIdentity::cacheDirectory()).filePath(QStringLiteral("ParagraphSearch.sqlite"));
}

QString SqliteParagraphIndex::databaseErrorDescription(int code)
{
    return QObject::tr("Paragraph index database error (%1).").arg(code);
}

SqliteParagraphIndex::SqliteParagraphIndex(QString path) : m_path(std::move(path))
{
    // With one thread the operations of this object run one at a time and never compete with each
    // other for the file's locks.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
}

SqliteParagraphIndex::~SqliteParagraphIndex()
{
    // Blocks until running and queued operations have ended, so a long one delays destruction
    // unless it is cancelled.
    m_worker.waitForDone();
}

template <class T>
QCoro::Task<Expected<T, ParagraphIndexDatabase::Error>> SqliteParagraphIndex::perform(
    std::function<T(sqlite3*, const Cancellation&)> body, Cancellation cancellation)
{
    using Result = Expected<T, Error>;
    // The task works on copies of the path, body and cancellation and does not reach back into
    // this object from the worker thread.
    QFuture<Result> future = QtConcurrent::run(&m_worker, [path = m_path, body = std::move(body), cancellation]() -> Result {
        try {
            return withDatabase<T>(path, body, cancellation);
        } catch (const DatabaseFailure& failure) {
            return Unexpected(Error{false, databaseErrorDescription(failure.code), failure.code});
        } catch (const FileSystemFailure& failure) {
            return Unexpected(Error{false, failure.message, 0});
        } catch (const CancelledFailure&) {
            return Unexpected(Error{true, QString(), 0});
        }
    });
    co_return co_await future;
}

// Compares fingerprints without reading a paragraph. Cancellation takes effect only before the
// file is opened, as the body does not check it.
QCoro::Task<Expected<bool, ParagraphIndexDatabase::Error>> SqliteParagraphIndex::contains(IndexedManuscript manuscript,
                                                                                          Cancellation cancellation)
{
    return perform<bool>([manuscript](sqlite3* db, const Cancellation&) { return isCurrent(manuscript, db); },
                         std::move(cancellation));
}

// Yields true when the rows were written and false when the stored fingerprint already matched, in
// which case the content is not even indexed.
QCoro::Task<Expected<bool, ParagraphIndexDatabase::Error>> SqliteParagraphIndex::update(
    IndexedManuscript manuscript, ManuscriptParagraphIndex::Source content, Cancellation cancellation)
{
    auto observer = afterParagraphWrite;
    auto body = [manuscript, content = std::move(content), observer](sqlite3* db, const Cancellation& cancellation) {
        if (isCurrent(manuscript, db))
            return false;
        checkCancelled(cancellation);
        // Indexing happens before the transaction begins, so the write lock is not held during it.
        const auto index = ManuscriptParagraphIndex::build(content, nullptr,
                                                           [&cancellation] { return isCancelled(cancellation); });
        // If the callback above stopped the build, this keeps its result from being stored as the
        // whole manuscript.
        checkCancelled(cancellation);
        // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and
        // not in the middle of the rows.
        execute(db, "BEGIN IMMEDIATE");
        try {
            const std::optional<QString> id = idText(manuscript.id);
            {
                // One prepared statement serves all rows, and the block finalizes it before the
                // COMMIT.
                Statement upsert(db, paragraphUpsertSql);
                // Ordinals run from 0 without gaps. The paging in search and the neighbour lookup
                // in rankedPassages rely on that.
                qint64 ordinal = 0;
                for (const Passage& passage : index.passages) {
                    checkCancelled(cancellation);
                    upsert.reset();
                    upsert.bind(1, id);
                    upsert.bind(2, ordinal);
                    upsert.bind(3, qint64(passage.paragraph.location));
                    upsert.bind(4, qint64(passage.paragraph.length));
                    upsert.bind(5, passage.chapter);
                    upsert.bind(6, std::optional<QString>(passage.paragraph.text));
                    upsert.stepDone();
                    if (observer)
                        observer(ordinal);
                    ++ordinal;
                }
            }
            {
                Statement surplus(db, surplusRowsSql);
                surplus.bind(1, id);
                // The count is also the first unused ordinal; an index without passages binds 0
                // and clears all rows of the manuscript.
                surplus.bind(2, qint64(index.passages.size()));
                surplus.stepDone();
            }
            {
                // The fingerprint declares the rows valid, so it must share their transaction;
                // committed on its own, it could vouch for rows that were never written.
                Statement row(db, manuscriptRowSql);
                row.bind(1, id);
                row.bind(2, std::optional<QString>(manuscript.fingerprint));
                row.stepDone();
            }
            // The last point at which cancelling still undoes the update.
            checkCancelled(cancellation);
            execute(db, "COMMIT");
        } catch (...) {
            // The result is ignored because SQLite may have rolled back by itself, for example on
            // a full disk, and the original failure is the one to report. The earlier rows and
            // their fingerprint stay in place.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return true;
    };
    return perform<bool>(std::move(body), std::move(cancellation));
}

QCoro::Task<Expected<ParagraphIndexDatabase::SearchResults, ParagraphIndexDatabase::Error>>
SqliteParagraphIndex::search(QString text, std::vector<IndexedManuscript> sources, Cancellation cancellation)
{
    // Answers without starting a task or creating the file.
    if (sources.empty())
        co_return SearchResults{};
    auto observer = afterSearchPage;
    auto body = [text, sources, observer](sqlite3* db, const Cancellation& cancellation) {
        SearchResults results;
        const ParagraphTextMatcher matcher(text);
        for (const IndexedManuscript& source : sources) {
            // An outdated source is passed over silently, so missing hits do not show up as an
            // error.
            if (!isCurrent(source, db))
                continue;
            const std::optional<QString> id = idText(source.id);
            // One below the first ordinal, so that the first page includes paragraph 0.
            qint64 last = -1;
            while (true) {
                checkCancelled(cancellation);
                int rows = 0;
                {
                    // The statement lives for one page only, so no read is open while the observer
                    // runs.
                    Statement page(db, pageReadSql);
                    page.bind(1, id);
                    page.bind(2, last);
                    while (true) {
                        checkCancelled(cancellation);
                        if (!page.step())
                            break;
                        ++rows;
                        // Advances on rows that do not match as well; otherwise a page without
                        // hits would be read again forever.
                        last = page.integer(0);
                        const auto paragraph = page.bytes(4);
                        if (paragraph && matcher.matches(*paragraph)) {
                            results.passages.push_back(passageOf(page, source, QString::fromUtf8(*paragraph)));
                            // Collects one hit beyond the limit to learn whether there are more:
                            // 100 hits leave hasMore untouched, while the 101st is cut off below
                            // and sets it. The break leaves just the row loop, so the size is
                            // tested again after the page.
                            if (results.passages.size() > std::size_t(searchLimit))
                                break;
                        }
                    }
                }
                if (observer)
                    observer(rows);
                if (results.passages.size() > std::size_t(searchLimit)) {
                    results.passages.resize(searchLimit);
                    results.hasMore = true;
                    return results;
                }
                // 600 paragraphs are read as 256, 256 and 88 rows, and the 88 end the loop.
                // Exactly 512 need a third, empty page.
                if (rows < pageSize)
                    break;
            }
        }
        return results;
    };
    co_return co_await perform<SearchResults>(std::move(body), std::move(cancellation));
}

QCoro::Task<Expected<std::optional<ManuscriptParagraphIndex::Passage>, ParagraphIndexDatabase::Error>>
SqliteParagraphIndex::openingPassage(IndexedManuscript manuscript, Cancellation cancellation)
{
    auto observer = afterRowRead;
    return perform<std::optional<Passage>>(
        [manuscript, observer](sqlite3* db, const Cancellation& cancellation) -> std::optional<Passage> {
            // An outdated manuscript gives the same empty answer as one without any text.
            if (!isCurrent(manuscript, db))
                return std::nullopt;
            Statement rows(db, fullReadSql);
            rows.bind(1, std::optional<QString>(idText(manuscript.id)));
            checkCancelled(cancellation);
            std::optional<Passage> fallback;
            while (rows.step()) {
                const auto text = rows.text(4);
                if (text && !text->trimmed().isEmpty()) {
                    Passage passage = passageOf(rows, manuscript, *text);
                    // A paragraph whose text equals its chapter is taken for the heading. From a
                    // blank row, "Chapter 1" and "It rained.", the third is returned; if nothing
                    // but headings exist, the first of them is the fallback.
                    if (!passage.chapter || *passage.chapter != *text)
                        return passage;
                    if (!fallback)
                        fallback = std::move(passage);
                }
                if (observer)
                    observer(rows.integer(0));
                checkCancelled(cancellation);
            }
            return fallback;
        },
        std::move(cancellation));
}

QCoro::Task<Expected<std::vector<ManuscriptParagraphIndex::Passage>, ParagraphIndexDatabase::Error>>
SqliteParagraphIndex::rankedPassages(SeriesPassageQuery query, std::vector<IndexedManuscript> sources, int limit,
                                     Cancellation cancellation)
{
    if (limit < 1 || query.terms.isEmpty())
        co_return std::vector<Passage>();
    auto observer = afterRowRead;
    auto body = [query, sources, limit, observer](sqlite3* db, const Cancellation& cancellation) {
        struct Entry {
            int score;
            // How many earlier paragraphs of the same source had the same score.
            int occurrences;
            qint64 ordinal;
            Passage passage;
        };
        std::vector<Entry> ranked;
        for (const IndexedManuscript& source : sources) {
            if (!isCurrent(source, db))
                continue;
            // Starts anew for each source, which is what lets the sources take turns among equal
            // scores.
            QHash<int, int> counts;
            Statement rows(db, fullReadSql);
            rows.bind(1, std::optional<QString>(idText(source.id)));
            checkCancelled(cancellation);
            while (rows.step()) {
                const auto text = rows.text(4);
                if (text) {
                    const int score = query.score(*text);
                    if (score > 0) {
                        int& count = counts[score];
                        const int occurrences = count++;
                        // Higher scores come first, then lower occurrences. If A has three
                        // paragraphs with score 8 and B has two, the order is A, B, A, B, A
                        // instead of all of A first. Full ties keep the order of the sources.
                        const auto position = std::find_if(ranked.begin(), ranked.end(), [&](const Entry& entry) {
                            return entry.score < score || (entry.score == score && entry.occurrences > occurrences);
                        });
                        // Keeps the list at the limit while reading. With a limit of 3 and three
                        // equal hits from A, B's first goes in at index 1 and pushes out A's
                        // third; B's second would land at index 3 and is dropped.
                        if (position - ranked.begin() < limit) {
                            ranked.insert(position, Entry{score, occurrences, rows.integer(0),
                                                          passageOf(rows, source, *text)});
                            if (int(ranked.size()) > limit)
                                ranked.pop_back();
                        }
                    }
                }
                if (observer)
                    observer(rows.integer(0));
                checkCancelled(cancellation);
            }
        }

        std::vector<Passage> result;
        QHash<QUuid, IndexedManuscript> byID;
        for (const IndexedManuscript& source : sources) {
            // If a manuscript is listed twice, its first entry supplies the title and revision for
            // the neighbours.
            if (!byID.contains(source.id))
                byID.insert(source.id, source);
        }
        QSet<QString> listed;
        for (const Entry& entry : ranked) {
            listed.insert(entry.passage.id());
            result.push_back(entry.passage);
        }
        // Neighbours follow after all ranked passages, so the ranking stays intact at the front of
        // the result.
        for (std::size_t i = 0; i < ranked.size() && i < std::size_t(neighbourEntries); ++i) {
            const Entry& entry = ranked[i];
            const auto& chapter = entry.passage.chapter;
            // Headings and paragraphs without a chapter bring no neighbours.
            if (!chapter || *chapter == entry.passage.paragraph.text || !byID.contains(entry.passage.documentID))
                continue;
            const IndexedManuscript& source = byID[entry.passage.documentID];
            checkCancelled(cancellation);
            Statement rows(db, neighbourReadSql);
            rows.bind(1, std::optional<QString>(idText(source.id)));
            // For the first paragraph this is -1, which matches no row.
            rows.bind(2, entry.ordinal - 1);
            rows.bind(3, entry.ordinal + 1);
            rows.bind(4, chapter);
            while (rows.step()) {
                const auto text = rows.text(4);
                // The heading itself is no useful context, even when it stands right before the
                // entry.
                if (!text || *text == *chapter)
                    continue;
                Passage neighbour = passageOf(rows, source, *text);
                // Ranked entries at ordinals 4 and 6 both read 5, and a neighbour may be ranked
                // itself; the set keeps either from appearing twice.
                if (listed.contains(neighbour.id()))
                    continue;
                listed.insert(neighbour.id());
                result.push_back(std::move(neighbour));
            }
        }
        return result;
    };
    co_return co_await perform<std::vector<Passage>>(std::move(body), std::move(cancellation));
}

} // namespace mirefell
