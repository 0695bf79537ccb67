#pragma once

// The operations of every provider client. A client is shared (std::shared_ptr) and every
// operation keeps its client alive until it ends, so a client the manager replaces still finishes
// the requests already under way. Operations run on the event loop's thread and never block it.
// Failures are thrown: AIServiceError, or PlatformError for a failure of the transport or of
// reading a body, passed on unconverted.

#include "services/ai/providers/AIServiceTypes.h"
#include "services/ai/providers/AIStream.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell::ai {

class AIServiceProtocol {
public:
    virtual ~AIServiceProtocol() = default;

    virtual AIProviderType providerType() const = 0;
    // Whether the provider can serve requests now; never fails.
    virtual QCoro::Task<bool> checkAvailability() = 0;
    virtual QCoro::Task<std::vector<AIModelInfo>> availableModels() = 0;
    virtual QCoro::Task<AIChatResponse> chat(AIChatRequest request) = 0;
    // Returned once the answer's head has arrived; the stream may end with a failure.
    virtual QCoro::Task<std::shared_ptr<AIStream>> stream(AIChatRequest request) = 0;
    // A short title for a chat from its first message: the model chooseTitleModel() names is
    // asked through askForTitle(), and a failure is logged before it is thrown on.
    virtual QCoro::Task<QString> generateTitle(QString text);

protected:
    // The steps of generateTitle() a client may replace. The defaults take the first listed
    // model (an empty list is noModelSelected) and ask it with chat().
    virtual QCoro::Task<QString> chooseTitleModel();
    virtual QCoro::Task<AIChatResponse> askForTitle(AIChatRequest request);
};

// A client whose model list is kept in the shared model cache.
class ModelDiscoveryService : public AIServiceProtocol {
public:
    virtual QCoro::Task<std::vector<AIModelInfo>> availableModels(ModelDiscoveryCachePolicy policy) = 0;
    QCoro::Task<std::vector<AIModelInfo>> availableModels() override;

protected:
    // The first cached model whose id contains `preferring` (any model when none does, or when
    // it is empty); a provider that lists no model is unavailable.
    QCoro::Task<QString> listedTitleModel(QString preferring = {});
};

// A client that is owned through std::shared_ptr (Client derives from it, by way of Interface):
// each of its operations holds the client until it ends, a chat title's request as well.
template <class Client, class Interface = AIServiceProtocol>
class SharedService : public Interface, public std::enable_shared_from_this<Client> {
public:
    QCoro::Task<QString> generateTitle(QString text) override
    {
        auto self = this->shared_from_this(); // the client outlives the request
        auto titling = AIServiceProtocol::generateTitle(std::move(text));
        co_return co_await std::move(titling);
    }
};

// The same for a client whose model list is kept in the shared model cache.
template <class Client>
using SharedDiscoveryService = SharedService<Client, ModelDiscoveryService>;

// Reads a provider's API key when asked; the answer is never kept.
using APIKeyProvider = std::function<QCoro::Task<std::optional<QString>>()>;

// A clock for the clients' short-lived availability answers; tests move it.
using ServiceClock = std::function<QDateTime()>;

// Logs a failed title request; the chat that asked for it goes on without one.
void logTitleFailure(AIProviderType provider, const std::exception_ptr& failure);

} // namespace mirefell::ai
