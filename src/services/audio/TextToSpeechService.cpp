/*
 * Reads a text aloud by cutting it into chunks, queueing each as an utterance on a speech
 * synthesizer and turning the synthesizer's reports into signals for state, position, progress and
 * current word. start() records the document offset of each chunk under its utterance id; the
 * report handlers use that map to translate positions within an utterance into document positions.
 * Entries leave the map as utterances finish or are cancelled, and an empty map marks the end of
 * the reading.
 */
#include "services/audio/TextToSpeechService.h"

#include "platform/speech/EspeakSpeechSynthesizer.h"
#include "services/audio/SpeechChunker.h"

#include <QCoreApplication>

namespace mirefell {

QString description(TextToSpeechError error)
{
    switch (error) {
    case TextToSpeechError::emptyText:
        return QCoreApplication::translate("TextToSpeechService", "There is no text to read aloud.");
    case TextToSpeechError::invalidStartIndex:
        return QCoreApplication::translate("TextToSpeechService", "The reading position is outside the document range.");
    }
    return {};
}

// Rate, pitch and volume are clamped here, so a volume of 1.5 passed in becomes 1.0 without an
// error.
TextToSpeechConfiguration::TextToSpeechConfiguration(QString languageCode_, std::optional<QString> voiceIdentifier_,
                                                  float rate_, float pitchMultiplier_, float volume_)
    : languageCode(std::move(languageCode_))
    , voiceIdentifier(std::move(voiceIdentifier_))
    , rate(std::clamp(rate_, SpeechRate::minimum, SpeechRate::maximum))
    , pitchMultiplier(std::clamp(pitchMultiplier_, 0.5f, 2.0f))
    , volume(std::clamp(volume_, 0.0f, 1.0f))
{
}

SpeechUtterance TextToSpeechConfiguration::utterance(const QString& text) const
{
    SpeechUtterance u;
    u.text = text;
    u.voiceIdentifier = voiceIdentifier;
    u.languageCode = languageCode;
    u.rate = rate;
    u.pitchMultiplier = pitchMultiplier;
    u.volume = volume;
    return u;
}

TextToSpeechService& TextToSpeechService::shared()
{
    // Created on first use and never deleted, so its destructor does not run during program exit.
    static auto* engine = new TextToSpeechService(new EspeakSpeechSynthesizer);
    return *engine;
}

TextToSpeechService::TextToSpeechService(SpeechSynthesizer* synthesizer, QObject* parent)
    : QObject(parent), m_synthesizer(synthesizer)
{
    qRegisterMetaType<PlaybackState>();
    qRegisterMetaType<std::optional<TextRange>>();
    // The service becomes the parent and so deletes the synthesizer with itself. The pointer must
    // not be null.
    m_synthesizer->setParent(this);
    // Reports come on the synthesizer's threads; they are handled on this engine's thread.
    connect(m_synthesizer, &SpeechSynthesizer::utteranceStarted, this, &TextToSpeechService::onStarted, Qt::QueuedConnection);
    connect(m_synthesizer, &SpeechSynthesizer::willSpeakRange, this, &TextToSpeechService::onWord, Qt::QueuedConnection);
    connect(m_synthesizer, &SpeechSynthesizer::utteranceFinished, this, &TextToSpeechService::onFinished, Qt::QueuedConnection);
    connect(m_synthesizer, &SpeechSynthesizer::utteranceCancelled, this, &TextToSpeechService::onCancelled, Qt::QueuedConnection);
    connect(m_synthesizer, &SpeechSynthesizer::speakingFailed, this, &TextToSpeechService::onFailed, Qt::QueuedConnection);
}

TextToSpeechService::~TextToSpeechService() = default;

// Like the other publish functions, this stores the value before emitting, so a slot that reads
// the service sees the new value. The signal is sent even when the value is unchanged.
void TextToSpeechService::publishState(PlaybackState state)
{
    m_playbackState = state;
    emit playbackStateChanged(state);
}

void TextToSpeechService::publishProgress(double value)
{
    m_progress = value;
    emit progressChanged(value);
}

void TextToSpeechService::publishSpoken(qint64 value)
{
    m_spokenCharacterCount = value;
    emit spokenCharacterCountChanged(value);
}

void TextToSpeechService::publishWord(std::optional<TextRange> range)
{
    m_currentWordRange = range;
    emit currentWordRangeChanged(range);
}

std::optional<TextToSpeechError> TextToSpeechService::start(const QString& text, int from,
                                                             const Configuration& configuration)
{
    // Both argument checks come before stop(), so a call refused here leaves a running reading
    // alone.
    if (text.trimmed().isEmpty())
        return TextToSpeechError::emptyText;
    if (from < 0 || from > text.size())
        return TextToSpeechError::invalidStartIndex;
    stop(true);
    const auto chunks = SpeechChunker::chunks(text.mid(from), from, maxChunkLength);
    // A start index at the very end, or with only white space after it, passes the checks above
    // but yields no chunks. The earlier reading has been stopped by then.
    if (chunks.empty())
        return TextToSpeechError::emptyText;
    m_baseStartIndex = from;
    m_totalCharacterCount = int(text.size());
    publishSpoken(from);
    publishProgress(text.isEmpty() ? 0.0 : double(from) / double(text.size()));
    publishState(PlaybackState::speaking);
    for (const auto& chunk : chunks) {
        const quint64 id = m_nextUtteranceId++;
        // Chunk offsets already count from the start of the document because `from` was given as
        // the base: with from = 200, the first chunk starts at 200 or later. Ids continue across
        // readings, so a late cancel report cannot erase an entry of a newer one.
        m_chunkOffsetsByUtterance[id] = chunk.startOffset;
        m_synthesizer->speak(id, configuration.utterance(chunk.text));
    }
    return std::nullopt;
}

// Without resetProgress the spoken count, progress and total stay, so the position reached can
// still be read afterwards.
void TextToSpeechService::stop(bool resetProgress)
{
    publishState(PlaybackState::idle);
    publishWord(std::nullopt);
    m_chunkOffsetsByUtterance.clear();
    m_synthesizer->stopSpeaking();
    if (resetProgress) {
        publishSpoken(0);
        publishProgress(0);
        m_baseStartIndex = 0;
        m_totalCharacterCount = 0;
    }
}

void TextToSpeechService::pause()
{
    if (m_playbackState != PlaybackState::speaking)
        return;
    publishState(PlaybackState::paused);
    // Paused is announced before the synthesizer is asked. If it refuses, the state is set back
    // through the event loop, and only if it is still paused by then, since another call may have
    // changed it in between.
    if (!m_synthesizer->pauseSpeaking()) {
        QMetaObject::invokeMethod(this, [this] {
            if (m_playbackState == PlaybackState::paused)
                publishState(PlaybackState::speaking);
        }, Qt::QueuedConnection);
    }
}

void TextToSpeechService::resume()
{
    if (m_playbackState != PlaybackState::paused && m_playbackState != PlaybackState::interrupted)
        return;
    publishState(PlaybackState::speaking);
    // Mirrors pause(): a refusal falls back to paused, also when the state was interrupted before.
    if (!m_synthesizer->continueSpeaking()) {
        QMetaObject::invokeMethod(this, [this] {
            if (m_playbackState == PlaybackState::speaking)
                publishState(PlaybackState::paused);
        }, Qt::QueuedConnection);
    }
}

QList<SpeechVoice> TextToSpeechService::allVoices() const
{
    return m_synthesizer->voices();
}

QList<SpeechVoice> TextToSpeechService::availableVoices(const std::optional<QString>& languageCode) const
{
    const QList<SpeechVoice> all = allVoices();
    if (!languageCode || languageCode->isEmpty())
        return all;
    QList<SpeechVoice> result;
    // The codes must match exactly, so "en" does not find a voice listed as "en-US".
    for (const auto& v : all)
        if (v.languageCode == *languageCode)
            result.push_back(v);
    return result;
}

int TextToSpeechService::chunkOffset(quint64 id) const
{
    const auto it = m_chunkOffsetsByUtterance.find(id);
    // An id no longer in the map counts from where the reading began.
    return it != m_chunkOffsetsByUtterance.end() ? it->second : m_baseStartIndex;
}

void TextToSpeechService::updateProgress(quint64 id, int utteranceLength, std::optional<int> characterLocation)
{
    if (m_totalCharacterCount < 1) {
        publishProgress(0);
        return;
    }
    // A location means that the reading has reached that point of the utterance; none means that
    // all of it was spoken. A chunk at offset 200 with location 50 in a text of 1000 gives a count
    // of 250 and progress 0.25.
    const qint64 advance = characterLocation.value_or(utteranceLength);
    // The count must be published first, because the progress below is computed from the stored
    // member.
    publishSpoken(std::min<qint64>(chunkOffset(id) + advance, m_totalCharacterCount));
    publishProgress(std::min(double(m_spokenCharacterCount) / double(m_totalCharacterCount), 1.0));
}

void TextToSpeechService::onStarted(quint64 id, int length)
{
    if (m_playbackState != PlaybackState::speaking)
        publishState(PlaybackState::speaking);
    updateProgress(id, length, 0);
}

void TextToSpeechService::onWord(quint64 id, int location, int rangeLength, int length)
{
    publishWord(TextRange{chunkOffset(id) + location, rangeLength});
    updateProgress(id, length, location);
}

void TextToSpeechService::onFinished(quint64 id, int length)
{
    // This must run before the erase, since it looks up the chunk's offset by id.
    updateProgress(id, length, std::nullopt);
    m_chunkOffsetsByUtterance.erase(id);
    // While paused or interrupted, the state is kept even if the last utterance has ended.
    if (m_chunkOffsetsByUtterance.empty() && m_playbackState != PlaybackState::paused
        && m_playbackState != PlaybackState::interrupted) {
        publishState(PlaybackState::idle);
        // Chunks are trimmed, so the last one can end short of the total: with 3 trailing line
        // breaks in 1000 characters, progress stops at 0.997 until it is completed here.
        publishProgress(1.0);
        publishSpoken(m_totalCharacterCount);
    }
}

void TextToSpeechService::onCancelled(quint64 id)
{
    // Cancelled text was not fully spoken, so count and progress stay as they are.
    m_chunkOffsetsByUtterance.erase(id);
    if (m_chunkOffsetsByUtterance.empty() && m_playbackState != PlaybackState::paused
        && m_playbackState != PlaybackState::interrupted)
        publishState(PlaybackState::idle);
}

void TextToSpeechService::onFailed(const QString& message)
{
    // Nothing queued will be heard: end the reading where it stands.
    m_chunkOffsetsByUtterance.clear();
    publishState(PlaybackState::idle);
    publishWord(std::nullopt);
    // Emitted last, so that a slot finds the service already idle and without a current word.
    emit errorOccurred(message);
}

} // namespace mirefell
