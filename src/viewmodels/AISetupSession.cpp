/*
 * Runs the AI setup steps over one private assistant view model, with the provider's key in the
 * keyring and the choice and addresses in the settings record. Most waits go through m_scope. The
 * failure kept in m_currentError links the steps: setProvider() and validate() clear it first,
 * validate() and testSelectedModel() record what went wrong, and snapshot() reports whatever is
 * there at that moment. Most methods read the provider or the record when they are called, so the
 * choice has to be made before a key or address is applied.
 */
#include "viewmodels/AISetupSession.h"

#include "models/ai/AISettings.h"
#include "platform/keychain/KeychainService.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIConnectivityManager.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/chat/ChatModelChoice.h"
#include "services/ai/providers/ProviderKeys.h"
#include "viewmodels/AIAssistantViewModel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

namespace mirefell {

using namespace mirefell::ai;

namespace {

// The translation context is fixed to the class name, so text looked up from here is found under
// the same context as the class's own strings.
QString setupText(const char* text)
{
    return QCoreApplication::translate("mirefell::AISetupSession", text);
}

} // namespace

namespace {

// Built on first use. The QPointer turns null when the context is destroyed, so application() then
// hands out null instead of a dangling pointer.
QPointer<store::ModelContext>& applicationContext()
{
    static QPointer<store::ModelContext> context;
    return context;
}

} // namespace

AISetupDependencies AISetupDependencies::application()
{
    AISetupDependencies dependencies;
    dependencies.context = applicationContext().data();
    return dependencies;
}

void AISetupDependencies::setApplicationContext(store::ModelContext* context)
{
    // Affects only sessions built from application() afterwards; an existing session keeps the
    // context it was constructed with.
    applicationContext() = context;
}

AISetupSession::AISetupSession(AISetupDependencies dependencies, QObject* parent)
    : QObject(parent),
      m_manager(dependencies.serviceManager ? dependencies.serviceManager : &AIServiceManager::shared()),
      m_connectivity(dependencies.connectivity ? dependencies.connectivity : &AIConnectivityManager::shared())
{
    // The assistant gets the same two managers as this session, so the availability that
    // validate() reads belongs to the manager the assistant works with.
    AIAssistantViewModel::Dependencies assistantDependencies;
    assistantDependencies.serviceManager = m_manager;
    assistantDependencies.connectivityManager = m_connectivity;
    // The screens check providers when the author asks; opening them contacts nobody.
    assistantDependencies.checkProvidersOnConfigure = false;
    m_assistant = std::make_unique<AIAssistantViewModel>(assistantDependencies);
    // With no context the assistant stays unconfigured, which is why the methods below test
    // settings() for null before they use the record.
    if (dependencies.context)
        m_assistant->configure(dependencies.context);
}

// Defined here because the header only forward-declares AIAssistantViewModel, and unique_ptr needs
// the complete type to delete it. Members go in reverse order of declaration, so m_scope is
// destroyed while the assistant still exists.
AISetupSession::~AISetupSession() = default;

ChatModelChoice& AISetupSession::models() const
{
    return m_assistant->models();
}

AISettings* AISetupSession::settings() const
{
    return m_assistant->settings();
}

AIProviderType AISetupSession::provider() const
{
    // Ollama is only a fallback when there is no record, so a caller that needs a real choice must
    // test settings() as well, as applyEndpoint() does.
    return settings() ? settings()->provider() : AIProviderType::ollama;
}

QCoro::Task<void> AISetupSession::setProvider(AIProviderType provider)
{
    // A failure kept from the previous provider would otherwise be reported by snapshot() against
    // the new one.
    setCurrentError(std::nullopt);
    co_await m_scope(models().setProvider(provider));
}

void AISetupSession::setModel(const QString& id)
{
    models().setModel(id);
}

bool AISetupSession::save()
{
    auto* context = m_assistant->modelContext();
    if (!context)
        return false;
    m_assistant->saveSettings();
    // Success is read from the context: changes still pending after the save mean that it did not
    // go through. Without a context the answer is false.
    return !context->hasChanges();
}

void AISetupSession::setCurrentError(const std::optional<QString>& error)
{
    m_currentError = error;
}

// ---- keys ---------------------------------------------------------------------------------------

QString AISetupSession::keyMask()
{
    // The fixed length tells nothing about the length of the stored key. applyKey() recognises the
    // mask by its character, not by its length.
    return QString(12, QChar(0x2022));
}

bool AISetupSession::takesKey(AIProviderType provider)
{
    return ProviderKeys::item(provider).has_value();
}

QString AISetupSession::keyringUnavailableMessage()
{
    return setupText("The system keyring could not be reached, so the key was not changed. Unlock the keyring "
                     "and try again.");
}

QCoro::Task<bool> AISetupSession::hasStoredKey(AIProviderType provider)
{
    if (!takesKey(provider))
        co_return false;
    // Only the presence of a key is passed on; the key itself does not leave this coroutine.
    const auto key = co_await m_scope(ProviderKeys::apiKey(provider));
    co_return key.has_value();
}

QCoro::Task<AISetupSession::KeyOutcome> AISetupSession::applyKey(QString fieldText)
{
    // Provider and item are settled before the first wait, so a change of selection during the
    // keyring call cannot send the key to another provider's item. The text is taken by value
    // because the coroutine can outlive the caller's string.
    const AIProviderType provider = this->provider();
    const auto item = ProviderKeys::item(provider);
    if (!item)
        co_return KeyOutcome::notNeeded;
    KeychainService& keychain = KeychainService::shared();
    // Text made only of bullets, whatever its length, counts as the mask: four bullets out of four
    // characters leave the key alone, while four bullets followed by "abc" are four out of seven
    // and go on to be stored. The empty test must come first, since zero bullets in zero
    // characters would also match and clearing the field could never remove a key.
    const QString trimmed = fieldText.trimmed();
    // The mask stands for the stored key: nothing new was typed.
    if (!trimmed.isEmpty() && trimmed.count(QChar(0x2022)) == trimmed.size())
        co_return KeyOutcome::unchanged;
    const auto normalized = KeychainService::normalizedAPIKey(fieldText);
    bool done = false;
    KeyOutcome outcome;
    // No normalised key means removal, which is how an emptied field deletes the stored item.
    if (!normalized) {
        done = co_await m_scope(keychain.remove(*item));
        outcome = KeyOutcome::removed;
    } else {
        done = co_await m_scope(keychain.update(*normalized, *item));
        outcome = KeyOutcome::saved;
    }
    // The outcome chosen above is provisional; it holds only if the keyring reported success.
    if (!done)
        co_return KeyOutcome::keyringUnavailable;
    co_return outcome;
}

// ---- endpoints ------------------------------------------------------------------------------------

bool AISetupSession::takesEndpoint(AIProviderType provider)
{
    return provider == AIProviderType::ollama || provider == AIProviderType::openAICompatibleLocal;
}

QString AISetupSession::endpoint() const
{
    const AISettings* record = settings();
    if (!record)
        return QString();
    if (record->provider() == AIProviderType::ollama)
        return record->ollamaEndpoint();
    if (record->provider() == AIProviderType::openAICompatibleLocal)
        return record->openAICompatibleLocalEndpoint();
    return QString();
}

QCoro::Task<std::optional<QString>> AISetupSession::applyEndpoint(QString text)
{
    const AIProviderType provider = this->provider();
    const QString invalid = AIServiceError(AIServiceError::Kind::invalidURL).description();
    // An empty result means "no refusal", not "address stored": it also covers a missing record, a
    // provider without an address and, below, an unchanged address.
    if (!settings() || !takesEndpoint(provider))
        co_return std::nullopt;
    if (text.trimmed() == endpoint())
        co_return std::nullopt;
    if (provider == AIProviderType::ollama) {
        // An address the Ollama client can reach: HTTP or HTTPS with a host, on this computer or
        // any other the author names. The client fails any other at every request, so taking one
        // would leave it silently unusable.
        const QUrl url(text.trimmed(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // All three conditions are needed. Text such as box:8080 parses with "box" as its scheme
        // and no host, so it is refused although it looks like a host and port.
        const bool usable = url.isValid() && !url.host().isEmpty()
            && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
        if (!usable)
            co_return invalid;
        co_await m_scope(models().setOllamaEndpoint(text.trimmed()));
        co_return std::nullopt;
    }
    // TaskScopeEnded is rethrown ahead of the general handler, which would otherwise turn the end
    // of the scope into an error text for the author.
    try {
        co_await m_scope(models().setOpenAICompatibleLocalEndpoint(text));
    } catch (const TaskScopeEnded&) {
        throw;
    } catch (...) {
        co_return describeFailure(std::current_exception());
    }
    co_return std::nullopt;
}

// ---- validation -----------------------------------------------------------------------------------

QCoro::Task<bool> AISetupSession::validate()
{
    // Read once, so the check, the availability test and the messages below all concern one
    // provider across the waits.
    const AIProviderType provider = this->provider();
    setCurrentError(std::nullopt);
    co_await m_scope(m_connectivity->checkProvider(provider));
    co_await m_scope(models().loadModels(true));
    // The listing's failure is looked at before the connectivity result, so when both fail the
    // listing's message is the one kept.
    if (const auto& failure = models().modelRefreshErrorMessage()) {
        setCurrentError(*failure);
        co_return false;
    }
    if (!m_connectivity->isAvailable(provider)) {
        const auto error = m_connectivity->error(provider);
        setCurrentError(error ? error->description() : m_connectivity->statusMessage(provider));
        co_return false;
    }
    // For Ollama this returns false with no failure kept, so a caller must not expect a message
    // after every false.
    if (models().availableModels().empty()) {
        // Ollama's own note explains an empty list; the others say it in words.
        if (provider != AIProviderType::ollama)
            setCurrentError(setupText("%1 listed no models.").arg(providerDisplayName(provider)));
        co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> AISetupSession::testSelectedModel()
{
    const AISettings* record = settings();
    if (!record)
        co_return AIServiceError(AIServiceError::Kind::noModelSelected).description();
    const auto model = record->currentModel();
    if (!model || model->isEmpty()) {
        const QString text = AIServiceError(AIServiceError::Kind::noModelSelected).description();
        setCurrentError(text);
        co_return text;
    }
    std::optional<QString> failure;
    try {
        // A missing client is thrown inside the try, so it takes the same path to a message as a
        // request that fails.
        auto client = m_manager->service(record->provider());
        if (!client)
            throw AIServiceError(AIServiceError::Kind::providerUnavailable);
        AIChatRequest request({ChatMessageData(MessageRole::user, QStringLiteral("Reply with the single word OK."))},
                              *model, 0.0, 16, std::nullopt, false);
        // The reply is not examined: a request that finishes without an exception counts as a
        // pass, whatever the model wrote.
        co_await m_scope(client->chat(std::move(request)));
    } catch (const TaskScopeEnded&) {
        throw;
    } catch (...) {
        failure = describeFailure(std::current_exception());
    }
    // After a pass this is empty and so clears an older failure from the diagnostics.
    setCurrentError(failure);
    co_return failure;
}

QCoro::Task<AISetupDiagnosticSnapshot> AISetupSession::snapshot()
{
    const AISettings* record = settings();
    const AIProviderType provider = this->provider();
    std::optional<QString> model = record ? record->currentModel() : std::nullopt;
    // Filled for Ollama only; for the other providers, the compatible local server included, the
    // snapshot carries no address.
    std::optional<QString> endpoint;
    if (record && provider == AIProviderType::ollama)
        endpoint = record->ollamaEndpoint();
    // What the provider loaded now: after a failed listing the list on screen is the last known
    // one (or none), and an unreachable server has loaded nothing.
    const qint64 loaded = models().modelRefreshErrorMessage() ? 0 : qint64(models().availableModels().size());
    co_return co_await m_scope(AISetupSupport::makeSnapshot(provider, model, loaded, endpoint, m_currentError,
                                                            *m_connectivity));
}

} // namespace mirefell
