#pragma once
// What the AI chat surfaces keep between launches: the widths of the AI column and of the AI
// chat window, and whether suggested tasks show for new chats.

#include "platform/Preference.h"

namespace mirefell {

struct AIChatPreferences {
    static inline const Preference<double> aiPanelWidth{"aiPanelWidth", 380.0};
    static inline const Preference<double> aiChatWindowWidth{"aiChatWindowWidth", 0.0};
    static inline const Preference<bool> aiSuggestedTasksDefaultVisible{"aiSuggestedTasksDefaultVisible", true};
};

} // namespace mirefell
