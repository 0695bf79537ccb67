#include "services/ai/providers/AIServiceProtocol.h"

#include "platform/Logging.h"
#include "platform/RawEnum.h"

MIREFELL_LOG(lcAITitles, "AIService")

namespace mirefell::ai {

QCoro::Task<std::vector<AIModelInfo>> ModelDiscoveryService::availableModels()
{
    auto listing = availableModels(ModelDiscoveryCachePolicy::useCache);
    co_return co_await std::move(listing);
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
    // Each call is awaited in a statement of its own with its arguments built beforehand: g++ 12
    // miscompiles coroutine calls whose temporaries live inside a co_await expression.
    QString title;
    try {
        auto choosing = chooseTitleModel();
        const QString model = co_await std::move(choosing);
        const AIChatRequest request = titleRequest(text, model);
        auto asking = askForTitle(request);
        const AIChatResponse reply = co_await std::move(asking);
        title = titleFromReply(reply.content);
    } catch (...) {
        logTitleFailure(providerType(), std::current_exception());
        throw;
    }
    co_return title;
}

QCoro::Task<QString> AIServiceProtocol::chooseTitleModel()
{
    std::vector<AIModelInfo> models;
    if (auto* discovery = dynamic_cast<ModelDiscoveryService*>(this)) {
        auto listing = discovery->availableModels(ModelDiscoveryCachePolicy::useCache);
        models = co_await std::move(listing);
    } else {
        auto listing = availableModels();
        models = co_await std::move(listing);
    }
    if (models.empty())
        throw AIServiceError(AIServiceError::Kind::noModelSelected);
    co_return models.front().id;
}

QCoro::Task<QString> ModelDiscoveryService::listedTitleModel(QString preferring)
{
    auto listing = availableModels(ModelDiscoveryCachePolicy::useCache);
    const auto models = co_await std::move(listing);
    if (models.empty())
        throw AIServiceError(AIServiceError::Kind::providerUnavailable);
    if (!preferring.isEmpty())
        for (const auto& candidate : models)
            if (candidate.id.contains(preferring))
                co_return candidate.id;
    co_return models.front().id;
}

QCoro::Task<AIChatResponse> AIServiceProtocol::askForTitle(AIChatRequest request)
{
    auto asking = chat(std::move(request));
    co_return co_await std::move(asking);
}

} // namespace mirefell::ai
