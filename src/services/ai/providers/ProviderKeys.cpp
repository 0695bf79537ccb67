/*
 * Maps a provider to its keychain item and reads or writes that item through the given keychain,
 * or the shared one when the pointer is null. Each coroutine first asks item() and ends early for
 * a provider without one. The two readers differ in what they do with the stored text and with a
 * keyring that fails.
 */
#include "services/ai/providers/ProviderKeys.h"

#include <QCoreApplication>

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
    // Reached only with a value outside the enumerators; it is treated like a provider without a
    // key.
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> apiKey(AIProviderType provider, KeychainService* keychain)
{
    const auto key = item(provider);
    if (!key)
        co_return std::nullopt;
    // A keychain passed in is borrowed, not owned, so it must outlive the returned task.
    KeychainService& store = keychain ? *keychain : KeychainService::shared();
    co_return KeychainService::normalizedAPIKey(co_await store.load(*key));
}

QCoro::Task<std::optional<QString>> storedApiKey(AIProviderType provider, KeychainService* keychain)
{
    const auto key = item(provider);
    if (!key)
        co_return std::nullopt;
    KeychainService& store = keychain ? *keychain : KeychainService::shared();
    const auto loaded = co_await store.loadReportingFailure(*key);
    // The failure is tested before the value is used, because a missing item and an unreadable
    // keyring would otherwise both look like no key.
    if (loaded.keyringFailed)
        throw KeyringUnavailableError(provider);
    co_return loaded.value;
}

QString KeyringUnavailableError::description() const
{
    // The provider's name is filled in after translation, so the text looked up is the same for
    // all providers.
    return QCoreApplication::translate("ProviderKeys",
                                       "Your %1 API key could not be read because the system keyring is not available. "
                                       "Start or unlock your desktop's keyring (the Secret Service, such as GNOME "
                                       "Keyring or KWallet), then send the message again.")
        .arg(providerDisplayName(m_provider));
}

QCoro::Task<bool> saveApiKey(QString text, AIProviderType provider, KeychainService* keychain)
{
    const auto key = item(provider);
    // Tested before the text is looked at, so a provider without an item answers true even for
    // blank text.
    if (!key)
        co_return true;
    const auto normalized = KeychainService::normalizedAPIKey(text);
    if (!normalized)
        co_return false;
    KeychainService& store = keychain ? *keychain : KeychainService::shared();
    auto saving = store.update(*normalized, *key);
    // The answer is what the store reports, so false can mean a failed write as well as a refused
    // text.
    co_return co_await std::move(saving);
}

} // namespace mirefell::ai::ProviderKeys
