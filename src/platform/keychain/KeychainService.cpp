/*
 * Turns typed keys into keyring item names and runs its own store calls under a turn, so a
 * compound operation finishes before the next begins. An operation awaits acquireTurn, sets up a
 * TurnGuard and only then awaits the store. Methods built on load or save must not take a turn
 * themselves, since the inner call would wait for the turn its own caller holds.
 */
#include "platform/keychain/KeychainService.h"

#include <qcoro/qcorosignal.h>

#include <QStringDecoder>

#include <functional>

namespace mirefell {

namespace {

std::shared_ptr<SecretStore>& sharedStoreSlot()
{
    static std::shared_ptr<SecretStore> store;
    return store;
}

std::optional<QString> strictUtf8(const QByteArray& data)
{
    // Stateless makes an incomplete sequence at the end an error: a lone byte 0xC3 gives nullopt
    // and not a replacement character. The error can be asked for only after the conversion to
    // QString.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Releases the store's turn when the operation ends, however it ends.
struct TurnGuard {
    KeychainService* owner;
    std::function<void()> release;
    ~TurnGuard() { release(); }
};

} // namespace

// Stored items are found by these strings, so changing one leaves the value saved under the old
// name out of reach. A new key also has to join the list in serviceKeyFromRaw.
QString KeychainService::identifier(ServiceKey key)
{
    switch (key) {
    case ServiceKey::openAI: return QStringLiteral("com.lorvane.openai.apikey");
    case ServiceKey::anthropic: return QStringLiteral("com.lorvane.anthropic.apikey");
    case ServiceKey::gemini: return QStringLiteral("com.lorvane.gemini.apikey");
    case ServiceKey::ollamaEndpoint: return QStringLiteral("com.lorvane.ollama.endpoint");
    case ServiceKey::openAICompatibleLocalAPIKey:
        return QStringLiteral("com.lorvane.openai-compatible-local.apikey");
    }
    return {};
}

std::optional<KeychainService::ServiceKey> KeychainService::serviceKeyFromRaw(const QString& raw)
{
    for (auto key : {ServiceKey::openAI, ServiceKey::anthropic, ServiceKey::gemini,
                     ServiceKey::ollamaEndpoint, ServiceKey::openAICompatibleLocalAPIKey})
        if (identifier(key) == raw)
            return key;
    return std::nullopt;
}

KeychainService::KeychainService(std::shared_ptr<SecretStore> store, QObject* parent)
    : QObject(parent), m_store(std::move(store))
{
}

KeychainService& KeychainService::shared()
{
    static KeychainService* instance = nullptr;
    if (!instance) {
        auto store = sharedStoreSlot() ? sharedStoreSlot() : SecretStore::system();
        instance = new KeychainService(store);
    }
    // Checked on each call, so a store set after the first use still takes effect. Setting a null
    // store leaves the current one in place.
    if (sharedStoreSlot() && instance->m_store != sharedStoreSlot())
        instance->m_store = sharedStoreSlot();
    return *instance;
}

void KeychainService::setSharedStore(std::shared_ptr<SecretStore> store)
{
    sharedStoreSlot() = std::move(store);
}

QCoro::Task<void> KeychainService::acquireTurn()
{
    if (!m_busy) {
        m_busy = true;
        co_return;
    }
    AsyncPulse handedOver;
    // The pulse lives in this suspended coroutine's frame, so its address stays good while it
    // waits in the queue.
    m_waiting.push_back(&handedOver);
    co_await handedOver.wait(); // the turn passes straight to this operation
}

void KeychainService::releaseTurn()
{
    // m_busy stays true during a handover, so an operation arriving in between queues up and
    // cannot overtake the one being woken.
    if (!m_waiting.empty()) {
        AsyncPulse* next = m_waiting.front();
        m_waiting.pop_front();
        next->fire();
        return;
    }
    m_busy = false;
}

QCoro::Task<bool> KeychainService::save(QString value, ServiceKey key)
{
    co_await acquireTurn();
    TurnGuard guard{this, [this] { releaseTurn(); }};
    const QString item = identifier(key);
    // The removal's status is not used: a missing item is normal on a first save, and the write
    // alone decides the result.
    co_await m_store->remove(item);
    const auto status = co_await m_store->write(item, value.toUtf8());
    co_return status == SecretStore::Status::success;
}

QCoro::Task<std::optional<QString>> KeychainService::load(ServiceKey key)
{
    co_await acquireTurn();
    TurnGuard guard{this, [this] { releaseTurn(); }};
    const auto result = co_await m_store->read(identifier(key));
    if (result.status != SecretStore::Status::success)
        co_return std::nullopt;
    co_return strictUtf8(result.data);
}

QCoro::Task<KeychainService::LoadResult> KeychainService::loadReportingFailure(ServiceKey key)
{
    co_await acquireTurn();
    TurnGuard guard{this, [this] { releaseTurn(); }};
    const auto result = co_await m_store->read(identifier(key));
    LoadResult loaded;
    // Data that is not valid UTF-8 gives no value but leaves keyringFailed false, just as a
    // missing item does.
    loaded.keyringFailed = result.status == SecretStore::Status::failed;
    if (result.status == SecretStore::Status::success)
        loaded.value = strictUtf8(result.data);
    co_return loaded;
}

QCoro::Task<bool> KeychainService::remove(ServiceKey key)
{
    co_await acquireTurn();
    TurnGuard guard{this, [this] { releaseTurn(); }};
    const auto status = co_await m_store->remove(identifier(key));
    co_return status != SecretStore::Status::failed;
}

QCoro::Task<bool> KeychainService::update(QString value, ServiceKey key)
{
    co_await acquireTurn();
    TurnGuard guard{this, [this] { releaseTurn(); }};
    // The Secret Service changes an existing item's secret in place and adds a missing one.
    const auto status = co_await m_store->write(identifier(key), value.toUtf8());
    co_return status == SecretStore::Status::success;
}

QCoro::Task<bool> KeychainService::exists(ServiceKey key)
{
    co_return (co_await load(key)).has_value();
}

QCoro::Task<QString> KeychainService::ollamaEndpoint()
{
    const auto stored = co_await load(ServiceKey::ollamaEndpoint);
    // The default also covers a failed read, which load reports like a missing item; a stored
    // empty string is returned as it is.
    co_return stored ? *stored : defaultOllamaEndpoint();
}

QCoro::Task<bool> KeychainService::saveOllamaEndpoint(QString endpoint)
{
    co_return co_await save(endpoint, ServiceKey::ollamaEndpoint);
}

std::optional<QString> KeychainService::normalizedAPIKey(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool onlyBullets = true;
    // One other character is enough to keep the text: "••••" gives nullopt, while "•a" is returned
    // whole.
    for (const QChar c : trimmed)
        if (c != QChar(0x2022)) {
            onlyBullets = false;
            break;
        }
    if (onlyBullets)
        return std::nullopt;
    return trimmed;
}

} // namespace mirefell
