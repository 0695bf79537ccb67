#pragma once

// The provider's side of the keychain store: which item holds a provider's key, reading it
// under the one key rule, and saving what the author typed.

#include "services/ai/providers/AIServiceTypes.h"

#include "platform/keychain/KeychainService.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace mirefell::ai::ProviderKeys {

// The keychain item of a provider's key; none for Ollama, which takes no key.
std::optional<KeychainService::ServiceKey> item(AIProviderType provider);

// The provider's usable key: stored, then normalised; nothing for Ollama, a missing item or a
// blank or masked one.
QCoro::Task<std::optional<QString>> apiKey(AIProviderType provider, KeychainService* keychain = nullptr);

// The provider's item exactly as the keyring holds it (nothing when there is none), for a client
// that takes the stored text as its key. A keyring that cannot be read throws
// KeyringUnavailableError rather than passing for a key that was never stored.
QCoro::Task<std::optional<QString>> storedApiKey(AIProviderType provider, KeychainService* keychain = nullptr);

// The system keyring could not be asked for a provider's key.
class KeyringUnavailableError final : public AIError {
public:
    explicit KeyringUnavailableError(AIProviderType provider) : m_provider(provider) {}
    AIProviderType provider() const { return m_provider; }
    QString description() const override;

private:
    AIProviderType m_provider;
};

// Stores a provider's key after normalising it. A text that normalises to nothing is refused
// (false) and leaves any stored key as it was; Ollama stores nothing and answers true.
QCoro::Task<bool> saveApiKey(QString text, AIProviderType provider, KeychainService* keychain = nullptr);

} // namespace mirefell::ai::ProviderKeys
