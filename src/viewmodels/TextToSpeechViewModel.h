#pragma once
// The read-aloud state of one editor screen: the author's read-aloud preferences (language,
// voice, rate, pitch, volume) kept under the "tts." settings keys, the voices of the selected
// language, and a mirror of the read-aloud engine's playback for the screen (state, progress,
// position, word range), delivered on the main thread. Main thread only.

#include "services/audio/TextToSpeechService.h"

#include <QObject>

#include <optional>
#include <variant>

namespace mirefell {

class Settings;

struct TextToSpeechViewModelError {
    QString languageCode; // noVoiceAvailable
    QString description() const;
};

class TextToSpeechViewModel : public QObject {
    Q_OBJECT
public:
    struct VoiceOption {
        QString id;
        QString name;
        QString languageCode;
        bool operator==(const VoiceOption&) const = default;
    };

    // Absent arguments mean the shared engine and the application's settings.
    explicit TextToSpeechViewModel(TextToSpeechService* service = nullptr, Settings* defaults = nullptr,
                                   QObject* parent = nullptr);

    // An error of the view model or of the engine, as its description for the author.
    using StartError = std::variant<TextToSpeechViewModelError, TextToSpeechError>;
    std::optional<StartError> startReading(const QString& text, int from);
    static QString description(const StartError& error);
    void pause();
    void resume();
    void stop();
    void togglePauseResume();
    void refreshVoices();
    void refreshPreferencesFromDefaults();

    TextToSpeechService* service() const { return m_service; }
    PlaybackState playbackState() const { return m_playbackState; }
    double progress() const { return m_progress; }
    qint64 spokenCharacterCount() const { return m_spokenCharacterCount; }
    std::optional<TextRange> currentWordRange() const { return m_currentWordRange; }
    const QList<VoiceOption>& availableVoices() const { return m_availableVoices; }
    bool isSpeaking() const { return m_playbackState == PlaybackState::speaking; }
    bool isPaused() const { return m_playbackState == PlaybackState::paused || m_playbackState == PlaybackState::interrupted; }

    QString selectedLanguageCode() const { return m_selectedLanguageCode; }
    std::optional<QString> selectedVoiceIdentifier() const { return m_selectedVoiceIdentifier; }
    float speechRate() const { return m_speechRate; }
    float pitchMultiplier() const { return m_pitchMultiplier; }
    float volume() const { return m_volume; }
    // Each assignment stores the value (clamped) under its key; observers hear of changes only.
    void setSelectedLanguageCode(const QString& code);
    void setSelectedVoiceIdentifier(const std::optional<QString>& identifier);
    void setSpeechRate(float rate);
    void setPitchMultiplier(float pitch);
    void setVolume(float volume);

signals:
    void playbackStateChanged();
    void progressChanged();
    void spokenCharacterCountChanged();
    void currentWordRangeChanged();
    void availableVoicesChanged();
    void selectedLanguageCodeChanged();
    void selectedVoiceIdentifierChanged();
    void speechRateChanged();
    void pitchMultiplierChanged();
    void volumeChanged();
    // The engine could not be heard (no sound device): the message for the author.
    void errorOccurred(const QString& message);

private:
    void bindService();
    bool voiceExists(const QString& identifier) const;

    TextToSpeechService* m_service;
    Settings* m_defaults;
    PlaybackState m_playbackState = PlaybackState::idle;
    double m_progress = 0;
    qint64 m_spokenCharacterCount = 0;
    std::optional<TextRange> m_currentWordRange;
    QList<VoiceOption> m_availableVoices;
    QString m_selectedLanguageCode;
    std::optional<QString> m_selectedVoiceIdentifier;
    float m_speechRate = SpeechRate::defaultRate;
    float m_pitchMultiplier = 1.0f;
    float m_volume = 1.0f;
};

} // namespace mirefell
