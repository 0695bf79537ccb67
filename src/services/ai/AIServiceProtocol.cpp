#include "services/ai/AIServiceProtocol.h"

#include "platform/Logging.h"
#include "platform/RawEnum.h"

MIREFELL_LOG(lcAITitles, "AIService")

namespace mirefell::ai {

QCoro::Task<std::vector<AIModelInfo>> ModelDiscoveryService::availableModels()
{
    co_return co_await availableModels(ModelDiscoveryCachePolicy::useCache);
}

void logTitleFailure(AIProviderType provider, const std::exception_ptr& failure)
{
    // A title is a nicety: the caller keeps its chat and decides what to show. The error text
    // has already had any key taken out by the client that threw it.
    qCWarning(lcAITitles).noquote() << "title-generation failed provider=" + toRaw(provider)
                                    << "error=" + describeFailure(failure);
}

QCoro::Task<QString> AIServiceProtocol::generateTitle(QString text)
{
    QString title;
    try {
        std::vector<AIModelInfo> models;
        if (auto* discovery = dynamic_cast<ModelDiscoveryService*>(this))
            models = co_await discovery->availableModels(ModelDiscoveryCachePolicy::useCache);
        else
            models = co_await availableModels();
        if (models.empty())
            throw AIServiceError(AIServiceError::Kind::noModelSelected);
        const auto reply = co_await chat(titleRequest(text, models.front().id));
        title = titleFromReply(reply.content);
    } catch (...) {
        logTitleFailure(providerType(), std::current_exception());
        throw;
    }
    co_return title;
}

} // namespace mirefell::ai
