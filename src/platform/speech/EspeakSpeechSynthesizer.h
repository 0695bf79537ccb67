#pragma once
// The speech synthesizer of the application: espeak-ng makes each utterance's samples and word
// positions on a synthesis thread, and a QAudioSink on an audio thread plays them, reporting
// each word when its sound is reached. Synthesis runs at most two utterances ahead of playback,
// so memory stays small however long the text.

#include "platform/speech/SpeechSynthesizer.h"

#include <memory>

namespace mirefell {

class EspeakSpeechSynthesizer final : public SpeechSynthesizer {
    Q_OBJECT
public:
    explicit EspeakSpeechSynthesizer(QObject* parent = nullptr);
    ~EspeakSpeechSynthesizer() override;

    void speak(quint64 utteranceId, const SpeechUtterance& utterance) override;
    bool pauseSpeaking() override;
    bool continueSpeaking() override;
    void stopSpeaking() override;
    QList<SpeechVoice> voices() const override;

    // The text shown when no sound device can play speech.
    static QString noOutputDeviceMessage();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace mirefell
