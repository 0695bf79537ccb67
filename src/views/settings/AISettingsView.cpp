#include "views/settings/AISettingsView.h"

#include "models/ai/AISettings.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/ai/providers/AIConnectivityManager.h"
#include "services/ai/chat/ChatModelChoice.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/OnDeviceModelAvailability.h"
#include "views/ai/AIConnectionFields.h"
#include "views/ai/AISetupTroubleshootingCard.h"
#include "views/settings/SettingsScrollPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

using namespace mirefell::ai;

namespace {

QVBoxLayout* aiTabSection(QVBoxLayout* page, const QString& title, QWidget* parent, QGroupBox** boxOut = nullptr)
{
    auto* box = new QGroupBox(title, parent);
    auto* rows = new QVBoxLayout(box);
    rows->setSpacing(10);
    page->addWidget(box);
    if (boxOut)
        *boxOut = box;
    return rows;
}

QSlider* aiTabSlider(QVBoxLayout* rows, const QString& title, QLabel** readout, QWidget* parent, QWidget** blockOut = nullptr)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(title, block));
    head->addStretch(1);
    *readout = new QLabel(block);
    head->addWidget(*readout);
    column->addLayout(head);
    auto* slider = new QSlider(Qt::Horizontal, block);
    slider->setAccessibleName(title);
    column->addWidget(slider);
    rows->addWidget(block);
    if (blockOut)
        *blockOut = block;
    return slider;
}

QSpinBox* aiTabSpin(QVBoxLayout* rows, const QString& title, int minimum, int maximum, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(title, parent));
    row->addStretch(1);
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    // Written when the author is done with the value, not at every digit typed.
    box->setKeyboardTracking(false);
    box->setAccessibleName(title);
    row->addWidget(box);
    rows->addLayout(row);
    return box;
}

ThemeColor aiTabStatusColor(ProviderStatusColor color)
{
    switch (color) {
    case ProviderStatusColor::available:
        return AppTheme::Colors::success;
    case ProviderStatusColor::unavailable:
        return AppTheme::Colors::error;
    case ProviderStatusColor::needsConfig:
        return AppTheme::Colors::warning;
    case ProviderStatusColor::unknown:
        break;
    }
    return AppTheme::Colors::textSecondary;
}

// Applies a slider's value when the author lets go of it, or at once for keys and clicks.
void aiTabOnSliderChange(QSlider* slider, QObject* context, std::function<void(int)> apply)
{
    QObject::connect(slider, &QSlider::valueChanged, context, [slider, apply](int value) {
        if (!slider->isSliderDown())
            apply(value);
    });
    QObject::connect(slider, &QSlider::sliderReleased, context, [slider, apply] { apply(slider->value()); });
}

int aiTabClamp(qint64 value, const QSlider* slider)
{
    return int(std::clamp<qint64>(value, slider->minimum(), slider->maximum()));
}

} // namespace

AISettingsView::AISettingsView(std::function<void()> onDismiss, bool embedded, QWidget* parent)
    : AISettingsView(AISetupDependencies::application(), std::move(onDismiss), embedded, parent)
{
}

AISettingsView::AISettingsView(AISetupDependencies dependencies, std::function<void()> onDismiss, bool embedded,
                               QWidget* parent)
    : QWidget(parent), m_session(std::make_unique<AISetupSession>(dependencies))
{
    setObjectName(QStringLiteral("AISettingsView"));
    build(embedded, onDismiss);
    refresh();
    refreshModels();
    refreshStatuses();

    ChatModelChoice& models = m_session->models();
    connect(&models, &ChatModelChoice::availableModelsChanged, this, [this] {
        refreshModels();
        refreshSliderRanges();
    });
    connect(&models, &ChatModelChoice::isLoadingModelsChanged, this, &AISettingsView::refreshModelNotes);
    // Every model refresh ends with the card rebuilt, the one started as the page opens included.
    connect(&models, &ChatModelChoice::isLoadingModelsChanged, this, [this] {
        if (!m_session->models().isLoadingModels())
            refreshDiagnostics();
    });
    connect(&models, &ChatModelChoice::modelRefreshErrorMessageChanged, this, &AISettingsView::refreshModelNotes);
    connect(&models, &ChatModelChoice::modelsLastRefreshedAtChanged, this, &AISettingsView::refreshModelNotes);
    connect(&models, &ChatModelChoice::unavailableSelectedModelIDChanged, this, &AISettingsView::refreshModelNotes);
    connect(&models, &ChatModelChoice::chatTargetChanged, this, [this] { refreshModels(); });
    connect(&m_session->connectivity(), &AIConnectivityManager::providerStatusesChanged, this,
            &AISettingsView::refreshStatuses);
    connect(&m_session->connectivity(), &AIConnectivityManager::isCheckingChanged, this,
            &AISettingsView::refreshStatuses);
    if (auto* context = m_session->assistant().modelContext())
        connect(context, &store::ModelContext::didSave, this, &AISettingsView::refresh);
    showStoredKey();
    refreshDiagnostics();
}

AISettingsView::~AISettingsView() = default;

void AISettingsView::build(bool embedded, const std::function<void()>& onDismiss)
{
    const SettingsScrollPage built = buildSettingsScrollPage(this);
    QVBoxLayout* outer = built.outer;
    QWidget* content = built.content;
    QVBoxLayout* page = built.page;

    if (!m_session->hasStore())
        page->addWidget(aiCaption(tr("AI settings are unavailable right now."), content));

    // ---- provider ----
    auto* provider = aiTabSection(page, tr("AI Provider"), content);
    auto* providerRow = new QHBoxLayout;
    providerRow->addWidget(new QLabel(tr("Provider"), content));
    m_provider = new QComboBox(content);
    m_provider->setAccessibleName(tr("Provider"));
    for (AIProviderType type : allProviders())
        m_provider->addItem(providerDisplayName(type), toRaw(type));
    providerRow->addWidget(m_provider, 1);
    provider->addLayout(providerRow);
    m_status = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), content);
    m_status->setObjectName(QStringLiteral("providerStatus"));
    provider->addWidget(m_status);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    int row = 0;
    for (AIProviderType type : allProviders()) {
        grid->addWidget(new QLabel(providerDisplayName(type), content), row, 0);
        auto* status = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), content);
        m_allStatuses[type] = status;
        grid->addWidget(status, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    provider->addLayout(grid);
    auto* checkRow = new QHBoxLayout;
    m_checkAll = new QPushButton(SymbolIcon::icon(QStringLiteral("arrow.clockwise")), tr("Check All Providers"), content);
    checkRow->addWidget(m_checkAll);
    checkRow->addStretch(1);
    provider->addLayout(checkRow);

    // ---- connection ----
    auto* connection = aiTabSection(page, tr("Connection"), content);
    const AIConnectionFields fields = AIConnectionFields::make(content);
    m_endpointRow = fields.endpointRow;
    m_endpoint = fields.endpoint;
    m_endpoint->setPlaceholderText(QStringLiteral("http://localhost:8080/v1"));
    connection->addWidget(m_endpointRow);
    m_keyRow = fields.keyRow;
    m_keyTitle = fields.keyTitle;
    m_key = fields.key;
    auto* keyColumn = fields.keyColumn;
    keyColumn->addWidget(aiCaption(tr("Keys are kept in the system keyring, never in a file. Clear the field to "
                                         "remove the key."), m_keyRow));
    connection->addWidget(m_keyRow);
    m_connectionMessage = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), content);
    m_connectionMessage->setObjectName(QStringLiteral("connectionMessage"));
    m_connectionMessage->setWordWrap(true);
    m_connectionMessage->setTextFormat(Qt::PlainText);
    m_connectionMessage->hide();
    connection->addWidget(m_connectionMessage);

    // ---- models ----
    auto* modelsSection = aiTabSection(page, tr("Model"), content);
    auto* modelRow = new QHBoxLayout;
    modelRow->addWidget(new QLabel(tr("Model"), content));
    m_model = new QComboBox(content);
    m_model->setAccessibleName(tr("Model"));
    m_model->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_model->setMinimumContentsLength(18);
    modelRow->addWidget(m_model, 1);
    m_refresh = new QPushButton(SymbolIcon::icon(QStringLiteral("arrow.clockwise")), tr("Refresh"), content);
    m_refresh->setAccessibleName(tr("Refresh Models"));
    modelRow->addWidget(m_refresh);
    modelsSection->addLayout(modelRow);
    m_lastRefresh = aiCaption(QString(), content);
    modelsSection->addWidget(m_lastRefresh);
    m_modelError = new ThemeLabel(QString(), AppTheme::Colors::error, AppTheme::Typography::caption(), content);
    m_modelError->setWordWrap(true);
    m_modelError->setTextFormat(Qt::PlainText);
    modelsSection->addWidget(m_modelError);
    m_unavailableWarning = new ThemeLabel(QString(), AppTheme::Colors::warning, AppTheme::Typography::caption(), content);
    m_unavailableWarning->setWordWrap(true);
    m_unavailableWarning->setTextFormat(Qt::PlainText);
    modelsSection->addWidget(m_unavailableWarning);

    // ---- on-device model ----
    auto* onDevice = aiTabSection(page, tr("On-Device Model"), content, &m_onDeviceSection);
    m_onDeviceSlot = new QVBoxLayout;
    m_onDeviceSlot->setContentsMargins(0, 0, 0, 0);
    onDevice->addLayout(m_onDeviceSlot);
    m_onDeviceChat = new QCheckBox(tr("Use the On-Device Model for chat when it is available"), content);
    onDevice->addWidget(m_onDeviceChat);
    m_onDeviceCaption = aiCaption(OnDeviceModelAvailability::availabilityText(), content);
    m_onDeviceCaption->setObjectName(QStringLiteral("onDeviceCaption"));
    onDevice->addWidget(m_onDeviceCaption);
    // The caption follows each probe of the server (a choice made in the group above, a server
    // that starts or stops answering).
    connect(&OnDeviceModel::shared(), &OnDeviceModel::availabilityChanged, m_onDeviceCaption,
            [caption = m_onDeviceCaption] { caption->setText(OnDeviceModelAvailability::availabilityText()); });

    // ---- generation ----
    auto* generation = aiTabSection(page, tr("Generation"), content);
    m_temperature = aiTabSlider(generation, tr("Temperature"), &m_temperatureValue, content);
    m_temperature->setRange(0, 200);
    m_temperature->setSingleStep(5);
    m_temperature->setPageStep(10);
    m_maxTokens = aiTabSlider(generation, tr("Maximum reply length"), &m_maxTokensValue, content);
    m_maxTokens->setSingleStep(256);
    m_maxTokens->setPageStep(1024);
    m_ollamaContext =
        aiTabSlider(generation, tr("Ollama context window"), &m_ollamaContextValue, content, &m_ollamaContextBlock);
    m_ollamaContext->setSingleStep(1024);
    m_ollamaContext->setPageStep(8192);

    // ---- context ----
    auto* context = aiTabSection(page, tr("Context"), content);
    m_includeContext = new QCheckBox(tr("Include document text as context"), content);
    context->addWidget(m_includeContext);
    m_contextLimit = aiTabSlider(context, tr("Document context limit"), &m_contextLimitValue, content);
    m_contextLimit->setSingleStep(1000);
    m_contextLimit->setPageStep(10000);
    m_forceResend = new QCheckBox(tr("Resend the whole document with every message"), content);
    context->addWidget(m_forceResend);
    m_historyLimit = aiTabSpin(context, tr("Earlier messages sent"), 1, 200, content);
    m_autoTitles = new QCheckBox(tr("Name new chats automatically"), content);
    context->addWidget(m_autoTitles);

    // ---- context health ----
    auto* health = aiTabSection(page, tr("Context Health"), content);
    m_healthIndicator = new QCheckBox(tr("Show the context health indicator"), content);
    health->addWidget(m_healthIndicator);
    m_warning = aiTabSpin(health, tr("Elevated from (%)"), 1, 100, content);
    m_compact = aiTabSpin(health, tr("Suggest compacting from (%)"), 1, 100, content);
    m_critical = aiTabSpin(health, tr("Nearly full from (%)"), 1, 100, content);
    m_suggestCompaction = new QCheckBox(tr("Suggest compacting the chat automatically"), content);
    health->addWidget(m_suggestCompaction);

    // ---- automatic checks ----
    auto* automation = aiTabSection(page, tr("Automatic Checks"), content);
    m_autoExtract = new QCheckBox(tr("Find story-bible entries after typing pauses"), content);
    automation->addWidget(m_autoExtract);
    m_autoContinuity = new QCheckBox(tr("Check continuity after typing pauses"), content);
    automation->addWidget(m_autoContinuity);
    m_minWords = aiTabSpin(automation, tr("Words changed before a check"), 1, 100000, content);

    // ---- help ----
    auto* help = aiTabSection(page, tr("Setup Help"), content);
    m_card = new AISetupTroubleshootingCard(content);
    help->addWidget(m_card);
    auto* assistantRow = new QHBoxLayout;
    m_openAssistant = new QPushButton(SymbolIcon::icon(QStringLiteral("wand.and.stars")), tr("Open AI Setup Assistant"), content);
    assistantRow->addWidget(m_openAssistant);
    assistantRow->addStretch(1);
    help->addLayout(assistantRow);
    page->addStretch(1);

    if (onDismiss && !embedded) {
        auto* done = new QPushButton(tr("Done"), this);
        auto* footer = new QHBoxLayout;
        footer->setContentsMargins(20, 0, 20, 12);
        footer->addStretch(1);
        footer->addWidget(done);
        outer->addLayout(footer);
        connect(done, &QPushButton::clicked, this, [onDismiss] { onDismiss(); });
    }

    // ---- wiring ----
    connect(m_provider, &QComboBox::activated, this, [this](int index) {
        if (const auto type = fromRaw<AIProviderType>(m_provider->itemData(index).toString()))
            chooseProvider(*type);
    });
    connect(m_checkAll, &QPushButton::clicked, this, [this] { checkAll(); });
    connect(m_key, &QLineEdit::editingFinished, this, [this] {
        if (m_key->isModified())
            applyKeyField();
    });
    connect(m_endpoint, &QLineEdit::editingFinished, this, [this] {
        if (m_endpoint->isModified())
            applyEndpointField();
    });
    connect(m_model, &QComboBox::activated, this, [this](int index) {
        const QString id = m_model->itemData(index).toString();
        if (!id.isEmpty() && !m_refreshing)
            m_session->setModel(id);
        refreshDiagnostics();
    });
    connect(m_refresh, &QPushButton::clicked, this, [this] { refreshModelList(); });
    connect(m_onDeviceChat, &QCheckBox::toggled, this, [this](bool on) {
        editRecord([on](AISettings& s) { s.preferConfiguredChatProvider = !on; });
    });
    aiTabOnSliderChange(m_temperature, this, [this](int value) {
        editRecord([value](AISettings& s) { s.temperature = value / 100.0; });
    });
    aiTabOnSliderChange(m_maxTokens, this, [this](int value) {
        editRecord([value](AISettings& s) { s.maxTokens = value; });
    });
    aiTabOnSliderChange(m_ollamaContext, this, [this](int value) {
        editRecord([value](AISettings& s) { s.ollamaContextTokens = value; });
    });
    aiTabOnSliderChange(m_contextLimit, this, [this](int value) {
        editRecord([value](AISettings& s) {
            s.contextCharacterLimit = value;
            s.hasCustomizedContextCharacterLimit = true;
            s.contextCharacterLimitCustomizationGeneration = 1;
        });
    });
    const auto bindToggle = [this](QCheckBox* box, store::Field<bool> AISettings::*field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            editRecord([field, on](AISettings& s) { s.*field = on; });
        });
    };
    bindToggle(m_includeContext, &AISettings::includeDocumentContext);
    bindToggle(m_forceResend, &AISettings::forceFullDocumentResendEachMessage);
    bindToggle(m_autoTitles, &AISettings::autoGenerateTitles);
    bindToggle(m_healthIndicator, &AISettings::showContextHealthIndicator);
    bindToggle(m_suggestCompaction, &AISettings::suggestCompactionAutomatically);
    bindToggle(m_autoExtract, &AISettings::autoExtractEntities);
    bindToggle(m_autoContinuity, &AISettings::autoContinuityCheck);
    connect(m_historyLimit, &QSpinBox::valueChanged, this, [this](int value) {
        editRecord([value](AISettings& s) { s.conversationHistoryLimit = value; });
    });
    connect(m_minWords, &QSpinBox::valueChanged, this, [this](int value) {
        editRecord([value](AISettings& s) { s.autoExtractMinWords = value; });
    });
    for (QSpinBox* box : {m_warning, m_compact, m_critical})
        connect(box, &QSpinBox::valueChanged, this, [this] { applyThresholds(); });
    connect(m_openAssistant, &QPushButton::clicked, this, [] {
        CommandCenter::shared().post(QString(CommandNames::showAISetupWizard), QStringLiteral("settings"));
    });
}

void AISettingsView::setOnDeviceGroup(QWidget* group)
{
    if (!group)
        return;
    group->setParent(m_onDeviceSection);
    m_onDeviceSlot->addWidget(group);
}

// ---- reading the record ------------------------------------------------------------------------

void AISettingsView::refresh()
{
    const AISettings* s = m_session->settings();
    if (!s)
        return;
    m_refreshing = true;
    const int index = m_provider->findData(toRaw(s->provider()));
    if (index >= 0)
        m_provider->setCurrentIndex(index);
    refreshProviderControls();
    m_onDeviceChat->setChecked(!s->preferConfiguredChatProvider());
    m_onDeviceCaption->setText(OnDeviceModelAvailability::availabilityText());
    refreshSliderRanges();
    m_includeContext->setChecked(s->includeDocumentContext());
    m_forceResend->setChecked(s->forceFullDocumentResendEachMessage());
    m_autoTitles->setChecked(s->autoGenerateTitles());
    m_historyLimit->setValue(int(std::clamp<qint64>(s->conversationHistoryLimit(), 1, 200)));
    m_healthIndicator->setChecked(s->showContextHealthIndicator());
    const auto thresholds = AIAssistantViewModel::normalizedContextHealthThresholds(
        s->contextWarningThresholdPercent(), s->compactSuggestionThresholdPercent(),
        s->criticalContextWarningThresholdPercent());
    m_warning->setValue(int(thresholds.warning));
    m_compact->setValue(int(thresholds.compactSuggestion));
    m_critical->setValue(int(thresholds.critical));
    m_suggestCompaction->setChecked(s->suggestCompactionAutomatically());
    m_autoExtract->setChecked(s->autoExtractEntities());
    m_autoContinuity->setChecked(s->autoContinuityCheck());
    m_minWords->setValue(int(std::clamp<qint64>(s->autoExtractMinWords(), 1, 100000)));
    m_refreshing = false;
}

void AISettingsView::refreshProviderControls()
{
    const AIProviderType provider = m_session->provider();
    m_endpointRow->setVisible(AISetupSession::takesEndpoint(provider));
    m_keyRow->setVisible(AISetupSession::takesKey(provider));
    m_keyTitle->setText(provider == AIProviderType::openAICompatibleLocal ? tr("API key (optional)") : tr("API key"));
    if (!m_endpoint->isModified() || !m_endpoint->hasFocus()) {
        m_endpoint->setText(m_session->endpoint());
        m_endpoint->setModified(false);
    }
    m_endpoint->setPlaceholderText(provider == AIProviderType::ollama ? AISettings::defaultOllamaEndpoint()
                                                                       : QStringLiteral("http://localhost:8080/v1"));
    m_ollamaContextBlock->setVisible(provider == AIProviderType::ollama);
}

void AISettingsView::refreshSliderRanges()
{
    const AISettings* s = m_session->settings();
    if (!s)
        return;
    const bool wasRefreshing = m_refreshing;
    m_refreshing = true;
    const ChatModelChoice& models = m_session->models();
    const QLocale locale;
    m_temperature->setValue(aiTabClamp(qRound64(s->temperature() * 100), m_temperature));
    m_temperatureValue->setText(QString::number(s->temperature(), 'f', 2));
    m_maxTokens->setRange(256, int(std::min<qint64>(models.maxTokensSliderMax(), INT_MAX)));
    m_maxTokens->setValue(aiTabClamp(s->maxTokens(), m_maxTokens));
    m_maxTokensValue->setText(tr("%1 tokens").arg(locale.toString(s->maxTokens())));
    m_ollamaContext->setRange(1024, int(std::min<qint64>(models.ollamaContextTokensSliderMax(), INT_MAX)));
    m_ollamaContext->setValue(aiTabClamp(s->ollamaContextTokens(), m_ollamaContext));
    m_ollamaContextValue->setText(tr("%1 tokens").arg(locale.toString(s->ollamaContextTokens())));
    m_contextLimit->setRange(1000, int(std::min<qint64>(models.contextCharacterSliderMax(), INT_MAX)));
    m_contextLimit->setValue(aiTabClamp(s->contextCharacterLimit(), m_contextLimit));
    m_contextLimitValue->setText(tr("%1 characters").arg(locale.toString(s->contextCharacterLimit())));
    m_refreshing = wasRefreshing;
}

void AISettingsView::refreshStatuses()
{
    const AIConnectivityManager& connectivity = m_session->connectivity();
    const AIProviderType provider = m_session->provider();
    m_status->setText(connectivity.statusMessage(provider));
    m_status->setColor(aiTabStatusColor(connectivity.statusColor(provider)));
    for (auto& [type, label] : m_allStatuses) {
        label->setText(connectivity.statusMessage(type));
        static_cast<ThemeLabel*>(label)->setColor(aiTabStatusColor(connectivity.statusColor(type)));
    }
    m_checkAll->setEnabled(!connectivity.isChecking());
    m_checkAll->setText(connectivity.isChecking() ? tr("Checking…") : tr("Check All Providers"));
}

void AISettingsView::refreshModels()
{
    const AISettings* s = m_session->settings();
    const bool wasRefreshing = m_refreshing;
    m_refreshing = true;
    const auto& available = m_session->models().availableModels();
    const QString selected = s ? s->currentModel().value_or(QString()) : QString();
    m_model->clear();
    m_model->setUpdatesEnabled(false);
    int current = -1;
    for (const AIModelInfo& info : available) {
        const QString title = info.name.isEmpty() || info.name == info.id ? info.id : info.name + QStringLiteral(" (") + info.id + QLatin1Char(')');
        m_model->addItem(title, info.id);
        if (info.id == selected)
            current = m_model->count() - 1;
    }
    if (current < 0 && !selected.isEmpty()) {
        // The stored choice stays visible even when the provider no longer lists it.
        m_model->insertItem(0, selected, selected);
        current = 0;
    }
    m_model->setCurrentIndex(current);
    m_model->setUpdatesEnabled(true);
    m_refreshing = wasRefreshing;
    refreshModelNotes();
}

void AISettingsView::refreshModelNotes()
{
    const ChatModelChoice& models = m_session->models();
    m_refresh->setEnabled(m_session->hasStore() && !models.isLoadingModels());
    if (models.isLoadingModels())
        m_lastRefresh->setText(tr("Loading models…"));
    else if (const auto& at = models.modelsLastRefreshedAt())
        m_lastRefresh->setText(tr("Last refreshed %1").arg(QLocale().toString(at->toLocalTime(), QLocale::ShortFormat)));
    else
        m_lastRefresh->setText(tr("Not refreshed yet"));
    const auto& error = models.modelRefreshErrorMessage();
    m_modelError->setText(error.value_or(QString()));
    m_modelError->setVisible(error.has_value());
    const auto& missing = models.unavailableSelectedModelID();
    m_unavailableWarning->setText(missing ? tr("The selected model “%1” is no longer offered by %2. Choose another "
                                               "model before using AI.")
                                                .arg(*missing, providerDisplayName(m_session->provider()))
                                          : QString());
    m_unavailableWarning->setVisible(models.hasUnavailableSelectedModel());
}

// ---- changes --------------------------------------------------------------------------------------

void AISettingsView::editRecord(const std::function<void(AISettings&)>& change)
{
    AISettings* s = m_session->settings();
    if (m_refreshing || !s)
        return;
    change(*s);
    m_session->save();
}

void AISettingsView::applyThresholds()
{
    AISettings* s = m_session->settings();
    if (m_refreshing || !s)
        return;
    const auto normalized =
        AIAssistantViewModel::normalizedContextHealthThresholds(m_warning->value(), m_compact->value(), m_critical->value());
    s->contextWarningThresholdPercent = normalized.warning;
    s->compactSuggestionThresholdPercent = normalized.compactSuggestion;
    s->criticalContextWarningThresholdPercent = normalized.critical;
    m_session->save();
    refresh();
}

void AISettingsView::setConnectionMessage(const QString& text, bool failure)
{
    m_connectionMessage->setText(text);
    m_connectionMessage->setColor(failure ? AppTheme::Colors::error : AppTheme::Colors::textSecondary);
    m_connectionMessage->setVisible(!text.isEmpty());
}

void AISettingsView::beginOperation()
{
    ++m_pending;
    emit pendingOperationsChanged();
}

void AISettingsView::endOperation()
{
    --m_pending;
    emit pendingOperationsChanged();
}

QCoro::Task<void> AISettingsView::showStoredKey()
{
    const AIProviderType provider = m_session->provider();
    if (!AISetupSession::takesKey(provider)) {
        m_keyStored = false;
        m_key->clear();
        co_return;
    }
    beginOperation();
    bool stored = false;
    try {
        stored = co_await m_scope(m_session->hasStoredKey(provider));
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    endOperation();
    if (m_session->provider() != provider || m_key->isModified())
        co_return;
    m_keyStored = stored;
    m_key->setText(stored ? AISetupSession::keyMask() : QString());
    m_key->setModified(false);
}

QCoro::Task<void> AISettingsView::chooseProvider(AIProviderType provider)
{
    if (m_refreshing)
        co_return;
    // One switch at a time: a choice made while another is under way is taken up when it ends,
    // so a quick run through the menu never mixes one provider's models into another's.
    m_wantedProvider = provider;
    if (m_switchingProvider)
        co_return;
    m_switchingProvider = true;
    beginOperation();
    setConnectionMessage(QString(), false);
    try {
        while (m_wantedProvider != m_session->provider()) {
            m_keyStored = false;
            m_key->clear();
            m_key->setModified(false);
            m_endpoint->setModified(false);
            auto choosing = m_session->setProvider(m_wantedProvider);
            refreshProviderControls();
            refreshStatuses();
            co_await m_scope(std::move(choosing));
        }
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    m_switchingProvider = false;
    endOperation();
    refresh();
    refreshModels();
    refreshStatuses();
    showStoredKey();
    recheckCurrent();
}

QCoro::Task<void> AISettingsView::applyKeyField()
{
    const QString text = m_key->text();
    m_key->setModified(false);
    beginOperation();
    AISetupSession::KeyOutcome outcome;
    try {
        outcome = co_await m_scope(m_session->applyKey(text));
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    endOperation();
    switch (outcome) {
    case AISetupSession::KeyOutcome::saved:
        m_keyStored = true;
        m_key->setText(AISetupSession::keyMask());
        setConnectionMessage(tr("Key saved in the system keyring."), false);
        break;
    case AISetupSession::KeyOutcome::removed:
        m_keyStored = false;
        m_key->clear();
        setConnectionMessage(tr("Key removed from the system keyring."), false);
        break;
    case AISetupSession::KeyOutcome::keyringUnavailable:
        // Nothing changed: the field goes back to what is stored.
        setConnectionMessage(AISetupSession::keyringUnavailableMessage(), true);
        m_key->setText(m_keyStored ? AISetupSession::keyMask() : QString());
        m_key->setModified(false);
        co_return;
    case AISetupSession::KeyOutcome::unchanged:
    case AISetupSession::KeyOutcome::notNeeded:
        co_return;
    }
    m_key->setModified(false);
    recheckCurrent();
}

QCoro::Task<void> AISettingsView::applyEndpointField()
{
    const QString text = m_endpoint->text();
    m_endpoint->setModified(false);
    beginOperation();
    std::optional<QString> refusal;
    try {
        refusal = co_await m_scope(m_session->applyEndpoint(text));
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    endOperation();
    if (refusal) {
        setConnectionMessage(*refusal, true);
        co_return;
    }
    setConnectionMessage(QString(), false);
    refreshProviderControls();
    recheckCurrent();
}

QCoro::Task<void> AISettingsView::recheckCurrent()
{
    beginOperation();
    try {
        co_await m_scope(m_session->connectivity().checkProvider(m_session->provider()));
        co_await m_scope(m_session->models().loadModels(true));
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    endOperation();
    refreshDiagnostics();
}

QCoro::Task<void> AISettingsView::checkAll()
{
    beginOperation();
    try {
        co_await m_scope(m_session->connectivity().checkAllProviders());
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    endOperation();
    refreshDiagnostics();
}

QCoro::Task<void> AISettingsView::refreshModelList()
{
    beginOperation();
    try {
        co_await m_scope(m_session->models().loadModels(true));
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    endOperation();
    refreshDiagnostics();
}

QCoro::Task<void> AISettingsView::refreshDiagnostics()
{
    if (!m_session->hasStore())
        co_return;
    beginOperation();
    m_session->setCurrentError(m_session->models().modelRefreshErrorMessage());
    AISetupDiagnosticSnapshot snapshot;
    try {
        snapshot = co_await m_scope(m_session->snapshot());
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    endOperation();
    m_card->setNotes(AISetupSupport::troubleshootingNotes(snapshot));
    emit diagnosticsRefreshed();
}

} // namespace mirefell
