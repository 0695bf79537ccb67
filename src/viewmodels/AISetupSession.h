#pragma once
// What the AI settings page and the setup wizard share: an assistant view model of their own
// over the stored AI settings record (so every change goes through the assistant's setters and
// is saved at once, and an open chat answers with the new choice from its next message), the
// provider's key in the system keyring, the self-hosted endpoints, validation of the chosen
// provider, one short test request to the chosen model, and the diagnostic snapshot.
//
// Keys go only to the keyring: never into the record, a file, a log or the diagnostics. A key
// field shows keyMask() for a stored key; that mask sent back means "keep the stored key".
// GUI thread only; every wait is a coroutine on the event loop.

#include "models/ai/AIProviderType.h"
#include "platform/TaskScope.h"
#include "services/ai/providers/AISetupSupport.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace mirefell {

class AIAssistantViewModel;
class AISettings;
namespace store {
class ModelContext;
}
namespace ai {
class AIConnectivityManager;
class AIServiceManager;
class ChatModelChoice;
} // namespace ai

struct AISetupDependencies {
    store::ModelContext* context = nullptr;
    ai::AIServiceManager* serviceManager = nullptr;    // the shared manager when absent
    ai::AIConnectivityManager* connectivity = nullptr; // the shared manager when absent

    // What the application's AI screens use: the store the application window gave (none once
    // that store is gone) and the shared managers.
    static AISetupDependencies application();
    static void setApplicationContext(store::ModelContext* context);
};

class AISetupSession : public QObject {
    Q_OBJECT
public:
    explicit AISetupSession(AISetupDependencies dependencies = AISetupDependencies::application(),
                            QObject* parent = nullptr);
    ~AISetupSession() override;

    AIAssistantViewModel& assistant() const { return *m_assistant; }
    ai::ChatModelChoice& models() const;
    ai::AIConnectivityManager& connectivity() const { return *m_connectivity; }
    AISettings* settings() const;
    AIProviderType provider() const;
    bool hasStore() const { return settings() != nullptr; }

    QCoro::Task<void> setProvider(AIProviderType provider);
    void setModel(const QString& id);
    // After a change made to the record's own fields: saved at once.
    bool save();

    // ---- the provider's key ----
    enum class KeyOutcome { unchanged, saved, removed, keyringUnavailable, notNeeded };
    static QString keyMask();
    // Whether the provider takes a key at all (cloud providers, and the local server's optional one).
    static bool takesKey(AIProviderType provider);
    QCoro::Task<bool> hasStoredKey(AIProviderType provider);
    // What the author left in the key field: the mask keeps the stored key, an empty field
    // removes it, anything else is stored (normalised) for the current provider.
    QCoro::Task<KeyOutcome> applyKey(QString fieldText);
    static QString keyringUnavailableMessage();

    // ---- the self-hosted providers' address ----
    static bool takesEndpoint(AIProviderType provider);
    QString endpoint() const;
    // The refusal's text when the provider layer refuses the address; nothing changes then.
    QCoro::Task<std::optional<QString>> applyEndpoint(QString text);

    // ---- validation ----
    // Checks the provider, then lists its models afresh. False, with the failure kept for the
    // diagnostic snapshot, when the check, the listing or the list itself fails.
    QCoro::Task<bool> validate();
    // One short request, not streamed, to the selected model; the failure's text, or nothing.
    QCoro::Task<std::optional<QString>> testSelectedModel();
    // The failure the diagnostic snapshot reports.
    void setCurrentError(const std::optional<QString>& error);
    QCoro::Task<ai::AISetupDiagnosticSnapshot> snapshot();

private:
    std::unique_ptr<AIAssistantViewModel> m_assistant;
    ai::AIServiceManager* m_manager;
    ai::AIConnectivityManager* m_connectivity;
    std::optional<QString> m_currentError;
    TaskScope m_scope;
};

} // namespace mirefell
