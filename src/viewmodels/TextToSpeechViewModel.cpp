/*
 * Sits between a speech service and the views that control it, mirroring playback state in one
 * direction and passing on commands and preferences in the other. Service signals arrive queued
 * and are copied into fields, and a change signal goes out only when a value differs. The setters
 * write each choice to the settings as well, and startReading rereads those settings before it
 * builds the configuration. The language must be set before the voices are refreshed, since it
 * selects the list.
 */
#include "viewmodels/TextToSpeechViewModel.h"

#include "platform/Settings.h"
#include "platform/preferences/ReadAloudPreferences.h"

#include <QCollator>
#include <QCoreApplication>
#include <QPointer>

namespace mirefell {

using RP = ReadAloudPreferences;

QString TextToSpeechViewModelError::description() const
{
    return QCoreApplication::translate("TextToSpeechViewModel", "No speech voice is available for %1.").arg(languageCode);
}

TextToSpeechViewModel::TextToSpeechViewModel(TextToSpeechService* service, Settings* defaults, QObject* parent)
    : QObject(parent)
    , m_service(service ? service : &TextToSpeechService::shared())
    , m_defaults(defaults ? defaults : &Settings::standard())
{
    // Assigned directly instead of through the setters, so loading neither emits signals nor
    // writes the values back.
    m_selectedLanguageCode = RP::languageCode.value(*m_defaults);
    const QString storedVoice = RP::voiceIdentifier.value(*m_defaults);
    // A stored voice the service no longer lists is forgotten in the settings too; refreshVoices
    // below then picks a replacement, if the language has voices.
    if (!storedVoice.isEmpty() && voiceExists(storedVoice))
        m_selectedVoiceIdentifier = storedVoice;
    else
        RP::voiceIdentifier.remove(*m_defaults);
    m_speechRate = float(RP::speechRate.value(*m_defaults));
    m_pitchMultiplier = float(RP::pitchMultiplier.value(*m_defaults));
    m_volume = float(RP::volume.value(*m_defaults));
    bindService();
    refreshVoices();
}

QString TextToSpeechViewModel::description(const StartError& error)
{
    if (const auto* own = std::get_if<TextToSpeechViewModelError>(&error))
        return own->description();
    // Relies on StartError holding one of these two error types; std::get would throw for anything
    // else.
    return mirefell::description(std::get<TextToSpeechError>(error));
}

bool TextToSpeechViewModel::voiceExists(const QString& identifier) const
{
    // Searches the voices of all languages, so a match does not mean that the voice fits the
    // selected language.
    for (const auto& v : m_service->allVoices())
        if (v.identifier == identifier)
            return true;
    return false;
}

void TextToSpeechViewModel::bindService()
{
    // Values arrive one turn of the event loop after the engine published them, as the current
    // value does once, right after binding.
    QPointer<TextToSpeechViewModel> self(this);
    // Going idle clears the spoken word before the state is announced, so a listener to
    // playbackStateChanged no longer finds a word to highlight.
    auto applyState = [this](PlaybackState state) {
        if (state == PlaybackState::idle && m_currentWordRange) {
            m_currentWordRange.reset();
            emit currentWordRangeChanged();
        }
        if (state != m_playbackState) {
            m_playbackState = state;
            emit playbackStateChanged();
        }
    };
    auto applyProgress = [this](double value) {
        if (value != m_progress) {
            m_progress = value;
            emit progressChanged();
        }
    };
    auto applySpoken = [this](qint64 value) {
        if (value != m_spokenCharacterCount) {
            m_spokenCharacterCount = value;
            emit spokenCharacterCountChanged();
        }
    };
    auto applyWord = [this](std::optional<TextRange> range) {
        if (range != m_currentWordRange) {
            m_currentWordRange = range;
            emit currentWordRangeChanged();
        }
    };
    // With this object as the context, calls still queued when it is destroyed are dropped instead
    // of running on a dead object.
    connect(m_service, &TextToSpeechService::playbackStateChanged, this, applyState, Qt::QueuedConnection);
    connect(m_service, &TextToSpeechService::progressChanged, this, applyProgress, Qt::QueuedConnection);
    connect(m_service, &TextToSpeechService::spokenCharacterCountChanged, this, applySpoken, Qt::QueuedConnection);
    connect(m_service, &TextToSpeechService::currentWordRangeChanged, this, applyWord, Qt::QueuedConnection);
    connect(m_service, &TextToSpeechService::errorOccurred, this, &TextToSpeechViewModel::errorOccurred, Qt::QueuedConnection);
    // The values are read when this call runs, not when it is queued, so it picks up the service's
    // state at that time. If a queued signal has already delivered the same value, the comparisons
    // above keep it from being announced twice.
    QMetaObject::invokeMethod(this, [this, applyState, applyProgress, applySpoken, applyWord] {
        applyState(m_service->playbackState());
        applyProgress(m_service->progress());
        applySpoken(m_service->spokenCharacterCount());
        applyWord(m_service->currentWordRange());
    }, Qt::QueuedConnection);
}

void TextToSpeechViewModel::refreshVoices()
{
    QList<VoiceOption> options;
    for (const auto& v : m_service->availableVoices(m_selectedLanguageCode))
        options.push_back({v.identifier, v.name, v.languageCode});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort leaves voices whose names compare equal in the service's order. Without that
    // their order could differ between refreshes, and the list would be announced as changed.
    std::stable_sort(options.begin(), options.end(),
                     [&collator](const VoiceOption& a, const VoiceOption& b) { return collator.compare(a.name, b.name) < 0; });
    if (options != m_availableVoices) {
        m_availableVoices = options;
        emit availableVoicesChanged();
    }
    // With nothing to offer, the choice is cleared along with its stored key, and startReading
    // then answers with the missing voice error.
    if (m_availableVoices.isEmpty()) {
        setSelectedVoiceIdentifier(std::nullopt);
        return;
    }
    // A choice that is still on the list is left alone, so a refresh does not override the user.
    if (m_selectedVoiceIdentifier) {
        for (const auto& o : m_availableVoices)
            if (o.id == *m_selectedVoiceIdentifier)
                return;
    }
    for (const auto& v : m_service->allVoices()) {
        if (collator.compare(v.name, QStringLiteral("Samantha")) == 0 && v.languageCode.startsWith(u"en")) {
            setSelectedVoiceIdentifier(v.identifier);
            return;
        }
    }
    // The list cannot be empty here because of the return above; its first entry is the first by
    // name.
    setSelectedVoiceIdentifier(m_availableVoices.front().id);
}

void TextToSpeechViewModel::refreshPreferencesFromDefaults()
{
    const QString language = RP::languageCode.value(*m_defaults);
    if (language != m_selectedLanguageCode)
        setSelectedLanguageCode(language);
    const QString voice = RP::voiceIdentifier.value(*m_defaults);
    if (!voice.isEmpty() && voiceExists(voice) && std::optional<QString>(voice) != m_selectedVoiceIdentifier)
        setSelectedVoiceIdentifier(voice);
    // The stored double is narrowed before comparing because the field is a float. A value written
    // by the setter therefore reads back as equal, and a stored 0.1 does not look changed each
    // time.
    if (const float v = float(RP::speechRate.value(*m_defaults)); v != m_speechRate)
        setSpeechRate(v);
    if (const float v = float(RP::pitchMultiplier.value(*m_defaults)); v != m_pitchMultiplier)
        setPitchMultiplier(v);
    // An out-of-range setting is corrected by the setter: a stored 3.0 with the field at 1.0 is
    // clamped to 1.0 and written back, without a signal.
    if (const float v = float(RP::volume.value(*m_defaults)); v != m_volume)
        setVolume(v);
}

std::optional<TextToSpeechViewModel::StartError> TextToSpeechViewModel::startReading(const QString& text, int from)
{
    // Picks up preferences changed elsewhere since the last reading, so they apply from this start
    // on. An empty result means the service accepted the text.
    refreshPreferencesFromDefaults();
    const TextToSpeechService::Configuration configuration(m_selectedLanguageCode, m_selectedVoiceIdentifier,
                                                           m_speechRate, m_pitchMultiplier, m_volume);
    if (!m_selectedVoiceIdentifier && m_availableVoices.isEmpty())
        return StartError(TextToSpeechViewModelError{m_selectedLanguageCode});
    if (const auto error = m_service->start(text, from, configuration))
        return StartError(*error);
    return std::nullopt;
}

void TextToSpeechViewModel::pause() { m_service->pause(); }
void TextToSpeechViewModel::resume() { m_service->resume(); }
void TextToSpeechViewModel::stop() { m_service->stop(false); }

void TextToSpeechViewModel::togglePauseResume()
{
    // In any state other than paused or speaking, nothing happens. The state tested is the
    // mirrored one, which trails the service by one turn of the event loop.
    if (isPaused())
        resume();
    else if (m_playbackState == PlaybackState::speaking)
        pause();
}

void TextToSpeechViewModel::setSelectedLanguageCode(const QString& code)
{
    const bool changed = code != m_selectedLanguageCode;
    m_selectedLanguageCode = code;
    RP::languageCode.setValue(*m_defaults, code);
    // Announced before the voices are refreshed, so a listener still sees the previous language's
    // list here; availableVoicesChanged follows if the list differs.
    if (changed)
        emit selectedLanguageCodeChanged();
    refreshVoices();
}

void TextToSpeechViewModel::setSelectedVoiceIdentifier(const std::optional<QString>& identifier)
{
    const bool changed = identifier != m_selectedVoiceIdentifier;
    m_selectedVoiceIdentifier = identifier;
    // No choice is stored as a missing key, which the constructor reads as having no saved voice.
    if (identifier)
        RP::voiceIdentifier.setValue(*m_defaults, *identifier);
    else
        RP::voiceIdentifier.remove(*m_defaults);
    if (changed)
        emit selectedVoiceIdentifierChanged();
}

namespace {
// Stores the value, clamped, in the field and under its key; true when the field changed.
bool assignClamped(float& field, float value, float low, float high, Settings* defaults,
                   const Preference<double>& preference)
{
    // The comparison uses the clamped value: asking for volume 1.4 when it is already 1.0 stores
    // 1.0 again and reports no change.
    const float clamped = std::clamp(value, low, high);
    const bool changed = clamped != field;
    field = clamped;
    preference.setValue(*defaults, double(clamped));
    return changed;
}
} // namespace

void TextToSpeechViewModel::setSpeechRate(float rate)
{
    if (assignClamped(m_speechRate, rate, SpeechRate::minimum, SpeechRate::maximum, m_defaults, RP::speechRate))
        emit speechRateChanged();
}

void TextToSpeechViewModel::setPitchMultiplier(float pitch)
{
    // The pitch is kept between half and double the normal value of 1.
    if (assignClamped(m_pitchMultiplier, pitch, 0.5f, 2.0f, m_defaults, RP::pitchMultiplier))
        emit pitchMultiplierChanged();
}

void TextToSpeechViewModel::setVolume(float volume)
{
    if (assignClamped(m_volume, volume, 0.0f, 1.0f, m_defaults, RP::volume))
        emit volumeChanged();
}

} // namespace mirefell
