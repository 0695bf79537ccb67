/*
 * Turns text into speech samples through espeak-ng, whose state is global to the process, so
 * queries and syntheses take turns on one mutex and start the library on first use. A synthesis
 * sets voice and parameters, publishes its sink, stop flag and text map through a global pointer
 * and blocks in espeak_Synth. Meanwhile the library calls back with blocks of samples and events,
 * which become UTF-16 word ranges for the sink. The voice list is read once, at that first start.
 */
#include "platform/speech/EspeakEngine.h"

#include <espeak-ng/speak_lib.h>

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {

// The synthesis in progress; set and read only while the engine's mutex is held.
struct ActiveSynthesis {
    // These pointers are borrowed from the arguments and locals of synthesize(), which outlive the
    // blocking espeak_Synth call.
    const EspeakEngine::Sink* sink = nullptr;
    const std::atomic_bool* stop = nullptr;
    const std::vector<int>* offsets = nullptr; // code point -> UTF-16 offset
    const QString* text = nullptr;
    bool stopped = false;
    std::vector<SpeechWordEvent> words;
};
ActiveSynthesis* g_active = nullptr;

// Runs inside espeak_Synth, on the thread that called it. Returning 0 lets the synthesis go on; 1
// ends it.
int synthCallback(short* wav, int count, espeak_EVENT* events)
{
    ActiveSynthesis* active = g_active;
    if (!active)
        return 1;
    // The flag carries no other data with it, so relaxed order is enough. A stop takes effect at
    // the next block.
    if (active->stop && active->stop->load(std::memory_order_relaxed)) {
        active->stopped = true;
        return 1;
    }
    active->words.clear();
    const auto& offsets = *active->offsets;
    // The last offset is the text's length, so there is one code point fewer than entries. An
    // empty text gives 0, and the clamps below then drop its words.
    const int points = int(offsets.size()) - 1;
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type != espeakEVENT_WORD || e->length <= 0)
            continue;
        // Positions count code points from 1; clamp what lies past the text.
        const int first = std::clamp(e->text_position - 1, 0, points);
        const int last = std::clamp(first + e->length, first, points);
        if (last <= first)
            continue;
        // For "😀 cat" the offsets are 0, 2, 3, 4, 5, 6. A word at position 3 with length 3 gives
        // first 2 and last 5, so location 3 and length 3.
        const int location = offsets[size_t(first)];
        const int length = offsets[size_t(last)] - location;
        // The engine sometimes reports the space after an emoji or a symbol as a word.
        if (QStringView(*active->text).mid(location, length).trimmed().isEmpty())
            continue;
        active->words.push_back({location, length, qint64(e->sample)});
    }
    // Words that arrive without samples still go to the sink, with a count of 0.
    if (count <= 0 && active->words.empty())
        return 0;
    if (!(*active->sink)(reinterpret_cast<const qint16*>(wav), std::max(count, 0), active->words)) {
        active->stopped = true;
        return 1;
    }
    return 0;
}

// "en-us" -> "en-US", "en-gb-x-rp" -> "en-GB-x-rp", "sr-latn" -> "sr-Latn".
QString languageTag(const QString& espeakLanguage)
{
    QStringList parts = espeakLanguage.split(u'-');
    bool privateUse = false;
    for (int i = 0; i < parts.size(); ++i) {
        QString& p = parts[i];
        if (i == 0 || privateUse) {
            p = p.toLower();
        } else if (p.compare(u"x", Qt::CaseInsensitive) == 0) {
            // What follows an x is private, so "rp" is not taken for a region and stays in lower
            // case.
            privateUse = true;
            p = p.toLower();
        } else if (p.size() == 2) {
            p = p.toUpper();
        } else if (p.size() == 4) {
            p = p.left(1).toUpper() + p.mid(1).toLower();
        } else {
            p = p.toLower();
        }
    }
    return parts.join(u'-');
}

// Two straight lines meet at 0.5, the normal speed. With espeak-ng's 80, 175 and 450 words a
// minute, 0.25 gives 127.5, rounded to 128, and 0.75 gives 312.5, rounded to 313.
int espeakRate(float rate)
{
    const float r = std::clamp(rate, SpeechRate::minimum, SpeechRate::maximum);
    const double wpm = r <= 0.5f ? espeakRATE_MINIMUM + (espeakRATE_NORMAL - espeakRATE_MINIMUM) * (r / 0.5)
                                 : espeakRATE_NORMAL + (espeakRATE_MAXIMUM - espeakRATE_NORMAL) * ((r - 0.5) / 0.5);
    return int(std::lround(wpm));
}

} // namespace

// "a😀b" gives 0, 1, 3, 4. A surrogate without its partner counts as one code point.
std::vector<int> codePointOffsets(const QString& text)
{
    std::vector<int> offsets;
    offsets.reserve(size_t(text.size()) + 1);
    const int n = int(text.size());
    for (int i = 0; i < n;) {
        offsets.push_back(i);
        const bool pair = text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate();
        i += pair ? 2 : 1;
    }
    offsets.push_back(n);
    return offsets;
}

EspeakEngine& EspeakEngine::shared()
{
    static EspeakEngine engine;
    return engine;
}

bool EspeakEngine::initializeLocked()
{
    if (m_initialized)
        return m_available;
    // Set before the attempt, so a failed start is remembered and not tried again.
    m_initialized = true;
    // Synchronous output makes the callback run before espeak_Synth returns, which lets g_active
    // point at a local. The 200 is the block length in milliseconds, and DONT_EXIT has a failure
    // returned instead of ending the process.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        m_error = QStringLiteral("The speech engine could not be started.");
        return false;
    }
    m_sampleRate = rate;
    espeak_SetSynthCallback(synthCallback);
    for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
        const espeak_VOICE* voice = *v;
        // `languages` is a list of (priority byte, name, NUL), ended by a zero byte.
        const char* first = voice->languages ? voice->languages + 1 : "";
        m_voices.push_back({QString::fromUtf8(voice->identifier ? voice->identifier : ""),
                            QString::fromUtf8(voice->name ? voice->name : ""), languageTag(QString::fromUtf8(first))});
    }
    if (m_voices.isEmpty()) {
        m_error = QStringLiteral("No speech voices are installed.");
        return false;
    }
    m_available = true;
    return true;
}

bool EspeakEngine::isAvailable()
{
    std::lock_guard lock(m_mutex);
    return initializeLocked();
}

QString EspeakEngine::errorString()
{
    std::lock_guard lock(m_mutex);
    initializeLocked();
    return m_error;
}

int EspeakEngine::sampleRate()
{
    std::lock_guard lock(m_mutex);
    initializeLocked();
    return m_sampleRate;
}

QList<SpeechVoice> EspeakEngine::voices()
{
    std::lock_guard lock(m_mutex);
    initializeLocked();
    return m_voices;
}

// An identifier that is not installed falls through to the language, as if none had been given.
std::optional<SpeechVoice> EspeakEngine::voice(const std::optional<QString>& identifier, const QString& languageCode)
{
    const QList<SpeechVoice> all = voices();
    if (identifier) {
        for (const auto& v : all)
            if (v.identifier == *identifier)
                return v;
    }
    for (const auto& v : all)
        if (v.languageCode.compare(languageCode, Qt::CaseInsensitive) == 0)
            return v;
    // With "en-AU" asked for and no such voice, the first "en" voice is taken, whatever its
    // region.
    const QString primary = languageCode.section(u'-', 0, 0);
    for (const auto& v : all)
        if (!primary.isEmpty() && v.languageCode.section(u'-', 0, 0).compare(primary, Qt::CaseInsensitive) == 0)
            return v;
    return std::nullopt;
}

EspeakEngine::Result EspeakEngine::synthesize(const SpeechUtterance& utterance, const Sink& sink,
                                              const std::atomic_bool* stop)
{
    // Looked up before locking, because voice() takes the same mutex through voices() and the
    // mutex is not recursive.
    const auto chosen = voice(utterance.voiceIdentifier, utterance.languageCode);
    std::lock_guard lock(m_mutex);
    if (!initializeLocked())
        return Result::failed;
    if (chosen)
        espeak_SetVoiceByFile(chosen->identifier.toUtf8().constData());
    espeak_SetParameter(espeakRATE, espeakRate(utterance.rate), 0);
    // A multiplier of 1.0 gives pitch 50, 0.5 gives 25 and 2.0 gives 100.
    espeak_SetParameter(espeakPITCH, int(std::lround(std::clamp(utterance.pitchMultiplier, 0.5f, 2.0f) * 50.0f)), 0);
    espeak_SetParameter(espeakVOLUME, int(std::lround(std::clamp(utterance.volume, 0.0f, 1.0f) * 100.0f)), 0);

    const std::vector<int> offsets = codePointOffsets(utterance.text);
    const QByteArray utf8 = utterance.text.toUtf8();
    ActiveSynthesis active;
    active.sink = &sink;
    active.stop = stop;
    active.offsets = &offsets;
    active.text = &utterance.text;
    g_active = &active;
    const espeak_ERROR error = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                            espeakCHARS_UTF8, nullptr, nullptr);
    g_active = nullptr;
    // Checked before the error code, so a stop is not reported as a failure. A stop set after the
    // last callback goes unnoticed and the result is finished.
    if (active.stopped)
        return Result::stopped;
    return error == EE_OK ? Result::finished : Result::failed;
}

} // namespace mirefell
