#pragma once
// The page setup of the paginated editor (PageConfigurationStore reads and writes it).

#include "platform/Preference.h"

#include <QByteArray>
#include <QVariantMap>

namespace mirefell {

struct PagePreferences {
    // The one page setup of the application, JSON-encoded.
    static inline const Preference<QByteArray> pageConfiguration{"pageConfigurationData", {}};
    // A setup per document id, as an earlier version kept them: only read, where a document's
    // pages start while there is no setup of the application yet.
    static inline const Preference<QVariantMap> earlierDocumentPageConfigurations{"documentPageConfigurationData", {}};
    // An older form still, only ever removed.
    static inline const Preference<QByteArray> obsoletePageConfiguration{"pageConfiguration", {}};
    static inline const Preference<bool> pageNumberFooterMigrated{"pageNumberFooterMigration20260504", false};
};

} // namespace mirefell
