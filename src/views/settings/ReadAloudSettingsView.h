#pragma once
// The "Read Aloud" section of the General settings page: the voice language and voice of reading
// aloud and narrated exports, a sample of the chosen voice, and the speaking speed on eleven
// named steps. Bound
// to the tts.* settings keys like every settings page: a change is written when it is made and
// a change made elsewhere shows at once.

#include "viewmodels/ReadAloudVoiceSettings.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QSlider;

namespace mirefell {

class StyledButton;

class ReadAloudSettingsView : public QWidget {
    Q_OBJECT
public:
    // The application's settings, the speech engine's voices and an espeak-ng synthesizer for
    // the sample.
    explicit ReadAloudSettingsView(QWidget* parent = nullptr);
    // The same on the given settings.
    explicit ReadAloudSettingsView(Settings& settings, QWidget* parent = nullptr);
    ReadAloudSettingsView(Settings& settings, std::function<QList<SpeechVoice>()> voices,
                          std::function<std::unique_ptr<SpeechSynthesizer>()> previewSynthesizer,
                          QWidget* parent = nullptr);

    ReadAloudVoiceSettings& model() { return m_model; }
    QComboBox* languageMenu() const { return m_language; }
    QComboBox* voiceMenu() const { return m_voice; }
    StyledButton* previewButton() const { return m_preview; }
    QSlider* speedSlider() const { return m_speed; }
    QLabel* speedReadout() const { return m_readout; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    void refresh();

    Settings& m_settings;
    ReadAloudVoiceSettings m_model;
    bool m_refreshing = false;
    QString m_shownLanguage; // the language the controls last showed
    QComboBox* m_language = nullptr;
    QComboBox* m_voice = nullptr;
    StyledButton* m_preview = nullptr;
    QSlider* m_speed = nullptr;
    QLabel* m_readout = nullptr;
};

} // namespace mirefell
