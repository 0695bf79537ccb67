/*
 * Guides the author through four pages: provider, connection, model and completion. Every change
 * of page goes through goTo(), which prepares the page, and refreshFooter() then derives from the
 * step, the busy flag and the two check results which buttons can be used. Slow work runs in
 * coroutines that set the wizard busy, await the session, write their result and release it again.
 * A failed check fills a shared panel below the pages. The session holds the provider, settings
 * and models; the onboarding manager learns whether the setup was skipped or finished.
 */
#include "views/ai/AISetupWizardView.h"

#include "views/ai/AIConnectionFields.h"

#include "models/ai/AISettings.h"
#include "services/ai/providers/AIConnectivityManager.h"
#include "services/ai/chat/ChatModelChoice.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/OnboardingManager.h"
#include "views/ai/AISetupTroubleshootingCard.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirefell {

using namespace mirefell::ai;

namespace {

// The switch has no default, so a compiler can warn when a provider is added without a text here.
// The empty string after it covers a value outside the enumeration.
QString wizardProviderBlurb(AIProviderType provider)
{
    switch (provider) {
    case AIProviderType::ollama:
        return AISetupWizardView::tr("Free and private: models run on this computer in the Ollama app.");
    case AIProviderType::openAICompatibleLocal:
        return AISetupWizardView::tr("A local server that speaks the OpenAI format, such as LM Studio or llama.cpp.");
    case AIProviderType::openAI:
        return AISetupWizardView::tr("GPT models with your own OpenAI API key.");
    case AIProviderType::anthropic:
        return AISetupWizardView::tr("Claude models with your own Anthropic API key.");
    case AIProviderType::gemini:
        return AISetupWizardView::tr("Gemini models with your own Google AI API key.");
    }
    return {};
}

} // namespace

// The ordinary way in: it supplies the application's own onboarding manager and services, while
// the other constructor accepts any.
AISetupWizardView::AISetupWizardView(QWidget* parent)
    : AISetupWizardView(OnboardingManager::shared(), AISetupDependencies::application(), parent)
{
}

// The session is created in the initializer list because goTo() asks it for the provider, and
// build() must run before goTo(), which writes to the widgets.
AISetupWizardView::AISetupWizardView(OnboardingManager& onboarding, AISetupDependencies dependencies, QWidget* parent)
    : QDialog(parent), m_onboarding(onboarding), m_session(std::make_unique<AISetupSession>(dependencies))
{
    setObjectName(QStringLiteral("AISetupWizardView"));
    setWindowTitle(tr("AI Setup Assistant"));
    // Blocks the parent window but leaves the application's other windows usable.
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(true);
    setMinimumSize(560, 520);
    resize(660, 680);
    build();
    goTo(Step::provider);
}

AISetupWizardView::~AISetupWizardView() = default;

// Creates all pages at once and connects the signals at the end, so nothing reacts while the
// widgets are being filled. The pages are pushed in the order of Step, because goTo() shows the
// page whose index equals the step's number.
void AISetupWizardView::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    m_title = new QLabel(this);
    setTextStyleFont(m_title, AppTheme::Typography::displaySmall);
    column->addWidget(m_title);
    m_stepLabel = aiCaption(QString(), this);
    column->addWidget(m_stepLabel);

    // Only the pages and the failure panel scroll; the title above and the footer buttons below
    // stay in sight when a long diagnosis makes the body tall.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(12);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // One page per step; only the current one is shown, so the failure details sit right under it.
    m_pages = new QWidget(body);
    auto* pagesColumn = new QVBoxLayout(m_pages);
    pagesColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(m_pages);

    // Provider.
    auto* providerPage = new QWidget(m_pages);
    auto* providerColumn = new QVBoxLayout(providerPage);
    providerColumn->setContentsMargins(0, 0, 0, 0);
    providerColumn->addWidget(aiCaption(tr("Choose where your AI runs. You can change this later in Settings."),
                                            providerPage));
    m_providers = new QButtonGroup(this);
    for (AIProviderType provider : allProviders()) {
        auto* choice = new QRadioButton(providerDisplayName(provider), providerPage);
        // The enumerator's number serves as the button id, which the toggle handler casts back to
        // a provider and goTo() uses to find the button.
        m_providers->addButton(choice, int(provider));
        providerColumn->addWidget(choice);
        auto* blurb = aiCaption(wizardProviderBlurb(provider), providerPage);
        blurb->setContentsMargins(24, 0, 0, 6);
        providerColumn->addWidget(blurb);
    }
    pagesColumn->addWidget(providerPage);
    m_stepPages.push_back(providerPage);

    // Connection.
    auto* connectionPage = new QWidget(m_pages);
    auto* connectionColumn = new QVBoxLayout(connectionPage);
    connectionColumn->setContentsMargins(0, 0, 0, 0);
    m_connectionIntro = aiCaption(QString(), connectionPage);
    connectionColumn->addWidget(m_connectionIntro);
    // The helper's struct lives only in this method, so the widgets needed later are copied into
    // members; the key column is used just once, to append the note about the keyring.
    const AIConnectionFields fields = AIConnectionFields::make(connectionPage);
    m_endpointRow = fields.endpointRow;
    m_endpoint = fields.endpoint;
    connectionColumn->addWidget(m_endpointRow);
    m_keyRow = fields.keyRow;
    m_keyTitle = fields.keyTitle;
    m_key = fields.key;
    fields.keyColumn->addWidget(aiCaption(tr("The key is kept in the system keyring, never in a file."), m_keyRow));
    connectionColumn->addWidget(m_keyRow);
    auto* validateRow = new QHBoxLayout;
    m_validate = new QPushButton(tr("Validate"), connectionPage);
    validateRow->addWidget(m_validate);
    validateRow->addStretch(1);
    connectionColumn->addLayout(validateRow);
    // The colour given here is a starting value: runValidation() sets it anew with each result, as
    // success and failure share the label.
    m_connectionResult = new ThemeLabel(QString(), AppTheme::Colors::success, QFont(), connectionPage);
    m_connectionResult->setWordWrap(true);
    m_connectionResult->setTextFormat(Qt::PlainText);
    connectionColumn->addWidget(m_connectionResult);
    pagesColumn->addWidget(connectionPage);
    m_stepPages.push_back(connectionPage);

    // Model.
    auto* modelPage = new QWidget(m_pages);
    auto* modelColumn = new QVBoxLayout(modelPage);
    modelColumn->setContentsMargins(0, 0, 0, 0);
    modelColumn->addWidget(aiCaption(tr("Choose a model, then send it a short test message."), modelPage));
    m_models = new QListWidget(modelPage);
    m_models->setAccessibleName(tr("Models"));
    modelColumn->addWidget(m_models, 1);
    auto* testRow = new QHBoxLayout;
    m_test = new QPushButton(tr("Test Model"), modelPage);
    testRow->addWidget(m_test);
    testRow->addStretch(1);
    modelColumn->addLayout(testRow);
    m_modelResult = new ThemeLabel(QString(), AppTheme::Colors::success, QFont(), modelPage);
    m_modelResult->setWordWrap(true);
    m_modelResult->setTextFormat(Qt::PlainText);
    modelColumn->addWidget(m_modelResult);
    pagesColumn->addWidget(modelPage);
    m_stepPages.push_back(modelPage);

    // Completion.
    auto* completionPage = new QWidget(m_pages);
    auto* completionColumn = new QVBoxLayout(completionPage);
    completionColumn->setContentsMargins(0, 0, 0, 0);
    m_completion = new QLabel(completionPage);
    m_completion->setWordWrap(false); // two short lines
    m_completion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Reserves three line heights for a label that does not wrap, so its two lines are not
    // squeezed.
    m_completion->setMinimumHeight(m_completion->fontMetrics().lineSpacing() * 3);
    m_completion->setTextFormat(Qt::PlainText);
    completionColumn->addWidget(m_completion);
    pagesColumn->addWidget(completionPage);
    m_stepPages.push_back(completionPage);

    // What failed, and the summary support asks for.
    m_failure = new QWidget(body);
    m_failure->setObjectName(QStringLiteral("setupFailurePanel"));
    auto* failureColumn = new QVBoxLayout(m_failure);
    failureColumn->setContentsMargins(0, 0, 0, 0);
    m_card = new AISetupTroubleshootingCard(m_failure);
    failureColumn->addWidget(m_card);
    auto* summaryHead = new QHBoxLayout;
    summaryHead->addWidget(new QLabel(tr("Diagnostic summary"), m_failure));
    summaryHead->addStretch(1);
    m_copy = new QPushButton(tr("Copy"), m_failure);
    summaryHead->addWidget(m_copy);
    failureColumn->addLayout(summaryHead);
    m_summary = new QPlainTextEdit(m_failure);
    m_summary->setReadOnly(true);
    m_summary->setMinimumHeight(140);
    m_summary->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    failureColumn->addWidget(m_summary);
    m_failure->hide();
    bodyColumn->addWidget(m_failure);
    bodyColumn->addStretch(1);

    // Footer.
    auto* footer = new QHBoxLayout;
    m_skip = new StyledButton(tr("Skip Setup"), GhostButtonStyle{}, this);
    m_back = new StyledButton(tr("Back"), SecondaryButtonStyle{}, this);
    m_primary = new StyledButton(tr("Continue"), PrimaryButtonStyle{}, this);
    // Return in the dialog presses this button while it is enabled, which the Return handlers
    // below rely on.
    m_primary->setDefault(true);
    footer->addWidget(m_skip);
    footer->addStretch(1);
    footer->addWidget(m_back);
    footer->addWidget(m_primary);
    column->addLayout(footer);

    // A change of provider toggles two buttons, the old one off and the new one on; only the
    // second counts. The returned task is dropped on purpose: a QCoro task starts at once and runs
    // on without its handle.
    connect(m_providers, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            chooseProvider(AIProviderType(id));
    });
    connect(m_validate, &QPushButton::clicked, this, [this] { runValidation(); });
    // Return in the address or key field checks the connection while Continue still waits for
    // it; once checked, the same Return goes on through the default button.
    for (QLineEdit* field : {m_endpoint, m_key})
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (m_step == Step::connection && !m_busy && !m_primary->isEnabled() && m_validate->isEnabled())
                runValidation();
        });
    // Likewise Return on a model (the list has the keyboard on its step) sends the test message.
    connect(m_models, &QListWidget::itemActivated, this, [this] {
        if (m_step == Step::model && !m_busy && !m_primary->isEnabled() && m_test->isEnabled())
            runModelTest();
    });
    connect(m_models, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // There is no item when the list has lost its current one, and while work is running the
        // choice is not taken up.
        if (!item || m_busy)
            return;
        const QString id = item->data(Qt::UserRole).toString();
        const AISettings* settings = m_session->settings();
        // Skips the write when the session already has this model, so settings are not touched for
        // nothing.
        if (settings && settings->currentModel() != id)
            m_session->setModel(id);
        // A test result holds for one model only, so a new choice disables Continue until that
        // model has answered.
        m_tested = false;
        m_modelResult->clear();
        showFailure(false);
        refreshFooter();
    });
    connect(m_test, &QPushButton::clicked, this, [this] { runModelTest(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(m_summary->toPlainText()); });
    // Skipping is reported before closing, and closeWizard() is used because the dialog's ordinary
    // ways of closing are blocked.
    connect(m_skip, &QPushButton::clicked, this, [this] {
        m_onboarding.dismissAISetupWizard();
        closeWizard();
    });
    connect(m_back, &QPushButton::clicked, this, [this] {
        // Step values are consecutive and start at 0, so subtracting 1 gives the previous page.
        if (m_step != Step::provider)
            goTo(Step(int(m_step) - 1));
    });
    // Makes no checks of its own: refreshFooter() keeps the button disabled until the step's
    // condition is met, so a new condition belongs there. Finishing is the only path that reports
    // the setup as complete.
    connect(m_primary, &QPushButton::clicked, this, [this] {
        switch (m_step) {
        case Step::provider:
            goTo(Step::connection);
            break;
        case Step::connection:
            goTo(Step::model);
            break;
        case Step::model:
            goTo(Step::completion);
            break;
        case Step::completion:
            m_onboarding.completeAISetup();
            closeWizard();
            break;
        }
    });
}

// The step is stored first, because prepareConnection() and refreshFooter() read it. Preparation
// comes next, since it can reset a check result, and the footer after that. The keyboard focus
// goes last, as a button that is still disabled cannot take it.
void AISetupWizardView::goTo(Step step)
{
    m_step = step;
    for (size_t i = 0; i < m_stepPages.size(); ++i)
        m_stepPages[i]->setVisible(int(i) == int(step));
    showFailure(false);
    const AIProviderType provider = m_session->provider();
    switch (step) {
    case Step::provider:
        m_title->setText(tr("Choose a Provider"));
        if (auto* button = m_providers->button(int(provider))) {
            // Checking the button would make the group emit idToggled and start a switch to the
            // provider that is already set. The group is blocked because it is the sender of that
            // signal.
            const QSignalBlocker quiet(m_providers);
            button->setChecked(true);
        }
        break;
    case Step::connection:
        m_title->setText(tr("Connect"));
        prepareConnection();
        break;
    case Step::model:
        m_title->setText(tr("Choose a Model"));
        // Coming back to this page asks for a new test, even when the same model passed before.
        m_tested = false;
        m_modelResult->clear();
        fillModels();
        break;
    case Step::completion: {
        m_title->setText(tr("You're All Set"));
        const AISettings* settings = m_session->settings();
        const QString model = settings ? settings->currentModel().value_or(QString()) : QString();
        // Both values go into one arg() call, which fills the places in a single pass, so a model
        // name that contains "%2" is not filled in again.
        m_completion->setText(tr("Mirefell will use %1 from %2 for AI chat.").arg(model, providerDisplayName(provider))
                              + QLatin1Char('\n') + tr("You can change this at any time in Settings."));
        m_completion->updateGeometry();
        break;
    }
    }
    // Steps count from 0 and the label from 1: provider shows as "Step 1 of 4".
    m_stepLabel->setText(tr("Step %1 of 4").arg(int(step) + 1));
    refreshFooter();
    giveKeysToStep();
}

void AISetupWizardView::giveKeysToStep()
{
    // The button that went on to this step may just have been disabled (Continue waits for the
    // check), which would leave the keys nowhere: each step takes them in its first field, or
    // in its default button when it has none.
    QWidget* first = m_primary;
    switch (m_step) {
    case Step::provider:
        // Falls back to the first choice when none is checked. value(0) gives null for an empty
        // group, which the test before setFocus() allows for.
        first = m_providers->checkedButton() ? m_providers->checkedButton() : m_providers->buttons().value(0);
        break;
    case Step::connection:
        // The address comes first where the provider has one, otherwise the key is the field to
        // fill in.
        first = AISetupSession::takesEndpoint(m_session->provider()) ? static_cast<QWidget*>(m_endpoint)
                                                                     : static_cast<QWidget*>(m_key);
        break;
    case Step::model:
        first = m_models;
        break;
    case Step::completion:
        break;
    }
    if (first)
        first->setFocus(Qt::OtherFocusReason);
}

// The single place that decides what can be pressed; call it after changing the step, the busy
// flag or a check result. Without a store in the session neither Continue nor Validate is enabled.
// On the connection step, an idle wizard with a store but no successful check still keeps Continue
// disabled; once m_validated is true, it opens.
void AISetupWizardView::refreshFooter()
{
    m_skip->setVisible(m_step != Step::completion);
    m_back->setVisible(m_step != Step::provider);
    m_back->setEnabled(!m_busy);
    m_primary->setText(m_step == Step::completion ? tr("Finish") : tr("Continue"));
    bool ready = !m_busy && m_session->hasStore();
    if (m_step == Step::connection)
        ready = ready && m_validated;
    else if (m_step == Step::model)
        ready = ready && m_tested;
    m_primary->setEnabled(ready);
    m_validate->setEnabled(!m_busy && m_session->hasStore());
    // A test needs a current row, so an empty model list leaves the button disabled.
    m_test->setEnabled(!m_busy && m_models->currentItem() != nullptr);
}

void AISetupWizardView::setBusy(bool busy)
{
    // A repeated call changes nothing, so a second busy(true) cannot overwrite the remembered
    // focus widget. Calls do not nest either: the first busy(false) releases the wizard.
    if (m_busy == busy)
        return;
    // Read before refreshFooter(), because disabling the focused button moves the focus and the
    // answer would then be the wrong widget.
    QWidget* keys = busy ? focusWidget() : nullptr;
    m_busy = busy;
    refreshFooter();
    if (busy) {
        // Disabling the control that has the keyboard (Validate, Test Model) hands it on to the
        // next one, Skip Setup, where the author's Return would drop the setup.
        m_keysBeforeBusy = keys && !keys->isEnabled() ? keys : nullptr;
    } else if (QPointer<QWidget> before = std::exchange(m_keysBeforeBusy, nullptr)) {
        // Taken back once the work is done: the default button when it can go on, else the
        // control that started the work, to try again.
        if (m_primary->isEnabled() && m_primary->isVisible())
            m_primary->setFocus(Qt::OtherFocusReason);
        else if (before->isEnabled() && before->isVisible())
            before->setFocus(Qt::OtherFocusReason);
    }
}

// Changes visibility only; the panel keeps its last content until presentFailure() replaces it.
void AISetupWizardView::showFailure(bool shown)
{
    m_failure->setVisible(shown);
}

void AISetupWizardView::fillModels()
{
    // Clearing and selecting would emit currentItemChanged, whose handler writes the model to the
    // session and resets the test result while the list is half filled.
    const QSignalBlocker quiet(m_models);
    m_models->clear();
    const AISettings* settings = m_session->settings();
    const QString selected = settings ? settings->currentModel().value_or(QString()) : QString();
    for (const AIModelInfo& info : m_session->models().availableModels()) {
        // A model without a name is listed by its id. The id is stored with the row in any case,
        // since handlers must not depend on the shown text, and becomes a tooltip when the name
        // hides it.
        auto* item = new QListWidgetItem(info.name.isEmpty() ? info.id : info.name, m_models);
        item->setData(Qt::UserRole, info.id);
        if (info.name != info.id && !info.name.isEmpty())
            item->setToolTip(info.id);
        if (info.id == selected)
            m_models->setCurrentItem(item);
    }
    // Reached when the saved model is not among those offered, or none was saved. With "a" saved
    // and "b" and "c" offered, "b" is selected and also written to the session here, because the
    // blocked signal cannot do it; otherwise the list and the session would disagree.
    if (!m_models->currentItem() && m_models->count() > 0) {
        m_models->setCurrentRow(0);
        m_session->setModel(m_models->item(0)->data(Qt::UserRole).toString());
    }
}

void AISetupWizardView::closeWizard()
{
    // Set before accept(), so that a close event arriving as part of closing is let through by
    // closeEvent().
    m_closing = true;
    accept();
}

void AISetupWizardView::reject()
{
    // Escape and the window's close button leave the wizard open: only its own buttons close it.
    if (m_closing)
        QDialog::reject();
}

void AISetupWizardView::keyPressEvent(QKeyEvent* event)
{
    // QDialog would turn Escape into reject(). Accepting the event ends it here, so it is not
    // passed on to a parent either.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AISetupWizardView::closeEvent(QCloseEvent* event)
{
    // Ignoring the event is what tells Qt to keep the window open.
    if (!m_closing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// If B is chosen while A is set, the loop starts switching to B. A click on C meanwhile only
// records the wish and returns; when B is done, the loop sees that C is wanted and goes round
// again. It ends once the session has the latest choice, so two switches never overlap.
QCoro::Task<void> AISetupWizardView::chooseProvider(AIProviderType provider)
{
    // One switch at a time; the latest choice wins.
    m_wantedProvider = provider;
    if (m_switchingProvider)
        co_return;
    m_switchingProvider = true;
    setBusy(true);
    try {
        while (m_wantedProvider != m_session->provider()) {
            // Dropped before the wait, so a check made for the old provider cannot count for the
            // new one.
            m_validated = false;
            co_await m_scope(m_session->setProvider(m_wantedProvider));
        }
    } catch (const TaskScopeEnded&) {
        // The scope has ended, so the coroutine leaves without touching another member; the other
        // coroutines here do the same.
        co_return;
    }
    m_switchingProvider = false;
    setBusy(false);
}

// Runs without a pause up to the key lookup, so goTo() finds the fields, texts and check result
// already reset when it continues. Only the mask for a stored key can arrive later.
QCoro::Task<void> AISetupWizardView::prepareConnection()
{
    const AIProviderType provider = m_session->provider();
    m_validated = false;
    m_connectionResult->clear();
    m_endpointRow->setVisible(AISetupSession::takesEndpoint(provider));
    m_keyRow->setVisible(AISetupSession::takesKey(provider));
    m_keyTitle->setText(provider == AIProviderType::openAICompatibleLocal ? tr("API key (optional)") : tr("API key"));
    m_endpoint->setText(m_session->endpoint());
    m_endpoint->setPlaceholderText(provider == AIProviderType::ollama ? AISettings::defaultOllamaEndpoint()
                                                                       : QStringLiteral("http://localhost:8080/v1"));
    // The modified flag means that the author has typed something: runValidation() saves just the
    // fields that carry it, so text filled in by code must not.
    m_endpoint->setModified(false);
    m_key->clear();
    m_key->setModified(false);
    if (provider == AIProviderType::ollama)
        m_connectionIntro->setText(tr("Make sure the Ollama app is running, then validate its address."));
    else if (provider == AIProviderType::openAICompatibleLocal)
        m_connectionIntro->setText(tr("Enter the address of your local server, and its key if it asks for one."));
    else
        m_connectionIntro->setText(tr("Paste your %1 API key, then validate it.").arg(providerDisplayName(provider)));
    refreshFooter();
    // Nothing to look up for a provider that takes no key.
    if (!AISetupSession::takesKey(provider))
        co_return;
    bool stored = false;
    try {
        stored = co_await m_scope(m_session->hasStoredKey(provider));
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    // During the wait the author may have left the step, changed provider or begun typing. Each
    // test covers one of these, so a late answer does not overwrite a newer state.
    if (m_step == Step::connection && m_session->provider() == provider && !m_key->isModified()) {
        // The mask shows that a key is stored without revealing it. As it counts as unmodified, it
        // is not saved as if it were the key.
        m_key->setText(stored ? AISetupSession::keyMask() : QString());
        m_key->setModified(false);
    }
}

// Saves a changed address first, then a changed key, and only then contacts the provider, so the
// check uses what is on screen. The first failure ends the run. Every path that still has a live
// scope calls setBusy(false) itself; one that forgot to would leave the buttons disabled.
QCoro::Task<void> AISetupWizardView::runValidation()
{
    setBusy(true);
    showFailure(false);
    m_validated = false;
    m_connectionResult->clear();
    const AIProviderType provider = m_session->provider();
    try {
        if (m_endpointRow->isVisible() && m_endpoint->isModified()) {
            // The result is empty when the address was accepted; otherwise it holds the message to
            // show.
            const auto refusal = co_await m_scope(m_session->applyEndpoint(m_endpoint->text()));
            if (refusal) {
                m_connectionResult->setColor(AppTheme::Colors::error);
                m_connectionResult->setText(*refusal);
                setBusy(false);
                co_return;
            }
            // Cleared only after acceptance, so a refused address is still marked as modified and
            // is submitted again by the next validation.
            m_endpoint->setModified(false);
        }
        if (m_keyRow->isVisible() && m_key->isModified()) {
            const auto outcome = co_await m_scope(m_session->applyKey(m_key->text()));
            if (outcome == AISetupSession::KeyOutcome::keyringUnavailable) {
                m_connectionResult->setColor(AppTheme::Colors::error);
                m_connectionResult->setText(AISetupSession::keyringUnavailableMessage());
                setBusy(false);
                co_return;
            }
            // The typed key is replaced by the mask as soon as it has been stored, so it does not
            // stay in the field. After a removal the field is left blank.
            m_key->setText(outcome == AISetupSession::KeyOutcome::removed ? QString() : AISetupSession::keyMask());
            m_key->setModified(false);
        }
        const bool valid = co_await m_scope(m_session->validate());
        if (!valid) {
            m_connectionResult->setColor(AppTheme::Colors::error);
            m_connectionResult->setText(tr("Validation failed."));
            // Released before the diagnosis is gathered, so the author can correct a field and try
            // again without waiting for it.
            setBusy(false);
            co_await m_scope(presentFailure());
            co_return;
        }
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    // Set before setBusy(false), which reads it to enable Continue and then moves the keyboard
    // there.
    m_validated = true;
    const qsizetype count = qsizetype(m_session->models().availableModels().size());
    m_connectionResult->setColor(AppTheme::Colors::success);
    // tr() itself puts the count in place of %n and picks the plural form; the provider's name is
    // filled in afterwards.
    m_connectionResult->setText(tr("Connected to %1. %n model(s) available.", nullptr, int(count))
                                    .arg(providerDisplayName(provider)));
    setBusy(false);
}

// Follows the same pattern as runValidation(): the old result is cleared first, and m_tested
// becomes true only when the session reports no failure.
QCoro::Task<void> AISetupWizardView::runModelTest()
{
    setBusy(true);
    showFailure(false);
    m_tested = false;
    m_modelResult->clear();
    std::optional<QString> failure;
    try {
        failure = co_await m_scope(m_session->testSelectedModel());
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    // A value means failure. Its text is not shown here; the page gets a short sentence and the
    // panel the details from the snapshot.
    if (failure) {
        m_modelResult->setColor(AppTheme::Colors::error);
        m_modelResult->setText(tr("The model did not answer the test message."));
        setBusy(false);
        // This wait lies outside the first try block, so it needs its own. The handler can be
        // empty because nothing follows except the return.
        try {
            co_await m_scope(presentFailure());
        } catch (const TaskScopeEnded&) {
        }
        co_return;
    }
    m_tested = true;
    m_modelResult->setColor(AppTheme::Colors::success);
    m_modelResult->setText(tr("The model answered the test message."));
    setBusy(false);
}

// The card and the copyable summary are filled from one snapshot, so they describe the same state.
// The panel appears last, once both are ready. An ended scope is not caught here but passed on to
// the two callers, which handle it.
QCoro::Task<void> AISetupWizardView::presentFailure()
{
    const auto snapshot = co_await m_scope(m_session->snapshot());
    m_card->setNotes(AISetupSupport::troubleshootingNotes(snapshot));
    m_summary->setPlainText(AISetupSupport::diagnosticSummary(snapshot));
    showFailure(true);
}

} // namespace mirefell
