/*
 * Checks the two ways of reading submission settings and the storing of the word count mode.
 * stored() hands the values over untouched, while resolved() trims them and fills the gaps with
 * prompts; both read the same keys and replace values of the wrong type. The first two tests start
 * from the same prepared store, which makes the difference between the readings visible value by
 * value.
 */
#include "models/writing/SubmissionPreferences.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// Builds a new in-memory store on each call and gives the caller ownership, so tests don't see
// each other's values or touch the user's settings. It mixes padded, blank, mistyped and plain
// values, and leaves some keys out, such as the city and the phone number.
std::unique_ptr<Settings> storedSubmission()
{
    auto settings = Settings::inMemory();
    settings->setValue(QStringLiteral("authorLastName"), QStringLiteral("  Lee \n"));
    settings->setValue(QStringLiteral("submissionAuthorName"), QStringLiteral(" \t "));
    settings->setValue(QStringLiteral("submissionStreetAddress"), QStringLiteral("1 Harbor Way"));
    settings->setValue(QStringLiteral("submissionEmailAddress"), 42); // not a text: absent
    // Stored as false because the default is true; a reader that ignored the key would be caught.
    settings->setValue(QStringLiteral("submissionIncludeTitlePage"), false);
    settings->setValue(QStringLiteral("submissionAppendTheEnd"), QStringLiteral("perhaps")); // not a flag: absent
    settings->setValue(QStringLiteral("submissionWordCountMode"), QStringLiteral("exact"));
    return settings;
}

} // namespace

// The export sheet's reading: the values as they are, blanks and white space kept, the title
// given; values of the wrong type read as their defaults.
TEST(SubmissionPreferences, StoredKeepsTheValuesAsTheyAre)
{
    const auto settings = storedSubmission();
    const ManuscriptSubmissionOptions options = SubmissionPreferences::stored(*settings, QStringLiteral("Tide"));
    EXPECT_EQ(options.authorLastName, QStringLiteral("  Lee \n"));
    // White space alone still counts as a value here. The address stored as the number 42 is not
    // turned into "42" but reads as an empty text.
    EXPECT_EQ(options.authorName, QStringLiteral(" \t "));
    EXPECT_EQ(options.streetAddress, QStringLiteral("1 Harbor Way"));
    EXPECT_EQ(options.cityStatePostal, QString());
    EXPECT_EQ(options.emailAddress, QString());
    EXPECT_EQ(options.manuscriptTitle, QStringLiteral("Tide"));
    EXPECT_FALSE(options.includeTitlePage);
    EXPECT_FALSE(options.appendTheEnd);
    EXPECT_EQ(options.wordCountMode, ManuscriptSubmissionWordCountMode::exact);

    // The temporary store lives until the end of this statement, which is enough because the
    // options are held by value. An empty store shows the defaults: title page on, closing words
    // off, approximate count.
    const ManuscriptSubmissionOptions none = SubmissionPreferences::stored(*Settings::inMemory(), QString());
    EXPECT_TRUE(none.includeTitlePage);
    EXPECT_FALSE(none.appendTheEnd);
    EXPECT_EQ(none.wordCountMode, ManuscriptSubmissionWordCountMode::approximate);
}

// The completed reading: texts trimmed, placeholders for what is blank or absent, the choices
// as stored, the title left to the caller.
TEST(SubmissionPreferences, ResolvedTrimsAndFillsPlaceholders)
{
    const auto settings = storedSubmission();
    const ManuscriptSubmissionOptions options = SubmissionPreferences::resolved(*settings);
    EXPECT_EQ(options.authorLastName, QStringLiteral("Lee"));
    // Trimming comes before the test for blankness: " \t " becomes empty and gets the prompt.
    // Testing first would let it through as an empty name.
    EXPECT_EQ(options.authorName, QStringLiteral("[Your Name]"));
    EXPECT_EQ(options.streetAddress, QStringLiteral("1 Harbor Way"));
    EXPECT_EQ(options.cityStatePostal, QStringLiteral("[City, State ZIP]"));
    EXPECT_EQ(options.emailAddress, QStringLiteral("[Email Address]"));
    EXPECT_EQ(options.phoneNumber, QStringLiteral("[Phone Number]"));
    EXPECT_EQ(options.manuscriptTitle, QStringLiteral("[Manuscript Title]"));
    // Choices get no prompts or corrections; the stored false and exact come through as they are
    // in the other reading.
    EXPECT_FALSE(options.includeTitlePage);
    EXPECT_EQ(options.wordCountMode, ManuscriptSubmissionWordCountMode::exact);
}

// Only exactly "exact" is exact; the picker writes the raw values.
TEST(SubmissionPreferences, WordCountModeReadsOnlyExactAsExact)
{
    auto settings = Settings::inMemory();
    // The three values fail in different ways: wrong case, unknown word, wrong type. Each
    // overwrites the last under the same key, and each reads as approximate.
    for (const QVariant& stored : {QVariant(QStringLiteral("Exact")), QVariant(QStringLiteral("rough")), QVariant(1)}) {
        settings->setValue(QStringLiteral("submissionWordCountMode"), stored);
        EXPECT_EQ(SubmissionPreferences::wordCountMode(*settings), ManuscriptSubmissionWordCountMode::approximate)
            << stored.toString().toStdString();
    }
    SubmissionPreferences::setWordCountMode(*settings, ManuscriptSubmissionWordCountMode::exact);
    EXPECT_EQ(settings->string(QStringLiteral("submissionWordCountMode")), QStringLiteral("exact"));
    // Choosing approximate writes its own word over "exact" instead of removing the key, so the
    // choice stays explicit in the store.
    SubmissionPreferences::setWordCountMode(*settings, ManuscriptSubmissionWordCountMode::approximate);
    EXPECT_EQ(settings->string(QStringLiteral("submissionWordCountMode")), QStringLiteral("approximate"));
}
