#pragma once

// Whether the machine has a network path and, for each provider, whether its last check found
// it usable, why not, and how quickly it answered, with the texts and classes the screens show.
// It asks the provider manager for each client and awaits the client's own check; a cloud
// provider without a usable stored key is recorded as needing configuration without being
// contacted. When the network comes back after an outage every provider is checked again.

#include "services/ai/providers/AIServiceTypes.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>

namespace mirefell::ai {

class AIServiceManager;

enum class ProviderStatusColor { available, unavailable, needsConfig, unknown };

class AIConnectivityManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isNetworkAvailable READ isNetworkAvailable NOTIFY isNetworkAvailableChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)
public:
    using KeyLookup = std::function<QCoro::Task<std::optional<QString>>(AIProviderType)>;

    // `monitorNetwork` false leaves the network path to handlePathUpdate (tests).
    AIConnectivityManager(AIServiceManager& manager, KeyLookup keyLookup = {}, bool monitorNetwork = true,
                          QObject* parent = nullptr);
    static AIConnectivityManager& shared();

    bool isNetworkAvailable() const { return m_isNetworkAvailable; }
    const std::map<AIProviderType, AIProviderStatus>& providerStatuses() const { return m_statuses; }
    bool isChecking() const { return m_isChecking; }
    std::optional<QDateTime> lastChecked() const { return m_lastChecked; }

    QCoro::Task<void> checkAllProviders();
    QCoro::Task<void> checkProvider(AIProviderType provider);

    bool hasAvailableProvider() const;
    // The providers whose recorded status is available, in the order the statuses are kept.
    std::vector<AIProviderType> availableProviders() const;
    bool allUnavailableDueToMissingKeys() const;
    // Whether any recorded status lacks an API key, and how many do.
    bool hasProvidersNeedingConfiguration() const;
    int providersNeedingConfigurationCount() const;
    bool isAvailable(AIProviderType provider) const;
    std::optional<AIServiceError> error(AIProviderType provider) const;
    std::optional<qint64> latency(AIProviderType provider) const;
    QString statusMessage(AIProviderType provider) const;
    ProviderStatusColor statusColor(AIProviderType provider) const;

    // A network path update: `satisfied` when a usable path exists. A change from no path to a
    // usable one checks every provider again.
    void handlePathUpdate(bool satisfied);

signals:
    void isNetworkAvailableChanged();
    void providerStatusesChanged();
    void isCheckingChanged();
    void lastCheckedChanged();
    // A check started by a returning network has ended.
    void recheckFinished();

private:
    QCoro::Task<AIProviderStatus> singleCheck(AIProviderType provider);
    void record(AIProviderStatus status);
    void setChecking(bool checking);

    AIServiceManager& m_manager;
    KeyLookup m_keyLookup;
    bool m_isNetworkAvailable = true;
    std::map<AIProviderType, AIProviderStatus> m_statuses;
    bool m_isChecking = false;
    std::optional<QDateTime> m_lastChecked;
};

} // namespace mirefell::ai
