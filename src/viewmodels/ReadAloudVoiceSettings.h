#pragma once
// The read-aloud voice settings: the language and voice read aloud and exported narration use,
// the speaking speed on a scale of eleven named steps, and a short sample of the chosen voice.
// The three settings keys are read live and written only when the author changes a control.
//
// The sample plays on a synthesizer of its own; the preview counts as playing until 4 seconds
// after a sample starts. Each sample's 4-second reset runs to its end whatever follows: a stop
// or a newer sample does not cancel it, so the flag clears 4 seconds after the earliest sample
// still counting, while the synthesizer speaks the queued samples in order.

#include "platform/Clock.h"
#include "platform/TaskScope.h"
#include "platform/speech/SpeechTypes.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class Settings;
class SpeechSynthesizer;

struct SpeechRateTick {
    QString label;
    double position = 0;
    bool operator==(const SpeechRateTick&) const = default;
};

class ReadAloudVoiceSettings : public QObject {
    Q_OBJECT
public:
    static constexpr double minimumRate = SpeechRate::minimum;
    static constexpr double maximumRate = SpeechRate::maximum;
    static constexpr int previewMilliseconds = 4000;

    // `voices` lists the installed voices; `previewSynthesizer` makes the sample's synthesizer
    // when the first sample plays (it lives as long as this object); `clock` times the sample.
    ReadAloudVoiceSettings(Settings& settings, std::function<QList<SpeechVoice>()> voices,
                           std::function<std::unique_ptr<SpeechSynthesizer>()> previewSynthesizer,
                           Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~ReadAloudVoiceSettings() override;

    static const std::vector<SpeechRateTick>& speechRateTicks();
    // The position of a rate on the scale, 0 to 1.
    static double position(double rate);
    static int speechRatePercentage(double rate);
    static SpeechRateTick nearestSpeechRateTick(double rate);
    // The language's name in the author's locale, or the code itself.
    static QString languageDisplayName(const QString& code);
    // The ordinary order of strings: Unicode code points of the canonically composed texts.
    static bool ordinaryLess(const QString& a, const QString& b);

    QString languageCode() const;
    QString voiceIdentifier() const;
    double speechRate() const;

    QStringList availableTTSLanguageCodes() const;
    QList<SpeechVoice> availableTTSVoices() const;

    // Changes made by the author's controls.
    void setLanguageCode(const QString& code); // then keeps the voice within the language
    void setVoiceIdentifier(const QString& identifier);
    // Stores the rate of the tick nearest to `value`.
    void setSpeechRateSliderValue(double value);

    void ensureValidTTSVoiceSelection();
    std::optional<SpeechRateTick> currentSpeechRateTick() const;
    QString speechRateReadout() const;
    QString speechRateAccessibilityValue() const;

    bool isPreviewing() const { return m_isPreviewing; }
    // Starts the sample, or stops the one playing.
    void previewCurrentVoice();
    // The page left the screen: the sample stops at once, without an announcement.
    void stopPreviewSilently();
    // The utterance the next sample speaks.
    SpeechUtterance previewUtterance() const;

signals:
    void previewingChanged(bool previewing);
    // A sentence for assistive technologies.
    void announcement(const QString& message);

private:
    void setPreviewing(bool previewing);
    // Ends the sample `sample` when its time is up, unless a newer one started or it was stopped.
    QCoro::Task<void> endPreviewLater();

    Settings& m_settings;
    std::function<QList<SpeechVoice>()> m_voices;
    std::function<std::unique_ptr<SpeechSynthesizer>()> m_makeSynthesizer;
    std::unique_ptr<SpeechSynthesizer> m_synthesizer;
    Clock& m_clock;
    quint64 m_nextUtterance = 1;
    TaskScope m_scope;
    bool m_isPreviewing = false;
};

} // namespace mirefell
