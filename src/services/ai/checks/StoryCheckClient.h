#pragma once
// The client a story check asks: the provider of the check's AI settings, aimed at the local
// server those settings name. The shared service manager follows the endpoints only once a chat
// has read the settings, so a check run straight after launch would otherwise ask the default
// address.

#include <QString>

#include <memory>

namespace mirefell {
class AISettings;
}

namespace mirefell::ai {
class AIServiceManager;
class AIServiceProtocol;
}

namespace mirefell::story {

std::shared_ptr<ai::AIServiceProtocol> storyCheckClient(ai::AIServiceManager& manager, const AISettings& settings);
// The model a story check asks for: the settings' model, or "gpt-4o" when none is chosen.
QString storyCheckModel(const AISettings& settings);

} // namespace mirefell::story
