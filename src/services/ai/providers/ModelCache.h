#pragma once

// Each provider's last model list with the time it was fetched, so the pickers and the
// assistant ask a provider at most once every five minutes and still have a list at hand when it
// cannot be reached. The whole cache is written to the settings after every change, under
// "com.lorvane.modelcache", as a JSON array alternating a provider's raw value and its entry,
// dates in ISO 8601 with whole seconds; a stored value that does not read back whole is ignored.

#include "services/ai/providers/AIServiceTypes.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace mirefell {
class Settings;
}

namespace mirefell::ai {

class ModelCache {
public:
    static constexpr double validitySeconds = 300;
    using Clock = std::function<QDateTime()>;

    // Loads the stored cache from `settings` once, now.
    explicit ModelCache(Settings& settings, Clock clock = {});

    // The application's cache over the standard settings, made on first use.
    static ModelCache& shared();
    // Replaces the shared cache (tests); nullptr goes back to the standard one on next use.
    static void setShared(ModelCache* cache);

    std::optional<std::vector<AIModelInfo>> getCachedModels(AIProviderType provider) const;
    std::optional<std::vector<AIModelInfo>> getLastKnownModels(AIProviderType provider) const;
    void cacheModels(std::vector<AIModelInfo> models, AIProviderType provider);
    void invalidate(AIProviderType provider);
    void invalidateAll();
    bool hasValidCache(AIProviderType provider) const;
    std::optional<double> timeUntilExpiration(AIProviderType provider) const;

    // A valid cached list, else the fetch's list (stored before it is returned). A failed fetch
    // is passed on and leaves the cache as it was.
    QCoro::Task<std::vector<AIModelInfo>> getModels(AIProviderType provider,
                                                    std::function<QCoro::Task<std::vector<AIModelInfo>>()> fetch);

    // The stored form, for tests.
    static QByteArray encode(const std::map<AIProviderType, std::pair<std::vector<AIModelInfo>, QDateTime>>& cache);

private:
    struct CacheEntry {
        std::vector<AIModelInfo> models;
        QDateTime fetchedAt;
        AIProviderType provider;
    };
    QDateTime now() const;
    double age(const CacheEntry& entry) const;
    void saveToDisk();
    void loadCacheFromDisk();

    Settings& m_settings;
    Clock m_clock;
    std::map<AIProviderType, CacheEntry> m_cache;
};

} // namespace mirefell::ai
