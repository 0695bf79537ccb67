#include "viewmodels/TextToSpeechViewModel.h"

#include "platform/Settings.h"
#include "services/audio/FakeSpeechSynthesizer.h"
#include "platform/preferences/ReadAloudPreferences.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mirefell;
using test::FakeSpeechSynthesizer;

namespace {

struct Fixture {
    FakeSpeechSynthesizer* synth = new FakeSpeechSynthesizer;
    TextToSpeechService service{synth};
    std::unique_ptr<Settings> settings = Settings::inMemory();
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(TextToSpeechViewModel, StartsFromStoredPreferencesAndPicksAVoice)
{
    Fixture f;
    f.settings->setValue(ReadAloudPreferences::voiceIdentifier.key(), QStringLiteral("uninstalled/voice"));
    f.settings->setValue(ReadAloudPreferences::pitchMultiplier.key(), 3.0); // written by another component
    TextToSpeechViewModel model(&f.service, f.settings.get());
    EXPECT_EQ(model.selectedLanguageCode(), QStringLiteral("en-US"));
    EXPECT_EQ(model.speechRate(), SpeechRate::defaultRate);
    EXPECT_EQ(model.pitchMultiplier(), 3.0f); // shown as stored until assigned
    // Sorted by name without regard to case; the unknown stored voice was dropped for the first.
    ASSERT_EQ(model.availableVoices().size(), 2);
    EXPECT_EQ(model.availableVoices()[0].id, QStringLiteral("gmw/en-US"));
    EXPECT_EQ(model.availableVoices()[1].id, QStringLiteral("gmw/en-US-nyc"));
    EXPECT_EQ(model.selectedVoiceIdentifier(), QStringLiteral("gmw/en-US"));
    EXPECT_EQ(f.settings->string(ReadAloudPreferences::voiceIdentifier.key()), QStringLiteral("gmw/en-US"));

    ASSERT_FALSE(model.startReading(QStringLiteral("Read this."), 0));
    ASSERT_FALSE(f.synth->spoken.empty());
    EXPECT_EQ(f.synth->spoken[0].utterance.pitchMultiplier, 2.0f); // the engine reads with the clamped value
    EXPECT_EQ(f.synth->spoken[0].utterance.voiceIdentifier, QStringLiteral("gmw/en-US"));
}

TEST(TextToSpeechViewModel, AssignmentsClampAndStoreAndALanguageWithoutVoicesRefusesToRead)
{
    Fixture f;
    TextToSpeechViewModel model(&f.service, f.settings.get());
    QSignalSpy rate(&model, &TextToSpeechViewModel::speechRateChanged);
    model.setSpeechRate(9.0f);
    EXPECT_EQ(model.speechRate(), SpeechRate::maximum);
    EXPECT_EQ(f.settings->value<double>(ReadAloudPreferences::speechRate.key(), 0), double(SpeechRate::maximum));
    EXPECT_EQ(rate.count(), 1);
    model.setVolume(-1);
    EXPECT_EQ(model.volume(), 0.0f);

    QSignalSpy language(&model, &TextToSpeechViewModel::selectedLanguageCodeChanged);
    model.setSelectedLanguageCode(QStringLiteral("en-US")); // same value: stored again, no notification
    EXPECT_EQ(language.count(), 0);
    model.setSelectedLanguageCode(QStringLiteral("xx-XX"));
    EXPECT_TRUE(model.availableVoices().isEmpty());
    EXPECT_FALSE(model.selectedVoiceIdentifier());
    EXPECT_FALSE(f.settings->contains(ReadAloudPreferences::voiceIdentifier.key()));
    const auto error = model.startReading(QStringLiteral("Nothing to hear."), 0);
    ASSERT_TRUE(error);
    EXPECT_EQ(TextToSpeechViewModel::description(*error), QStringLiteral("No speech voice is available for xx-XX."));
    EXPECT_TRUE(f.synth->spoken.empty());

    // Engine errors pass through.
    model.setSelectedLanguageCode(QStringLiteral("en-US"));
    const auto engineError = model.startReading(QStringLiteral("Text"), 99);
    ASSERT_TRUE(engineError);
    EXPECT_EQ(TextToSpeechViewModel::description(*engineError),
              QStringLiteral("The reading position is outside the document range."));
}

TEST(TextToSpeechViewModel, MirrorsTheEngineOnTheNextTurnOfTheEventLoop)
{
    Fixture f;
    TextToSpeechViewModel model(&f.service, f.settings.get());
    settle();
    ASSERT_FALSE(model.startReading(QStringLiteral("One two three."), 0));
    EXPECT_EQ(model.playbackState(), PlaybackState::idle); // not yet delivered
    settle();
    EXPECT_TRUE(model.isSpeaking());
    f.synth->start(0);
    f.synth->word(0, 4, 3);
    settle();
    EXPECT_EQ(model.currentWordRange(), (TextRange{4, 3}));
    model.togglePauseResume();
    settle();
    EXPECT_TRUE(model.isPaused());
    model.togglePauseResume();
    settle();
    EXPECT_TRUE(model.isSpeaking());
    f.synth->finish(0);
    settle();
    EXPECT_EQ(model.playbackState(), PlaybackState::idle);
    EXPECT_FALSE(model.currentWordRange()); // cleared with idle, though the engine keeps it
    EXPECT_EQ(model.progress(), 1.0);
    EXPECT_EQ(model.spokenCharacterCount(), 14);
    model.togglePauseResume(); // idle: nothing happens
    settle();
    EXPECT_EQ(model.playbackState(), PlaybackState::idle);
}

// Each preference and the voice list tell their observers of a change, and only of a change; the
// key is written on every assignment all the same.
TEST(TextToSpeechViewModel, EveryPreferenceNotifiesWhenItChanges)
{
    Fixture f;
    TextToSpeechViewModel model(&f.service, f.settings.get());
    QSignalSpy voice(&model, &TextToSpeechViewModel::selectedVoiceIdentifierChanged);
    QSignalSpy pitch(&model, &TextToSpeechViewModel::pitchMultiplierChanged);
    QSignalSpy volume(&model, &TextToSpeechViewModel::volumeChanged);
    QSignalSpy voices(&model, &TextToSpeechViewModel::availableVoicesChanged);

    model.setPitchMultiplier(1.0f); // equal: stored, not announced
    model.setVolume(1.0f);
    model.setSelectedVoiceIdentifier(model.selectedVoiceIdentifier());
    model.refreshVoices(); // the same list again
    EXPECT_EQ(pitch.count() + volume.count() + voice.count() + voices.count(), 0);
    EXPECT_TRUE(f.settings->contains(ReadAloudPreferences::pitchMultiplier.key()));

    model.setPitchMultiplier(3.0f); // clamped: observers end with 2.0, told once
    model.setVolume(0.25f);
    model.setSelectedVoiceIdentifier(QStringLiteral("gmw/en-US-nyc"));
    EXPECT_EQ(pitch.count(), 1);
    EXPECT_EQ(model.pitchMultiplier(), 2.0f);
    EXPECT_EQ(volume.count(), 1);
    EXPECT_EQ(voice.count(), 1);

    model.setSelectedLanguageCode(QStringLiteral("xx-XX")); // no voices: the list and the voice go
    EXPECT_EQ(voices.count(), 1);
    EXPECT_EQ(voice.count(), 2);
    EXPECT_FALSE(model.selectedVoiceIdentifier());
}

// A float preference stored as a flag (a number on the platform's store) reads as 1 or 0.
TEST(TextToSpeechViewModel, AStoredFlagReadsAsItsNumber)
{
    Fixture f;
    f.settings->setValue(ReadAloudPreferences::volume.key(), false);
    f.settings->setValue(ReadAloudPreferences::pitchMultiplier.key(), true);
    f.settings->setValue(ReadAloudPreferences::speechRate.key(), QStringLiteral("fast"));
    TextToSpeechViewModel model(&f.service, f.settings.get());
    EXPECT_EQ(model.volume(), 0.0f);
    EXPECT_EQ(model.pitchMultiplier(), 1.0f);
    EXPECT_EQ(model.speechRate(), SpeechRate::defaultRate); // text is no number: the fallback
    f.settings->setValue(ReadAloudPreferences::pitchMultiplier.key(), false);
    model.refreshPreferencesFromDefaults(); // 0.0, clamped on assignment
    EXPECT_EQ(model.pitchMultiplier(), 0.5f);
}
