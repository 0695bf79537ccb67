#pragma once
// The document library's bookkeeping kept in the preferences: the catalog, the recent
// documents, the files' signatures, the synced folder and its bookkeeping, and one-time
// migrations of the store.

#include "platform/Preference.h"

#include <QByteArray>
#include <QStringList>

namespace mirefell {

struct LibraryPreferences {
    static inline const Preference<QByteArray> documentCatalog{"documentCatalog", {}};
    static inline const Preference<QByteArray> recentDocuments{"recentDocuments", {}};
    static inline const Preference<QByteArray> fileSignatures{"documentCatalogFileSignatures", {}};

    // The synced folder the author chose; empty (off) by default.
    static inline const Preference<QString> cloudContainerOverride{"iCloudContainerURLOverride", QString()};
    // Id lists of the synced folder (LibraryCloudFolder reads the stored form itself).
    static inline const Preference<QStringList> cloudDeletedDocumentIDs{"iCloudDeletedDocumentIDs", {}};
    static inline const Preference<QStringList> cloudMigratedDocumentIDs{"iCloudMigratedLocalDocumentIDsV2", {}};

    static inline const Preference<bool> relationshipMigrationCompleted{"RelationshipMigration_v1_completed", false};
};

} // namespace mirefell
