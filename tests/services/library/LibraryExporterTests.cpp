/*
 * Checks how the exporter fills in manuscript submission options: options given by the caller are
 * used as a whole, stored settings serve only when none are given, and bracketed placeholders fill
 * text that is still blank.
 */
#include "services/library/LibraryExporter.h"

#include "platform/FileCoordinator.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

using namespace mirefell;

TEST(LibraryExporterTest, SubmissionOptionsResolveFromTheCallerThenSettingsThenPlaceholders)
{
    auto settings = Settings::inMemory();
    LibraryExporter exporter(*settings, FileCoordinator::shared());
    ManuscriptSubmissionOptions preferred;
    // Padding is trimmed first, which leaves exactly the placeholder name. The last name then
    // becomes its own placeholder and not "Name]", the last word of this one.
    preferred.authorName = QStringLiteral("  [Your Name]  ");
    preferred.manuscriptTitle = QStringLiteral("   ");
    preferred.includeTitlePage = false;
    preferred.wordCountMode = ManuscriptSubmissionWordCountMode::exact;
    preferred.phoneNumber = QStringLiteral(" 555 0100 ");

    auto resolved = exporter.resolvedSubmissionOptions(preferred, QStringLiteral("Harbor Lights"));
    EXPECT_EQ(resolved.authorName, QStringLiteral("[Your Name]"));
    EXPECT_EQ(resolved.authorLastName, QStringLiteral("[Last Name]"));
    EXPECT_EQ(resolved.phoneNumber, QStringLiteral("555 0100"));
    EXPECT_EQ(resolved.manuscriptTitle, QStringLiteral("Harbor Lights"));
    EXPECT_FALSE(resolved.includeTitlePage);
    EXPECT_EQ(resolved.wordCountMode, ManuscriptSubmissionWordCountMode::exact);
    // The title has two fallbacks: a blank one takes the document title passed in, and only when
    // that is empty too does the placeholder appear.
    EXPECT_EQ(exporter.resolvedSubmissionOptions(preferred, QString()).manuscriptTitle,
              QStringLiteral("[Manuscript Title]"));

    settings->setValue(QStringLiteral("submissionAuthorName"), QStringLiteral("[Your Name]"));
    // Spaces alone count as no value, so this resolves to the address placeholder below.
    settings->setValue(QStringLiteral("submissionStreetAddress"), QStringLiteral("   "));
    settings->setValue(QStringLiteral("submissionIncludeTitlePage"), QStringLiteral("yes")); // not a Boolean
    settings->setValue(QStringLiteral("submissionAppendTheEnd"), true);
    // The capitalised spelling isn't taken as the exact mode, and the result below is approximate.
    // Likewise the text "yes" above is ignored and the title page stays on.
    settings->setValue(QStringLiteral("submissionWordCountMode"), QStringLiteral("Exact"));
    preferred.authorName = QStringLiteral("[Your Name]");
    EXPECT_EQ(exporter.resolvedSubmissionOptions(preferred, {}).authorName, QStringLiteral("[Your Name]"));
    EXPECT_FALSE(exporter.resolvedSubmissionOptions(preferred, {}).appendTheEnd); // given options win

    const auto fromSettings = exporter.resolvedSubmissionOptions(std::nullopt, QStringLiteral("Tide"));
    EXPECT_EQ(fromSettings.streetAddress, QStringLiteral("[Street Address]"));
    EXPECT_TRUE(fromSettings.includeTitlePage);
    EXPECT_TRUE(fromSettings.appendTheEnd);
    EXPECT_EQ(fromSettings.wordCountMode, ManuscriptSubmissionWordCountMode::approximate);
    EXPECT_EQ(fromSettings.manuscriptTitle, QStringLiteral("Tide"));
}

