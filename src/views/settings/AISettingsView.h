#pragma once
// The "AI" settings page: the chat provider with its status and a check of every provider, the
// provider's key (kept only in the system keyring) or the self-hosted server's address, the
// models with their refresh, the on-device model's section and the chat preference beside it,
// generation, context, context-health and automatic-check settings, the troubleshooting card
// and the way into the setup assistant.
//
// The page edits the stored AI settings record through an assistant view model of its own and
// saves after every change, so an open chat answers with the new choice from its next message.
// Nothing here waits on the GUI thread: checks, listings and the keyring are coroutines.

#include "platform/TaskScope.h"
#include "viewmodels/AISetupSession.h"
#include "views/settings/SettingsPage.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace mirefell {

class AISetupTroubleshootingCard;
class ThemeLabel;

// The controls carry object names for the author's assistive tools and for tests: the ones bound
// to the record (e.g. "temperatureSlider", "autoExtractToggle", "warningThresholdBox") and
// "providerMenu", "providerStatus", "allProvidersStatus.<provider>", "checkAllButton",
// "endpointRow", "endpointField", "keyRow", "keyField", "connectionMessage", "modelMenu",
// "refreshModelsButton", "lastRefreshLabel", "modelErrorLabel", "unavailableModelWarning",
// "onDeviceSection", "onDeviceCaption", "ollamaContextBlock", "troubleshootingCard",
// "setupAssistantButton".
class AISettingsView : public SettingsPage {
    Q_OBJECT
public:
    // `onDismiss`, when given and the page is not embedded, is what its "Done" button does.
    explicit AISettingsView(std::function<void()> onDismiss = {}, bool embedded = false, QWidget* parent = nullptr);
    AISettingsView(AISetupDependencies dependencies, std::function<void()> onDismiss, bool embedded,
                   QWidget* parent = nullptr);
    ~AISettingsView() override;

    // The on-device model's own settings group goes at the top of the "On-Device Model" section.
    void setOnDeviceGroup(QWidget* group);

    AISetupSession& session() const { return *m_session; }

    // The number of key, endpoint, check and listing operations still running (tests wait on 0).
    int pendingOperations() const { return m_pending; }

signals:
    void pendingOperationsChanged();

protected:
    bool hasSettings() const override;
    void commit() override;
    void showDerived() override;

private:
    void build(bool embedded, const std::function<void()>& onDismiss);
    void buildRecordControls(QVBoxLayout* page, QWidget* content);
    void refreshProviderControls();
    void refreshStatuses();
    void refreshModels();
    void refreshModelNotes();
    QCoro::Task<void> showStoredKey();
    QCoro::Task<void> chooseProvider(AIProviderType provider);
    QCoro::Task<void> applyKeyField();
    QCoro::Task<void> applyEndpointField();
    QCoro::Task<void> checkAll();
    QCoro::Task<void> refreshModelList();
    QCoro::Task<void> recheckCurrent();
    // Recomputes the troubleshooting card from a fresh snapshot; done after every check.
    QCoro::Task<void> refreshDiagnostics();
    void setConnectionMessage(const QString& text, bool failure);
    void beginOperation();
    void endOperation();

    std::unique_ptr<AISetupSession> m_session;
    int m_pending = 0;
    bool m_switchingProvider = false;
    bool m_keyStored = false; // what the key field stands for when nothing new was typed
    AIProviderType m_wantedProvider = AIProviderType::ollama;
    QComboBox* m_provider = nullptr;
    ThemeLabel* m_status = nullptr;
    QPushButton* m_checkAll = nullptr;
    std::map<AIProviderType, ThemeLabel*> m_allStatuses;
    QWidget* m_keyRow = nullptr;
    QLabel* m_keyTitle = nullptr;
    QLineEdit* m_key = nullptr;
    QWidget* m_endpointRow = nullptr;
    QLineEdit* m_endpoint = nullptr;
    ThemeLabel* m_connectionMessage = nullptr;
    QComboBox* m_model = nullptr;
    QPushButton* m_refresh = nullptr;
    QLabel* m_lastRefresh = nullptr;
    ThemeLabel* m_modelError = nullptr;
    ThemeLabel* m_unavailableWarning = nullptr;
    QGroupBox* m_onDeviceSection = nullptr;
    QVBoxLayout* m_onDeviceSlot = nullptr;
    QLabel* m_onDeviceCaption = nullptr;
    QWidget* m_ollamaContextBlock = nullptr;
    AISetupTroubleshootingCard* m_card = nullptr;
    TaskScope m_scope;
};

} // namespace mirefell
