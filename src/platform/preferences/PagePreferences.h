#pragma once
// The page setups of the paginated editor (DocumentPageConfigurationStore reads and writes them).

#include "platform/Preference.h"

#include <QByteArray>
#include <QVariantMap>

namespace mirefell {

struct PagePreferences {
    // Each document's page configuration, by document id.
    static inline const Preference<QVariantMap> documentPageConfigurations{"documentPageConfigurationData", {}};
    // The one shared page configuration of earlier versions, the start for documents without their own.
    static inline const Preference<QByteArray> legacyPageConfiguration{"pageConfigurationData", {}};
    // An older form still, only ever removed.
    static inline const Preference<QByteArray> obsoletePageConfiguration{"pageConfiguration", {}};
    static inline const Preference<bool> pageNumberFooterMigrated{"pageNumberFooterMigration20260504", false};
};

} // namespace mirefell
