#pragma once
// AI preferences kept beside the stored AI settings record: overrides an earlier version wrote
// into the preferences, the cache of the providers' model lists and the relay's address.

#include "platform/Preference.h"

#include <QByteArray>

namespace mirefell {

struct AIPreferences {
    // Overrides of the AI settings record; each counts only when stored (AISettings).
    static inline const Preference<QString> selectedProvider{"AISettings.selectedProvider", QString()};
    static inline const Preference<QByteArray> selectedModelsData{"AISettings.selectedModelsData", {}};
    static inline const Preference<double> temperature{"AISettings.temperature", 0.0};
    static inline const Preference<qint64> maxTokens{"AISettings.maxTokens", 0};

    // The providers' model lists with the time each was fetched (ModelCache's JSON).
    static inline const Preference<QByteArray> modelCache{"com.lorvane.modelcache", {}};
    // The relay's base address; empty for the built-in one.
    static inline const Preference<QString> relayBaseURL{"relayBaseURL", QString()};
};

} // namespace mirefell
