#pragma once

// What the clients of the hosted providers that take the author's key (Anthropic, OpenAI) do
// alike: the address, session, key provider and clock they are made with, the signed request
// to one of the provider's paths, the short-lived availability answer, the model list kept in
// the model cache, and a whole or streamed chat reply sent and read the one way ClientSupport
// gives. A client adds only its wire format: the headers that carry the key, the chat path and
// body, how a reply, a refusal and a stream's lines read, and how its model list is fetched.

#include "services/ai/providers/AIServiceProtocol.h"

#include <QDateTime>
#include <QUrl>

namespace mirefell::ai {

class AISession;
struct HttpRequest;
struct HttpResponse;

namespace support {
struct SignedRequest;
} // namespace support

class HostedChatService : public SharedDiscoveryService<HostedChatService> {
public:
    // The availability a client found holds for this long.
    static constexpr double availabilityCacheDuration = 60;

    AIProviderType providerType() const override { return m_provider; }
    using ModelDiscoveryService::availableModels;
    // The cached list under useCache; else the provider's list, sorted by name and cached. An
    // empty list is providerUnavailable.
    QCoro::Task<std::vector<AIModelInfo>> availableModels(ModelDiscoveryCachePolicy policy) override;
    QCoro::Task<AIChatResponse> chat(AIChatRequest request) override;
    QCoro::Task<std::shared_ptr<AIStream>> stream(AIChatRequest request) override;

    const QUrl& baseURL() const { return m_baseURL; }
    const std::shared_ptr<AISession>& session() const { return m_session; }
    void setClock(ServiceClock clock) { m_clock = std::move(clock); }

protected:
    // Without a session the client makes its own (120 s per request, 300 s per transfer);
    // without a key provider it reads the provider's key from the keychain store.
    HostedChatService(AIProviderType provider, QUrl baseURL, std::shared_ptr<AISession> session,
                      APIKeyProvider apiKeyProvider, QString titleModel);

    QCoro::Task<QString> chooseTitleModel() override;

    // ---- what a client adds ----
    // Puts the key on a request in the provider's headers.
    virtual void sign(HttpRequest& request, const QString& key) const = 0;
    // The path chat requests go to, and their body; a body that cannot be written throws.
    virtual QString chatPath() const = 0;
    virtual QByteArray chatBody(const AIChatRequest& request, bool stream) const = 0;
    // Reads the body of a 200 answer to a whole chat request; may throw.
    virtual AIChatResponse readReply(const QByteArray& body, const QString& model) const = 0;
    // The failure of a chat answered with any status but 200 and 429.
    virtual AIServiceError refusal(const HttpResponse& response, const QString& model) const = 0;
    virtual std::unique_ptr<StreamLineHandler> streamHandler(const QString& model, const QString& key) const = 0;
    // The provider's whole model list, unsorted; failures are thrown with the key taken out.
    virtual QCoro::Task<std::vector<AIModelInfo>> fetchModels() = 0;

    // ---- what the clients share ----
    // A GET request to `url` (60 s) with the key the provider gives; noAPIKey without one.
    QCoro::Task<support::SignedRequest> signedRequest(QUrl url);
    // Reads the body of a 200 answer to a GET of `url` (10 s): an answer that is not HTTP is
    // invalidResponse, any other status an HTTP error with the body's text. Every failure leaves
    // with the key taken out of its text.
    // `read` takes the body inside the same guard, so a failure to read it loses the key too.
    QCoro::Task<void> fetchListing(QUrl url, std::function<void(const QByteArray& body)> read);
    // The availability found less than availabilityCacheDuration ago, if any.
    std::optional<bool> recentAvailability() const;
    // Keeps `available` as the answer found now.
    bool rememberAvailability(bool available);
    // Keeps `available` without restarting the time it holds for.
    void setCachedAvailability(bool available) { m_cachedAvailability = available; }
    const APIKeyProvider& apiKeyProvider() const { return m_apiKeyProvider; }

private:
    QCoro::Task<support::SignedRequest> chatRequest(AIChatRequest request, bool stream);
    QDateTime now() const;

    AIProviderType m_provider;
    QUrl m_baseURL;
    std::shared_ptr<AISession> m_session;
    APIKeyProvider m_apiKeyProvider;
    QString m_titleModel;
    std::optional<QDateTime> m_lastAvailabilityCheck;
    bool m_cachedAvailability = false;
    ServiceClock m_clock;
};

// Reads a provider's key from the shared keychain store: a cloud provider's item as stored (a
// keyring that cannot be read throws), the local server's normalised (a failure reads as no key).
APIKeyProvider keychainKeyProvider(AIProviderType provider);

} // namespace mirefell::ai
