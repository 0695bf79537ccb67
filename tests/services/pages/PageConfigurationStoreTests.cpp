// The application's one page setup, named for the document it is read for: the submission
// layout's running header of one book never names it on another book's pages.

#include "services/pages/PageConfigurationStore.h"

#include "platform/Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

PageConfiguration withHeader(const QString& left, const QString& right, bool onFirstPage)
{
    PageConfiguration page = PageConfiguration::submissionManuscript();
    page.headerContent.leftText = left;
    page.headerContent.rightText = right;
    page.headerContent.showOnFirstPage = onFirstPage;
    return page;
}

} // namespace

TEST(PageConfigurationStore, ASubmissionHeaderNamesTheDocumentItIsReadFor)
{
    struct Case {
        const char* name;
        PageConfiguration page;
        QString title;
        QString right;
    };
    const Case cases[] = {
        {"another book", withHeader({}, QStringLiteral("Okafor / glass / {page}"), false), QStringLiteral("Salt Marsh"),
         QStringLiteral("Okafor / Salt Marsh / {page}")},
        {"the same book", withHeader({}, QStringLiteral("Okafor / glass / {page}"), false), QStringLiteral("glass"),
         QStringLiteral("Okafor / glass / {page}")},
        {"a title with a slash", withHeader({}, QStringLiteral("Okafor / Either / Or / {page}"), false),
         QStringLiteral("  Tide  "), QStringLiteral("Okafor / Tide / {page}")},
        {"no title", withHeader({}, QStringLiteral("[Last Name] / glass / {page}"), false), QString(),
         QStringLiteral("[Last Name] / [Title] / {page}")},
        {"without its page number", withHeader({}, QStringLiteral("Okafor / glass"), false), QStringLiteral("Marsh"),
         QStringLiteral("Okafor / Marsh")},
        {"the author's own header", withHeader(QStringLiteral("Draft"), QStringLiteral("Okafor / glass / {page}"), false),
         QStringLiteral("Marsh"), QStringLiteral("Okafor / glass / {page}")},
        {"shown on the first page", withHeader({}, QStringLiteral("Okafor / glass / {page}"), true), QStringLiteral("Marsh"),
         QStringLiteral("Okafor / glass / {page}")},
        {"no surname and title", withHeader({}, QStringLiteral("Page {page}"), false), QStringLiteral("Marsh"),
         QStringLiteral("Page {page}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageConfiguration named = PageConfigurationStore::retitled(c.page, c.title);
        EXPECT_EQ(named.headerContent.rightText, c.right);
        PageConfiguration rest = named;
        rest.headerContent = c.page.headerContent;
        EXPECT_EQ(rest, c.page) << "only the header's title changes";
    }
}

// What an export reads: the stored setup named for the document; while the application has
// none, the setup an earlier version kept for that document; the defaults otherwise. Reading
// stores nothing.
TEST(PageConfigurationStore, ExportsReadTheSetupWithoutStoringIt)
{
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("settings.json")));
    PageConfigurationStore pages(settings);
    const QString id = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(pages.configuration(id, QStringLiteral("Marsh")), PageConfiguration::defaults());

    const PageConfiguration wide = PageConfiguration::defaults().withMarginPreset(MarginPreset::wide);
    settings.setValue(QStringLiteral("documentPageConfigurationData"), QVariantMap{{id, *wide.encoded()}});
    EXPECT_EQ(pages.configuration(id.toLower(), QStringLiteral("Marsh")), wide);
    EXPECT_EQ(pages.configuration(QStringLiteral("other"), QStringLiteral("Marsh")), PageConfiguration::defaults());
    EXPECT_FALSE(settings.contains(QStringLiteral("pageConfigurationData")));

    const PageConfiguration submission = PageConfiguration::submissionManuscript(
        HeaderContent::submissionManuscript(QStringLiteral("Okafor"), QStringLiteral("glass")));
    pages.store(submission);
    EXPECT_EQ(pages.configuration(id, QStringLiteral("Marsh")).headerContent.rightText,
              QStringLiteral("Okafor / Marsh / {page}"));
    EXPECT_EQ(pages.stored(), submission);

    // A stored setup that does not read is no setup, and the earlier one is not taken for it:
    // the pages appearing keep the setup they have and store it over the unreadable one.
    settings.setValue(QStringLiteral("pageConfigurationData"), QByteArray("{not json"));
    EXPECT_EQ(pages.configuration(id, QStringLiteral("Marsh")), PageConfiguration::defaults());
    settings.setValue(QStringLiteral("pageNumberFooterMigration20260504"), true);
    const PageConfiguration narrow = PageConfiguration::defaults().withMarginPreset(MarginPreset::narrow);
    EXPECT_EQ(pages.restore(id, QStringLiteral("Marsh"), narrow), narrow);
    EXPECT_EQ(pages.stored(), narrow);
}
