/*
 * Wraps SQLite connections and prepared statements so that destructors release the handles and
 * failures come back as SqliteError values. A caller opens a Database, prepares a Statement on it,
 * binds values, then either steps through the rows and reads columns or calls run(). Errors from
 * opening, preparing and exec() go to the caller's optional out-parameter, while an error from
 * stepping stays in the Statement, where failed() and error() find it.
 */
#include "platform/store/Sqlite.h"

#include <sqlite3.h>

namespace mirefell::store {

namespace {
SqliteError errorOf(sqlite3* db, int code)
{
    SqliteError e;
    // Statement::failed() tests for a nonzero code, so an error built here must not carry
    // SQLITE_OK.
    e.code = code == SQLITE_OK ? SQLITE_ERROR : code;
    e.message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    return e;
}
} // namespace

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_error(std::move(other.m_error))
{
    // Only one object may own the handle; otherwise both destructors would finalize it.
    other.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    // Self-assignment would otherwise finalize the statement and then null its pointer.
    if (this != &other) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_error = std::move(other.m_error);
        other.m_stmt = nullptr;
    }
    return *this;
}

void Statement::bindNull(int index) { sqlite3_bind_null(m_stmt, index); }
void Statement::bindInt(int index, std::int64_t value) { sqlite3_bind_int64(m_stmt, index, value); }
void Statement::bindDouble(int index, double value) { sqlite3_bind_double(m_stmt, index, value); }

void Statement::bindText(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; utf8 is gone on return, but
    // the binding is read later by step().
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bindBlob(int index, const QByteArray& bytes)
{
    // sqlite3_bind_blob binds NULL when given a null pointer, so an empty blob is requested
    // explicitly.
    if (bytes.isEmpty())
        sqlite3_bind_zeroblob(m_stmt, index, 0);
    else
        sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // An earlier error is not cleared here, so after a loop over rows failed() tells an error from
    // a normal end.
    if (rc != SQLITE_DONE)
        m_error = errorOf(m_db, rc);
    return false;
}

bool Statement::run()
{
    m_error = {};
    while (step()) {
    }
    const bool ok = !failed();
    // Rewinds after a failure too; m_error keeps its own copy of the message. Parameters must be
    // bound again before the next run().
    reset();
    return ok;
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // sqlite3_reset keeps the bound values, so they are cleared separately and a parameter left
    // unbound next time is NULL.
    sqlite3_clear_bindings(m_stmt);
}

bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
std::int64_t Statement::columnInt(int column) const { return sqlite3_column_int64(m_stmt, column); }
double Statement::columnDouble(int column) const { return sqlite3_column_double(m_stmt, column); }

QString Statement::columnText(int column) const
{
    // The text must be fetched before its size, because this call may convert the value to UTF-8
    // and change the byte count.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

QByteArray Statement::columnBlob(int column) const
{
    const void* data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    // SQLite returns a null pointer for an empty blob as well as for NULL. Both read as an empty
    // array that is not null; isNull() tells them apart.
    if (!data || size == 0)
        return QByteArray("", 0);
    return QByteArray(static_cast<const char*>(data), size);
}

std::unique_ptr<Database> Database::open(const QString& path, Mode mode, SqliteError* error)
{
    sqlite3* db = nullptr;
    const int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                              : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
        | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close. A failed open
        // usually still yields a handle that must be closed.
        if (error)
            *error = errorOf(db, rc);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    return std::unique_ptr<Database>(new Database(db));
}

std::unique_ptr<Database> Database::openInMemory(SqliteError* error)
{
    return open(QStringLiteral(":memory:"), Mode::ReadWriteCreate, error);
}

Database::~Database()
{
    // The v2 close defers the release until outstanding statements are finalized, so a Statement
    // may be destroyed after its Database.
    sqlite3_close_v2(m_db);
}

Statement Database::prepare(const QString& sql, SqliteError* error)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = errorOf(m_db, rc);
        // The error is reported only through the out-parameter: the returned Statement has code 0,
        // so callers test isValid(), not failed().
        return {};
    }
    return Statement(m_db, stmt);
}

bool Database::exec(const QString& sql, SqliteError* error)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        if (error) {
            error->code = rc;
            error->message = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        }
        // SQLite allocated the message, so it must be freed with sqlite3_free, which accepts null.
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::optional<std::int64_t> Database::queryInt(const QString& sql, SqliteError* error)
{
    Statement stmt = prepare(sql, error);
    if (!stmt.isValid())
        return std::nullopt;
    if (!stmt.step()) {
        if (stmt.failed() && error)
            *error = stmt.error();
        // A query without rows also ends here, but leaves `error` untouched.
        return std::nullopt;
    }
    return stmt.columnInt(0);
}

SqliteError Database::lastError() const
{
    return errorOf(m_db, sqlite3_extended_errcode(m_db));
}

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    // A quote inside the name is doubled, so a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace mirefell::store
