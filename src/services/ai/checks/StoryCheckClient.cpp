#include "services/ai/checks/StoryCheckClient.h"

#include "models/ai/AISettings.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/OllamaService.h"
#include "services/ai/providers/OpenAICompatibleLocalService.h"

namespace mirefell::story {

using namespace mirefell::ai;

std::shared_ptr<AIServiceProtocol> storyCheckClient(AIServiceManager& manager, const AISettings& settings)
{
    const AIProviderType provider = settings.provider();
    std::shared_ptr<AIServiceProtocol> client = manager.service(provider);
    // A stand-in put in place of the provider (a proxy, a test double) is used as it is.
    if (auto ollama = std::dynamic_pointer_cast<OllamaService>(client)) {
        auto aimed = OllamaService::create(settings.ollamaEndpoint(), ollama->session());
        if (aimed->endpoint() != ollama->endpoint())
            return aimed;
    } else if (auto compatible = std::dynamic_pointer_cast<OpenAICompatibleLocalService>(client)) {
        // Settings without a usable address leave the client as it is: it says what is wrong.
        std::optional<QUrl> wanted;
        try {
            wanted = OpenAICompatibleLocalService::normalizedBaseURL(settings.openAICompatibleLocalEndpoint());
        } catch (const AIServiceError&) {
        }
        if (wanted && wanted != compatible->endpoint())
            return OpenAICompatibleLocalService::create(settings.openAICompatibleLocalEndpoint(), compatible->session());
    }
    return client;
}

QString storyCheckModel(const AISettings& settings)
{
    const QString model = settings.currentModel().value_or(QString()).trimmed();
    return model.isEmpty() ? QStringLiteral("gpt-4o") : model;
}

} // namespace mirefell::story
