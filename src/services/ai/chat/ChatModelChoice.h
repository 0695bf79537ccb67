#pragma once

// The provider and model one chat answers with. It lists the provider's models (from the cache,
// or afresh; the last known list when listing fails), keeps the stored choice valid (a model the
// provider no longer lists blocks sending until another is chosen; none chosen takes the first
// listed), switches provider and endpoints, and derives what the model allows: its context in
// tokens and characters, its output limit, and the settings clamped to them.
//
// Main thread only. The chat that owns it clears and shows its error as listing starts and
// fails, and refreshes what depends on the settings once they are saved.

#include "models/ai/AISettings.h"
#include "platform/TaskScope.h"
#include "services/ai/providers/AIServiceTypes.h"

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace mirefell {

namespace store {
class ModelContext;
}

namespace ai {

class AIServiceManager;

class ChatModelChoice : public QObject {
    Q_OBJECT
public:
    explicit ChatModelChoice(AIServiceManager& serviceManager, QObject* parent = nullptr);
    ~ChatModelChoice() override;

    // The chat's settings record and the store it is saved in.
    void setSettings(store::ModelContext* context, AISettings* settings);

    const std::vector<AIModelInfo>& availableModels() const { return m_availableModels; }
    bool isLoadingModels() const { return m_isLoadingModels; }
    const std::optional<QDateTime>& modelsLastRefreshedAt() const { return m_modelsLastRefreshedAt; }
    const std::optional<QString>& modelRefreshErrorMessage() const { return m_modelRefreshErrorMessage; }
    const std::optional<QString>& unavailableSelectedModelID() const { return m_unavailableSelectedModelID; }
    bool hasUnavailableSelectedModel() const { return m_unavailableSelectedModelID.has_value(); }
    QCoro::Task<void> loadModels(bool forceRefresh);
    QCoro::Task<void> refreshModels() { return loadModels(true); }
    // Returns once the provider's models are known: a listing under way has ended, and when none
    // was ever made (or none succeeded) one has run. A turn waits for it before it takes the
    // model's limits, so a turn sent right after the start is not budgeted on the settings alone.
    QCoro::Task<void> listingSettled();
    QCoro::Task<void> setProvider(AIProviderType provider);
    void setModel(const QString& id);
    QCoro::Task<void> setOllamaEndpoint(QString endpoint);
    // Throws AIServiceError::invalidURL for an endpoint that cannot be used; nothing changes then.
    QCoro::Task<void> setOpenAICompatibleLocalEndpoint(QString endpoint);
    // Why a turn with these settings cannot be sent (no model chosen, or one no longer listed).
    std::optional<QString> sendBlocker(const AISettings& settings) const;

    std::optional<AIModelInfo> currentModelInfo() const;
    std::optional<qint64> effectiveContextTokensForCurrentProvider() const;
    std::optional<qint64> currentModelContextLimitChars() const;
    std::optional<qint64> currentModelMaxOutputTokens() const;
    bool migrateLegacyContextLimitIfNeeded();
    bool clampContextLimitToModelIfNeeded();
    bool clampMaxTokensToModelIfNeeded();
    static qint64 recommendedContextCharacterLimit(qint64 windowCharacters);
    qint64 contextCharacterSliderMax() const;
    qint64 ollamaContextTokensSliderMax() const;
    qint64 maxTokensSliderMax() const;

signals:
    void availableModelsChanged();
    void isLoadingModelsChanged();
    void modelsLastRefreshedAtChanged();
    void modelRefreshErrorMessageChanged();
    void unavailableSelectedModelIDChanged();
    // A listing started; it failed with this failure.
    void listingStarted();
    void listingFailed(const std::exception_ptr& failure);
    // The settings were saved after the provider, the model or a limit changed.
    void settingsSaved();
    // The provider or the model that answers changed.
    void chatTargetChanged();

private:
    void reconcileSelectedModel(AISettings& settings);
    static AIModelInfo normalizedModelInfo(const AIModelInfo& info);
    bool hasExplicitUserContextLimitChoice(const AISettings& settings) const;
    void saveAndRefreshContextStatus();
    void setUnavailableSelectedModelID(const std::optional<QString>& value);
    bool saveContext();

    AIServiceManager& m_serviceManager;
    store::ModelContext* m_context = nullptr;
    AISettings* m_settings = nullptr;
    std::vector<AIModelInfo> m_availableModels;
    bool m_isLoadingModels = false;
    std::optional<QDateTime> m_modelsLastRefreshedAt;
    std::optional<QString> m_modelRefreshErrorMessage;
    std::optional<QString> m_unavailableSelectedModelID;
    TaskScope m_scope;
};

} // namespace ai
} // namespace mirefell
