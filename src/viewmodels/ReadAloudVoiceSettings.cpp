#include "viewmodels/ReadAloudVoiceSettings.h"

#include "platform/Settings.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "platform/preferences/ReadAloudPreferences.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <unicode/uloc.h>
#include <cmath>

namespace mirefell {

ReadAloudVoiceSettings::ReadAloudVoiceSettings(Settings& settings, std::function<QList<SpeechVoice>()> voices,
                                               std::function<std::unique_ptr<SpeechSynthesizer>()> previewSynthesizer,
                                               Clock& clock, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_voices(std::move(voices)),
      m_makeSynthesizer(std::move(previewSynthesizer)),
      m_clock(clock)
{
}

ReadAloudVoiceSettings::~ReadAloudVoiceSettings()
{
    if (m_synthesizer)
        m_synthesizer->stopSpeaking();
}

const std::vector<SpeechRateTick>& ReadAloudVoiceSettings::speechRateTicks()
{
    static const std::vector<SpeechRateTick> ticks{
        {tr("Very Slow"), 0.0}, {tr("Slower"), 0.1}, {tr("Slow"), 0.2},   {tr("Easy"), 0.3},
        {tr("Relaxed"), 0.4},   {tr("Normal"), 0.5}, {tr("Brisk"), 0.6},  {tr("Lively"), 0.7},
        {tr("Fast"), 0.8},      {tr("Faster"), 0.9}, {tr("Very Fast"), 1.0},
    };
    return ticks;
}

double ReadAloudVoiceSettings::position(double rate)
{
    const double span = maximumRate - minimumRate;
    if (span <= 0)
        return 0;
    return std::clamp((rate - minimumRate) / span, 0.0, 1.0);
}

int ReadAloudVoiceSettings::speechRatePercentage(double rate)
{
    return int(std::round(position(rate) * 100));
}

SpeechRateTick ReadAloudVoiceSettings::nearestSpeechRateTick(double rate)
{
    const double at = position(rate);
    const auto& ticks = speechRateTicks();
    const SpeechRateTick* best = &ticks.front();
    for (const SpeechRateTick& tick : ticks)
        if (std::abs(tick.position - at) < std::abs(best->position - at))
            best = &tick;
    return *best;
}

bool ReadAloudVoiceSettings::ordinaryLess(const QString& a, const QString& b)
{
    // Code points of the composed forms: canonically equal spellings ("e" + combining mark and
    // the precomposed letter) sort alike, and characters beyond the basic plane sort after all
    // of it, as their values say, not as their UTF-16 halves would.
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

QString ReadAloudVoiceSettings::languageDisplayName(const QString& code)
{
    // The full name in the author's own language, variant and private-use parts included, so
    // "en-GB" and "en-GB-scotland" read apart; the code itself when no name is known.
    const QByteArray tag = code.toUtf8();
    char canonical[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_forLanguageTag(tag.constData(), canonical, sizeof canonical, nullptr, &status);
    if (U_FAILURE(status) || !*canonical)
        return code;
    const QByteArray display = QLocale().name().toUtf8();
    // A language ICU has no name for comes back as its own code: then there is no name at all.
    char language[ULOC_LANG_CAPACITY] = {};
    UChar languageName[128] = {};
    status = U_ZERO_ERROR;
    const int32_t languageLength = uloc_getLanguage(canonical, language, sizeof language, &status);
    const int32_t languageNameLength = uloc_getDisplayLanguage(canonical, display.constData(), languageName, 128, &status);
    if (U_FAILURE(status) || languageLength <= 0 || languageNameLength <= 0
        || QString(reinterpret_cast<const QChar*>(languageName), languageNameLength)
                   .compare(QLatin1String(language, languageLength), Qt::CaseInsensitive) == 0)
        return code;
    UChar name[256] = {};
    status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayName(canonical, display.constData(), name, 256, &status);
    if (U_FAILURE(status) || length <= 0 || length >= 256)
        return code;
    return QString(reinterpret_cast<const QChar*>(name), length);
}

QString ReadAloudVoiceSettings::languageCode() const
{
    return ReadAloudPreferences::languageCode.value(m_settings);
}

QString ReadAloudVoiceSettings::voiceIdentifier() const
{
    return ReadAloudPreferences::voiceIdentifier.value(m_settings);
}

double ReadAloudVoiceSettings::speechRate() const
{
    return ReadAloudPreferences::speechRate.value(m_settings);
}

QStringList ReadAloudVoiceSettings::availableTTSLanguageCodes() const
{
    QStringList codes;
    QSet<QString> seen;
    for (const SpeechVoice& voice : m_voices ? m_voices() : QList<SpeechVoice>{})
        if (!seen.contains(voice.languageCode)) {
            seen.insert(voice.languageCode);
            codes.push_back(voice.languageCode);
        }
    std::stable_sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) {
        return ordinaryLess(languageDisplayName(a), languageDisplayName(b));
    });
    if (codes.isEmpty())
        codes.push_back(QStringLiteral("en-US"));
    return codes;
}

QList<SpeechVoice> ReadAloudVoiceSettings::availableTTSVoices() const
{
    const QString language = languageCode();
    QList<SpeechVoice> voices;
    for (const SpeechVoice& voice : m_voices ? m_voices() : QList<SpeechVoice>{})
        if (voice.languageCode == language)
            voices.push_back(voice);
    std::stable_sort(voices.begin(), voices.end(),
                     [](const SpeechVoice& a, const SpeechVoice& b) { return ordinaryLess(a.name, b.name); });
    return voices;
}

void ReadAloudVoiceSettings::setLanguageCode(const QString& code)
{
    const bool changes = code != languageCode();
    if (!changes && ReadAloudPreferences::languageCode.isStored(m_settings))
        return;
    ReadAloudPreferences::languageCode.setValue(m_settings, code);
    // Picking the language already in effect keeps the voice as it is: only a new language
    // can leave the stored voice belonging to another one.
    if (changes)
        ensureValidTTSVoiceSelection();
}

void ReadAloudVoiceSettings::setVoiceIdentifier(const QString& identifier)
{
    ReadAloudPreferences::voiceIdentifier.setValue(m_settings, identifier);
}

void ReadAloudVoiceSettings::setSpeechRateSliderValue(double value)
{
    const SpeechRateTick tick = nearestSpeechRateTick(value);
    ReadAloudPreferences::speechRate.setValue(m_settings, minimumRate + tick.position * (maximumRate - minimumRate));
}

void ReadAloudVoiceSettings::ensureValidTTSVoiceSelection()
{
    const QList<SpeechVoice> voices = availableTTSVoices();
    const QString stored = voiceIdentifier();
    for (const SpeechVoice& voice : voices)
        if (voice.identifier == stored)
            return;
    ReadAloudPreferences::voiceIdentifier.setValue(m_settings, voices.isEmpty() ? QString() : voices.front().identifier);
}

std::optional<SpeechRateTick> ReadAloudVoiceSettings::currentSpeechRateTick() const
{
    const double at = position(speechRate());
    for (const SpeechRateTick& tick : speechRateTicks())
        if (std::abs(tick.position - at) < 0.001)
            return tick;
    return std::nullopt;
}

QString ReadAloudVoiceSettings::speechRateReadout() const
{
    const auto tick = currentSpeechRateTick();
    return (tick ? tick->label : tr("Custom")) + QStringLiteral(" - ")
           + QString::number(speechRatePercentage(speechRate())) + u'%';
}

QString ReadAloudVoiceSettings::speechRateAccessibilityValue() const
{
    const auto tick = currentSpeechRateTick();
    return (tick ? tick->label : tr("Custom")) + QStringLiteral(", ")
           + QString::number(speechRatePercentage(speechRate())) + tr(" percent");
}

SpeechUtterance ReadAloudVoiceSettings::previewUtterance() const
{
    SpeechUtterance utterance;
    utterance.text = tr("This is how your selected voice sounds.");
    utterance.languageCode = languageCode();
    // A stored voice that is not installed falls back to the voice of the language.
    const QString identifier = voiceIdentifier();
    if (!identifier.isEmpty() && m_voices) {
        for (const SpeechVoice& voice : m_voices())
            if (voice.identifier == identifier)
                utterance.voiceIdentifier = identifier;
    }
    utterance.rate = float(std::clamp(speechRate(), minimumRate, maximumRate));
    return utterance;
}

void ReadAloudVoiceSettings::previewCurrentVoice()
{
    if (m_isPreviewing) {
        if (m_synthesizer)
            m_synthesizer->stopSpeaking();
        setPreviewing(false);
        emit announcement(tr("Voice preview stopped."));
        return;
    }
    if (!m_synthesizer && m_makeSynthesizer)
        m_synthesizer = m_makeSynthesizer();
    const SpeechUtterance utterance = previewUtterance();
    setPreviewing(true);
    emit announcement(tr("Voice preview playing."));
    // Handed over as it is: the synthesizer queues it behind a longer earlier sample still
    // being spoken.
    if (m_synthesizer)
        m_synthesizer->speak(m_nextUtterance++, utterance);
    endPreviewLater();
}

// Every sample clears the flag 4 s after its own start; neither a stop nor a later sample
// cancels this, so an earlier sample's reset also ends the flag of a later one.
QCoro::Task<void> ReadAloudVoiceSettings::endPreviewLater()
{
    co_await m_scope(m_clock.sleep(std::chrono::milliseconds(previewMilliseconds)));
    setPreviewing(false);
}

void ReadAloudVoiceSettings::stopPreviewSilently()
{
    if (m_synthesizer)
        m_synthesizer->stopSpeaking();
    setPreviewing(false);
}

void ReadAloudVoiceSettings::setPreviewing(bool previewing)
{
    if (m_isPreviewing == previewing)
        return;
    m_isPreviewing = previewing;
    emit previewingChanged(previewing);
}

} // namespace mirefell
