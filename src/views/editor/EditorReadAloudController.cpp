#include "views/editor/EditorReadAloudController.h"

#include "platform/Settings.h"
#include "platform/preferences/ReadAloudPreferences.h"
#include "viewmodels/TextToSpeechViewModel.h"
#include "views/editor/RichTextEditor.h"

#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace mirefell {

namespace {

// The voice preferences a reading restarts for.
QStringList voiceKeys()
{
    return {ReadAloudPreferences::languageCode.key(), ReadAloudPreferences::voiceIdentifier.key(),
            ReadAloudPreferences::speechRate.key()};
}

} // namespace

EditorReadAloudController::EditorReadAloudController(Host host, TextToSpeechService* speech, Settings& settings,
                                                     QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_settings(settings), m_speech(speech)
{

    m_preferenceRestart.setSingleShot(true);
    m_preferenceRestart.setInterval(preferenceRestartMilliseconds);
    connect(&m_preferenceRestart, &QTimer::timeout, this, [this] {
        if (isSpeaking())
            restart(currentRestartLocation());
    });
    for (const QString& key : voiceKeys())
        m_preferences[key] = m_settings.object(key);
    connect(&m_settings, &Settings::valueChanged, this, &EditorReadAloudController::preferenceChanged);
}

// Made when this screen first reads aloud, not with the screen: making it settles the voice and
// stores it, which opening a window must not do.
TextToSpeechViewModel* EditorReadAloudController::model()
{
    if (m_tts)
        return m_tts;
    m_tts = new TextToSpeechViewModel(m_speech, &m_settings, this);
    connect(m_tts, &TextToSpeechViewModel::playbackStateChanged, this, [this] {
        const PlaybackState old = std::exchange(m_state, m_tts->playbackState());
        if (old != m_state)
            playbackStateChanged(old, m_state);
    });
    connect(m_tts, &TextToSpeechViewModel::currentWordRangeChanged, this, [this] {
        if (const auto range = m_tts->currentWordRange())
            m_lastSpokenWordRange = range;
        if (RichTextEditor* editor = m_host.editor())
            editor->setTTSHighlightRange(m_tts->currentWordRange());
    });
    connect(m_tts, &TextToSpeechViewModel::progressChanged, this, &EditorReadAloudController::stateChanged);
    // A reading that started and then could not be heard failed as one that never started.
    connect(m_tts, &TextToSpeechViewModel::errorOccurred, this, [this](const QString& message) {
        if (m_host.showError)
            m_host.showError(tr("Read Aloud failed: ") + message);
    });
    m_state = m_tts->playbackState();
    return m_tts;
}

PlaybackState EditorReadAloudController::playbackState() const
{
    return m_tts ? m_tts->playbackState() : PlaybackState::idle;
}

double EditorReadAloudController::progress() const
{
    return m_tts ? m_tts->progress() : 0;
}

EditorReadAloudController::PrimaryAction EditorReadAloudController::primaryAction() const
{
    return isSpeaking() ? PrimaryAction::pause : PrimaryAction::startFromCursor;
}

void EditorReadAloudController::handlePrimaryAction(int cursor)
{
    if (isSpeaking()) {
        pause();
        return;
    }
    restart(cursor);
}

void EditorReadAloudController::togglePause()
{
    if (!m_tts)
        return;
    if (isSpeaking())
        m_tts->service()->pause();
    else
        m_tts->service()->resume();
}

void EditorReadAloudController::pause()
{
    if (isSpeaking() && m_tts->service())
        m_tts->service()->pause();
}

void EditorReadAloudController::restart(int location)
{
    RichTextEditor* editor = m_host.editor();
    if (!editor)
        return;
    if (m_host.flushPendingEdits)
        m_host.flushPendingEdits();
    const QString text = editor->plainText();
    location = std::clamp(location, 0, int(text.size()));
    if (playbackState() != PlaybackState::idle) {
        m_suppressCaretRestoreDuringRestart = true;
        m_lastSpokenWordRange.reset();
    }
    if (const auto error = model()->startReading(text, location)) {
        m_suppressCaretRestoreDuringRestart = false;
        if (m_host.showError)
            m_host.showError(tr("Read Aloud failed: ") + TextToSpeechViewModel::description(*error));
    }
    emit stateChanged();
}

void EditorReadAloudController::stop()
{
    // The voice is one for the whole program: Stop from a screen that never read aloud still
    // silences a reading another window started, so the author's Stop is never a dead key.
    // Screens of the running program are handed no engine and read through the shared one, as
    // their read-aloud state does.
    TextToSpeechService& voice = m_speech ? *m_speech : TextToSpeechService::shared();
    if (m_tts || voice.playbackState() != PlaybackState::idle)
        voice.stop(false);
}

void EditorReadAloudController::shutDown()
{
    m_preferenceRestart.stop();
    if (playbackState() == PlaybackState::idle)
        return;
    // The engine's idle report comes on a later turn; by then the screen may show another text.
    m_suppressCaretRestoreDuringRestart = true;
    m_lastSpokenWordRange.reset();
    if (RichTextEditor* editor = m_host.editor())
        editor->setTTSHighlightRange(std::nullopt);
    stop();
}

TextRange EditorReadAloudController::resolvedCaretPlacementRange(std::optional<TextRange> lastSpokenWord,
                                                                 qint64 spokenCharacterCount, int textLength)
{
    const qint64 end = lastSpokenWord ? lastSpokenWord->end() : std::max<qint64>(0, spokenCharacterCount);
    return TextRange{int(std::min<qint64>(textLength, end)), 0};
}

void EditorReadAloudController::playbackStateChanged(PlaybackState from, PlaybackState to)
{
    emit stateChanged();
    if (to == PlaybackState::speaking) {
        m_suppressCaretRestoreDuringRestart = false;
        m_lastSpokenWordRange.reset();
        return;
    }
    if (from == PlaybackState::idle)
        return;
    // A reading ended only to start again elsewhere leaves the caret where the author put it.
    if (to == PlaybackState::idle && m_suppressCaretRestoreDuringRestart)
        return;
    RichTextEditor* editor = m_host.editor();
    if (!editor)
        return;
    const TextRange caret = resolvedCaretPlacementRange(m_lastSpokenWordRange, m_tts->spokenCharacterCount(),
                                                        editor->document()->characterCount() - 1);
    ++m_caretPlacementToken;
    if (m_host.caretPlaced)
        m_host.caretPlaced(caret);
    editor->setTTSHighlightRange(std::nullopt);
    editor->syncTTSCaret(caret, m_caretPlacementToken);
}

int EditorReadAloudController::currentRestartLocation() const
{
    RichTextEditor* editor = m_host.editor();
    const int length = editor ? editor->document()->characterCount() - 1 : 0;
    const qint64 location = m_tts->currentWordRange() ? m_tts->currentWordRange()->location : m_tts->spokenCharacterCount();
    return int(std::clamp<qint64>(location, 0, length));
}

void EditorReadAloudController::preferenceChanged(const QString& key)
{
    if (!voiceKeys().contains(key))
        return;
    const QVariant now = m_settings.object(key);
    if (now == m_preferences[key])
        return;
    m_preferences[key] = now;
    if (isSpeaking())
        m_preferenceRestart.start();
}

} // namespace mirefell
