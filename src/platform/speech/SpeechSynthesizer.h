#pragma once
// The speech synthesizer the read-aloud engine drives: it speaks queued utterances in order,
// pauses at the next word boundary, continues, stops at once, and reports on any thread that an
// utterance started, which word of it is about to be heard, and that it finished or was
// cancelled. Tests put a synthesizer of their own in its place and report words by hand.

#include "platform/speech/SpeechTypes.h"

#include <QList>
#include <QObject>

namespace mirefell {

class SpeechSynthesizer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Requests; safe to call from any thread, one caller at a time.
    virtual void speak(quint64 utteranceId, const SpeechUtterance& utterance) = 0;
    // Pauses at the next word boundary; false when nothing is being spoken.
    virtual bool pauseSpeaking() = 0;
    // Continues a paused utterance; false when nothing is paused.
    virtual bool continueSpeaking() = 0;
    // Stops at once and drops every queued utterance; the one being spoken is reported cancelled.
    virtual void stopSpeaking() = 0;

    virtual QList<SpeechVoice> voices() const = 0;

signals:
    // Emitted on any thread; `length` is the utterance text's length in UTF-16 code units and
    // a word's range lies in that text.
    void utteranceStarted(quint64 utteranceId, int length);
    void willSpeakRange(quint64 utteranceId, int location, int rangeLength, int length);
    void utteranceFinished(quint64 utteranceId, int length);
    void utteranceCancelled(quint64 utteranceId);
    // The utterances cannot be heard (no sound device, no voices); everything queued is dropped.
    void speakingFailed(const QString& message);
};

} // namespace mirefell
