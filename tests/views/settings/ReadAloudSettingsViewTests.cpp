// The Read Aloud page driven by keys: the language menu keeps the voice within the language,
// the slider steps through the named speeds, and the preview button starts and stops a sample.

#include "platform/Settings.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "theme/StyledButton.h"
#include "views/settings/ReadAloudSettingsView.h"
#include "platform/preferences/ReadAloudPreferences.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {
// Stands in for real speech: it makes no sound and only counts the calls to speak. None of its
// methods reports that an utterance has ended, so a preview keeps running until the page stops it.
// Its own voice list is empty because the page gets its voices from a separate function.
class SilentSynthesizer : public SpeechSynthesizer {
public:
    // Points to the caller's counter, which has to outlive the synthesizer. The tests declare it
    // before the page for that reason.
    int* spoken;
    explicit SilentSynthesizer(int* count) : spoken(count) {}
    void speak(quint64, const SpeechUtterance&) override { ++*spoken; }
    bool pauseSpeaking() override { return true; }
    bool continueSpeaking() override { return true; }
    void stopSpeaking() override {}
    QList<SpeechVoice> voices() const override { return {}; }
};
} // namespace

TEST(ReadAloudSettingsView, KeysDriveLanguageVoiceSpeedAndPreview)
{
    auto settings = Settings::inMemory();
    int spoken = 0;
    // The voices and the synthesizer are both handed in as functions, so the result does not
    // depend on the voices installed on the machine.
    ReadAloudSettingsView page(
        *settings,
        [] {
            return QList<SpeechVoice>{{"gmw/en-US", "Amy", "en-US"}, {"roa/fr", "Amélie", "fr-FR"}};
        },
        [&spoken] { return std::make_unique<SilentSynthesizer>(&spoken); });
    page.show();
    EXPECT_EQ(page.speedReadout()->text(), QStringLiteral("Normal - 50%"));
    EXPECT_EQ(page.languageMenu()->currentData().toString(), QStringLiteral("en-US"));

    // Choosing French from the keyboard selects its voice.
    page.languageMenu()->setFocus();
    const int french = page.languageMenu()->findData(QStringLiteral("fr-FR"));
    const int current = page.languageMenu()->currentIndex();
    // The order of the menu is not assumed: with French at index 1 and the current language at 0
    // the key is Down, the other way round it is Up. One press is enough because the two languages
    // are neighbours.
    QTest::keyClick(page.languageMenu(), french > current ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(settings->string(ReadAloudPreferences::languageCode.key()), QStringLiteral("fr-FR"));
    EXPECT_EQ(settings->string(ReadAloudPreferences::voiceIdentifier.key()), QStringLiteral("roa/fr"));
    EXPECT_EQ(page.voiceMenu()->currentText(), QStringLiteral("Amélie"));

    page.speedSlider()->setFocus();
    QTest::keyClick(page.speedSlider(), Qt::Key_Right);
    // One step to the right moves the rate from 0.5 to 0.6, shown as 60%. The fallback of 0 would
    // fail the check if nothing had been stored.
    EXPECT_DOUBLE_EQ(settings->value<double>(ReadAloudPreferences::speechRate.key(), 0), 0.6);
    EXPECT_EQ(page.speedReadout()->text(), QStringLiteral("Brisk - 60%"));
    QTest::keyClick(page.speedSlider(), Qt::Key_End);
    EXPECT_EQ(page.speedReadout()->text(), QStringLiteral("Very Fast - 100%"));

    settings->setValue(ReadAloudPreferences::speechRate.key(), 0.37); // written elsewhere
    // 0.37 falls on none of the named speeds, so the readout says Custom and keeps the exact
    // percentage instead of rounding to a neighbour.
    EXPECT_EQ(page.speedReadout()->text(), QStringLiteral("Custom - 37%"));

    // Assistive technologies hear the speed from the slider in words and not from the readout.
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(page.speedSlider());
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->text(QAccessible::Value), QStringLiteral("Custom, 37 percent"));
    EXPECT_EQ(slider->text(QAccessible::Name), QStringLiteral("Speech Rate"));
    EXPECT_EQ(slider->text(QAccessible::Description), QStringLiteral("Adjusts read aloud playback speed."));
    // Qt falls back to the tool tip when a widget has no accessible description, so an empty one
    // shows that the description above was set in its own right.
    EXPECT_TRUE(page.speedSlider()->toolTip().isEmpty());
    QTest::keyClick(page.speedSlider(), Qt::Key_Home);
    // The interface fetched earlier is asked again, so its value has to follow the slider.
    EXPECT_EQ(slider->text(QAccessible::Value), QStringLiteral("Very Slow, 0 percent"));
    QAccessibleInterface* readout = QAccessible::queryAccessibleInterface(page.speedReadout());
    ASSERT_TRUE(readout);
    EXPECT_TRUE(readout->state().invisible);
    // Qt would otherwise use a label's own text as its accessible name.
    EXPECT_TRUE(readout->text(QAccessible::Name).isEmpty());

    page.previewButton()->setFocus();
    QTest::keyClick(page.previewButton(), Qt::Key_Space);
    EXPECT_EQ(spoken, 1);
    EXPECT_EQ(page.previewButton()->text(), QStringLiteral("Stop Preview"));
    QTest::keyClick(page.previewButton(), Qt::Key_Space);
    EXPECT_EQ(page.previewButton()->text(), QStringLiteral("Preview Voice"));
    // Starts a second sample, so that hiding the page has something to stop.
    QTest::keyClick(page.previewButton(), Qt::Key_Space);
    page.hide();
    EXPECT_FALSE(page.model().isPreviewing()) << "leaving the page stops the sample";
}

// A language stored from elsewhere while the page is shown (the editor's read-aloud control)
// brings the voice into that language too; while the page is hidden nothing is corrected.
TEST(ReadAloudSettingsView, ALanguageChosenElsewhereWhileShownKeepsTheVoiceInIt)
{
    auto settings = Settings::inMemory();
    int spoken = 0;
    ReadAloudSettingsView page(
        *settings,
        [] {
            // Zoé is listed before Amélie on purpose: taking the first French voice in list order
            // would give roa/fr-b, taking the first by name gives roa/fr.
            return QList<SpeechVoice>{{"gmw/en-US", "Amy", "en-US"}, {"roa/fr-b", "Zoé", "fr-FR"},
                                      {"roa/fr", "Amélie", "fr-FR"}};
        },
        [&spoken] { return std::make_unique<SilentSynthesizer>(&spoken); });
    settings->setValue(ReadAloudPreferences::voiceIdentifier.key(), QStringLiteral("gmw/en-US"));
    page.show();
    const QString voiceKey = ReadAloudPreferences::voiceIdentifier.key();
    EXPECT_EQ(settings->string(voiceKey), QStringLiteral("gmw/en-US")) << "showing the page corrects nothing";

    // The stored voice is English and no longer fits, so the page replaces it while the setting is
    // being written; the next line reads it without waiting.
    settings->setValue(ReadAloudPreferences::languageCode.key(), QStringLiteral("fr-FR"));
    EXPECT_EQ(settings->string(voiceKey), QStringLiteral("roa/fr")) << "the first French voice by name";
    EXPECT_EQ(page.voiceMenu()->currentText(), QStringLiteral("Amélie"));

    // Hiding has to come before the write. On a visible page the change to en-US would bring the
    // voice back to an English one.
    page.hide();
    settings->setValue(ReadAloudPreferences::languageCode.key(), QStringLiteral("en-US"));
    EXPECT_EQ(settings->string(voiceKey), QStringLiteral("roa/fr"));
}
