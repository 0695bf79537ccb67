/*
 * Keeps model lists in one map by provider and judges their freshness only when they are read, by
 * comparing the fetch time with the clock. Expired entries stay in the map, so the same data
 * answers both the strict lookup and the last-known one. Construction fills the map from the
 * settings; from then on memory is what lookups read, and each change encodes the whole map and
 * stores it again.
 */
#include "services/ai/providers/ModelCache.h"

#include "platform/RawEnum.h"
#include "platform/Settings.h"
#include "platform/preferences/AIPreferences.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace mirefell::ai {

namespace {

ModelCache*& sharedSlot()
{
    static ModelCache* cache = nullptr;
    return cache;
}

// Milliseconds are cut off, not rounded: a list fetched at 10:00:00.900 is written as 10:00:00Z
// and, once reloaded, expires 0.9 seconds sooner.
QString cacheIsoDate(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

QDateTime parseIsoDate(const QString& text)
{
    // The pattern checks only the shape. 2023-02-30T10:00:00Z passes it and is turned down by the
    // validity check below, since February has no 30th.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    if (!form.match(text).hasMatch())
        throw json::DecodingError("fetchedAt: not an ISO 8601 date with whole seconds");
    QDateTime date = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!date.isValid())
        throw json::DecodingError("fetchedAt: not a valid date");
    // The text was parsed without its Z, so the result counts as local time. This relabels the
    // same clock digits as UTC; a conversion would shift them by the local offset.
    date.setTimeSpec(Qt::UTC);
    return date;
}

} // namespace

ModelCache::ModelCache(Settings& settings, Clock clock) : m_settings(settings), m_clock(std::move(clock))
{
    loadCacheFromDisk();
}

ModelCache& ModelCache::shared()
{
    if (!sharedSlot()) {
        // Held apart from the slot, so that clearing the slot brings back this same instance with
        // its entries and does not build a second one.
        static ModelCache* standard = new ModelCache(Settings::standard());
        sharedSlot() = standard;
    }
    return *sharedSlot();
}

// Only the pointer is kept: the caller still owns the cache, which must outlive its time in the
// slot.
void ModelCache::setShared(ModelCache* cache)
{
    sharedSlot() = cache;
}

// Without an injected clock the system's UTC time is used.
QDateTime ModelCache::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

double ModelCache::age(const CacheEntry& entry) const
{
    return double(entry.fetchedAt.msecsTo(now())) / 1000.0;
}

std::optional<std::vector<AIModelInfo>> ModelCache::getCachedModels(AIProviderType provider) const
{
    const auto it = m_cache.find(provider);
    // An age of exactly 300 seconds still counts as fresh; 300.001 does not.
    if (it == m_cache.end() || age(it->second) > validitySeconds)
        return std::nullopt;
    return it->second.models;
}

std::optional<std::vector<AIModelInfo>> ModelCache::getLastKnownModels(AIProviderType provider) const
{
    const auto it = m_cache.find(provider);
    if (it == m_cache.end())
        return std::nullopt;
    return it->second.models;
}

void ModelCache::cacheModels(std::vector<AIModelInfo> models, AIProviderType provider)
{
    m_cache[provider] = CacheEntry{std::move(models), now(), provider};
    saveToDisk();
}

// This drops the last-known list as well, so afterwards there is nothing to fall back on for this
// provider.
void ModelCache::invalidate(AIProviderType provider)
{
    m_cache.erase(provider);
    saveToDisk();
}

void ModelCache::invalidateAll()
{
    m_cache.clear();
    saveToDisk();
}

bool ModelCache::hasValidCache(AIProviderType provider) const
{
    return getCachedModels(provider).has_value();
}

std::optional<double> ModelCache::timeUntilExpiration(AIProviderType provider) const
{
    const auto it = m_cache.find(provider);
    if (it == m_cache.end())
        return std::nullopt;
    // An entry 240 seconds old has 60 left.
    const double remaining = validitySeconds - age(it->second);
    if (remaining <= 0)
        return std::nullopt;
    return remaining;
}

QCoro::Task<std::vector<AIModelInfo>> ModelCache::getModels(
    AIProviderType provider, std::function<QCoro::Task<std::vector<AIModelInfo>>()> fetch)
{
    if (auto cached = getCachedModels(provider))
        co_return *cached;
    auto models = co_await fetch();
    // The time stamp is taken here, after the fetch has finished, so a slow answer does not use up
    // its own validity. An empty list is stored like any other and counts as a hit until it
    // expires.
    cacheModels(models, provider);
    co_return models;
}

QByteArray ModelCache::encode(const std::map<AIProviderType, std::pair<std::vector<AIModelInfo>, QDateTime>>& cache)
{
    json::OrderedJson array = json::OrderedJson::array();
    for (const auto& [provider, entry] : cache) {
        // Key and entry go in as two neighbouring elements, so two providers give an array of
        // four. The loader relies on this pairing.
        array.push_back(json::toStd(toRaw(provider)));
        json::OrderedJson object = json::OrderedJson::object();
        object["models"] = json::encodeValue<std::vector<AIModelInfo>, json::OrderedJson>(entry.first);
        object["fetchedAt"] = json::toStd(cacheIsoDate(entry.second));
        object["provider"] = json::toStd(toRaw(provider));
        array.push_back(std::move(object));
    }
    return QByteArray::fromStdString(array.dump());
}

void ModelCache::saveToDisk()
{
    // CacheEntry is private, so the entries are copied into the plain pairs that the public
    // encoder takes.
    std::map<AIProviderType, std::pair<std::vector<AIModelInfo>, QDateTime>> plain;
    for (const auto& [provider, entry] : m_cache)
        plain[provider] = {entry.models, entry.fetchedAt};
    AIPreferences::modelCache.setValue(m_settings, encode(plain));
}

void ModelCache::loadCacheFromDisk()
{
    m_cache.clear();
    const QVariant stored = AIPreferences::modelCache.stored(m_settings);
    if (!stored.isValid() || stored.typeId() != QMetaType::QByteArray)
        return;
    const auto parsed = json::parse(stored.toByteArray());
    // An odd count would leave a key without its entry and make the loop read past the end.
    if (!parsed || !parsed->is_array() || parsed->size() % 2 != 0)
        return;
    // Entries are gathered aside and moved in only after the last one has decoded; an error in the
    // third of three leaves the cache empty, not holding two.
    std::map<AIProviderType, CacheEntry> loaded;
    try {
        for (std::size_t i = 0; i < parsed->size(); i += 2) {
            const auto key = decodeRaw<AIProviderType>((*parsed)[i]);
            const auto& object = (*parsed)[i + 1];
            CacheEntry entry{json::require<std::vector<AIModelInfo>>(object, "models"),
                             parseIsoDate(json::require<QString>(object, "fetchedAt")),
                             json::requireRaw<AIProviderType>(object, "provider")};
            loaded[key] = std::move(entry);
        }
    } catch (const json::DecodingError&) {
        return;
    }
    m_cache = std::move(loaded);
}

} // namespace mirefell::ai
