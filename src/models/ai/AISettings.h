#pragma once

// The author's AI preferences: one record per store, though nothing enforces it. Readers go
// through stored(), which picks the oldest record, so every reader sees the same settings.
//
// No secret is kept here: provider API keys live only in the system keyring.

#include "models/ai/AIProviderType.h"
#include "platform/Expected.h"
#include "platform/store/Record.h"
#include "platform/store/StoreError.h"

#include <optional>

namespace mirefell {

class Settings;

namespace store {
class ModelContext;
}

class AISettings final : public store::Record {
    MIREFELL_RECORD(AISettings)
public:
    AISettings() = default;

    static constexpr qint64 defaultContextCharacterLimit = 12000;
    // An Ollama server on this computer at its standard port.
    static QString defaultOllamaEndpoint() { return QStringLiteral("http://localhost:11434"); }

    // Off: chat first goes to the on-device model (a local model server) where it is available;
    // on: chat always goes to the configured provider. A stored value is kept as it is.
    store::Field<bool> preferConfiguredChatProvider{this, "preferConfiguredChatProvider", false};
    store::Field<QString> selectedProvider{this, "selectedProvider", QStringLiteral("ollama")};
    store::Field<std::optional<QByteArray>> selectedModelsData{this, "selectedModelsData"};
    store::Field<QString> ollamaEndpoint{this, "ollamaEndpoint", defaultOllamaEndpoint()};
    store::Field<QString> openAICompatibleLocalEndpoint{this, "openAICompatibleLocalEndpoint"};
    store::Field<qint64> ollamaContextTokens{this, "ollamaContextTokens", 64000};
    store::Field<double> temperature{this, "temperature", 0.7};
    store::Field<qint64> maxTokens{this, "maxTokens", 4096};
    store::Field<bool> includeDocumentContext{this, "includeDocumentContext", true};
    store::Field<qint64> contextCharacterLimit{this, "contextCharacterLimit", defaultContextCharacterLimit};
    store::Field<bool> hasCustomizedContextCharacterLimit{this, "hasCustomizedContextCharacterLimit", false};
    store::Field<qint64> contextCharacterLimitCustomizationGeneration{
        this, "contextCharacterLimitCustomizationGeneration", 0};
    store::Field<bool> forceFullDocumentResendEachMessage{this, "forceFullDocumentResendEachMessage", false};
    store::Field<bool> autoGenerateTitles{this, "autoGenerateTitles", true};
    store::Field<qint64> conversationHistoryLimit{this, "conversationHistoryLimit", 50};
    store::Field<bool> showContextHealthIndicator{this, "showContextHealthIndicator", true};
    store::Field<qint64> contextWarningThresholdPercent{this, "contextWarningThresholdPercent", 70};
    store::Field<qint64> compactSuggestionThresholdPercent{this, "compactSuggestionThresholdPercent", 85};
    store::Field<qint64> criticalContextWarningThresholdPercent{this, "criticalContextWarningThresholdPercent", 92};
    store::Field<bool> suggestCompactionAutomatically{this, "suggestCompactionAutomatically", true};
    store::Field<bool> allowAutoCompact{this, "allowAutoCompact", false};
    store::Field<bool> autoExtractEntities{this, "autoExtractEntities", false};
    store::Field<bool> autoContinuityCheck{this, "autoContinuityCheck", false};
    store::Field<qint64> autoExtractMinWords{this, "autoExtractMinWords", 100};
    store::Field<bool> useAIGrammar{this, "useAIGrammar", true};
    store::Field<bool> useAISpelling{this, "useAISpelling", true};

    // An unknown stored provider reads as ollama; writing stores the case's raw value.
    AIProviderType provider() const { return providerFromStored(selectedProvider()); }
    void setProvider(AIProviderType value) { selectedProvider = toRaw(value); }

    // Decoded afresh on every read; absent or unreadable data is an empty map (the bytes stay
    // until the next write). Writing replaces the whole map; an empty map is stored as "{}".
    ProviderModels selectedModels() const;
    void setSelectedModels(const ProviderModels& models);
    // The current provider's model; an empty identifier is returned as it is.
    std::optional<QString> currentModel() const;
    void setModel(const QString& model, AIProviderType provider);

    // The proofreading services' overrides, each applied only when its key is present:
    // "AISettings.selectedProvider" (only a known raw value), "AISettings.selectedModelsData",
    // "AISettings.temperature" and "AISettings.maxTokens".
    void applyUserDefaultOverrides(const Settings& settings);

    // The settings record of the store: the oldest one, or nullptr when there is none.
    static Expected<AISettings*, store::StoreError> stored(store::ModelContext& context);
};

} // namespace mirefell
