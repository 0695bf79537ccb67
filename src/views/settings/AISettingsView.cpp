/*
 * Builds the AI settings page and keeps it in step with an AISetupSession, through which it
 * reaches the settings record, the connection checks and the model list. Plain fields of the
 * record are bound to controls by functions that read, give the default and write; the provider,
 * key, endpoint and model have handlers of their own, because a change there leads to further
 * work. Slow steps are coroutines awaited through m_scope and counted by beginOperation() and
 * endOperation(). When the scope ends, they return at once without touching the page. Signals from
 * the session's parts and saves of the store bring changes made elsewhere back into the controls.
 */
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
#include "viewmodels/ContextHealthRules.h"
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

// Adds a titled group to the page and returns the layout its rows go into. A caller that needs the
// group itself, as the on-device section does to parent a widget later, passes boxOut.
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

// A titled slider with its readout on the right of the title.
struct AITabSliderRow {
    // Holds the title, readout and slider together, so that hiding it hides the whole row.
    QWidget* block;
    QSlider* slider;
    QLabel* readout;
};

// Leaves the range, the steps and the readout's text to the caller; the readout stays blank until
// the bound read function fills it.
AITabSliderRow aiTabSlider(QVBoxLayout* rows, const QString& title, const char* name, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(title, block));
    head->addStretch(1);
    auto* readout = new QLabel(block);
    head->addWidget(readout);
    column->addLayout(head);
    auto* slider = new QSlider(Qt::Horizontal, block);
    slider->setObjectName(QLatin1String(name));
    slider->setAccessibleName(title);
    column->addWidget(slider);
    rows->addWidget(block);
    return {block, slider, readout};
}

// A caller that binds the box through aiTabCount() passes the same minimum and maximum there, so
// that the value shown is one the box can hold.
QSpinBox* aiTabSpin(QVBoxLayout* rows, const QString& title, const char* name, int minimum, int maximum, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(title, parent));
    row->addStretch(1);
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    // Written when the author is done with the value, not at every digit typed.
    box->setKeyboardTracking(false);
    box->setAccessibleName(title);
    row->addWidget(box);
    rows->addLayout(row);
    return box;
}

QCheckBox* aiTabToggle(QVBoxLayout* rows, const QString& title, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(title, parent);
    box->setObjectName(QLatin1String(name));
    rows->addWidget(box);
    return box;
}

// The unknown state leaves the switch for the neutral colour. There is no default label, so a
// compiler can point out an enumerator that is added later and not handled.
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

// Clamped while still 64 bits wide: 5,000,000,000 on a slider that ends at 200 becomes 200, where
// a plain cast to int would first lose the upper bits.
int aiTabClamp(qint64 value, const QSlider* slider)
{
    return int(std::clamp<qint64>(value, slider->minimum(), slider->maximum()));
}

// The values of a record no one has changed: what defaults() shows.
const AISettings& aiTabDefaults()
{
    // Built on first use and never changed, so the functions that show defaults can share it.
    static const AISettings fresh;
    return fresh;
}

// A flag of the record, as its check box reaches it.
SettingAccess<bool> aiTabFlag(const AISetupSession* session, store::Field<bool> AISettings::*field)
{
    // In order: the stored value, the default and the write. The member pointer picks the field,
    // and the record is fetched from the session on each call instead of being held, so the
    // functions follow the session's current record.
    return {[session, field] { return (session->settings()->*field)(); },
            [field] { return (aiTabDefaults().*field)(); },
            [session, field](bool on) { session->settings()->*field = on; }};
}

// A count of the record, shown within what its control offers.
SettingAccess<int> aiTabCount(const AISetupSession* session, store::Field<qint64> AISettings::*field, qint64 minimum,
                              qint64 maximum)
{
    // Only the shown value is clamped. A stored 500 in a box that ends at 200 shows as 200, and
    // the record keeps 500 until something is written. The write needs no clamp, because the value
    // comes from a control with that range.
    return {[session, field, minimum, maximum] {
                return int(std::clamp<qint64>((session->settings()->*field)(), minimum, maximum));
            },
            [field, minimum, maximum] { return int(std::clamp<qint64>((aiTabDefaults().*field)(), minimum, maximum)); },
            [session, field](int value) { session->settings()->*field = value; }};
}

// A count of the record on a slider: clamped to the slider's range before it becomes an int.
SettingAccess<int> aiTabSliderCount(const AISetupSession* session, store::Field<qint64> AISettings::*field,
                                    const QSlider* slider)
{
    // The slider's range is read at each call, not captured, because it moves with the chosen
    // model. Whoever changes the range must do so before calling the read function.
    return {[session, field, slider] { return aiTabClamp((session->settings()->*field)(), slider); },
            [field, slider] { return aiTabClamp((aiTabDefaults().*field)(), slider); },
            [session, field](int value) { session->settings()->*field = value; }};
}

} // namespace

AISettingsView::AISettingsView(std::function<void()> onDismiss, bool embedded, QWidget* parent)
    : AISettingsView(AISetupDependencies::application(), std::move(onDismiss), embedded, parent)
{
}

AISettingsView::AISettingsView(AISetupDependencies dependencies, std::function<void()> onDismiss, bool embedded,
                               QWidget* parent)
    : SettingsPage(parent), m_session(std::make_unique<AISetupSession>(dependencies))
{
    setObjectName(QStringLiteral("AISettingsView"));
    // The widgets have to exist before anything can be shown in them, so build() comes first;
    // reset() and the two refreshes then fill them from the session, which the initialiser list
    // has already made.
    build(embedded, onDismiss);
    reset();
    refreshModels();
    refreshStatuses();

    ChatModelChoice& models = m_session->models();
    connect(&models, &ChatModelChoice::availableModelsChanged, this, [this] {
        refreshModels();
        // The sliders' ranges follow the chosen model.
        showControlsOf<QSlider>();
    });
    connect(&models, &ChatModelChoice::isLoadingModelsChanged, this, &AISettingsView::refreshModelNotes);
    // Every model refresh ends with the card rebuilt, the one started as the page opens included.
    connect(&models, &ChatModelChoice::isLoadingModelsChanged, this, [this] {
        // The signal also reports the start of a load, when the flag is true; the diagnostics wait
        // for the end, when the new list or error is there to be read.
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
    // A save made elsewhere, such as by the setup assistant, is read back into the controls.
    // Without a context there is nothing to listen to.
    if (auto* context = m_session->assistant().modelContext())
        connect(context, &store::ModelContext::didSave, this, &AISettingsView::reset);
    // Both are coroutines that nobody awaits here: each runs up to its first suspension and
    // finishes later from the event loop, so the constructor does not wait for the keyring.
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

    // Only the note is added in this case; the rest of the page is still built, so the other
    // methods can rely on their widgets being there.
    if (!m_session->hasStore())
        page->addWidget(aiCaption(tr("AI settings are unavailable right now."), content));

    // ---- provider ----
    auto* provider = aiTabSection(page, tr("AI Provider"), content);
    auto* providerRow = new QHBoxLayout;
    providerRow->addWidget(new QLabel(tr("Provider"), content));
    m_provider = new QComboBox(content);
    m_provider->setObjectName(QStringLiteral("providerMenu"));
    m_provider->setAccessibleName(tr("Provider"));
    // Each entry carries the provider's raw value. The lookups go by that value, not by position,
    // so the order of the menu and the translated names can change freely.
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
        status->setObjectName(QStringLiteral("allProvidersStatus.") + toRaw(type));
        // Kept by provider so that refreshStatuses() can walk the map and update each label in
        // place.
        m_allStatuses[type] = status;
        grid->addWidget(status, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    provider->addLayout(grid);
    auto* checkRow = new QHBoxLayout;
    m_checkAll = new QPushButton(SymbolIcon::icon(QStringLiteral("arrow.clockwise")), tr("Check All Providers"), content);
    m_checkAll->setObjectName(QStringLiteral("checkAllButton"));
    checkRow->addWidget(m_checkAll);
    checkRow->addStretch(1);
    provider->addLayout(checkRow);

    // ---- connection ----
    auto* connection = aiTabSection(page, tr("Connection"), content);
    const AIConnectionFields fields = AIConnectionFields::make(content);
    m_endpointRow = fields.endpointRow;
    m_endpointRow->setObjectName(QStringLiteral("endpointRow"));
    m_endpoint = fields.endpoint;
    m_endpoint->setObjectName(QStringLiteral("endpointField"));
    m_endpoint->setPlaceholderText(QStringLiteral("http://localhost:8080/v1"));
    connection->addWidget(m_endpointRow);
    m_keyRow = fields.keyRow;
    m_keyRow->setObjectName(QStringLiteral("keyRow"));
    m_keyTitle = fields.keyTitle;
    m_key = fields.key;
    m_key->setObjectName(QStringLiteral("keyField"));
    auto* keyColumn = fields.keyColumn;
    keyColumn->addWidget(aiCaption(tr("Keys are kept in the system keyring, never in a file. Clear the field to "
                                         "remove the key."), m_keyRow));
    connection->addWidget(m_keyRow);
    m_connectionMessage = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), content);
    m_connectionMessage->setObjectName(QStringLiteral("connectionMessage"));
    m_connectionMessage->setWordWrap(true);
    // Plain text, so that angle brackets in a message show as typed instead of being read as
    // markup. The model error and the warning below are set the same way.
    m_connectionMessage->setTextFormat(Qt::PlainText);
    m_connectionMessage->hide();
    connection->addWidget(m_connectionMessage);

    // ---- models ----
    auto* modelsSection = aiTabSection(page, tr("Model"), content);
    auto* modelRow = new QHBoxLayout;
    modelRow->addWidget(new QLabel(tr("Model"), content));
    m_model = new QComboBox(content);
    m_model->setObjectName(QStringLiteral("modelMenu"));
    m_model->setAccessibleName(tr("Model"));
    // The minimum width comes from a fixed number of characters, not from the entries, so a long
    // model id cannot force the page wider.
    m_model->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_model->setMinimumContentsLength(18);
    modelRow->addWidget(m_model, 1);
    m_refresh = new QPushButton(SymbolIcon::icon(QStringLiteral("arrow.clockwise")), tr("Refresh"), content);
    m_refresh->setObjectName(QStringLiteral("refreshModelsButton"));
    m_refresh->setAccessibleName(tr("Refresh Models"));
    modelRow->addWidget(m_refresh);
    modelsSection->addLayout(modelRow);
    m_lastRefresh = aiCaption(QString(), content);
    m_lastRefresh->setObjectName(QStringLiteral("lastRefreshLabel"));
    modelsSection->addWidget(m_lastRefresh);
    m_modelError = new ThemeLabel(QString(), AppTheme::Colors::error, AppTheme::Typography::caption(), content);
    m_modelError->setObjectName(QStringLiteral("modelErrorLabel"));
    m_modelError->setWordWrap(true);
    m_modelError->setTextFormat(Qt::PlainText);
    modelsSection->addWidget(m_modelError);
    m_unavailableWarning = new ThemeLabel(QString(), AppTheme::Colors::warning, AppTheme::Typography::caption(), content);
    m_unavailableWarning->setObjectName(QStringLiteral("unavailableModelWarning"));
    m_unavailableWarning->setWordWrap(true);
    m_unavailableWarning->setTextFormat(Qt::PlainText);
    modelsSection->addWidget(m_unavailableWarning);

    buildRecordControls(page, content);

    // ---- help ----
    auto* help = aiTabSection(page, tr("Setup Help"), content);
    m_card = new AISetupTroubleshootingCard(content);
    m_card->setObjectName(QStringLiteral("troubleshootingCard"));
    help->addWidget(m_card);
    auto* assistantRow = new QHBoxLayout;
    auto* openAssistant =
        new QPushButton(SymbolIcon::icon(QStringLiteral("wand.and.stars")), tr("Open AI Setup Assistant"), content);
    openAssistant->setObjectName(QStringLiteral("setupAssistantButton"));
    assistantRow->addWidget(openAssistant);
    assistantRow->addStretch(1);
    help->addLayout(assistantRow);
    page->addStretch(1);

    // An embedded page, or one without a callback, gets no "Done" button. The footer goes into the
    // outer layout, not among the page's sections.
    if (onDismiss && !embedded) {
        auto* done = new QPushButton(tr("Done"), this);
        auto* footer = new QHBoxLayout;
        footer->setContentsMargins(20, 0, 20, 12);
        footer->addStretch(1);
        footer->addWidget(done);
        outer->addLayout(footer);
        // The callback is copied into the connection, because the reference passed to build() does
        // not outlive the constructor.
        connect(done, &QPushButton::clicked, this, [onDismiss] { onDismiss(); });
    }

    // ---- wiring ----
    connect(m_provider, &QComboBox::activated, this, [this](int index) {
        // activated() reports only choices made by the user, so setCurrentIndex() calls that show
        // the stored provider do not start a switch. An entry whose raw value is not recognised is
        // ignored.
        if (const auto type = fromRaw<AIProviderType>(m_provider->itemData(index).toString()))
            chooseProvider(*type);
    });
    connect(m_checkAll, &QPushButton::clicked, this, [this] { checkAll(); });
    connect(m_key, &QLineEdit::editingFinished, this, [this] {
        // editingFinished() also comes when the field merely loses focus. The modified flag is set
        // by typing and cleared by setText(), so passing through the field does not store the mask
        // as if it were a key.
        if (m_key->isModified())
            applyKeyField();
    });
    connect(m_endpoint, &QLineEdit::editingFinished, this, [this] {
        // The same test keeps a visit to the field without typing from starting a new connection
        // check.
        if (m_endpoint->isModified())
            applyEndpointField();
    });
    connect(m_model, &QComboBox::activated, this, [this](int index) {
        const QString id = m_model->itemData(index).toString();
        // An entry without an id, or a change made while the page fills the menu itself, stores
        // nothing; the diagnostics are refreshed in either case.
        if (!id.isEmpty() && !isShowing())
            m_session->setModel(id);
        refreshDiagnostics();
    });
    connect(m_refresh, &QPushButton::clicked, this, [this] { refreshModelList(); });
    connect(openAssistant, &QPushButton::clicked, this, [] {
        // Only posts a command; opening the assistant is left to whoever handles it.
        CommandCenter::shared().post(QString(CommandNames::showAISetupWizard));
    });
}

// The sections whose controls are each bound to fields of the record.
void AISettingsView::buildRecordControls(QVBoxLayout* page, QWidget* content)
{
    // The functions below capture these as raw pointers; m_session keeps both objects alive for
    // them.
    const AISetupSession* session = m_session.get();
    const ChatModelChoice* models = &m_session->models();
    const auto tokens = [](qint64 count) { return tr("%1 tokens").arg(QLocale().toString(count)); };

    // ---- on-device model ----
    auto* onDevice = aiTabSection(page, tr("On-Device Model"), content, &m_onDeviceSection);
    m_onDeviceSection->setObjectName(QStringLiteral("onDeviceSection"));
    // An empty place above the toggle, so that a group handed to setOnDeviceGroup() after the page
    // is built still appears there.
    m_onDeviceSlot = new QVBoxLayout;
    m_onDeviceSlot->setContentsMargins(0, 0, 0, 0);
    onDevice->addLayout(m_onDeviceSlot);
    // The record stores the opposite of what the box says, so reading, default and writing all
    // negate: preferConfiguredChatProvider false shows as checked, and checking the box writes
    // false.
    bindToggle(aiTabToggle(onDevice, tr("Use the On-Device Model for chat when it is available"), "onDeviceChatToggle",
                           content),
               {[session] { return !session->settings()->preferConfiguredChatProvider(); },
                [] { return !aiTabDefaults().preferConfiguredChatProvider(); },
                [session](bool on) { session->settings()->preferConfiguredChatProvider = !on; }});
    m_onDeviceCaption = aiCaption(OnDeviceModelAvailability::availabilityText(), content);
    m_onDeviceCaption->setObjectName(QStringLiteral("onDeviceCaption"));
    onDevice->addWidget(m_onDeviceCaption);
    // The caption follows each probe of the server (a choice made in the group above, a server
    // that starts or stops answering).
    connect(&OnDeviceModel::shared(), &OnDeviceModel::availabilityChanged, m_onDeviceCaption,
            [caption = m_onDeviceCaption] { caption->setText(OnDeviceModelAvailability::availabilityText()); });

    // ---- generation ----
    // A slider's readout shows the stored value; its range may follow the chosen model.
    auto* generation = aiTabSection(page, tr("Generation"), content);
    const AITabSliderRow temperature = aiTabSlider(generation, tr("Temperature"), "temperatureSlider", content);
    // Sliders hold whole numbers, so this one counts hundredths: 0 to 200 stands for 0.00 to 2.00,
    // and a single step of 5 is 0.05.
    temperature.slider->setRange(0, 200);
    temperature.slider->setSingleStep(5);
    temperature.slider->setPageStep(10);
    bindSlider(temperature.slider,
               {[session, readout = temperature.readout, slider = temperature.slider] {
                    // Reading also refreshes the readout, so the text changes whenever the control
                    // is shown again. It gives the stored value itself, even if the handle has to
                    // stop at an end of the slider.
                    const double value = session->settings()->temperature();
                    readout->setText(QString::number(value, 'f', 2));
                    // Rounded, not cut off: 0.29 * 100 comes out just below 29 in floating point,
                    // and a plain cast would put the handle at 28.
                    return aiTabClamp(qRound64(value * 100), slider);
                },
                [slider = temperature.slider] { return aiTabClamp(qRound64(aiTabDefaults().temperature() * 100), slider); },
                [session](int value) { session->settings()->temperature = value / 100.0; }},
               SliderWrites::onRelease);

    const AITabSliderRow maxTokens = aiTabSlider(generation, tr("Maximum reply length"), "maxTokensSlider", content);
    maxTokens.slider->setSingleStep(256);
    maxTokens.slider->setPageStep(1024);
    SettingAccess<int> maxTokensValue = aiTabSliderCount(session, &AISettings::maxTokens, maxTokens.slider);
    // Wraps the plain read function, which the capture copies before the assignment replaces it.
    // The range has to be set first, because the inner function clamps to it: on a new slider,
    // which ends at 99, a stored 4096 would come back as 99.
    maxTokensValue.stored = [session, models, tokens, row = maxTokens, stored = maxTokensValue.stored] {
        // The limit is a 64-bit count and is capped at INT_MAX before the cast, since a slider's
        // range is made of ints.
        row.slider->setRange(256, int(std::min<qint64>(models->maxTokensSliderMax(), INT_MAX)));
        // Shows the stored count, not the clamped one. With 100,000 stored and a model that allows
        // 32,768, the handle stands at the right end while the readout still says 100,000.
        row.readout->setText(tokens(session->settings()->maxTokens()));
        return stored();
    };
    bindSlider(maxTokens.slider, maxTokensValue, SliderWrites::onRelease);

    const AITabSliderRow ollamaContext =
        aiTabSlider(generation, tr("Ollama context window"), "ollamaContextSlider", content);
    // Kept so that refreshProviderControls() can hide the title, readout and slider together for
    // the other providers.
    m_ollamaContextBlock = ollamaContext.block;
    m_ollamaContextBlock->setObjectName(QStringLiteral("ollamaContextBlock"));
    ollamaContext.slider->setSingleStep(1024);
    ollamaContext.slider->setPageStep(8192);
    SettingAccess<int> ollamaContextValue =
        aiTabSliderCount(session, &AISettings::ollamaContextTokens, ollamaContext.slider);
    // Same order as for the reply length: the model's range, then the readout, then the clamped
    // value.
    ollamaContextValue.stored = [session, models, tokens, row = ollamaContext, stored = ollamaContextValue.stored] {
        row.slider->setRange(1024, int(std::min<qint64>(models->ollamaContextTokensSliderMax(), INT_MAX)));
        row.readout->setText(tokens(session->settings()->ollamaContextTokens()));
        return stored();
    };
    bindSlider(ollamaContext.slider, ollamaContextValue, SliderWrites::onRelease);

    // ---- context ----
    auto* context = aiTabSection(page, tr("Context"), content);
    bindToggle(aiTabToggle(context, tr("Include document text as context"), "includeDocumentContextToggle", content),
               aiTabFlag(session, &AISettings::includeDocumentContext));
    const AITabSliderRow contextLimit = aiTabSlider(context, tr("Document context limit"), "contextLimitSlider", content);
    contextLimit.slider->setSingleStep(1000);
    contextLimit.slider->setPageStep(10000);
    SettingAccess<int> contextLimitValue =
        aiTabSliderCount(session, &AISettings::contextCharacterLimit, contextLimit.slider);
    // Runs again when the list of available models changes, through showControlsOf<QSlider>(), so
    // the upper end follows the model without the page being rebuilt.
    contextLimitValue.stored = [session, models, row = contextLimit, stored = contextLimitValue.stored] {
        row.slider->setRange(1000, int(std::min<qint64>(models->contextCharacterSliderMax(), INT_MAX)));
        row.readout->setText(tr("%1 characters").arg(QLocale().toString(session->settings()->contextCharacterLimit())));
        return stored();
    };
    // A limit the author chose is theirs: later changes to the default leave it alone.
    contextLimitValue.store = [session](int value) {
        // Replaces the plain write: the value and the two fields that mark it as customised change
        // together, so the record does not hold a chosen limit that still counts as the default.
        AISettings& s = *session->settings();
        s.contextCharacterLimit = value;
        s.hasCustomizedContextCharacterLimit = true;
        s.contextCharacterLimitCustomizationGeneration = 1;
    };
    bindSlider(contextLimit.slider, contextLimitValue, SliderWrites::onRelease);
    bindToggle(aiTabToggle(context, tr("Resend the whole document with every message"), "forceResendToggle", content),
               aiTabFlag(session, &AISettings::forceFullDocumentResendEachMessage));
    // The bounds appear twice, once for the box and once for the clamp on the stored value, and
    // have to be changed together.
    bindNumber(aiTabSpin(context, tr("Earlier messages sent"), "historyLimitBox", 1, 200, content),
               aiTabCount(session, &AISettings::conversationHistoryLimit, 1, 200));
    bindToggle(aiTabToggle(context, tr("Name new chats automatically"), "autoTitlesToggle", content),
               aiTabFlag(session, &AISettings::autoGenerateTitles));

    // ---- context health ----
    auto* health = aiTabSection(page, tr("Context Health"), content);
    bindToggle(aiTabToggle(health, tr("Show the context health indicator"), "healthIndicatorToggle", content),
               aiTabFlag(session, &AISettings::showContextHealthIndicator));
    // The three thresholds are one setting: they are written together, in order.
    QSpinBox* const thresholds[] = {
        aiTabSpin(health, tr("Elevated from (%)"), "warningThresholdBox", 1, 100, content),
        aiTabSpin(health, tr("Suggest compacting from (%)"), "compactThresholdBox", 1, 100, content),
        aiTabSpin(health, tr("Nearly full from (%)"), "criticalThresholdBox", 1, 100, content),
    };
    // Normalises for display only: stored thresholds that are out of order appear in order, and
    // the record stays as it is until the author changes one.
    const auto showThresholds = [thresholds](const AISettings& s) {
        const auto normalized = ContextHealthRules::normalizedContextHealthThresholds(
            s.contextWarningThresholdPercent(), s.compactSuggestionThresholdPercent(),
            s.criticalContextWarningThresholdPercent());
        thresholds[0]->setValue(int(normalized.warning));
        thresholds[1]->setValue(int(normalized.compactSuggestion));
        thresholds[2]->setValue(int(normalized.critical));
    };
    // One entry stands for the three boxes, with the first box as its widget; the returned row
    // number is what ties the other two to it.
    const int thresholdRow = addControl(
        {thresholds[0], [session, showThresholds] { showThresholds(*session->settings()); },
         [showThresholds] { showThresholds(aiTabDefaults()); },
         [session, thresholds] {
             // All three boxes are read even when only one has changed, because the normalised
             // result is worked out from the three together.
             const auto normalized = ContextHealthRules::normalizedContextHealthThresholds(
                 thresholds[0]->value(), thresholds[1]->value(), thresholds[2]->value());
             AISettings& s = *session->settings();
             s.contextWarningThresholdPercent = normalized.warning;
             s.compactSuggestionThresholdPercent = normalized.compactSuggestion;
             s.criticalContextWarningThresholdPercent = normalized.critical;
         }});
    // Each box reports the same row, so a change in one of them writes all three fields.
    for (QSpinBox* box : thresholds)
        connect(box, &QSpinBox::valueChanged, this, [this, thresholdRow] { authorChanged(thresholdRow); });
    bindToggle(aiTabToggle(health, tr("Suggest compacting the chat automatically"), "suggestCompactionToggle", content),
               aiTabFlag(session, &AISettings::suggestCompactionAutomatically));

    // ---- automatic checks ----
    auto* automation = aiTabSection(page, tr("Automatic Checks"), content);
    bindToggle(aiTabToggle(automation, tr("Find story-bible entries after typing pauses"), "autoExtractToggle", content),
               aiTabFlag(session, &AISettings::autoExtractEntities));
    bindToggle(aiTabToggle(automation, tr("Check continuity after typing pauses"), "autoContinuityToggle", content),
               aiTabFlag(session, &AISettings::autoContinuityCheck));
    bindNumber(aiTabSpin(automation, tr("Words changed before a check"), "minWordsBox", 1, 100000, content),
               aiTabCount(session, &AISettings::autoExtractMinWords, 1, 100000));
}

// Puts the widget into the on-device section, above the toggle. The section becomes its parent and
// so its owner. Null is ignored, and a second group would be added below the first.
void AISettingsView::setOnDeviceGroup(QWidget* group)
{
    if (!group)
        return;
    group->setParent(m_onDeviceSection);
    m_onDeviceSlot->addWidget(group);
}

// ---- reading the record ------------------------------------------------------------------------

bool AISettingsView::hasSettings() const
{
    // The functions bound in buildRecordControls() and showDerived() use the record without a null
    // check, so they are meant to run only while this is true.
    return m_session->settings() != nullptr;
}

void AISettingsView::commit()
{
    m_session->save();
}

void AISettingsView::showDerived()
{
    // A provider that is not in the menu gives -1 and leaves the selection as it was. Setting the
    // index here does not emit activated(), so no switch starts.
    const int index = m_provider->findData(toRaw(m_session->settings()->provider()));
    if (index >= 0)
        m_provider->setCurrentIndex(index);
    refreshProviderControls();
    m_onDeviceCaption->setText(OnDeviceModelAvailability::availabilityText());
    // A model chosen elsewhere (the setup assistant) shows here as soon as it is stored.
    refreshModels();
}

void AISettingsView::refreshProviderControls()
{
    // Asks the session, not the record, because this also runs in the middle of a provider switch
    // and must work when there is no record.
    const AIProviderType provider = m_session->provider();
    m_endpointRow->setVisible(AISetupSession::takesEndpoint(provider));
    m_keyRow->setVisible(AISetupSession::takesKey(provider));
    m_keyTitle->setText(provider == AIProviderType::openAICompatibleLocal ? tr("API key (optional)") : tr("API key"));
    // Spares only text that is being typed: a field both modified and focused is left alone,
    // otherwise the stored endpoint is written over it. The flag is cleared afterwards so that the
    // new text does not count as an edit.
    if (!m_endpoint->isModified() || !m_endpoint->hasFocus()) {
        m_endpoint->setText(m_session->endpoint());
        m_endpoint->setModified(false);
    }
    // The greyed hint follows the provider too; it is not a value and is never stored from here.
    m_endpoint->setPlaceholderText(provider == AIProviderType::ollama ? AISettings::defaultOllamaEndpoint()
                                                                       : QStringLiteral("http://localhost:8080/v1"));
    m_ollamaContextBlock->setVisible(provider == AIProviderType::ollama);
}

void AISettingsView::refreshStatuses()
{
    const AIConnectivityManager& connectivity = m_session->connectivity();
    const AIProviderType provider = m_session->provider();
    // The large line shows the provider in use, the loop below every provider in the grid, the
    // current one included.
    m_status->setText(connectivity.statusMessage(provider));
    m_status->setColor(aiTabStatusColor(connectivity.statusColor(provider)));
    for (auto& [type, label] : m_allStatuses) {
        label->setText(connectivity.statusMessage(type));
        label->setColor(aiTabStatusColor(connectivity.statusColor(type)));
    }
    // Disabled for as long as the manager reports a check, so the button cannot start a second one
    // on top of it.
    m_checkAll->setEnabled(!connectivity.isChecking());
    m_checkAll->setText(connectivity.isChecking() ? tr("Checking…") : tr("Check All Providers"));
}

void AISettingsView::refreshModels()
{
    // Marks the refill as the page's own doing, so that it is not taken for a choice by the
    // author; the model handler tests isShowing() before it stores.
    whileShowing([this] {
        const AISettings* s = m_session->settings();
        const auto& available = m_session->models().availableModels();
        // Without a record, or with no model chosen, this is empty and the menu ends up with no
        // selection.
        const QString selected = s ? s->currentModel().value_or(QString()) : QString();
        m_model->clear();
        m_model->setUpdatesEnabled(false);
        int current = -1;
        for (const AIModelInfo& info : available) {
            // A model with the name "Small" and the id "small-1" reads "Small (small-1)"; one with
            // no name, or a name equal to its id, shows the id alone.
            const QString title = info.name.isEmpty() || info.name == info.id
                ? info.id
                : info.name + QStringLiteral(" (") + info.id + QLatin1Char(')');
            m_model->addItem(title, info.id);
            if (info.id == selected)
                current = m_model->count() - 1;
        }
        // With "a" stored and "b" and "c" offered, the menu becomes a, b, c with "a" selected. The
        // same happens while the list is still empty, so the choice can be seen before the first
        // load is done.
        if (current < 0 && !selected.isEmpty()) {
            // The stored choice stays visible even when the provider no longer lists it.
            m_model->insertItem(0, selected, selected);
            current = 0;
        }
        m_model->setCurrentIndex(current);
        m_model->setUpdatesEnabled(true);
    });
    refreshModelNotes();
}

void AISettingsView::refreshModelNotes()
{
    const ChatModelChoice& models = m_session->models();
    m_refresh->setEnabled(m_session->hasStore() && !models.isLoadingModels());
    // A load in progress comes first, so the time of an earlier refresh is not shown while its
    // list is being replaced.
    if (models.isLoadingModels())
        m_lastRefresh->setText(tr("Loading models…"));
    else if (const auto& at = models.modelsLastRefreshedAt())
        m_lastRefresh->setText(tr("Last refreshed %1").arg(QLocale().toString(at->toLocalTime(), QLocale::ShortFormat)));
    else
        m_lastRefresh->setText(tr("Not refreshed yet"));
    const auto& error = models.modelRefreshErrorMessage();
    // The text is emptied as well as hidden, so an old error does not stay in the label after a
    // refresh that worked.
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

void AISettingsView::setConnectionMessage(const QString& text, bool failure)
{
    m_connectionMessage->setText(text);
    m_connectionMessage->setColor(failure ? AppTheme::Colors::error : AppTheme::Colors::textSecondary);
    // An empty text hides the label, which is how callers clear an earlier message.
    m_connectionMessage->setVisible(!text.isEmpty());
}

void AISettingsView::beginOperation()
{
    // Counts the steps under way, which can overlap: showStoredKey() and recheckCurrent() run side
    // by side after a switch. Each normal path needs a matching endOperation(), or the count never
    // returns to 0; the TaskScopeEnded paths leave it alone, because the page is no longer to be
    // touched.
    ++m_pending;
    emit pendingOperationsChanged();
}

void AISettingsView::endOperation()
{
    --m_pending;
    emit pendingOperationsChanged();
}

// Finds out whether the provider has a stored key and shows a mask for it; the key itself is not
// put into the field. A provider that takes no key gets an empty field without asking the keyring.
QCoro::Task<void> AISettingsView::showStoredKey()
{
    // Remembered so that the answer can be matched with the provider it was asked for.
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
    // The answer is dropped if the provider has changed in the meantime, since it belongs to the
    // earlier one, or if the author has begun to type, since it would overwrite the text.
    if (m_session->provider() != provider || m_key->isModified())
        co_return;
    m_keyStored = stored;
    m_key->setText(stored ? AISetupSession::keyMask() : QString());
    m_key->setModified(false);
}

QCoro::Task<void> AISettingsView::chooseProvider(AIProviderType provider)
{
    if (isShowing())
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
        // If B is chosen while A is in use, and C while the switch to B is still awaited, the
        // second call only notes C and returns; this loop then finishes B, sees that C is wanted
        // and goes on. Choosing the provider already in use skips the loop, but the refresh and
        // recheck below still run.
        while (m_wantedProvider != m_session->provider()) {
            const AIProviderType asked = m_wantedProvider;
            // Text typed for the old provider is discarded before the switch. With the modified
            // flags cleared, a field that loses focus meanwhile does not store it under the new
            // one.
            m_keyStored = false;
            m_key->clear();
            m_key->setModified(false);
            m_endpoint->setModified(false);
            // Started here but awaited two lines later, so the rows and the status are refreshed
            // without waiting for the slow part of the switch.
            auto choosing = m_session->setProvider(asked);
            refreshProviderControls();
            refreshStatuses();
            co_await m_scope(std::move(choosing));
            // A switch that did not take (there is no settings record to hold it) is not asked
            // for again and again: the menu goes back to the provider in use.
            if (m_wantedProvider == asked && m_session->provider() != asked) {
                // Reached only if no other provider was chosen during the wait; a newer choice
                // gets its own turn in the loop instead.
                m_wantedProvider = m_session->provider();
                whileShowing([this] { m_provider->setCurrentIndex(m_provider->findData(toRaw(m_session->provider()))); });
                break;
            }
        }
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    // Nothing is awaited between the loop's last test and this line, so a choice cannot slip in
    // between and be lost: it is either seen by the loop or starts a switch of its own.
    m_switchingProvider = false;
    endOperation();
    reset();
    refreshModels();
    refreshStatuses();
    // Started side by side and not awaited; the page can be used while the key is looked up and
    // the connection is checked.
    showStoredKey();
    recheckCurrent();
}

QCoro::Task<void> AISettingsView::applyKeyField()
{
    const QString text = m_key->text();
    // Cleared before the wait, not after it: pressing Return and then leaving the field emits
    // editingFinished() twice, and the second must not apply the same key again.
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
        // The typed key is replaced by the mask as soon as it is stored, so it does not stay in
        // the field.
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
    // Neither outcome changed anything, so there is no message and no new check.
    case AISetupSession::KeyOutcome::notNeeded:
        co_return;
    }
    // Only a saved or removed key gets this far. The provider may now answer differently, so the
    // connection and the models are checked again.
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
    // A refusal carries the reason as text. The typed endpoint is left in the field so that it can
    // be corrected.
    if (refusal) {
        setConnectionMessage(*refusal, true);
        co_return;
    }
    setConnectionMessage(QString(), false);
    // Puts the endpoint as the session now holds it into the field, which may differ from what was
    // typed.
    refreshProviderControls();
    recheckCurrent();
}

QCoro::Task<void> AISettingsView::recheckCurrent()
{
    beginOperation();
    try {
        // The models are loaded only after the check has finished, and the card is rebuilt after
        // both, so its notes rest on the new status and the new list.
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
    // The status labels follow the manager's signals by themselves; the troubleshooting card does
    // not, so it is refreshed here.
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
    // Runs after a failed load as well, as long as the page is still there, so the card can
    // reflect the error.
    refreshDiagnostics();
}

QCoro::Task<void> AISettingsView::refreshDiagnostics()
{
    if (!m_session->hasStore())
        co_return;
    beginOperation();
    // Handed to the session before the snapshot is asked for, so that the latest refresh error, or
    // its absence, is in place when the snapshot is taken.
    m_session->setCurrentError(m_session->models().modelRefreshErrorMessage());
    AISetupDiagnosticSnapshot snapshot;
    try {
        snapshot = co_await m_scope(m_session->snapshot());
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    endOperation();
    m_card->setNotes(AISetupSupport::troubleshootingNotes(snapshot));
}

} // namespace mirefell
