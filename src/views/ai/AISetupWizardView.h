#pragma once
// The guided AI setup: choose a provider, connect it (key or server address, then "Validate":
// the provider is checked and its models listed afresh), choose a model and send it one short
// test request, and finish. A step that fails shows the troubleshooting notes and the
// diagnostic summary, which can be copied. The wizard closes only through its own buttons:
// "Skip Setup" records the wizard as dismissed, "Finish" records the setup as completed;
// Escape and the window's close button do nothing.
//
// Like the AI settings page it edits the stored AI settings record through an assistant view
// model of its own, saving after every change.

#include "platform/TaskScope.h"
#include "viewmodels/AISetupSession.h"

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <map>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace mirefell {

class AISetupTroubleshootingCard;
class OnboardingManager;
class StyledButton;
class ThemeLabel;

class AISetupWizardView : public QDialog {
    Q_OBJECT
public:
    enum class Step { provider, connection, model, completion };

    explicit AISetupWizardView(QWidget* parent = nullptr);
    AISetupWizardView(OnboardingManager& onboarding, AISetupDependencies dependencies, QWidget* parent = nullptr);
    ~AISetupWizardView() override;

    Step step() const { return m_step; }
    AISetupSession& session() const { return *m_session; }
    bool isBusy() const { return m_busy; }

    // Controls, for the author's assistive tools and for tests.
    QButtonGroup* providerChoices() const { return m_providers; }
    QLineEdit* keyField() const { return m_key; }
    QLineEdit* endpointField() const { return m_endpoint; }
    QPushButton* validateButton() const { return m_validate; }
    ThemeLabel* connectionResult() const { return m_connectionResult; }
    QListWidget* modelList() const { return m_models; }
    QPushButton* testButton() const { return m_test; }
    ThemeLabel* modelResult() const { return m_modelResult; }
    QWidget* failurePanel() const { return m_failure; }
    AISetupTroubleshootingCard* troubleshootingCard() const { return m_card; }
    QPlainTextEdit* diagnosticSummary() const { return m_summary; }
    QPushButton* copySummaryButton() const { return m_copy; }
    StyledButton* skipButton() const { return m_skip; }
    StyledButton* backButton() const { return m_back; }
    StyledButton* primaryButton() const { return m_primary; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void goTo(Step step);
    void giveKeysToStep();
    void refreshFooter();
    void setBusy(bool busy);
    void showFailure(bool shown);
    void fillModels();
    void closeWizard();
    QCoro::Task<void> chooseProvider(AIProviderType provider);
    QCoro::Task<void> prepareConnection();
    QCoro::Task<void> runValidation();
    QCoro::Task<void> runModelTest();
    QCoro::Task<void> presentFailure();

    OnboardingManager& m_onboarding;
    std::unique_ptr<AISetupSession> m_session;
    Step m_step = Step::provider;
    bool m_busy = false;
    bool m_validated = false;
    bool m_tested = false;
    bool m_closing = false;
    bool m_switchingProvider = false;
    // The control whose keyboard focus the busy state took away, to hand it back after.
    QPointer<QWidget> m_keysBeforeBusy;
    AIProviderType m_wantedProvider = AIProviderType::ollama;
    QLabel* m_title = nullptr;
    QLabel* m_stepLabel = nullptr;
    QWidget* m_pages = nullptr;
    std::vector<QWidget*> m_stepPages;
    QButtonGroup* m_providers = nullptr;
    QLabel* m_connectionIntro = nullptr;
    QWidget* m_endpointRow = nullptr;
    QLineEdit* m_endpoint = nullptr;
    QWidget* m_keyRow = nullptr;
    QLabel* m_keyTitle = nullptr;
    QLineEdit* m_key = nullptr;
    QPushButton* m_validate = nullptr;
    ThemeLabel* m_connectionResult = nullptr;
    QListWidget* m_models = nullptr;
    QPushButton* m_test = nullptr;
    ThemeLabel* m_modelResult = nullptr;
    QLabel* m_completion = nullptr;
    QWidget* m_failure = nullptr;
    AISetupTroubleshootingCard* m_card = nullptr;
    QPlainTextEdit* m_summary = nullptr;
    QPushButton* m_copy = nullptr;
    StyledButton* m_skip = nullptr;
    StyledButton* m_back = nullptr;
    StyledButton* m_primary = nullptr;
    TaskScope m_scope;
};

} // namespace mirefell
