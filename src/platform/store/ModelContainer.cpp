/*
 * Opens the store's SQLite database, or creates it, and brings its tables up to a given schema
 * before a container is handed out. Control runs through open(): it checks the schema's links,
 * looks at a file that has content through a read-only connection, reopens it for writing,
 * migrates it in one transaction and only then builds the container with its context. Failures
 * travel back as StoreError values, and a full disk or an unreadable file is kept apart from
 * damaged contents. The application id and packed version number that migration writes are what
 * the inspection reads at the next start, so the two steps must change together.
 */
#include "platform/store/ModelContainer.h"

#include "platform/AppIdentity.h"
#include "platform/Logging.h"
#include "platform/store/ModelContext.h"
#include "platform/store/Sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <optional>

namespace mirefell::store {

MIREFELL_LOG(lcStoreOpen, "Store")

namespace {

// Translations are looked up under this fixed context string, which lets the free functions here
// share one set of entries. Changing the string would detach the existing translations, and the
// source text would be shown instead.
QString tr(const char* text)
{
    return QCoreApplication::translate("mirefell::store::ModelContainer", text);
}

QString sqlType(FieldKind kind)
{
    // Dates share REAL with real numbers, and a kind without a case of its own is stored as
    // INTEGER. A new kind that holds text or bytes therefore needs its own case.
    switch (kind) {
    case FieldKind::Text: return QStringLiteral("TEXT");
    case FieldKind::Real:
    case FieldKind::Date: return QStringLiteral("REAL");
    case FieldKind::Data: return QStringLiteral("BLOB");
    default: return QStringLiteral("INTEGER");
    }
}

const QString metadataTable = QStringLiteral("_StoreMetadata");

// Whether the file system holding `path` has next to no room left for the store's journal.
bool diskIsFull(const QString& path)
{
    struct statvfs info {};
    // The parent folder is queried, not the file, so this also works before the store exists. A
    // failed query counts as "not full", which keeps the disk from being blamed without evidence.
    if (::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &info) != 0)
        return false;
    constexpr unsigned long long reserve = 1024 * 1024; // what opening and a first save need
    // f_bavail counts the blocks an unprivileged process may use, in units of f_frsize. With
    // 4096-byte units, 255 free blocks make 1,044,480 bytes and count as full, while 256 make
    // exactly 1,048,576 and do not.
    return static_cast<unsigned long long>(info.f_bavail) * info.f_frsize < reserve;
}

// A failure that says nothing about what the file holds: the disk, its permissions or another
// process stood in the way. Such a store is not to be called damaged, or an author might move a
// healthy store aside.
std::optional<StoreError> unreadable(const QString& path, const SqliteError& error)
{
    // The low byte of an extended SQLite code is its primary code: SQLITE_IOERR_READ is 266, and
    // 266 & 0xFF gives 10, SQLITE_IOERR. Without the mask, extended codes would miss these cases
    // and the store would be reported as damaged.
    switch (error.code & 0xFF) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
        break;
    default:
        // An empty result leaves the wording to the caller, which knows what it was doing when the
        // error came.
        return std::nullopt;
    }
    // Lack of space can also surface as an I/O or open error, so the free space is measured for
    // the other codes too.
    if ((error.code & 0xFF) == SQLITE_FULL || diskIsFull(path))
        return StoreError{StoreError::Code::CannotOpen,
                          tr("The disk that holds the store is full: %1. Free some space on it, then start Mirefell "
                             "again. The store was left as it is.")
                              .arg(QFileInfo(path).absolutePath()),
                          error.message, true};
    return StoreError{StoreError::Code::CannotOpen,
                      tr("The store file could not be read: %1. It was left as it is; check that the disk is "
                         "connected and that the file can be read, then start Mirefell again.")
                          .arg(path),
                      error.message};
}

// Looks at an existing file without writing to it. Only an empty database or a store of ours
// may be opened for writing; anything else is left exactly as it is.
Expected<void, StoreError> inspect(const QString& path, int expectedVersion)
{
    SqliteError error;
    auto db = Database::open(path, Database::Mode::ReadOnly, &error);
    const StoreError notAStore{StoreError::Code::NotAStore,
                               tr("The store file is damaged or is not a Mirefell store: %1").arg(path), {}};
    const auto failed = [&](const SqliteError& cause) {
        if (auto e = unreadable(path, cause))
            return Unexpected(*e);
        StoreError e = notAStore;
        e.detail = cause.message;
        return Unexpected(e);
    };
    if (!db)
        return failed(error);
    // SQLite reads the file header only when it first needs it, so a file that is no database can
    // pass the open and fail at these queries. Its code, SQLITE_NOTADB, is not among those
    // unreadable() recognises, so the "not a store" message is given.
    const auto applicationId = db->queryInt(QStringLiteral("PRAGMA application_id"), &error);
    const auto version = db->queryInt(QStringLiteral("PRAGMA user_version"), &error);
    const auto tables = db->queryInt(QStringLiteral("SELECT count(*) FROM sqlite_schema"), &error);
    if (!applicationId || !version || !tables)
        return failed(error);
    // Both conditions are needed: a database with id 0 that already has schema entries may belong
    // to another program, and goes on to the id comparison.
    if (*applicationId == 0 && *tables == 0)
        return {}; // an empty database: becomes a new store
    if (*applicationId != ModelContainer::applicationId)
        return Unexpected(notAStore);
    // An equal or older version passes, since migrate() adds what it lacks. Testing this before
    // the page check gives a newer store its own message without reading the whole file.
    if (*version > expectedVersion)
        return Unexpected(StoreError{StoreError::Code::NewerVersion,
                                     tr("The store was written by a newer version of Mirefell: %1").arg(path), {}});
    // A damaged page would otherwise show only when a fetch reaches it, after the application
    // had written more into the file. The quick check reads every page once without writing.
    Statement check = db->prepare(QStringLiteral("PRAGMA quick_check(1)"), &error);
    QString verdict;
    if (check.isValid() && check.step()) {
        verdict = check.columnText(0);
    } else {
        // The cause sits in one of two places: a failed step leaves it in the statement, a failed
        // prepare in `error`.
        const SqliteError cause = check.failed() ? check.error() : error;
        if (auto e = unreadable(path, cause))
            return Unexpected(*e);
        verdict = cause.message;
    }
    if (verdict != QLatin1String("ok"))
        return Unexpected(StoreError{StoreError::Code::NotAStore,
                                     tr("The store file is damaged: %1. It was left as it is; restore it from a backup, "
                                        "or move it aside to start with an empty store.")
                                         .arg(path),
                                     verdict});
    return {};
}

// Creates what is missing: tables, columns, the version. Never drops or rewrites data.
Expected<void, StoreError> migrate(Database& db, const Schema& schema)
{
    SqliteError error;
    // `error` is captured by reference, so each call reports the message of the statement that
    // failed last.
    auto fail = [&error](const QString& what) {
        return Unexpected(StoreError{StoreError::Code::MigrationFailed, what, error.message});
    };
    // IMMEDIATE takes the write lock at once, so no other connection can change the tables between
    // reading their columns and altering them. If this fails no transaction is open, hence no
    // rollback.
    if (!db.exec(QStringLiteral("BEGIN IMMEDIATE"), &error))
        return fail(tr("The store could not be prepared."));
    // Runs without an error pointer, so `error` still holds the original cause when fail() reads
    // it afterwards.
    auto rollback = [&db] { db.exec(QStringLiteral("ROLLBACK")); };

    if (!db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (key TEXT PRIMARY KEY, value TEXT)")
                     .arg(quoteIdentifier(metadataTable)),
                 &error)) {
        rollback();
        return fail(tr("The store could not be prepared."));
    }
    for (const RecordType* type : schema.types()) {
        QStringList existing;
        Statement info = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(type->name())), &error);
        // Column 1 of table_info is the column's name. A table that does not exist yields no rows,
        // so an empty list leads to its creation below.
        while (info.isValid() && info.step())
            existing << info.columnText(1);
        if (existing.isEmpty()) {
            QStringList columns{QStringLiteral("\"_pk\" INTEGER PRIMARY KEY")};
            for (int index : type->storedFields()) {
                const FieldInfo& f = type->fields()[std::size_t(index)];
                columns << quoteIdentifier(f.name) + QLatin1Char(' ') + sqlType(f.kind);
            }
            if (!db.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                             .arg(quoteIdentifier(type->name()), columns.join(QStringLiteral(", "))),
                         &error)) {
                rollback();
                return fail(tr("The store table %1 could not be created.").arg(type->name()));
            }
            continue;
        }
        for (int index : type->storedFields()) {
            const FieldInfo& f = type->fields()[std::size_t(index)];
            // Columns are matched by name alone: one that is present keeps its declared type even
            // if the field's kind has changed since.
            if (existing.contains(f.name))
                continue;
            // Rows stored before the column existed read the field's default.
            if (!db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                             .arg(quoteIdentifier(type->name()), quoteIdentifier(f.name), sqlType(f.kind)),
                         &error)) {
                rollback();
                return fail(tr("The store table %1 could not be updated.").arg(type->name()));
            }
            qCInfo(lcStoreOpen).noquote() << "added column" << f.name << "to" << type->name();
        }
    }
    Statement version = db.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (key, value) VALUES ('schemaVersion', ?)")
                                       .arg(quoteIdentifier(metadataTable)),
                                   &error);
    if (!version.isValid()) {
        rollback();
        return fail(tr("The store could not be prepared."));
    }
    version.bindText(1, schema.version());
    if (!version.run()
        || !db.exec(QStringLiteral("PRAGMA application_id = %1").arg(ModelContainer::applicationId), &error)
        || !db.exec(QStringLiteral("PRAGMA user_version = %1").arg(schema.versionNumber()), &error)
        || !db.exec(QStringLiteral("COMMIT"), &error)) {
        // run() records its failure in the statement, while the exec calls fill `error`; this
        // brings both into one place before the rollback.
        if (version.failed())
            error = version.error();
        rollback();
        return fail(tr("The store could not be prepared."));
    }
    return {};
}

} // namespace

// Packs the first three parts into one comparable number, two decimal digits each: "1.2.3" goes 1,
// 102, 10203, and "2.0" becomes 20000. Missing or non-numeric parts count as 0 and a fourth is
// ignored. The order holds only while the second and third parts stay below 100.
int Schema::versionNumber() const
{
    const QStringList parts = m_version.split(QLatin1Char('.'));
    int number = 0;
    for (int i = 0; i < 3; ++i)
        number = number * 100 + (i < parts.size() ? parts[i].toInt() : 0);
    return number;
}

ModelConfiguration ModelConfiguration::defaultStore()
{
    return file(QDir(AppIdentity::dataDirectory()).filePath(QStringLiteral("default.store")));
}

ModelContainer::ModelContainer(const Schema& schema, const ModelConfiguration& configuration,
                               std::unique_ptr<Database> database)
    : m_schema(schema), m_configuration(configuration), m_database(std::move(database))
{
    // The context gets a plain pointer to the connection, which the container owns, so the
    // connection must outlive it.
    m_context.reset(new ModelContext(m_database.get(), m_schema.types(), !configuration.inMemory));
}

ModelContainer::~ModelContainer()
{
    m_context.reset(); // statements go before the connection
}

Expected<std::unique_ptr<ModelContainer>, StoreError> ModelContainer::open(const Schema& schema,
                                                                          const ModelConfiguration& configuration)
{
    // Every list must find its other end among the schema's types.
    for (const RecordType* type : schema.types()) {
        for (int index : type->toOneFields()) {
            const FieldInfo& f = type->fields()[std::size_t(index)];
            // Targets are compared by address, so a link must point to the very RecordType object
            // listed in the schema. A null target fails as well.
            const bool known = f.target
                && std::find(schema.types().begin(), schema.types().end(), f.target) != schema.types().end();
            if (!known)
                return Unexpected(StoreError{StoreError::Code::SchemaInvalid,
                                             tr("The link %1.%2 has no list on the record it points to.")
                                                 .arg(type->name(), f.name),
                                             {}});
        }
    }

    SqliteError error;
    std::unique_ptr<Database> db;
    if (configuration.inMemory) {
        db = Database::openInMemory(&error);
        if (!db)
            return Unexpected(StoreError{StoreError::Code::CannotOpen, tr("The in-memory store could not be created."),
                                         error.message});
    } else {
        const QString& path = configuration.path;
        const QFileInfo info(path);
        if (info.exists() && !info.isFile())
            return Unexpected(StoreError{StoreError::Code::CannotOpen,
                                         tr("The store file could not be opened: %1").arg(path),
                                         tr("it is not a file")});
        // A missing file cannot be opened read-only, and SQLite treats a zero-length one as an
        // empty database; both go straight to creation.
        if (info.exists() && info.size() > 0) {
            if (auto inspected = inspect(path, schema.versionNumber()); !inspected)
                return Unexpected(inspected.error());
        }
        if (!QDir().mkpath(info.absolutePath()))
            return Unexpected(StoreError{StoreError::Code::CannotOpen,
                                         tr("The folder of the store could not be created: %1").arg(info.absolutePath()),
                                         {}});
        // Only a full disk replaces the general message here; other causes keep it, with SQLite's
        // text as the detail.
        const auto cannotOpen = [&] {
            if (auto e = unreadable(path, error); e && diskIsFull(path))
                return Unexpected(*e);
            return Unexpected(StoreError{StoreError::Code::CannotOpen,
                                         tr("The store file could not be opened: %1").arg(path), error.message});
        };
        // The journal mode set below stays with the file, but `synchronous` belongs to the
        // connection and has to be set at each open.
        db = Database::open(path, Database::Mode::ReadWriteCreate, &error);
        if (!db)
            return cannotOpen();
        // The write-ahead log keeps the file whole when the process dies in the middle of a save.
        if (!db->exec(QStringLiteral("PRAGMA journal_mode = WAL"), &error)
            || !db->exec(QStringLiteral("PRAGMA synchronous = FULL"), &error))
            return cannotOpen();
    }
    // migrate() returns no SQLite code, so on a full disk SQLITE_FULL is supplied by hand to
    // obtain unreadable()'s full-disk message, with the migration's detail kept. An in-memory
    // store has no disk to measure and skips this.
    if (auto migrated = migrate(*db, schema); !migrated) {
        // Preparing a store writes to it: on a full disk that is what failed.
        if (!configuration.inMemory && diskIsFull(configuration.path))
            if (auto e = unreadable(configuration.path, SqliteError{SQLITE_FULL, migrated.error().detail}))
                return Unexpected(*e);
        return Unexpected(migrated.error());
    }
    return std::unique_ptr<ModelContainer>(new ModelContainer(schema, configuration, std::move(db)));
}

} // namespace mirefell::store
