/*
 * The tests run the voice settings model over an in-memory settings store, a fixed list of voices,
 * a synthesizer that records instead of speaking, and a clock moved by hand. Values go in through
 * the model's setters or straight into the store. Results are read back from the model and from
 * the record of utterances and stops. Writing to the store directly lets a test set what a setter
 * would change, such as a rate between two slider ticks.
 */
#include "platform/Settings.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "viewmodels/ReadAloudVoiceSettings.h"
#include "platform/preferences/ReadAloudPreferences.h"
#include "support/ManualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// The model owns the synthesizer its factory returns, so the record lives outside it: speak and
// stop write through pointers into the Page. Both targets must outlive the synthesizer.
class RecordingSynthesizer : public SpeechSynthesizer {
public:
    std::vector<SpeechUtterance>* spoken;
    int* stops;
    RecordingSynthesizer(std::vector<SpeechUtterance>* s, int* st) : spoken(s), stops(st) {}
    void speak(quint64, const SpeechUtterance& u) override { spoken->push_back(u); }
    bool pauseSpeaking() override { return true; }
    bool continueSpeaking() override { return true; }
    void stopSpeaking() override { ++*stops; }
    // The tests' voices reach the model through Page::installed, so this list stays empty.
    QList<SpeechVoice> voices() const override { return {}; }
};

// Member order matters: the model takes references to the settings and the clock and its functions
// capture this, so it is declared last, built last and destroyed first. For the same reason a Page
// must stay where it was built.
struct Page {
    std::unique_ptr<Settings> settings = Settings::inMemory();
    // Zed stands before Amy so that sorting by name shows, and two voices share en-US so that four
    // voices give three languages.
    QList<SpeechVoice> installed{{"gmw/en-US-nyc", "Zed", "en-US"},
                                 {"gmw/en-US", "Amy", "en-US"},
                                 {"gmw/en", "Brit", "en-GB"},
                                 {"roa/fr", "Amélie", "fr-FR"}};
    std::vector<SpeechUtterance> spoken;
    int stops = 0;
    test::ManualClock clock;
    // The first function returns the list as it is when called, so a test can change installed
    // later and the model sees the change.
    ReadAloudVoiceSettings model{*settings, [this] { return installed; },
                                 [this] { return std::make_unique<RecordingSynthesizer>(&spoken, &stops); }, clock};
};

} // namespace

TEST(ReadAloudVoiceSettings, SpeedScaleReadoutsAndSlider)
{
    Page page;
    struct Case {
        double rate;
        const char* readout;
        const char* spoken;
    };
    // Rates outside 0 to 1 read as the nearer end: -0.4 gives 0% and 1.7 gives 100%. A rate
    // between ticks, such as 0.37, has no tick label and reads as Custom.
    const Case cases[] = {
        {0.5, "Normal - 50%", "Normal, 50 percent"},   {0.0, "Very Slow - 0%", "Very Slow, 0 percent"},
        {1.0, "Very Fast - 100%", "Very Fast, 100 percent"}, {0.37, "Custom - 37%", "Custom, 37 percent"},
        {-0.4, "Very Slow - 0%", "Very Slow, 0 percent"}, {1.7, "Very Fast - 100%", "Very Fast, 100 percent"},
    };
    EXPECT_EQ(page.model.speechRateReadout(), QStringLiteral("Normal - 50%")) << "absent: the default rate";
    for (const Case& c : cases) {
        // Stored directly, because the slider setter would move 0.37 to a tick before it could be
        // read back.
        page.settings->setValue(ReadAloudPreferences::speechRate.key(), c.rate);
        EXPECT_EQ(page.model.speechRateReadout(), QString::fromUtf8(c.readout)) << c.rate;
        EXPECT_EQ(page.model.speechRateAccessibilityValue(), QString::fromUtf8(c.spoken)) << c.rate;
    }
    // Touching the slider puts the rate on a tick; a midpoint goes to the slower tick.
    page.model.setSpeechRateSliderValue(0.37);
    // 0.37 lies 0.03 from 0.4 and 0.07 from 0.3.
    EXPECT_DOUBLE_EQ(page.model.speechRate(), 0.4);
    page.model.setSpeechRateSliderValue(0.05);
    EXPECT_DOUBLE_EQ(page.model.speechRate(), 0.0);
    // Nearest tick again: 0.93 goes down to 0.9, not up to 1.0, whose label is Very Fast.
    EXPECT_EQ(ReadAloudVoiceSettings::nearestSpeechRateTick(0.93).label, QStringLiteral("Faster"));
    EXPECT_EQ(ReadAloudVoiceSettings::speechRateTicks().size(), 11u);
}

TEST(ReadAloudVoiceSettings, LanguagesVoicesAndSelection)
{
    Page page;
    const QStringList languages = page.model.availableTTSLanguageCodes();
    EXPECT_EQ(languages.size(), 3);
    EXPECT_TRUE(languages.contains(QStringLiteral("fr-FR")));
    const auto voices = page.model.availableTTSVoices();
    // Just the voices of the language in effect, here the default en-US, are listed.
    ASSERT_EQ(voices.size(), 2);
    EXPECT_EQ(voices[0].name, QStringLiteral("Amy")) << "sorted by name";

    // Starts from a voice of en-US, so that the change to French has a voice to replace.
    page.model.setVoiceIdentifier(QStringLiteral("gmw/en-US-nyc"));
    page.model.setLanguageCode(QStringLiteral("fr-FR"));
    EXPECT_EQ(page.model.voiceIdentifier(), QStringLiteral("roa/fr")) << "the first voice of the new language";
    page.model.setLanguageCode(QStringLiteral("de-DE"));
    EXPECT_EQ(page.model.voiceIdentifier(), QString()) << "a language without voices stores none";
    // The stored language is still de-DE here. The voice is put in place first, so the change to
    // en-US finds one that already fits.
    page.settings->setValue(ReadAloudPreferences::voiceIdentifier.key(), QStringLiteral("gmw/en-US"));
    page.model.setLanguageCode(QStringLiteral("en-US"));
    EXPECT_EQ(page.model.voiceIdentifier(), QStringLiteral("gmw/en-US")) << "a voice of the language is kept";

    page.installed.clear();
    // With nothing installed the list still holds the language in effect, so the current choice
    // does not vanish from it.
    EXPECT_EQ(page.model.availableTTSLanguageCodes(), QStringList{QStringLiteral("en-US")});
}

// Choosing the language already in effect, before any is stored, stores that language alone:
// the voice is corrected only when the language really changes.
TEST(ReadAloudVoiceSettings, PickingTheShownLanguageLeavesTheVoiceAlone)
{
    Page page;
    // The default is reported although nothing has been stored, which is why the checks below ask
    // isStored and not just the value.
    ASSERT_EQ(page.model.languageCode(), QStringLiteral("en-US"));
    page.model.setLanguageCode(QStringLiteral("en-US"));
    EXPECT_TRUE(ReadAloudPreferences::languageCode.isStored(*page.settings));
    EXPECT_FALSE(ReadAloudPreferences::voiceIdentifier.isStored(*page.settings));
    page.model.setLanguageCode(QStringLiteral("fr-FR"));
    EXPECT_EQ(page.model.voiceIdentifier(), QStringLiteral("roa/fr"));
}

// Names order by the code points of their composed forms, whatever spelling the platform
// reports; canonically equal names keep the platform's order.
TEST(ReadAloudVoiceSettings, VoiceNamesSortByTheirComposedForms)
{
    Page page;
    const QString decomposedB = QStringLiteral("e") + QChar(0x0301) + QStringLiteral("b");
    const QString composedA = QString(QChar(0x00E9)) + QStringLiteral("a");
    const QString decomposedA = QStringLiteral("e") + QChar(0x0301) + QStringLiteral("a");
    // Composed, v/2 and v/4 are the same name, and v/1 differs from them in its last letter.
    // Compared as spelled, the decomposed names would start with a plain e and come before "fa".
    page.installed = {{"v/1", decomposedB, "en-US"},
                      {"v/2", composedA, "en-US"},
                      {"v/3", QStringLiteral("fa"), "en-US"},
                      {"v/4", decomposedA, "en-US"},
                      {"v/5", QStringLiteral("\U0001F600"), "en-US"},
                      {"v/6", QString(QChar(0xFF21)), "en-US"}};
    QStringList order;
    for (const SpeechVoice& voice : page.model.availableTTSVoices())
        order << voice.identifier;
    // First characters decide most of it: f is U+0066, é is U+00E9, then U+FF21, then U+1F600.
    // Comparing UTF-16 units would swap the last two, because the emoji starts with the surrogate
    // D83D, which is below FF21.
    EXPECT_EQ(order, (QStringList{"v/3", "v/2", "v/4", "v/1", "v/6", "v/5"}));
}

// Every code is labelled with its full name, variants too, so no two labels read alike; a
// code that names no language is shown as it is.
TEST(ReadAloudVoiceSettings, LanguageLabelsAreFullNamesOfTheirCodes)
{
    // The default locale belongs to the whole process, so it is kept here and put back at the end.
    // The checks between are EXPECTs, which do not leave the function on failure, so the restore
    // is reached.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const struct {
        const char* code;
        const char* label;
    } cases[] = {
        {"en-GB", "English (United Kingdom)"},
        {"en-GB-scotland", "English (United Kingdom, Scottish Standard English)"},
        {"fr-FR", "French (France)"},
        {"de", "German"},
        {"qqq-zz", "qqq-zz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadAloudVoiceSettings::languageDisplayName(QString::fromLatin1(c.code)), QString::fromLatin1(c.label)) << c.code;
    // These codes differ just in their private-use part. The wording is left open; the labels must
    // merely differ.
    EXPECT_NE(ReadAloudVoiceSettings::languageDisplayName(QStringLiteral("en-GB-x-rp")),
              ReadAloudVoiceSettings::languageDisplayName(QStringLiteral("en-GB-x-gbclan")));
    QLocale::setDefault(before);
}

// Each sample clears the flag 4 s after its own start, and nothing cancels that: a stop and a
// later sample leave it running. A new sample is queued, never cutting the earlier one short.
TEST(ReadAloudVoiceSettings, PreviewStartsStopsAndResetsOnce)
{
    Page page;
    page.settings->setValue(ReadAloudPreferences::speechRate.key(), 3.0);
    page.settings->setValue(ReadAloudPreferences::voiceIdentifier.key(), QStringLiteral("not/installed"));
    QSignalSpy announcements(&page.model, &ReadAloudVoiceSettings::announcement);
    page.model.previewCurrentVoice();
    ASSERT_TRUE(page.model.isPreviewing());
    ASSERT_EQ(page.spoken.size(), 1u);
    EXPECT_EQ(page.spoken[0].text, QStringLiteral("This is how your selected voice sounds."));
    EXPECT_FLOAT_EQ(page.spoken[0].rate, 1.0f) << "clamped to the maximum";
    EXPECT_FALSE(page.spoken[0].voiceIdentifier) << "a voice that is not installed falls back to the language";
    EXPECT_EQ(page.spoken[0].languageCode, QStringLiteral("en-US"));

    page.model.previewCurrentVoice(); // stop
    EXPECT_FALSE(page.model.isPreviewing());
    // One announcement for the start and one for the stop.
    ASSERT_EQ(announcements.size(), 2);
    EXPECT_EQ(announcements[1][0].toString(), QStringLiteral("Voice preview stopped."));
    EXPECT_EQ(page.stops, 1);

    using std::chrono::milliseconds;
    // Counted from the first sample, the second starts at 2.5 s and the third at 4 s, so their
    // resets fall due at 4, 6.5 and 8 s.
    page.clock.advance(milliseconds(2500));
    page.model.previewCurrentVoice(); // a new sample 2.5 s after the first began
    EXPECT_EQ(page.spoken.size(), 2u);
    EXPECT_EQ(page.stops, 1) << "a new sample is handed over without stopping the synthesizer";
    page.clock.advance(milliseconds(1499));
    EXPECT_TRUE(page.model.isPreviewing());
    page.clock.advance(milliseconds(1));
    EXPECT_FALSE(page.model.isPreviewing()) << "the first sample's reset runs at 4 s from its own start";
    page.model.previewCurrentVoice(); // a third sample, 4 s in
    page.clock.advance(milliseconds(2500)); // the second sample's 4 s have passed
    EXPECT_FALSE(page.model.isPreviewing()) << "the second sample's reset clears the third's flag too";
    // The third sample's own reset, due at 8 s, finds the flag already cleared and changes
    // nothing.
    page.clock.advance(milliseconds(5000));
    EXPECT_FALSE(page.model.isPreviewing());

    page.model.previewCurrentVoice();
    // Taken after the sample has started, so that the increase can come from the silent stop
    // alone.
    const int stopsBefore = page.stops;
    page.model.stopPreviewSilently();
    EXPECT_FALSE(page.model.isPreviewing());
    EXPECT_GT(page.stops, stopsBefore);
}
