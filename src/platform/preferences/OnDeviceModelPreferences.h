#pragma once
// The on-device model: which local model server serves it, at what address, and which of the
// server's own models it is.

#include "platform/Preference.h"

#include <QString>

namespace mirefell {

struct OnDeviceModelPreferences {
    // "ollama" or "openai_compatible_local"; anything else means no server.
    static inline const Preference<QString> server{"OnDeviceModel.server", QString()};
    // Empty takes the server's usual local address.
    static inline const Preference<QString> endpoint{"OnDeviceModel.endpoint", QString()};
    static inline const Preference<QString> model{"OnDeviceModel.model", QString()};
};

} // namespace mirefell
