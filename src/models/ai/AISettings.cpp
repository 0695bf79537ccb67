#include "models/ai/AISettings.h"

#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/store/ModelContext.h"

namespace mirefell {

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
    const ProviderModels models = selectedModels();
    const auto it = models.find(provider());
    if (it == models.end())
        return std::nullopt;
    return it->second;
}

void AISettings::setModel(const QString& model, AIProviderType provider)
{
    ProviderModels models = selectedModels();
    models[provider] = model;
    setSelectedModels(models);
}

void AISettings::applyUserDefaultOverrides(const Settings& settings)
{
    const QString providerKey = QStringLiteral("AISettings.selectedProvider");
    if (settings.contains(providerKey))
        if (const auto value = fromRaw<AIProviderType>(settings.string(providerKey)))
            setProvider(*value);
    const QString modelsKey = QStringLiteral("AISettings.selectedModelsData");
    if (settings.contains(modelsKey))
        selectedModelsData = settings.value<QByteArray>(modelsKey, selectedModelsData().value_or(QByteArray()));
    const QString temperatureKey = QStringLiteral("AISettings.temperature");
    if (settings.contains(temperatureKey))
        temperature = settings.value<double>(temperatureKey, temperature());
    const QString maxTokensKey = QStringLiteral("AISettings.maxTokens");
    if (settings.contains(maxTokensKey))
        maxTokens = settings.value<qint64>(maxTokensKey, maxTokens());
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
    return all->empty() ? nullptr : all->front();
}

Expected<AISettings*, store::StoreError> AISettings::consolidate(store::ModelContext& context)
{
    auto all = allByAge(context);
    if (!all) {
        qCWarning(lcAISettings).noquote() << "reading the AI settings failed:" << all.error().description();
        return Unexpected(all.error());
    }
    if (all->size() < 2)
        return all->empty() ? nullptr : all->front();

    AISettings* kept = all->front();
    ProviderModels models = kept->selectedModels();
    bool modelsAdded = false;
    for (std::size_t i = 1; i < all->size(); ++i) {
        for (const auto& [provider, model] : (*all)[i]->selectedModels())
            modelsAdded |= models.emplace(provider, model).second;
    }
    if (modelsAdded)
        kept->setSelectedModels(models);
    for (std::size_t i = 1; i < all->size(); ++i)
        context.remove((*all)[i]);
    qCInfo(lcAISettings) << "folded" << all->size() - 1 << "extra AI settings records into the oldest";
    if (auto saved = context.save(); !saved) {
        qCWarning(lcAISettings).noquote() << "saving the folded AI settings failed:" << saved.error().description();
        return Unexpected(saved.error());
    }
    return kept;
}

} // namespace mirefell
