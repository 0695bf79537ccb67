#include "views/settings/ReadAloudSettingsView.h"

#include "platform/Settings.h"
#include "platform/preferences/ReadAloudPreferences.h"
#include "platform/speech/EspeakSpeechSynthesizer.h"
#include "services/audio/TextToSpeechService.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

ReadAloudSettingsView::ReadAloudSettingsView(QWidget* parent) : ReadAloudSettingsView(Settings::standard(), parent) {}

ReadAloudSettingsView::ReadAloudSettingsView(Settings& settings, QWidget* parent)
    : ReadAloudSettingsView(
          settings, [] { return TextToSpeechService::shared().allVoices(); },
          [] { return std::unique_ptr<SpeechSynthesizer>(new EspeakSpeechSynthesizer); }, parent)
{
}

ReadAloudSettingsView::ReadAloudSettingsView(Settings& settings, std::function<QList<SpeechVoice>()> voices,
                                             std::function<std::unique_ptr<SpeechSynthesizer>()> previewSynthesizer,
                                             QWidget* parent)
    : QWidget(parent), m_settings(settings), m_model(settings, std::move(voices), std::move(previewSynthesizer))
{
    setObjectName(QStringLiteral("ReadAloudSettingsView"));
    build();
    refresh();
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString& key) {
        if (ReadAloudPreferences::isReadAloudKey(key))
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
    connect(m_preview, &QPushButton::clicked, this, [this] { m_model.previewCurrentVoice(); });
    form->addRow(QString(), m_preview);

    auto* speedBlock = new QWidget(box);
    auto* speedColumn = new QVBoxLayout(speedBlock);
    speedColumn->setContentsMargins(0, 0, 0, 0);
    speedColumn->setSpacing(8);
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(new QLabel(tr("Speed"), speedBlock));
    speedRow->addStretch(1);
    m_readout = new QLabel(speedBlock);
    m_readout->setObjectName(QStringLiteral("speechRateReadout"));
    QFont readoutFont = AppTheme::Typography::caption();
    readoutFont.setStyleHint(QFont::Monospace);
    m_readout->setFont(readoutFont);
    m_readout->setForegroundRole(QPalette::PlaceholderText);
    m_readout->setAccessibleName(QString()); // the slider speaks the value
    speedRow->addWidget(m_readout);
    speedColumn->addLayout(speedRow);
    // Eleven steps: position 0 (Very Slow) to 10 (Very Fast).
    m_speed = new QSlider(Qt::Horizontal, speedBlock);
    m_speed->setRange(0, 10);
    m_speed->setSingleStep(1);
    m_speed->setPageStep(1);
    m_speed->setTickPosition(QSlider::TicksBelow);
    m_speed->setAccessibleName(tr("Speech Rate"));
    m_speed->setAccessibleDescription(tr("Adjusts read aloud playback speed."));
    connect(m_speed, &QSlider::valueChanged, this, [this](int step) {
        if (m_refreshing)
            return;
        const double span = ReadAloudVoiceSettings::maximumRate - ReadAloudVoiceSettings::minimumRate;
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
    m_speed->setValue(int(std::lround(position * 10)));
    m_readout->setText(m_model.speechRateReadout());
    m_speed->setAccessibleName(tr("Speech Rate"));
    m_speed->setWhatsThis(m_model.speechRateAccessibilityValue());
    m_speed->setToolTip(m_model.speechRateAccessibilityValue());
    m_refreshing = false;
}

void ReadAloudSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model.stopPreviewSilently();
}

} // namespace mirefell
