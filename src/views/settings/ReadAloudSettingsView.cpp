/*
 * Shows the read-aloud language, voice, preview button and speed, and passes the author's changes
 * to m_model. The controls are never the source of truth: changes to read-aloud keys and to the
 * preview state lead to refresh(), which refills them all from m_model. m_refreshing marks that
 * refill so it is not written back as an edit, and m_shownLanguage remembers the language last
 * drawn so that a real language change can be told from a repeat.
 */
#include "views/settings/ReadAloudSettingsView.h"

#include "platform/Settings.h"
#include "platform/preferences/ReadAloudPreferences.h"
#include "platform/speech/EspeakSpeechSynthesizer.h"
#include "services/audio/TextToSpeechService.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "views/components/SpokenValueSlider.h"
#include "views/editor/TabularDigitsLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

namespace {

const QLatin1String readAloudReadoutName("speechRateReadout");

// The speed readout repeats what the slider already speaks as its value, so assistive
// technologies skip it.
class SilentRateReadoutAccessible : public QAccessibleWidget {
public:
    explicit SilentRateReadoutAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
    QAccessible::State state() const override
    {
        // Only the accessible state says invisible; the label is still painted on screen.
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

// Matches on both class and object name, so other TabularDigitsLabel widgets keep their usual
// interface. Returning null lets Qt try its other factories.
QAccessibleInterface* readAloudReadoutAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(TabularDigitsLabel::staticMetaObject.className()) && object
        && object->objectName() == readAloudReadoutName)
        return new SilentRateReadoutAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

ReadAloudSettingsView::ReadAloudSettingsView(QWidget* parent) : ReadAloudSettingsView(Settings::standard(), parent) {}

// Supplies the application's voices and an eSpeak synthesizer. Both are passed as functions, so
// the model can ask for them when it needs them.
ReadAloudSettingsView::ReadAloudSettingsView(Settings& settings, QWidget* parent)
    : ReadAloudSettingsView(
          settings, [] { return TextToSpeechService::shared().allVoices(); },
          [] { return std::unique_ptr<SpeechSynthesizer>(new EspeakSpeechSynthesizer); }, parent)
{
}

// The other constructors end up here; passing other functions replaces the voice list and the
// preview engine. build() must run before refresh(), which writes into the controls it creates.
ReadAloudSettingsView::ReadAloudSettingsView(Settings& settings, std::function<QList<SpeechVoice>()> voices,
                                             std::function<std::unique_ptr<SpeechSynthesizer>()> previewSynthesizer,
                                             QWidget* parent)
    : QWidget(parent), m_settings(settings), m_model(settings, std::move(voices), std::move(previewSynthesizer))
{
    setObjectName(QStringLiteral("ReadAloudSettingsView"));
    build();
    refresh();
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString& key) {
        if (!ReadAloudPreferences::isReadAloudKey(key))
            return;
        // A language chosen anywhere while the page is shown (here or from the editor's
        // read-aloud control) keeps the stored voice only when it speaks that language.
        if (ReadAloudPreferences::languageCode.is(key) && isVisible() && m_model.languageCode() != m_shownLanguage)
            m_model.ensureValidTTSVoiceSelection();
        refresh();
    });
    connect(&m_model, &ReadAloudVoiceSettings::previewingChanged, this, &ReadAloudSettingsView::refresh);
    connect(&m_model, &ReadAloudVoiceSettings::announcement, this, [](const QString& message) {
        AppAccessibility::announce(message);
    });
}

void ReadAloudSettingsView::build()
{
    // A section of the General page: the page gives the margins.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(tr("Read Aloud"), this);
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    m_language = new QComboBox(box);
    m_language->setAccessibleName(tr("Voice Language"));
    form->addRow(tr("Voice Language"), m_language);
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        if (!m_refreshing && index >= 0)
            m_model.setLanguageCode(m_language->itemData(index).toString());
    });

    m_voice = new QComboBox(box);
    m_voice->setAccessibleName(tr("Voice"));
    form->addRow(tr("Voice"), m_voice);
    connect(m_voice, &QComboBox::activated, this, [this](int index) {
        if (!m_refreshing && index >= 0)
            m_model.setVoiceIdentifier(m_voice->itemData(index).toString());
    });

    m_preview = new StyledButton(tr("Preview Voice"), SecondaryButtonStyle{}, box);
    m_preview->setObjectName(QStringLiteral("previewVoiceButton"));
    // The click makes the same call whether the button reads "Preview Voice" or "Stop Preview";
    // refresh() picks the label from isPreviewing().
    connect(m_preview, &QPushButton::clicked, this, [this] { m_model.previewCurrentVoice(); });
    form->addRow(QString(), m_preview);

    auto* speedBlock = new QWidget(box);
    auto* speedColumn = new QVBoxLayout(speedBlock);
    speedColumn->setContentsMargins(0, 0, 0, 0);
    speedColumn->setSpacing(8);
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(new QLabel(tr("Speed"), speedBlock));
    speedRow->addStretch(1);
    // Digits of one width, so the readout keeps its width as the speed changes.
    static const bool readoutFactoryInstalled = [] {
        QAccessible::installFactory(readAloudReadoutAccessible);
        return true;
    }();
    Q_UNUSED(readoutFactoryInstalled);
    m_readout = new TabularDigitsLabel(speedBlock);
    // Qt keeps an accessible interface once it is made, so the name the factory looks for is set
    // right after construction.
    m_readout->setObjectName(readAloudReadoutName);
    m_readout->setFont(AppTheme::Typography::caption());
    m_readout->setForegroundRole(QPalette::PlaceholderText);
    speedRow->addWidget(m_readout, 0, Qt::AlignBaseline);
    speedColumn->addLayout(speedRow);
    // Eleven steps: position 0 (Very Slow) to 10 (Very Fast).
    // Assistive technologies read the speed as "Normal, 50 percent", the stored rate's own words.
    auto* speed = new SpokenValueSlider(Qt::Horizontal, speedBlock);
    speed->setScale(10); // the percentage
    // Ignores the slider's number and takes the words from the stored rate.
    speed->setValueText([this](double) { return m_model.speechRateAccessibilityValue(); });
    m_speed = speed;
    m_speed->setRange(0, 10);
    m_speed->setSingleStep(1);
    m_speed->setPageStep(1);
    m_speed->setTickPosition(QSlider::TicksBelow);
    m_speed->setAccessibleName(tr("Speech Rate"));
    m_speed->setAccessibleDescription(tr("Adjusts read aloud playback speed."));
    connect(m_speed, &QSlider::valueChanged, this, [this](int step) {
        // Unlike activated, valueChanged also comes from setValue() in refresh(). Without this
        // check, a stored rate at position 0.47 would be drawn at step 5 and then written back as
        // 0.5 of the range.
        if (m_refreshing)
            return;
        const double span = ReadAloudVoiceSettings::maximumRate - ReadAloudVoiceSettings::minimumRate;
        // Spreads the steps evenly over the rate range: 0 gives the minimum, 5 the midpoint and 10
        // the maximum.
        m_model.setSpeechRateSliderValue(ReadAloudVoiceSettings::minimumRate + span * double(step) / 10.0);
    });
    speedColumn->addWidget(m_speed);
    form->addRow(speedBlock);

    outer->addWidget(box);
}

void ReadAloudSettingsView::refresh()
{
    m_refreshing = true;
    const QString language = m_model.languageCode();
    m_language->clear();
    for (const QString& code : m_model.availableTTSLanguageCodes())
        m_language->addItem(ReadAloudVoiceSettings::languageDisplayName(code), code);
    // findData() gives -1 for a language that is not listed, which leaves the menu without a
    // selection.
    m_language->setCurrentIndex(m_language->findData(language));

    const QString voice = m_model.voiceIdentifier();
    m_voice->clear();
    for (const SpeechVoice& v : m_model.availableTTSVoices())
        m_voice->addItem(v.name, v.identifier);
    m_voice->setCurrentIndex(m_voice->findData(voice)); // none shown when the voice is not installed

    const bool previewing = m_model.isPreviewing();
    m_preview->setText(previewing ? tr("Stop Preview") : tr("Preview Voice"));
    m_preview->setSymbol(previewing ? QStringLiteral("stop.circle") : QStringLiteral("speaker.wave.2"));
    m_preview->setAccessibleName(previewing ? tr("Stop Voice Preview") : tr("Preview Voice"));
    m_preview->setAccessibleDescription(previewing ? tr("Stops the current voice preview.")
                                                   : tr("Plays a sample using the selected read aloud voice."));

    const double position = ReadAloudVoiceSettings::position(m_model.speechRate());
    // Rounds to the nearest step for display only: position 0.47 becomes 4.7 and shows as 5.
    m_speed->setValue(int(std::lround(position * 10)));
    m_readout->setText(m_model.speechRateReadout());
    m_shownLanguage = language;
    m_refreshing = false;
    // Sends the percentage, matching the slider's scale of 10: step 5 is reported as 50. It goes
    // out on every refresh, even when the step did not move.
    QAccessibleValueChangeEvent spoken(m_speed, m_speed->value() * 10);
    QAccessible::updateAccessibility(&spoken);
}

// Ends a running preview when the page goes out of view, since its stop button is then out of
// reach.
void ReadAloudSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model.stopPreviewSilently();
}

} // namespace mirefell
