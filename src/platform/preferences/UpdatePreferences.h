#pragma once
// Software updates: whether to look for them and when that was last done.

#include "platform/Preference.h"

#include <QDateTime>

namespace mirefell {

struct UpdatePreferences {
    static inline const Preference<bool> automaticallyChecks{"automaticallyChecksForUpdates", false};
    static inline const Preference<QDateTime> lastCheckDate{"lastUpdateCheckDate", QDateTime()};
};

} // namespace mirefell
