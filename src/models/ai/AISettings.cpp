/*
 * Gives typed access to the raw fields of the settings record. The model map lives as encoded
 * bytes, so each change decodes the map, edits a copy and encodes it again. Overrides from the
 * user settings are written into the same fields, and the lookup of the record reads through the
 * store context.
 */
#include "models/ai/AISettings.h"

#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/preferences/AIPreferences.h"
#include "platform/store/ModelContext.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(AISettings)

MIREFELL_LOG(lcAISettings, "AISettings")

ProviderModels AISettings::selectedModels() const
{
    const auto& data = selectedModelsData();
    return data ? decodeProviderModels(*data) : ProviderModels{};
}

void AISettings::setSelectedModels(const ProviderModels& models)
{
    selectedModelsData = encodeProviderModels(models);
}

std::optional<QString> AISettings::currentModel() const
{
    // The map is held in a local because selectedModels() returns a fresh one by value, and the
    // iterator must not outlive it.
    const ProviderModels models = selectedModels();
    const auto it = models.find(provider());
    if (it == models.end())
        return std::nullopt;
    return it->second;
}

void AISettings::setModel(const QString& model, AIProviderType provider)
{
    // The other providers' models are carried over by reading first. Unreadable bytes decode to an
    // empty map, so after this call only the new entry remains.
    ProviderModels models = selectedModels();
    models[provider] = model;
    setSelectedModels(models);
}

void AISettings::applyUserDefaultOverrides(const Settings& settings)
{
    using P = AIPreferences;
    // A stored but unknown provider name leaves the record's provider as it was, instead of
    // falling back to ollama.
    if (P::selectedProvider.isStored(settings))
        if (const auto value = fromRaw<AIProviderType>(P::selectedProvider.value(settings)))
            setProvider(*value);
    if (P::selectedModelsData.isStored(settings))
        selectedModelsData = P::selectedModelsData.valueOr(settings, selectedModelsData().value_or(QByteArray()));
    if (P::temperature.isStored(settings))
        temperature = P::temperature.valueOr(settings, temperature());
    if (P::maxTokens.isStored(settings))
        maxTokens = P::maxTokens.valueOr(settings, maxTokens());
}

namespace {
// Oldest first: row keys grow with every insert.
Expected<std::vector<AISettings*>, store::StoreError> allByAge(store::ModelContext& context)
{
    return context.fetch<AISettings>({}, {store::sortByKey<AISettings, qint64>(
                                             [](const AISettings& s) { return s.storeKey(); })});
}
} // namespace

Expected<AISettings*, store::StoreError> AISettings::stored(store::ModelContext& context)
{
    auto all = allByAge(context);
    if (!all)
        return Unexpected(all.error());
    // An empty store is a success holding nullptr, distinct from the error above, so callers must
    // check both.
    return all->empty() ? nullptr : all->front();
}

} // namespace mirefell
