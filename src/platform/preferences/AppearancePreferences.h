#pragma once
// How the application looks: light, dark or the desktop's appearance, the AI chat's text size
// and the accessibility switches.

#include "platform/Preference.h"

namespace mirefell {

struct AppearancePreferences {
    // Raw values of AppearanceMode and AIChatTextSize.
    static inline const Preference<QString> appearanceMode{"appearanceMode", QStringLiteral("system")};
    static inline const Preference<QString> aiChatTextSize{"aiChatTextSize", QStringLiteral("standard")};

    static inline const Preference<bool> reduceMotion{"reduceMotion", false};
    static inline const Preference<bool> increaseContrast{"increaseContrast", false};
    static inline const Preference<bool> reduceTransparency{"reduceTransparency", false};
};

} // namespace mirefell
