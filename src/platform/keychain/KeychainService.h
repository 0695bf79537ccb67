#pragma once

// The author's AI secrets in the system keyring: the API keys of the cloud providers and of an
// OpenAI-compatible local server, and a slot for the Ollama endpoint. Each item is a generic
// password whose service and account are both the item's identifier. Nothing is kept in memory:
// every call reads or writes the keyring, so a key saved by one caller is seen by the next.
//
// The store also owns the one rule for a usable API key (normalizedAPIKey), which every reader
// and writer of keys applies. Operations run one at a time, so a save (delete, then add) never
// interleaves with another operation of this store. No operation fails: reads report every
// failure as an absent value, writes as false. Nothing is logged.

#include "platform/AsyncPulse.h"
#include "platform/keychain/SecretStore.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <optional>

namespace mirefell {

class KeychainService : public QObject {
    Q_OBJECT
public:
    enum class ServiceKey {
        openAI,
        anthropic,
        gemini,
        ollamaEndpoint,
        openAICompatibleLocalAPIKey,
    };
    static QString identifier(ServiceKey key);
    static std::optional<ServiceKey> serviceKeyFromRaw(const QString& raw);

    explicit KeychainService(std::shared_ptr<SecretStore> store, QObject* parent = nullptr);

    // The application's store over the system keyring. Tests replace what it talks to.
    static KeychainService& shared();
    static void setSharedStore(std::shared_ptr<SecretStore> store);

    QCoro::Task<bool> save(QString value, ServiceKey key);
    QCoro::Task<std::optional<QString>> load(ServiceKey key);
    // As load, but tells a keyring that could not be asked (no Secret Service, a locked or
    // refused collection) from an item that is not there.
    struct LoadResult {
        std::optional<QString> value;
        bool keyringFailed = false;
    };
    QCoro::Task<LoadResult> loadReportingFailure(ServiceKey key);
    QCoro::Task<bool> remove(ServiceKey key); // deleting a missing item counts as success
    QCoro::Task<bool> update(QString value, ServiceKey key);
    QCoro::Task<bool> exists(ServiceKey key);

    // The stored Ollama endpoint as it is, or the local server's default address.
    QCoro::Task<QString> ollamaEndpoint();
    QCoro::Task<bool> saveOllamaEndpoint(QString endpoint);

    // A usable key: trimmed of white space and line breaks, neither empty nor made only of the
    // "•" mask characters that a settings field shows for a stored key.
    static std::optional<QString> normalizedAPIKey(const std::optional<QString>& text);

    static QString defaultOllamaEndpoint() { return QStringLiteral("http://localhost:11434"); }

    SecretStore& secretStore() const { return *m_store; }

private:
    QCoro::Task<void> acquireTurn();
    void releaseTurn();

    std::shared_ptr<SecretStore> m_store;
    bool m_busy = false;
    // Operations waiting for their turn, first come first served.
    std::deque<AsyncPulse*> m_waiting;
};

} // namespace mirefell
