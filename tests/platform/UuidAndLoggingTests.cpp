/*
 * Pins the exact strings produced for UUIDs and for log lines, comparing them character for
 * character. The UUID test checks a freshly made value and then a table of accepted and refused
 * spellings. The logging tests check a category name and how timing lines render each kind of
 * value.
 */
#include "platform/Logging.h"
#include "platform/Uuid.h"

#include <gtest/gtest.h>

namespace Uuid = mirefell::Uuid;

TEST(Uuid, CanonicalFormIsUpperCaseWithoutBraces)
{
    const QString made = Uuid::make();
    EXPECT_EQ(made.size(), 36);
    EXPECT_EQ(made, made.toUpper());
    EXPECT_TRUE(Uuid::isCanonical(made));
    EXPECT_NE(made, Uuid::make());

    struct Case {
        const char* input;
        const char* normalized;
    };
    // Lower case and surrounding braces are repaired, but text without hyphens is not: it comes
    // back as an empty string, as does other text that is no UUID.
    const Case cases[] = {
        {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
        {"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
        {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
        {"not-a-uuid", ""},
        {"E621E1F8C36C495A93FC0C247A3E6E5F", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Uuid::normalized(QString::fromLatin1(c.input)), QString::fromLatin1(c.normalized)) << c.input;
    // The check is stricter than normalizing: this lower-case spelling can be normalized, yet it
    // is not canonical.
    EXPECT_FALSE(Uuid::isCanonical(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")));
}

MIREFELL_LOG(lcTestTiming, "LargeManuscriptPerformance")

TEST(Logging, CategoriesLiveUnderTheApplicationId)
{
    EXPECT_STREQ(lcTestTiming().categoryName(), "com.korvath.Lorvane.LargeManuscriptPerformance");
}

TEST(Logging, TimingLinesAreEventThenKeyValuePairs)
{
    // Doubles get three decimals, so 0.25 becomes 0.250, while integers and booleans stay plain.
    EXPECT_EQ(mirefell::timingLine("repagination", {{"pages", 412}, {"seconds", 0.25}, {"full", true}}),
              QStringLiteral("repagination pages=412 seconds=0.250 full=true"));
    // Quoting keeps a value with spaces, quotes or an equals sign in one piece, and keeps an empty
    // one visible.
    EXPECT_EQ(mirefell::timingLine("open", {{"title", QStringLiteral("My \"Book\" = 1")}, {"empty", QString()}}),
              QStringLiteral("open title=\"My \\\"Book\\\" = 1\" empty=\"\""));
    EXPECT_EQ(mirefell::timingLine("idle", {}), QStringLiteral("idle"));
    // Elapsed times carry their unit, with millisecond precision.
    EXPECT_EQ(mirefell::timingLine("pass", {{"elapsed", mirefell::elapsedSeconds(0.0024)}}),
              QStringLiteral("pass elapsed=0.002s"));
    EXPECT_EQ(mirefell::elapsedSeconds(12.3456), QStringLiteral("12.346s"));
}
