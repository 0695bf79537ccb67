#pragma once

// Converts the relationships once kept inside each profile (its `relationshipsData` list) into
// relationship records, once per installation; a settings flag records the success.

#include "platform/Expected.h"
#include "platform/store/StoreError.h"

#include <QString>

namespace mirefell {
class Settings;
namespace store { class ModelContext; }
} // namespace mirefell

namespace mirefell::story {

class RelationshipMigrationService {
public:
    RelationshipMigrationService() = delete;

    static bool isMigrationCompleted(const Settings& settings);
    // Converts when the flag is not set; a failure is logged and the next call tries again.
    static void migrateIfNeeded(store::ModelContext& context, Settings& settings);
    static void resetMigrationFlag(Settings& settings);
    static Expected<void, store::StoreError> migrate(store::ModelContext& context);
};

} // namespace mirefell::story
