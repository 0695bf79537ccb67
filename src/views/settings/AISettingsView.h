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

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;

namespace mirefell {

class AISetupTroubleshootingCard;
class ThemeLabel;

class AISettingsView : public QWidget {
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

    // Controls, for the author's assistive tools and for tests.
    QComboBox* providerMenu() const { return m_provider; }
    ThemeLabel* providerStatus() const { return m_status; }
    QPushButton* checkAllButton() const { return m_checkAll; }
    QLabel* allProvidersStatus(AIProviderType provider) const { return m_allStatuses.at(provider); }
    QWidget* keyRow() const { return m_keyRow; }
    QLineEdit* keyField() const { return m_key; }
    QWidget* endpointRow() const { return m_endpointRow; }
    QLineEdit* endpointField() const { return m_endpoint; }
    ThemeLabel* connectionMessage() const { return m_connectionMessage; }
    QComboBox* modelMenu() const { return m_model; }
    QPushButton* refreshModelsButton() const { return m_refresh; }
    QLabel* lastRefreshLabel() const { return m_lastRefresh; }
    ThemeLabel* modelErrorLabel() const { return m_modelError; }
    ThemeLabel* unavailableModelWarning() const { return m_unavailableWarning; }
    QGroupBox* onDeviceSection() const { return m_onDeviceSection; }
    QCheckBox* onDeviceChatToggle() const { return m_onDeviceChat; }
    QLabel* onDeviceCaption() const { return m_onDeviceCaption; }
    QSlider* temperatureSlider() const { return m_temperature; }
    QSlider* maxTokensSlider() const { return m_maxTokens; }
    QWidget* ollamaContextBlock() const { return m_ollamaContextBlock; }
    QSlider* ollamaContextSlider() const { return m_ollamaContext; }
    QCheckBox* includeDocumentContextToggle() const { return m_includeContext; }
    QSlider* contextLimitSlider() const { return m_contextLimit; }
    QCheckBox* forceResendToggle() const { return m_forceResend; }
    QCheckBox* autoTitlesToggle() const { return m_autoTitles; }
    QSpinBox* historyLimitBox() const { return m_historyLimit; }
    QCheckBox* healthIndicatorToggle() const { return m_healthIndicator; }
    QSpinBox* warningThresholdBox() const { return m_warning; }
    QSpinBox* compactThresholdBox() const { return m_compact; }
    QSpinBox* criticalThresholdBox() const { return m_critical; }
    QCheckBox* suggestCompactionToggle() const { return m_suggestCompaction; }
    QCheckBox* autoExtractToggle() const { return m_autoExtract; }
    QCheckBox* autoContinuityToggle() const { return m_autoContinuity; }
    QSpinBox* minWordsBox() const { return m_minWords; }
    AISetupTroubleshootingCard* troubleshootingCard() const { return m_card; }
    QPushButton* setupAssistantButton() const { return m_openAssistant; }

    // Recomputes the troubleshooting card from a fresh snapshot; done after every check.
    QCoro::Task<void> refreshDiagnostics();
    // The number of key, endpoint, check and listing operations still running (tests wait on 0).
    int pendingOperations() const { return m_pending; }

signals:
    void diagnosticsRefreshed();
    void pendingOperationsChanged();

private:
    void build(bool embedded, const std::function<void()>& onDismiss);
    void refresh();
    void refreshProviderControls();
    void refreshStatuses();
    void refreshModels();
    void refreshModelNotes();
    void refreshSliderRanges();
    QCoro::Task<void> showStoredKey();
    QCoro::Task<void> chooseProvider(AIProviderType provider);
    QCoro::Task<void> applyKeyField();
    QCoro::Task<void> applyEndpointField();
    QCoro::Task<void> checkAll();
    QCoro::Task<void> refreshModelList();
    QCoro::Task<void> recheckCurrent();
    void editRecord(const std::function<void(AISettings&)>& change);
    void applyThresholds();
    void setConnectionMessage(const QString& text, bool failure);
    void beginOperation();
    void endOperation();

    std::unique_ptr<AISetupSession> m_session;
    bool m_refreshing = false;
    int m_pending = 0;
    bool m_switchingProvider = false;
    bool m_keyStored = false; // what the key field stands for when nothing new was typed
    AIProviderType m_wantedProvider = AIProviderType::ollama;
    QComboBox* m_provider = nullptr;
    ThemeLabel* m_status = nullptr;
    QPushButton* m_checkAll = nullptr;
    std::map<AIProviderType, QLabel*> m_allStatuses;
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
    QCheckBox* m_onDeviceChat = nullptr;
    QLabel* m_onDeviceCaption = nullptr;
    QSlider* m_temperature = nullptr;
    QLabel* m_temperatureValue = nullptr;
    QSlider* m_maxTokens = nullptr;
    QLabel* m_maxTokensValue = nullptr;
    QWidget* m_ollamaContextBlock = nullptr;
    QSlider* m_ollamaContext = nullptr;
    QLabel* m_ollamaContextValue = nullptr;
    QCheckBox* m_includeContext = nullptr;
    QSlider* m_contextLimit = nullptr;
    QLabel* m_contextLimitValue = nullptr;
    QCheckBox* m_forceResend = nullptr;
    QCheckBox* m_autoTitles = nullptr;
    QSpinBox* m_historyLimit = nullptr;
    QCheckBox* m_healthIndicator = nullptr;
    QSpinBox* m_warning = nullptr;
    QSpinBox* m_compact = nullptr;
    QSpinBox* m_critical = nullptr;
    QCheckBox* m_suggestCompaction = nullptr;
    QCheckBox* m_autoExtract = nullptr;
    QCheckBox* m_autoContinuity = nullptr;
    QSpinBox* m_minWords = nullptr;
    AISetupTroubleshootingCard* m_card = nullptr;
    QPushButton* m_openAssistant = nullptr;
    TaskScope m_scope;
};

} // namespace mirefell
