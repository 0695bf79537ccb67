#pragma once
// The read-aloud of one editor screen: it starts the reading at a place in the editor's text,
// pauses, resumes and stops it, highlights the word being spoken, puts the caret after the last
// word heard when a reading stops or pauses, and starts the reading again where it stands when a
// voice preference (language, voice, rate) changes while it speaks. Leaving the screen ends the
// reading; the progress is kept.

#include "platform/text/AttributedString.h"
#include "services/audio/TextToSpeechService.h"

#include <QObject>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>

namespace mirefell {

class RichTextEditor;
class Settings;
class TextToSpeechViewModel;

class EditorReadAloudController : public QObject {
    Q_OBJECT
public:
    enum class PrimaryAction { pause, startFromCursor };
    static constexpr int preferenceRestartMilliseconds = 150;

    struct Host {
        // The screen's editor now (it is rebuilt when the editor mode changes); may be none.
        std::function<RichTextEditor*()> editor;
        // Brings typing still on its way into the editor's text before it is read.
        std::function<void()> flushPendingEdits;
        // The caret was moved to this range for the author: the screen takes it as its selection.
        std::function<void(TextRange)> caretPlaced;
        std::function<void(const QString&)> showError;
    };

    EditorReadAloudController(Host host, TextToSpeechService* speech, Settings& settings, QObject* parent = nullptr);

    // The screen's read-aloud state: none until the screen first reads aloud, idle until then.
    TextToSpeechViewModel* viewModel() const { return m_tts; }
    PlaybackState playbackState() const;
    double progress() const;
    bool isSpeaking() const { return playbackState() == PlaybackState::speaking; }

    PrimaryAction primaryAction() const;
    // Pauses a reading, else starts one at `cursor`.
    void handlePrimaryAction(int cursor);
    // The read-aloud bar's button: pauses or resumes.
    void togglePause();
    void pause();
    // Reads the editor's text from `location` (clamped to the text), ending a reading first.
    void restart(int location);
    void stop();
    // The screen is going, or turns to another document: no restart is pending and the reading
    // ends where it is (its progress kept). The caret is not placed after the last word heard:
    // the text that was read may no longer be the one shown.
    void shutDown();
    // A voice change while speaking waits to restart the reading.
    bool hasPendingRestart() const { return m_preferenceRestart.isActive(); }
    // Reads through `speech` instead of the application's engine (a test's engine). Only before
    // the first reading.
    void useSpeechService(TextToSpeechService* speech)
    {
        if (!m_tts)
            m_speech = speech;
    }

    // Where the caret goes after a reading stops: after the last word heard.
    static TextRange resolvedCaretPlacementRange(std::optional<TextRange> lastSpokenWord, qint64 spokenCharacterCount,
                                                 int textLength);

signals:
    // The playback state or the progress changed (the bar and the menus follow).
    void stateChanged();

private:
    TextToSpeechViewModel* model();
    void playbackStateChanged(PlaybackState from, PlaybackState to);
    void preferenceChanged(const QString& key);
    int currentRestartLocation() const;

    Host m_host;
    Settings& m_settings;
    TextToSpeechService* m_speech;
    TextToSpeechViewModel* m_tts = nullptr;
    PlaybackState m_state = PlaybackState::idle;
    std::optional<TextRange> m_lastSpokenWordRange;
    int m_caretPlacementToken = 0;
    bool m_suppressCaretRestoreDuringRestart = false;
    QTimer m_preferenceRestart;
    std::map<QString, QVariant> m_preferences;
};

} // namespace mirefell
