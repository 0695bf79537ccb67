#pragma once

#include "platform/Expected.h"
#include "platform/store/StoreError.h"

#include <QString>

#include <memory>
#include <vector>

namespace mirefell::store {

class Database;
class ModelContext;
class RecordType;

// The record types of a store and the version of their layout.
class Schema {
public:
    Schema(QString version, std::vector<const RecordType*> types)
        : m_version(std::move(version)), m_types(std::move(types))
    {
    }
    template <class... Ts>
    static Schema of(QString version)
    {
        return Schema(std::move(version), {&Ts::staticType()...});
    }
    const QString& version() const { return m_version; }
    const std::vector<const RecordType*>& types() const { return m_types; }
    // "1.0.0" as the integer kept in the file's header (major * 10000 + minor * 100 + patch).
    int versionNumber() const;

private:
    QString m_version;
    std::vector<const RecordType*> m_types;
};

// Where a store lives: a file on disk, or memory only (tests, and the fallback when no file
// can be opened).
struct ModelConfiguration {
    QString path; // empty for memory only
    bool inMemory = false;

    static ModelConfiguration file(const QString& path) { return {path, false}; }
    static ModelConfiguration memory() { return {QString(), true}; }
    // <XDG data>/com.korvath.Lorvane/default.store
    static ModelConfiguration defaultStore();
};

// An open store: the SQLite database and its one context. Opening never deletes, truncates or
// rewrites a file that is not a store of this application (or is damaged, or is newer): it
// fails with NotAStore or NewerVersion and leaves the file as it was. An older layout of our own
// is migrated forward by adding the missing tables and columns; no data is dropped.
class ModelContainer {
public:
    static Expected<std::unique_ptr<ModelContainer>, StoreError> open(const Schema& schema,
                                                                     const ModelConfiguration& configuration);
    ~ModelContainer();
    ModelContainer(const ModelContainer&) = delete;
    ModelContainer& operator=(const ModelContainer&) = delete;

    ModelContext& mainContext() { return *m_context; }
    const ModelConfiguration& configuration() const { return m_configuration; }
    const Schema& schema() const { return m_schema; }

    // The application id SQLite keeps in the header of our store files ("MRFL").
    static constexpr int applicationId = 0x4D52464C;

private:
    ModelContainer(const Schema& schema, const ModelConfiguration& configuration,
                   std::unique_ptr<Database> database);

    Schema m_schema;
    ModelConfiguration m_configuration;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<ModelContext> m_context;
};

} // namespace mirefell::store
