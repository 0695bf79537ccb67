// The editor's read-aloud on its own: where the caret lands when a reading stops or pauses, and
// the reading that starts again where it stands when a voice preference changes while it speaks.

#include "views/editor/EditorReadAloudController.h"

#include "platform/Settings.h"
#include "services/audio/FakeSpeechSynthesizer.h"
#include "views/editor/RichTextEditor.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(EditorReadAloudController, TheCaretGoesAfterTheLastWordHeard)
{
    const struct {
        std::optional<TextRange> lastWord;
        qint64 spoken;
        int textLength;
        int expected;
    } cases[] = {
        {TextRange{4, 3}, 2, 40, 7},      // the word wins over the count
        {std::nullopt, 12, 40, 12},       // no word reported: the count
        {std::nullopt, -5, 40, 0},        // a count below zero starts the text
        {TextRange{38, 5}, 0, 40, 40},    // never past the end
        {std::nullopt, 90, 40, 40},
        {std::nullopt, 0, 0, 0},          // an empty text
    };
    for (const auto& c : cases) {
        const TextRange caret = EditorReadAloudController::resolvedCaretPlacementRange(c.lastWord, c.spoken, c.textLength);
        EXPECT_EQ(caret, (TextRange{c.expected, 0})) << c.spoken << " " << c.textLength;
    }
}

TEST(EditorReadAloudController, AVoiceChangeWhileSpeakingReadsOnFromTheWordBeingSpoken)
{
    std::unique_ptr<Settings> settings = Settings::inMemory();
    auto* synth = new test::FakeSpeechSynthesizer;
    TextToSpeechService speech(synth);
    RichTextEditor editor;
    editor.setAttributedText(AttributedString(QStringLiteral("One two three four.")));
    std::vector<TextRange> carets;
    QStringList errors;
    EditorReadAloudController controller({[&] { return &editor; }, {}, [&](TextRange caret) { carets.push_back(caret); },
                                          [&](const QString& message) { errors << message; }},
                                         &speech, *settings);

    controller.handlePrimaryAction(0);
    ASSERT_EQ(synth->spoken.size(), 1u);
    synth->start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isSpeaking(); }, 2000));
    synth->word(0, 8, 5); // "three"
    ASSERT_TRUE(test::pumpUntil([&] { return speech.currentWordRange().has_value(); }));

    // Two changes within the pause: the reading goes on from the word being spoken.
    const int stopsBefore = synth->stops;
    settings->setValue(QStringLiteral("tts.speechRate"), 0.7);
    settings->setValue(QStringLiteral("tts.speechRate"), 0.8);
    EXPECT_EQ(synth->stops, stopsBefore); // not at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return synth->stops > stopsBefore && !synth->spoken.empty(); }, 2000));
    // Nothing to wait for: past the restart pause, no second restart may come.
    QTest::qWait(EditorReadAloudController::preferenceRestartMilliseconds + 100);
    ASSERT_EQ(synth->spoken.size(), 1u);
    EXPECT_TRUE(synth->spoken.front().utterance.text.startsWith(QStringLiteral("three")))
        << synth->spoken.front().utterance.text.toStdString();
    EXPECT_TRUE(errors.isEmpty());

    // Paused, a change waits for the author: nothing restarts and the reading stays paused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isSpeaking(); }, 2000));
    controller.pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.playbackState() == PlaybackState::paused; }, 2000));
    ASSERT_FALSE(carets.empty()); // the caret waits after the text heard
    const int stopsPaused = synth->stops;
    settings->setValue(QStringLiteral("tts.speechRate"), 0.3);
    // Nothing to wait for: past the restart pause, a paused reading must stay as it is.
    QTest::qWait(EditorReadAloudController::preferenceRestartMilliseconds + 100);
    EXPECT_EQ(synth->stops, stopsPaused);
    EXPECT_EQ(controller.playbackState(), PlaybackState::paused);
}

// A screen that has not read aloud leaves the read-aloud settings as they are (a window opened
// at launch stores no voice); its first reading settles the default voice, stores it and reads
// with it.
TEST(EditorReadAloudController, NothingIsStoredUntilTheScreenFirstReadsAloud)
{
    std::unique_ptr<Settings> settings = Settings::inMemory();
    auto* synth = new test::FakeSpeechSynthesizer;
    TextToSpeechService speech(synth);
    RichTextEditor editor;
    editor.setAttributedText(AttributedString(QStringLiteral("One two.")));
    EditorReadAloudController controller({[&] { return &editor; }, {}, {}, {}}, &speech, *settings);
    QApplication::processEvents();
    EXPECT_EQ(settings->keys(), QStringList());
    EXPECT_EQ(controller.playbackState(), PlaybackState::idle);
    controller.stop();
    controller.togglePause();
    EXPECT_EQ(settings->keys(), QStringList());
    EXPECT_TRUE(synth->spoken.empty());

    controller.handlePrimaryAction(0);
    ASSERT_EQ(synth->spoken.size(), 1u);
    EXPECT_EQ(synth->spoken.front().utterance.voiceIdentifier, std::optional<QString>(QStringLiteral("gmw/en-US")));
    EXPECT_EQ(settings->value<QString>(QStringLiteral("tts.selectedVoiceIdentifier"), QString()), QStringLiteral("gmw/en-US"));
}

// The voice is one for the program: Stop in a second window, which never read aloud, silences
// the reading the first one started.
TEST(EditorReadAloudController, StopFromAnotherScreenSilencesTheReading)
{
    std::unique_ptr<Settings> settings = Settings::inMemory();
    auto* synth = new test::FakeSpeechSynthesizer;
    TextToSpeechService speech(synth);
    RichTextEditor first;
    RichTextEditor second;
    first.setAttributedText(AttributedString(QStringLiteral("One two three.")));
    second.setAttributedText(AttributedString(QStringLiteral("Four five.")));
    EditorReadAloudController reading({[&] { return &first; }, {}, {}, {}}, &speech, *settings);
    EditorReadAloudController other({[&] { return &second; }, {}, {}, {}}, &speech, *settings);

    reading.handlePrimaryAction(0);
    ASSERT_EQ(synth->spoken.size(), 1u);
    synth->start(0);
    ASSERT_TRUE(test::pumpUntil([&] { return reading.isSpeaking(); }));
    EXPECT_EQ(other.playbackState(), PlaybackState::idle) << "the other screen shows no reading of its own";

    const int stopsBefore = synth->stops;
    other.stop();
    EXPECT_GT(synth->stops, stopsBefore);
    EXPECT_TRUE(test::pumpUntil([&] { return reading.playbackState() == PlaybackState::idle; }));
}

