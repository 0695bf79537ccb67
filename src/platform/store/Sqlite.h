#pragma once

// A thin RAII layer over the SQLite C API: one connection, prepared statements that are
// reset on reuse, and a transaction guard that rolls back unless committed.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace mirefell::store {

// A failed SQLite call: the extended result code and SQLite's own message.
struct SqliteError {
    int code = 0;
    QString message;
};

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    // Binding; columns and parameters count from 1 for binds, from 0 for reads (as in SQLite).
    void bindNull(int index);
    void bindInt(int index, std::int64_t value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString& text);
    void bindBlob(int index, const QByteArray& bytes); // an empty array stays an empty blob, not NULL

    // Advances: true when a row is ready, false when done; an error sets `error()`.
    bool step();
    // Runs to completion (for statements that return no rows). False on error.
    bool run();
    void reset();

    bool isNull(int column) const;
    std::int64_t columnInt(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const;

    const SqliteError& error() const { return m_error; }
    bool failed() const { return m_error.code != 0; }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    SqliteError m_error;
};

class Database {
public:
    enum class Mode { ReadOnly, ReadWriteCreate };

    static std::unique_ptr<Database> open(const QString& path, Mode mode, SqliteError* error);
    static std::unique_ptr<Database> openInMemory(SqliteError* error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Prepares a statement; an invalid statement carries the error.
    Statement prepare(const QString& sql, SqliteError* error = nullptr);
    // Runs one or more statements without results.
    bool exec(const QString& sql, SqliteError* error = nullptr);
    // The first column of the first row, or nullopt (also on error).
    std::optional<std::int64_t> queryInt(const QString& sql, SqliteError* error = nullptr);

    SqliteError lastError() const;
    sqlite3* handle() const { return m_db; }

private:
    explicit Database(sqlite3* db) : m_db(db) {}
    sqlite3* m_db = nullptr;
};

// Quotes an identifier for SQL ("order" is a keyword; record and field names are ours).
QString quoteIdentifier(const QString& name);

} // namespace mirefell::store
