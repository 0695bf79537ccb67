#include "services/ai/providers/ProviderKeys.h"

namespace mirefell::ai::ProviderKeys {

std::optional<KeychainService::ServiceKey> item(AIProviderType provider)
{
    switch (provider) {
    case AIProviderType::ollama: return std::nullopt;
    case AIProviderType::openAICompatibleLocal: return KeychainService::ServiceKey::openAICompatibleLocalAPIKey;
    case AIProviderType::openAI: return KeychainService::ServiceKey::openAI;
    case AIProviderType::anthropic: return KeychainService::ServiceKey::anthropic;
    case AIProviderType::gemini: return KeychainService::ServiceKey::gemini;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> apiKey(AIProviderType provider, KeychainService* keychain)
{
    const auto key = item(provider);
    if (!key)
        co_return std::nullopt;
    KeychainService& store = keychain ? *keychain : KeychainService::shared();
    co_return KeychainService::normalizedAPIKey(co_await store.load(*key));
}

QCoro::Task<bool> saveApiKey(QString text, AIProviderType provider, KeychainService* keychain)
{
    const auto key = item(provider);
    if (!key)
        co_return true;
    const auto normalized = KeychainService::normalizedAPIKey(text);
    if (!normalized)
        co_return false;
    KeychainService& store = keychain ? *keychain : KeychainService::shared();
    auto saving = store.update(*normalized, *key);
    co_return co_await std::move(saving);
}

} // namespace mirefell::ai::ProviderKeys
