#pragma once
// A speech synthesizer driven by hand: it records what it is asked, and the test reports the
// starts, words and ends of utterances as a real engine would.

#include "platform/speech/SpeechSynthesizer.h"

#include <vector>

namespace mirefell::test {

class FakeSpeechSynthesizer : public SpeechSynthesizer {
public:
    struct Spoken {
        quint64 id;
        SpeechUtterance utterance;
    };
    std::vector<Spoken> spoken;
    int stops = 0;
    bool refusePause = false;
    bool refuseContinue = false;
    QList<SpeechVoice> installed{{"gmw/en-US", "English (America)", "en-US"},
                                {"gmw/en", "English (Great Britain)", "en-GB"},
                                {"roa/fr", "French", "fr-FR"},
                                {"gmw/en-US-nyc", "english (America, New York City)", "en-US"}};

    void speak(quint64 id, const SpeechUtterance& utterance) override { spoken.push_back({id, utterance}); }
    bool pauseSpeaking() override { return !refusePause; }
    bool continueSpeaking() override { return !refuseContinue; }
    void stopSpeaking() override
    {
        ++stops;
        spoken.clear();
    }
    QList<SpeechVoice> voices() const override { return installed; }

    // Reports as the engine would, from the synthesizer's side.
    void start(size_t index) { emit utteranceStarted(spoken[index].id, int(spoken[index].utterance.text.size())); }
    void word(size_t index, int location, int length)
    {
        emit willSpeakRange(spoken[index].id, location, length, int(spoken[index].utterance.text.size()));
    }
    void finish(size_t index) { emit utteranceFinished(spoken[index].id, int(spoken[index].utterance.text.size())); }
};

} // namespace mirefell::test
