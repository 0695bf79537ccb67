/*
 * Keeps the last check result of each provider in a map and answers questions about availability,
 * errors, latency and display text from that map, without contacting anyone. Results enter through
 * singleCheck, which picks a client and awaits its answer, and record, which stores the status and
 * signals the change. A full check runs the providers side by side, and a returning network starts
 * one by itself. The object may be destroyed while a check waits, so the coroutines that record
 * results hold a QPointer and test it first. A provider that was never checked has no entry in the
 * map.
 */
#include "services/ai/providers/AIConnectivityManager.h"

#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/ProviderKeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkInformation>
#include <QPointer>

#include <algorithm>

namespace mirefell::ai {

// The manager is kept by reference and has to outlive this object.
AIConnectivityManager::AIConnectivityManager(AIServiceManager& manager, KeyLookup keyLookup, bool monitorNetwork,
                                             QObject* parent)
    : QObject(parent), m_manager(manager), m_keyLookup(std::move(keyLookup))
{
    // Calling an empty std::function throws, so a lookup without a target is replaced by the one
    // that reads the stored keys.
    if (!m_keyLookup)
        m_keyLookup = [](AIProviderType provider) { return ProviderKeys::apiKey(provider); };
    if (!monitorNetwork)
        return;
    // Without a backend the network is taken as reachable.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        auto* info = QNetworkInformation::instance();
        // Only Disconnected counts as no path. Unknown, Local and Site pass just like Online, so
        // an uncertain answer is not reported as an outage.
        auto satisfied = [](QNetworkInformation::Reachability reachability) {
            return reachability != QNetworkInformation::Reachability::Disconnected;
        };
        connect(info, &QNetworkInformation::reachabilityChanged, this,
                [this, satisfied](QNetworkInformation::Reachability reachability) {
                    handlePathUpdate(satisfied(reachability));
                });
        // The signal reports later changes only, so the present state is read once. The flag
        // starts as true: a connected start changes nothing and runs no check, while a
        // disconnected one clears it.
        handlePathUpdate(satisfied(info->reachability()));
    }
}

AIConnectivityManager& AIConnectivityManager::shared()
{
    // Never deleted, so it is not torn down during static destruction at exit. The manager it
    // refers to is kept the same way.
    static AIConnectivityManager* instance = new AIConnectivityManager(AIServiceManager::shared());
    return *instance;
}

void AIConnectivityManager::handlePathUpdate(bool satisfied)
{
    // The old value is needed after the member has been overwritten: false to true runs a check,
    // while true to true or a drop to false does not.
    const bool wasAvailable = m_isNetworkAvailable;
    if (wasAvailable != satisfied) {
        m_isNetworkAvailable = satisfied;
        emit isNetworkAvailableChanged();
    }
    if (!wasAvailable && satisfied) {
        QPointer<AIConnectivityManager> guard(this);
        // The guard is a parameter and not a capture: parameters are copied into the coroutine
        // frame, while captures would die with this temporary lambda. The returned task is
        // dropped, and QCoro lets the coroutine run on to its end.
        [](QPointer<AIConnectivityManager> self) -> QCoro::Task<void> {
            co_await self->checkAllProviders();
            if (self)
                emit self->recheckFinished();
        }(guard);
    }
}

void AIConnectivityManager::setChecking(bool checking)
{
    if (checking == m_isChecking)
        return;
    m_isChecking = checking;
    emit isCheckingChanged();
}

void AIConnectivityManager::record(AIProviderStatus status)
{
    // Replaces any earlier result of this provider. The move happens in the assignment itself,
    // after the key has been read.
    m_statuses[status.provider] = std::move(status);
    emit providerStatusesChanged();
}

// Members are read only before the first suspension; the later steps use locals, so they do not
// depend on this object still existing.
QCoro::Task<AIProviderStatus> AIConnectivityManager::singleCheck(AIProviderType provider)
{
    QElapsedTimer timer;
    timer.start();
    auto client = m_manager.service(provider);
    // The reason to record if the client answers no. A cloud provider behind the relay gets its
    // own reason and skips the key lookup; otherwise a key is looked up only where one is
    // required.
    std::optional<AIServiceError> negative = AIServiceError(AIServiceError::Kind::providerUnavailable);
    if (!isSelfHosted(provider) && usesProxy(m_manager.variant())) {
        negative = AIServiceError(AIServiceError::Kind::proxyUnavailable);
    } else if (requiresAPIKey(provider)) {
        auto looking = m_keyLookup(provider);
        const auto key = co_await std::move(looking);
        if (!key)
            co_return AIProviderStatus{provider, false, QDateTime::currentDateTimeUtc(),
                                       AIServiceError(AIServiceError::Kind::noAPIKey), std::nullopt};
    }
    const bool available = co_await client->checkAvailability();
    const qint64 latency = timer.elapsed();
    AIProviderStatus status{provider, available, QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt};
    if (available)
        status.latencyMs = latency;
    else
        status.error = negative;
    co_return status;
}

// While a full check is running, a second call returns at once and does not wait for the first.
QCoro::Task<void> AIConnectivityManager::checkAllProviders()
{
    if (m_isChecking)
        co_return;
    QPointer<AIConnectivityManager> guard(this);
    setChecking(true);
    // The lambda lives in this coroutine's frame and its tasks are awaited below, so the captured
    // guard stays valid while they run.
    auto checkOne = [guard](AIProviderType provider) -> QCoro::Task<void> {
        auto checking = guard->singleCheck(provider);
        const auto status = co_await std::move(checking);
        if (guard)
            guard->record(status);
    };
    // QCoro tasks start when created, so the checks overlap. With answers after 50, 200 and 80 ms
    // the loop ends after about 200 ms, not 330, and each status is recorded when its own answer
    // arrives.
    std::vector<QCoro::Task<void>> checks;
    for (auto provider : allProviders())
        checks.push_back(checkOne(provider));
    for (auto& check : checks)
        co_await check;
    if (!guard)
        co_return;
    // The time is set before the checking flag falls, so a listener to isCheckingChanged already
    // reads the new value.
    m_lastChecked = QDateTime::currentDateTimeUtc();
    emit lastCheckedChanged();
    setChecking(false);
}

// Refreshes one entry and leaves the checking flag and the last-checked time alone. If it overlaps
// a full check, the result that arrives last stays.
QCoro::Task<void> AIConnectivityManager::checkProvider(AIProviderType provider)
{
    QPointer<AIConnectivityManager> guard(this);
    auto checking = singleCheck(provider);
    const auto status = co_await std::move(checking);
    if (guard)
        record(status);
}

bool AIConnectivityManager::hasAvailableProvider() const
{
    for (const auto& [provider, status] : m_statuses)
        if (status.isAvailable)
            return true;
    return false;
}

static bool isNoKey(const AIProviderStatus& status)
{
    return status.error && status.error->kind() == AIServiceError::Kind::noAPIKey;
}

// Looks only at unavailable providers that require a key. Two of them without a key give true; if
// one failed for another reason the answer is false, and so it is when there are none, as before
// the first check.
bool AIConnectivityManager::allUnavailableDueToMissingKeys() const
{
    bool any = false;
    for (const auto& [provider, status] : m_statuses) {
        if (status.isAvailable || !requiresAPIKey(provider))
            continue;
        any = true;
        if (!isNoKey(status))
            return false;
    }
    return any;
}

std::vector<AIProviderType> AIConnectivityManager::availableProviders() const
{
    std::vector<AIProviderType> providers;
    for (const auto& [provider, status] : m_statuses)
        if (status.isAvailable)
            providers.push_back(provider);
    return providers;
}

bool AIConnectivityManager::hasProvidersNeedingConfiguration() const
{
    return std::any_of(m_statuses.begin(), m_statuses.end(), [](const auto& entry) { return isNoKey(entry.second); });
}

int AIConnectivityManager::providersNeedingConfigurationCount() const
{
    int count = 0;
    for (const auto& [provider, status] : m_statuses)
        if (isNoKey(status))
            ++count;
    return count;
}

bool AIConnectivityManager::isAvailable(AIProviderType provider) const
{
    const auto it = m_statuses.find(provider);
    return it != m_statuses.end() && it->second.isAvailable;
}

// Empty both for an unchecked provider and for an available one; isAvailable tells them apart.
std::optional<AIServiceError> AIConnectivityManager::error(AIProviderType provider) const
{
    const auto it = m_statuses.find(provider);
    return it == m_statuses.end() ? std::nullopt : it->second.error;
}

std::optional<qint64> AIConnectivityManager::latency(AIProviderType provider) const
{
    const auto it = m_statuses.find(provider);
    return it == m_statuses.end() ? std::nullopt : it->second.latencyMs;
}

QString AIConnectivityManager::statusMessage(AIProviderType provider) const
{
    // Hides QObject::tr inside this method, so the texts are looked up under the context
    // AIConnectivity. Translations have to use that same context name.
    auto tr = [](const char* text) { return QCoreApplication::translate("AIConnectivity", text); };
    const auto it = m_statuses.find(provider);
    if (it == m_statuses.end())
        return tr("Not checked");
    const auto& status = it->second;
    if (status.isAvailable) {
        // Tested before the latency, so this provider never shows a time; another one that
        // answered in 42 ms shows "Available (42ms)".
        if (provider == AIProviderType::gemini)
            return tr("API key saved");
        if (status.latencyMs)
            return tr("Available (%1ms)").arg(*status.latencyMs);
        return tr("Available");
    }
    if (!status.error)
        return tr("Unavailable");
    switch (status.error->kind()) {
    case AIServiceError::Kind::noAPIKey: return tr("API key required");
    case AIServiceError::Kind::providerUnavailable:
        return provider == AIProviderType::ollama ? tr("Not running — open Ollama app") : tr("Unreachable");
    case AIServiceError::Kind::proxyUnavailable: return tr("Cloud service unreachable");
    default: return status.error->description();
    }
}

ProviderStatusColor AIConnectivityManager::statusColor(AIProviderType provider) const
{
    const auto it = m_statuses.find(provider);
    if (it == m_statuses.end())
        return ProviderStatusColor::unknown;
    if (it->second.isAvailable)
        return ProviderStatusColor::available;
    // A missing key is something the user can put right, so it gets a class apart from the other
    // failures.
    if (isNoKey(it->second))
        return ProviderStatusColor::needsConfig;
    return ProviderStatusColor::unavailable;
}

} // namespace mirefell::ai
