#pragma once

// Shared pieces of the AI provider tests: a fixture with an in-memory keyring and model cache,
// a local server, and helpers that run a client call to its end and catch what it throws.

#include "services/ai/providers/AIServiceProtocol.h"
#include "services/ai/providers/ModelCache.h"

#include "platform/Settings.h"
#include "platform/keychain/KeychainService.h"
#include "support/LocalHttpServer.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace mirefell::test {

using namespace mirefell::ai;

class AIProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = Settings::inMemory();
        cache = std::make_unique<ModelCache>(*settings, [this] { return now; });
        ModelCache::setShared(cache.get());
        secrets = std::make_shared<InMemorySecretStore>();
        KeychainService::setSharedStore(secrets);
    }
    void TearDown() override
    {
        ModelCache::setShared(nullptr);
        KeychainService::setSharedStore(nullptr);
    }

    // A key provider that returns `key` (nothing when absent) and counts its calls.
    APIKeyProvider keyProvider(std::optional<QString> key)
    {
        return [this, key]() -> QCoro::Task<std::optional<QString>> {
            ++keyRequests;
            co_return key;
        };
    }

    static AIChatRequest request(const QString& model, std::vector<ChatMessageData> messages = {})
    {
        if (messages.empty())
            messages = {ChatMessageData(MessageRole::system, QStringLiteral("Be brief.")),
                        ChatMessageData(MessageRole::user, QStringLiteral("Hello"))};
        return AIChatRequest(std::move(messages), model, 0.5, 256);
    }

    LocalHttpServer server;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ModelCache> cache;
    std::shared_ptr<InMemorySecretStore> secrets;
    QDateTime now = QDateTime::currentDateTimeUtc();
    int keyRequests = 0;
};

// Runs `task` to its end on the event loop; the value, or the failure it threw.
template <class T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr failure;

    // The failure as an AIServiceError; fails the test when it is another failure or none.
    AIServiceError serviceError() const
    {
        if (!failure) {
            ADD_FAILURE() << "expected a failure";
            return AIServiceError(AIServiceError::Kind::invalidResponse);
        }
        try {
            std::rethrow_exception(failure);
        } catch (const AIServiceError& e) {
            return e;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "another failure: " << e.what();
        }
        return AIServiceError(AIServiceError::Kind::invalidResponse);
    }
    QString description() const { return describeFailure(failure); }
};

template <class T>
Outcome<T> run(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            outcome.value = co_await task;
        } catch (...) {
            outcome.failure = std::current_exception();
        }
    }());
    return outcome;
}

// Streams `task` to its end: the chunks, and the stream's failure or the call's.
struct StreamOutcome {
    std::vector<AIStreamChunk> chunks;
    std::exception_ptr failure;
    bool callFailed = false;

    QString text() const
    {
        QString text;
        for (const auto& chunk : chunks)
            text += chunk.content;
        return text;
    }
    AIServiceError serviceError() const { return Outcome<int>{std::nullopt, failure}.serviceError(); }
    QString description() const { return describeFailure(failure); }
};

inline StreamOutcome runStream(QCoro::Task<std::shared_ptr<AIStream>> task)
{
    StreamOutcome outcome;
    auto opened = run(std::move(task));
    if (opened.failure) {
        outcome.failure = opened.failure;
        outcome.callFailed = true;
        return outcome;
    }
    auto collected = QCoro::waitFor(AIStream::collect(*opened.value));
    outcome.chunks = std::move(collected.chunks);
    outcome.failure = collected.failure;
    return outcome;
}

inline QByteArray sse(const QByteArray& json)
{
    return "data: " + json + "\n\n";
}

} // namespace mirefell::test
