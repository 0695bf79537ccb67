#pragma once

// A real store file with the application's schema, autosave off, for record tests.

#include "models/ModelSchema.h"
#include "platform/store/ModelContext.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace mirefell::test {

inline std::unique_ptr<store::ModelContainer> openModelStore(const QString& path)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(path));
    EXPECT_TRUE(container) << (container ? "" : container.error().description().toStdString());
    if (!container)
        return nullptr;
    (*container)->mainContext().setAutosaveInterval(0);
    return std::move(*container);
}

// Runs SQL on the file as another program would.
inline bool execOnStoreFile(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

template <class T>
std::vector<T*> fetchAll(store::ModelContext& context)
{
    auto result = context.fetch<T>();
    EXPECT_TRUE(result);
    return result ? *result : std::vector<T*>{};
}

} // namespace mirefell::test
