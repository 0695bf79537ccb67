// The provider and model a chat answers with: listing the provider's models (the cache, the last
// known list when listing fails), keeping the choice valid, and the limits the model sets.

#include "services/ai/chat/ChatModelChoice.h"

#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/CloudModelCatalog.h"
#include "services/ai/providers/ModelCache.h"
#include "services/ai/providers/OllamaService.h"
#include "services/ai/providers/OpenAICompatibleLocalService.h"

#include <QUrl>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <limits>

namespace mirefell::ai {

ChatModelChoice::ChatModelChoice(AIServiceManager& serviceManager, QObject* parent)
    : QObject(parent), m_serviceManager(serviceManager)
{
}

ChatModelChoice::~ChatModelChoice() = default;

// Only stores the pointers: nothing is listed, reconciled or signalled here. Both may be null; the
// methods below test for that before they use them.
void ChatModelChoice::setSettings(store::ModelContext* context, AISettings* settings)
{
    m_context = context;
    m_settings = settings;
}

// False both without a context and when saving fails. Callers announce saved settings only on
// true.
bool ChatModelChoice::saveContext()
{
    return m_context && bool(m_context->save());
}

void ChatModelChoice::setUnavailableSelectedModelID(const std::optional<QString>& value)
{
    // Two empty values compare equal, so clearing a mark that is not set emits nothing.
    if (m_unavailableSelectedModelID == value)
        return;
    m_unavailableSelectedModelID = value;
    emit unavailableSelectedModelIDChanged();
}

// ---- provider and model selection -----------------------------------------------------------

std::optional<AIModelInfo> ChatModelChoice::currentModelInfo() const
{
    if (!m_settings)
        return std::nullopt;
    const auto selected = m_settings->currentModel();
    if (!selected || selected->isEmpty())
        return std::nullopt;
    // Searches the list loaded last, so the result is none before a listing and for a model that
    // is no longer listed. The limits derived from it are then unknown, and the clamps below leave
    // the settings alone.
    for (const auto& info : m_availableModels)
        if (info.id == *selected)
            return info;
    return std::nullopt;
}

std::optional<qint64> ChatModelChoice::effectiveContextTokensForCurrentProvider() const
{
    if (!m_settings)
        return std::nullopt;
    const auto info = currentModelInfo();
    // For Ollama the configured window counts, with a floor of 1024, and a smaller window of the
    // model wins. Configured 512 gives 1024; configured 32768 with a model of 8192 gives 8192.
    // Unlike the other providers, it has a value even when the model is unknown.
    if (m_settings->provider() == AIProviderType::ollama) {
        qint64 tokens = std::max<qint64>(m_settings->ollamaContextTokens(), 1024);
        if (info && info->contextLength && *info->contextLength < tokens)
            tokens = *info->contextLength;
        return tokens;
    }
    if (info && info->contextLength)
        return info->contextLength;
    return std::nullopt;
}

std::optional<qint64> ChatModelChoice::currentModelContextLimitChars() const
{
    const auto tokens = effectiveContextTokensForCurrentProvider();
    if (!tokens)
        return std::nullopt;
    // A reported window so large that four characters per token overflow is bounded.
    if (*tokens > std::numeric_limits<qint64>::max() / 4)
        return std::numeric_limits<qint64>::max();
    // Four characters are reckoned per token: 8192 tokens give 32768 characters.
    return *tokens * 4;
}

std::optional<qint64> ChatModelChoice::currentModelMaxOutputTokens() const
{
    const auto info = currentModelInfo();
    return info ? info->maxOutputTokens : std::nullopt;
}

// Raises a context length that is below the known floor for the model and lowers none: 8000
// reported with a floor of 32000 gives 32000.
AIModelInfo ChatModelChoice::normalizedModelInfo(const AIModelInfo& info)
{
    AIModelInfo result = info;
    if (info.provider == AIProviderType::gemini) {
        // A Gemini model without a reported length stays without one. For Ollama a missing length
        // counts as 0, so there the floor fills it in.
        if (info.contextLength) {
            if (const auto floor = GeminiModelMetadata::knownContextLengthFloor(info.id, info.name))
                result.contextLength = std::max(*info.contextLength, *floor);
        }
    } else if (info.provider == AIProviderType::ollama) {
        if (const auto floor = OllamaModelMetadata::knownContextLengthFloor(info.id, info.name))
            result.contextLength = std::max(info.contextLength.value_or(0), *floor);
    }
    return result;
}

// Lists the models of the current provider, normalizes them and fits the selection to them.
// Listing failures end in the error message and signals, not in an exception, so callers go on
// after a failed listing and have to look at the list.
QCoro::Task<void> ChatModelChoice::loadModels(bool forceRefresh)
{
    AISettings* settings = m_settings;
    if (!settings)
        co_return;
    // The flag goes up before the first suspension, so a caller of listingSettled sees the run and
    // waits for it.
    m_isLoadingModels = true;
    emit isLoadingModelsChanged();
    emit listingStarted();
    m_modelRefreshErrorMessage.reset();
    emit modelRefreshErrorMessageChanged();
    const AIProviderType provider = settings->provider();
    try {
        auto client = m_serviceManager.service(provider);
        // Thrown into the handler below, so a provider without a service is treated like a failed
        // listing, fallback list included.
        if (!client)
            throw AIServiceError(AIServiceError::Kind::providerUnavailable);
        std::vector<AIModelInfo> models;
        // A service with discovery takes the cache policy as an argument. For the others a forced
        // refresh means emptying the provider's cache before asking.
        if (auto* discovery = dynamic_cast<ModelDiscoveryService*>(client.get())) {
            models = co_await m_scope(discovery->availableModels(forceRefresh ? ModelDiscoveryCachePolicy::reloadIgnoringCache
                                                                              : ModelDiscoveryCachePolicy::useCache));
        } else {
            if (forceRefresh)
                ModelCache::shared().invalidate(provider);
            models = co_await m_scope(client->availableModels());
        }
        std::vector<AIModelInfo> normalized;
        for (const auto& m : models)
            normalized.push_back(normalizedModelInfo(m));
        // The list is replaced before the selection is reconciled, because that step and the
        // limits it applies read this member.
        m_availableModels = std::move(normalized);
        if (forceRefresh) {
            m_modelsLastRefreshedAt = QDateTime::currentDateTimeUtc();
            emit modelsLastRefreshedAtChanged();
        }
        reconcileSelectedModel(*settings);
        // Told after the selection is reconciled, so a model box shows the list with the model
        // that is now selected, not the one that was before.
        emit availableModelsChanged();
    } catch (const TaskScopeEnded&) {
        // The end of the scope is not a listing failure: leave without touching a member or
        // emitting a signal.
        co_return;
    } catch (...) {
        const auto failure = std::current_exception();
        emit listingFailed(failure);
        m_modelRefreshErrorMessage = describeFailure(failure);
        emit modelRefreshErrorMessageChanged();
        // A list already on display is kept after a failure. Only an empty one is filled from the
        // last known models, and the error message stays set beside it.
        if (m_availableModels.empty()) {
            if (const auto cached = ModelCache::shared().getLastKnownModels(settings->provider())) {
                std::vector<AIModelInfo> normalized;
                for (const auto& m : *cached)
                    normalized.push_back(normalizedModelInfo(m));
                m_availableModels = std::move(normalized);
                reconcileSelectedModel(*settings);
                emit availableModelsChanged();
            }
        }
    }
    // Reached after success and failure alike, and only once the list and selection are settled,
    // so those waiting for the signal read the final state.
    m_isLoadingModels = false;
    emit isLoadingModelsChanged();
}

QCoro::Task<void> ChatModelChoice::listingSettled()
{
    // The signal fires when loading starts as well as when it ends, so the flag is tested again
    // after each one.
    while (m_isLoadingModels)
        co_await m_scope(qCoro(this, &ChatModelChoice::isLoadingModelsChanged));
    // Also covers a listing that failed and left nothing: it is tried once more, using the cache
    // where there is one.
    if (m_settings && m_availableModels.empty())
        co_await m_scope(loadModels(false));
}

// Brings the settings, the mark for a missing model and the service manager into line with the
// list. A selection that is not listed is kept and marked, a listed one is confirmed, and with no
// selection the first listed model is taken.
void ChatModelChoice::reconcileSelectedModel(AISettings& settings)
{
    const auto selected = settings.currentModel();
    const bool hasSelection = selected && !selected->isEmpty();
    const bool listed = hasSelection && std::any_of(m_availableModels.begin(), m_availableModels.end(),
                                                    [&](const AIModelInfo& m) { return m.id == *selected; });
    // A selected model the provider no longer lists stays the selection, marked: sending refuses
    // until the author chooses another.
    if (hasSelection && !listed) {
        setUnavailableSelectedModelID(selected);
        m_serviceManager.setCurrentModel(*selected);
        // Returns before the limits are adjusted: the list has no data for this model, and the
        // author's limits stay as they were.
        return;
    }
    setUnavailableSelectedModelID(std::nullopt);
    if (hasSelection) {
        m_serviceManager.setCurrentModel(*selected);
    } else if (m_availableModels.empty()) {
        // With nothing selected and nothing listed, a value that is present here can only be the
        // empty string.
        if (selected)
            m_serviceManager.setCurrentModel(*selected);
    } else {
        settings.setModel(m_availableModels.front().id, settings.provider());
        m_serviceManager.setCurrentModel(m_availableModels.front().id);
    }
    // Each step is called on its own line because joining the calls with || would skip the later
    // ones after the first change. Raising comes before clamping, so a recommendation larger than
    // the model's window is cut back.
    const bool a = migrateLegacyContextLimitIfNeeded();
    const bool b = clampContextLimitToModelIfNeeded();
    const bool c = clampMaxTokensToModelIfNeeded();
    // One save covers all three adjustments, and nothing is written when none changed a value.
    if ((a || b || c) && saveContext())
        emit settingsSaved();
}

// A mark refuses sending only while it names the current selection: with "a" marked and "b"
// selected the result is none.
std::optional<QString> ChatModelChoice::sendBlocker(const AISettings& settings) const
{
    // Two absent values are equal: a provider with no model selected and no mark is refused too.
    if (m_unavailableSelectedModelID == settings.currentModel())
        return QStringLiteral("Your selected model is no longer available from ") + providerDisplayName(settings.provider())
            + QStringLiteral(". Choose a replacement in Settings before using AI.");
    return std::nullopt;
}

qint64 ChatModelChoice::recommendedContextCharacterLimit(qint64 n)
{
    const qint64 minimum = 12000;
    const qint64 maximum = 2000000;
    // A small window still gets the minimum: 8000 characters give 12000, more than the model
    // takes, and the clamp that follows brings it down to 8000.
    if (n <= minimum)
        return minimum;
    // Keeps back a fixed 24000 for smaller windows and a fifth for larger ones. The two meet at
    // 120000, where a fifth is 24000 as well, so the result does not jump.
    const qint64 reserve = n < 120000 ? 24000 : n / 5;
    qint64 result = std::min(n - reserve, n);
    // 100000 gives 76000; 30000 would leave 6000 and is raised to 12000; 3000000 would leave
    // 2400000 and is capped at 2000000.
    result = std::max(result, minimum);
    return std::min(result, maximum);
}

// A generation above zero is enough by itself. The older flag counts only with a limit above
// 25000, so a flagged limit of exactly 25000 may still be raised.
bool ChatModelChoice::hasExplicitUserContextLimitChoice(const AISettings& settings) const
{
    if (settings.contextCharacterLimitCustomizationGeneration() > 0)
        return true;
    return settings.hasCustomizedContextCharacterLimit() && settings.contextCharacterLimit() > 25000;
}

bool ChatModelChoice::migrateLegacyContextLimitIfNeeded()
{
    if (!m_settings || hasExplicitUserContextLimitChoice(*m_settings))
        return false;
    const auto chars = currentModelContextLimitChars();
    if (!chars)
        return false;
    const qint64 recommended = recommendedContextCharacterLimit(*chars);
    // Only raises the limit. A window of 128000 tokens is 512000 characters, less a fifth is
    // 409600, so a limit of 25000 becomes 409600 while one of 500000 is left.
    if (m_settings->contextCharacterLimit() < recommended) {
        m_settings->contextCharacterLimit = recommended;
        return true;
    }
    return false;
}

bool ChatModelChoice::clampContextLimitToModelIfNeeded()
{
    if (!m_settings)
        return false;
    const auto chars = currentModelContextLimitChars();
    if (!chars)
        return false;
    // Applies to limits the author chose as well: 50000 with a window of 8192 tokens becomes
    // 32768. The value is overwritten, so a later, larger model does not bring it back.
    if (*chars < m_settings->contextCharacterLimit()) {
        m_settings->contextCharacterLimit = *chars;
        return true;
    }
    return false;
}

bool ChatModelChoice::clampMaxTokensToModelIfNeeded()
{
    if (!m_settings)
        return false;
    const auto maxOutput = currentModelMaxOutputTokens();
    if (!maxOutput)
        return false;
    // Only lowers the setting; a model that reports no output maximum leaves it as it is.
    if (*maxOutput < m_settings->maxTokens()) {
        m_settings->maxTokens = *maxOutput;
        return true;
    }
    return false;
}

void ChatModelChoice::saveAndRefreshContextStatus()
{
    if (saveContext())
        emit settingsSaved();
}

// Switches the settings, the service and the current model first, then lists the new provider's
// models and settles the choice. The order matters because the listing reads the provider from the
// settings and its service from the manager.
QCoro::Task<void> ChatModelChoice::setProvider(AIProviderType provider)
{
    AISettings* settings = m_settings;
    if (!settings)
        co_return;
    settings->setProvider(provider);
    if (m_serviceManager.currentProvider() != provider)
        m_serviceManager.setCurrentProvider(provider);
    // The time belonged to the previous provider's list, and the unforced listing below does not
    // set a new one.
    m_modelsLastRefreshedAt.reset();
    emit modelsLastRefreshedAtChanged();
    // The list shown belongs to the previous provider: if the new one cannot be listed, none of
    // those models may be chosen for it.
    m_availableModels.clear();
    emit availableModelsChanged();
    if (provider == AIProviderType::openAICompatibleLocal)
        m_serviceManager.setOpenAICompatibleLocalService(
            OpenAICompatibleLocalService::create(settings->openAICompatibleLocalEndpoint()));
    else if (provider == AIProviderType::ollama)
        m_serviceManager.setOllamaService(OllamaService::create(settings->ollamaEndpoint()));
    // Until the listing says otherwise, no other provider's model stays current.
    m_serviceManager.setCurrentModel(settings->currentModel().value_or(QString()));
    try {
        // A failed listing does not throw here, so the steps below also run with a fallback list
        // or an empty one.
        co_await m_scope(loadModels(false));
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    const auto models = settings->selectedModels();
    // The model stored for this provider becomes current again if it is listed. One marked as
    // unavailable is left for the author to replace; only without a mark does the first listed
    // model step in.
    const auto stored = models.find(settings->provider());
    const bool listed = stored != models.end()
        && std::any_of(m_availableModels.begin(), m_availableModels.end(),
                       [&](const AIModelInfo& m) { return m.id == stored->second; });
    if (listed) {
        m_serviceManager.setCurrentModel(stored->second);
    } else if (!m_unavailableSelectedModelID && !m_availableModels.empty()) {
        settings->setModel(m_availableModels.front().id, settings->provider());
        m_serviceManager.setCurrentModel(m_availableModels.front().id);
    }
    // Saves after a failed listing too, so the switch of provider itself is kept.
    saveAndRefreshContextStatus();
    emit chatTargetChanged();
}

// Takes the id without looking it up in the list. For an unknown id the mark is cleared all the
// same, and the model's own limits are not known to the clamps.
void ChatModelChoice::setModel(const QString& id)
{
    if (!m_settings)
        return;
    m_settings->setModel(id, m_settings->provider());
    m_serviceManager.setCurrentModel(id);
    setUnavailableSelectedModelID(std::nullopt);
    // The results can be ignored here, unlike in reconcileSelectedModel, because the save below
    // runs in either case for the new model.
    migrateLegacyContextLimitIfNeeded();
    clampContextLimitToModelIfNeeded();
    clampMaxTokensToModelIfNeeded();
    saveAndRefreshContextStatus();
    emit chatTargetChanged();
}

QCoro::Task<void> ChatModelChoice::setOllamaEndpoint(QString endpoint)
{
    AISettings* settings = m_settings;
    if (!settings)
        co_return;
    settings->ollamaEndpoint = endpoint;
    m_serviceManager.setOllamaService(OllamaService::create(endpoint));
    // The endpoint and service are replaced for any provider, but the models are listed again only
    // when Ollama is the one in use.
    if (settings->provider() == AIProviderType::ollama) {
        try {
            co_await m_scope(loadModels(false));
        } catch (const TaskScopeEnded&) {
            co_return;
        }
    }
    saveAndRefreshContextStatus();
}

QCoro::Task<void> ChatModelChoice::setOpenAICompatibleLocalEndpoint(QString endpoint)
{
    AISettings* settings = m_settings;
    if (!settings)
        co_return;
    // Runs before anything is changed, so a refused endpoint leaves the settings, the service and
    // the cache as they were. In a coroutine the exception reaches the caller when the task is
    // awaited.
    const QString text = OpenAICompatibleLocalService::normalizedBaseURLText(endpoint); // throws
    settings->openAICompatibleLocalEndpoint = text;
    m_serviceManager.setOpenAICompatibleLocalService(OpenAICompatibleLocalService::create(text));
    // The cached list came from the previous endpoint. The listing below is not forced and could
    // otherwise be answered from that cache.
    ModelCache::shared().invalidate(AIProviderType::openAICompatibleLocal);
    if (settings->provider() == AIProviderType::openAICompatibleLocal) {
        try {
            co_await m_scope(loadModels(false));
        } catch (const TaskScopeEnded&) {
            co_return;
        }
    }
    saveAndRefreshContextStatus();
}

qint64 ChatModelChoice::contextCharacterSliderMax() const
{
    const auto info = currentModelInfo();
    // Uses the same four characters per token as the limit: 8192 tokens give 32768, while 500
    // would give 2000 and is raised to 4000 to keep a usable range.
    if (info && info->contextLength)
        return std::max<qint64>(4 * *info->contextLength, 4000);
    return 2000000;
}

qint64 ChatModelChoice::ollamaContextTokensSliderMax() const
{
    const auto info = currentModelInfo();
    // The range may exceed the model's window: one of 8192 still gives 64000.
    // effectiveContextTokensForCurrentProvider cuts the chosen value back to the window.
    if (info && info->contextLength)
        return std::max<qint64>(*info->contextLength, 64000);
    return 256000;
}

qint64 ChatModelChoice::maxTokensSliderMax() const
{
    const auto info = currentModelInfo();
    // A model that reports fewer than 256 output tokens still gets a range up to 256; one that
    // reports none gets the fixed maximum below.
    if (info && info->maxOutputTokens)
        return std::max<qint64>(*info->maxOutputTokens, 256);
    return 100000;
}

} // namespace mirefell::ai
