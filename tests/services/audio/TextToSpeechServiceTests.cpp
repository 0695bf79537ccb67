/*
 * Drives the reading service with a fake synthesizer whose start, word and finish reports the
 * tests fire by hand, so offsets, progress and states are checked without sound. A test starts a
 * reading, fires reports by utterance index, lets the event loop run with settle(), then reads the
 * service's state. A direct call changes the state at once, while a synthesizer's report or
 * refusal shows after the event loop has run. The last test uses the real engine and waits for its
 * error.
 */
#include "services/audio/FakeSpeechSynthesizer.h"
#include "support/Waiting.h"
#include "services/audio/TextToSpeechService.h"

#include "platform/speech/EspeakSpeechSynthesizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;
using test::FakeSpeechSynthesizer;

namespace {

// The synthesizer is declared first because members are initialised in that order and the
// service's constructor takes the pointer. The test keeps the same pointer to inspect what was
// queued and to fire reports.
struct Engine {
    FakeSpeechSynthesizer* synth = new FakeSpeechSynthesizer;
    TextToSpeechService service{synth};
};

// The second pass gives a turn to work queued while the first was running.
void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }

} // namespace

TEST(TextToSpeechService, RefusesBlankTextsAndPositionsOutsideTheText)
{
    Engine e;
    ASSERT_FALSE(e.service.start(QStringLiteral("Hello there."), 0));
    EXPECT_EQ(e.service.start(QStringLiteral(" \n "), 0), TextToSpeechError::emptyText);
    EXPECT_EQ(e.service.start(QStringLiteral("Hello"), -1), TextToSpeechError::invalidStartIndex);
    EXPECT_EQ(e.service.start(QStringLiteral("Hello"), 6), TextToSpeechError::invalidStartIndex);
    // Those left the running reading alone.
    EXPECT_EQ(e.service.playbackState(), PlaybackState::speaking);
    // The one stop comes from the successful start; the three refused calls added none.
    EXPECT_EQ(e.synth->stops, 1);
    // A position followed only by white space stops the reading, clears it, then reports emptyText.
    EXPECT_EQ(e.service.start(QStringLiteral("Hello   "), 5), TextToSpeechError::emptyText);
    EXPECT_EQ(e.service.playbackState(), PlaybackState::idle);
    EXPECT_EQ(e.service.spokenCharacterCount(), 0);
    EXPECT_EQ(description(TextToSpeechError::emptyText), QStringLiteral("There is no text to read aloud."));
    EXPECT_EQ(description(TextToSpeechError::invalidStartIndex),
              QStringLiteral("The reading position is outside the document range."));
}

TEST(TextToSpeechService, MapsWordsToDocumentOffsetsAndTracksProgress)
{
    Engine e;
    // 1,000 units before the start, then sentences to read.
    QString text = QString(1000, u'x') + QStringLiteral(" ");
    // Each sentence is 21 units, so the loop ends at 4,004 and the truncation makes the total
    // exactly 4,000. That leaves 2,999 units to read, enough for several utterances.
    while (text.size() < 4000)
        text += QStringLiteral("The marsh lay still. ");
    text.truncate(4000);
    const TextToSpeechService::Configuration configuration(QStringLiteral("en-GB"), QStringLiteral("gmw/en"), 2.0f, 3.0f, -1.0f);
    QSignalSpy words(&e.service, &TextToSpeechService::currentWordRangeChanged);
    ASSERT_FALSE(e.service.start(text, 1001, configuration));
    EXPECT_EQ(e.service.spokenCharacterCount(), 1001);
    EXPECT_DOUBLE_EQ(e.service.progress(), 1001.0 / 4000.0);
    ASSERT_GE(e.synth->spoken.size(), 5u);
    const auto& first = e.synth->spoken[0].utterance;
    EXPECT_EQ(first.voiceIdentifier, QStringLiteral("gmw/en"));
    EXPECT_EQ(first.rate, SpeechRate::maximum); // clamped by the configuration
    EXPECT_EQ(first.pitchMultiplier, 2.0f);
    EXPECT_EQ(first.volume, 0.0f);

    e.synth->start(1);
    e.synth->word(1, 4, 5); // "marsh" in the second utterance
    settle();
    ASSERT_TRUE(e.service.currentWordRange());
    const TextRange range = *e.service.currentWordRange();
    // Word positions arrive relative to their utterance, and the service adds the utterance's own
    // offset in the document. Cutting the same word out of both texts checks that without fixing a
    // number.
    EXPECT_EQ(text.mid(range.location, range.length), e.synth->spoken[1].utterance.text.mid(4, 5));
    EXPECT_EQ(text.mid(range.location, range.length), QStringLiteral("marsh"));

    for (size_t i = 0; i < e.synth->spoken.size(); ++i)
        e.synth->finish(i);
    settle();
    EXPECT_EQ(e.service.playbackState(), PlaybackState::idle);
    EXPECT_EQ(e.service.progress(), 1.0);
    // Just one word was reported, yet the count reaches the full length, because the end of the
    // last utterance completes the reading.
    EXPECT_EQ(e.service.spokenCharacterCount(), 4000);
    EXPECT_TRUE(e.service.currentWordRange()); // kept after a reading that ran to its end
}

TEST(TextToSpeechService, PauseResumeAndStopFollowTheirStates)
{
    Engine e;
    e.service.pause();
    e.service.resume();
    EXPECT_EQ(e.service.playbackState(), PlaybackState::idle);
    ASSERT_FALSE(e.service.start(QStringLiteral("One. Two."), 0));
    e.synth->refusePause = true;
    e.service.pause();
    EXPECT_EQ(e.service.playbackState(), PlaybackState::paused);
    settle();
    EXPECT_EQ(e.service.playbackState(), PlaybackState::speaking); // refused: back to speaking
    e.synth->refusePause = false;
    e.service.pause();
    settle();
    EXPECT_EQ(e.service.playbackState(), PlaybackState::paused);
    e.synth->finish(0); // finishing while paused keeps the pause
    settle();
    EXPECT_EQ(e.service.playbackState(), PlaybackState::paused);
    e.service.resume();
    EXPECT_EQ(e.service.playbackState(), PlaybackState::speaking);
    e.synth->start(0);
    e.synth->word(0, 0, 3);
    settle();
    const qint64 reached = e.service.spokenCharacterCount();
    // With false the position survives the stop, though the word range goes; with true the
    // position returns to zero as well.
    e.service.stop(false);
    EXPECT_EQ(e.service.playbackState(), PlaybackState::idle);
    EXPECT_FALSE(e.service.currentWordRange());
    EXPECT_EQ(e.service.spokenCharacterCount(), reached);
    e.service.stop(true);
    EXPECT_EQ(e.service.spokenCharacterCount(), 0);
    EXPECT_EQ(e.service.progress(), 0.0);
}

TEST(TextToSpeechService, VoicesMatchTheLanguageTagExactly)
{
    Engine e;
    // Case counts, so en-us finds neither of the two en-US voices. An empty tag, like no argument,
    // lists all four.
    EXPECT_EQ(e.service.availableVoices(QStringLiteral("en-US")).size(), 2);
    EXPECT_EQ(e.service.availableVoices(QStringLiteral("en-us")).size(), 0);
    EXPECT_EQ(e.service.availableVoices(QString()).size(), 4);
    EXPECT_EQ(e.service.availableVoices().size(), 4);
}

// The real engine where no sound device exists: it says so instead of hanging.
TEST(TextToSpeechService, WithoutASoundDeviceReadingEndsWithAClearError)
{
    TextToSpeechService service(new EspeakSpeechSynthesizer);
    QSignalSpy errors(&service, &TextToSpeechService::errorOccurred);
    // wait() below counts just the emissions that come while it runs, so the error has to arrive
    // through the event loop after start() has returned without one.
    ASSERT_FALSE(service.start(QStringLiteral("Reading aloud needs a sound device."), 0));
    QElapsedTimer timer;
    timer.start();
    // The test machines have no sound device; one that does never reports the error.
    ASSERT_TRUE(errors.wait(20000)) << "no error reported: is a sound device present?";
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(errors.first().first().toString(), EspeakSpeechSynthesizer::noOutputDeviceMessage());
    // The error signal may come before the state changes, so the state is polled rather than read
    // once.
    EXPECT_TRUE(test::pumpUntil([&] { return service.playbackState() == PlaybackState::idle; }));
    EXPECT_EQ(service.playbackState(), PlaybackState::idle);
}
