// Page geometry, printed page numbers, statistics and the page-view pool; the page setup's
// working copy and its refusal of margins that leave no text area.

#include "services/pages/PageLayoutService.h"
#include "services/pages/PageSettingsForm.h"

#include "services/pages/PaginatedLayoutManager.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// Counts how often the pool takes the view off its parent; the other two overrides do nothing
// because the tests need no drawing.
struct FakeView : RecyclablePageView {
    int removed = 0;
    void prepareForRecycling() override {}
    void configureForPage(int, const PageConfiguration&) override {}
    void removeFromSuperview() override { ++removed; }
};

} // namespace

// The numbers follow from a Letter page of 612 by 792 points with a gap of 20 below it, so pages
// start 812 points apart: page 3 starts at 3 * 812 = 2436.
TEST(PageLayoutService, GeometryOfTheStripOfPages)
{
    PageLayoutService service(PageConfiguration::phase1Default());
    EXPECT_EQ(service.yOffset(-1), 0);
    // A negative page answers 0 without taking an entry in the memo.
    EXPECT_EQ(service.cachedOffsetCount(), 0);
    EXPECT_EQ(service.yOffset(3), 2436);
    struct YCase {
        double y;
        int page;
    };
    // The gap belongs to the page above it: 811.9 is still page 0 and 812 is page 1. A point above
    // the strip is taken as page 0.
    for (const YCase& c : {YCase{0, 0}, YCase{-50, 0}, YCase{811.9, 0}, YCase{812, 1}})
        EXPECT_EQ(service.pageIndex(c.y), c.page) << c.y;
    EXPECT_EQ(service.totalDocumentHeight(0), 792);
    EXPECT_EQ(service.totalDocumentHeight(1), 792);
    // Three pages have two gaps, 3 * 792 + 2 * 20 = 2416; none follows the last page. A document
    // of no pages is as tall as one page.
    EXPECT_EQ(service.totalDocumentHeight(3), 2416);
    // The range's end is exclusive. The rectangle ends at 800, within page 0, and two buffer pages
    // follow, giving 0 up to but not including 3. The end is cut to the page count, yet stays at 1
    // for a count of 0.
    EXPECT_EQ(service.visiblePageRange(QRectF(0, 0, 600, 800), 10), (PageLayoutService::Range{0, 3}));
    EXPECT_EQ(service.visiblePageRange(QRectF(0, 0, 600, 800), 1), (PageLayoutService::Range{0, 1}));
    EXPECT_EQ(service.visiblePageRange(QRectF(0, 0, 600, 800), 0), (PageLayoutService::Range{0, 1}));
    // The buffer pages count as visible; a page past it does not.
    for (const auto& [page, visible] : {std::pair{0, true}, std::pair{2, true}, std::pair{3, false}, std::pair{-1, false}})
        EXPECT_EQ(service.isPageVisible(page, QRectF(0, 0, 600, 800), 10), visible) << page;
    // The left edge is 40 unless the caller passes another, as the next line does with 0.
    EXPECT_EQ(service.pageFrame(2), QRectF(40, 1624, 612, 792));
    EXPECT_EQ(service.pageFrame(1, 0), QRectF(0, 812, 612, 792));
    EXPECT_EQ(service.cachedOffsetCount(), 3); // page 3 above, and the two frames' pages

    // The memo stops growing at 1000 entries and still answers correctly.
    for (int page = 0; page < 1200; ++page)
        EXPECT_EQ(service.yOffset(page), page * 812.0);
    EXPECT_EQ(service.cachedOffsetCount(), 1000);
    // An equal configuration keeps the memo; landscape empties it and changes the offsets.
    service.setConfiguration(PageConfiguration::phase1Default());
    EXPECT_EQ(service.cachedOffsetCount(), 1000);
    PageConfiguration landscape = PageConfiguration::phase1Default();
    landscape.orientation = PageOrientation::landscape;
    service.setConfiguration(landscape);
    // Kept offsets would now be wrong: page 1 starts at 612 + 20 = 632 in landscape, where the
    // memo held 812.
    EXPECT_EQ(service.cachedOffsetCount(), 0);
    EXPECT_EQ(service.yOffset(1), 632);
}

TEST(PageLayoutService, PageNumbersRangesAndStatistics)
{
    PageConfiguration configuration = PageConfiguration::phase1Default();
    PageLayoutService service(configuration);
    // Indexes are zero-based with an exclusive end, so 2 up to 5 reads as pages 3 to 5. A range
    // running past the last page is cut to it and takes the singular form.
    EXPECT_EQ(service.pageRangeString({2, 5}, 12), QStringLiteral("Pages 3-5 of 12"));
    EXPECT_EQ(service.pageRangeString({11, 14}, 12), QStringLiteral("Page 12 of 12"));
    configuration.startingPageNumber = 5;
    service.setConfiguration(configuration);
    // The two conversions are inverses: with numbering from 5, index 0 shows as 5 and 5 leads back
    // to index 0.
    EXPECT_EQ(service.displayPageNumber(0), 5);
    EXPECT_EQ(service.pageIndexForDisplayNumber(5), 0);

    // Empty text on no pages must not divide by zero: the average is 0, while the reading time
    // keeps its minimum of one minute.
    const auto empty = PageLayoutService::calculateStatistics(QString(), 0);
    EXPECT_EQ(empty.characterCount, 0);
    EXPECT_EQ(empty.wordCount, 0);
    EXPECT_EQ(empty.estimatedReadingTimeMinutes, 1);
    EXPECT_EQ(empty.averageWordsPerPage(), 0);
    EXPECT_EQ(empty.pageCountString(), QStringLiteral("0 pages"));
    EXPECT_EQ(PageLayoutService::calculateStatistics(QStringLiteral("one,\n\n  two"), 1).wordCount, 2);
    // Words are what stands between blanks, so the lone hyphen counts as one.
    EXPECT_EQ(PageLayoutService::calculateStatistics(QStringLiteral("a - b."), 1).wordCount, 3);
    // Three emoji held together by two joiners take eight UTF-16 units but are one character to
    // the reader.
    EXPECT_EQ(PageLayoutService::calculateStatistics(QString::fromUtf8("👨‍👩‍👧"), 1).characterCount, 1);
    QString words;
    for (int i = 0; i < 500; ++i)
        words += QStringLiteral("w ");
    EXPECT_EQ(PageLayoutService::calculateStatistics(words, 1).estimatedReadingTimeMinutes, 2);
    EXPECT_EQ(PageLayoutService::calculateStatistics(words, 1).pageCountString(), QStringLiteral("1 page"));
    DocumentStatistics many;
    many.wordCount = 1234567;
    // The grouping follows the default locale at the time of the call, so the same object gives a
    // new string once the default changes.
    EXPECT_EQ(many.wordCountString(), QLocale().toString(qint64(1234567)));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(many.wordCountString(), QStringLiteral("1,234,567"));
    // The default locale belongs to the whole process; the US one must not carry over into later
    // tests.
    QLocale::setDefault(QLocale::c());
}

// A character's point is measured within its own page's text area, on its line's baseline, and
// its scroll point on the strip is that baseline on its page.
TEST(PageLayoutService, PointInPageIsWithinTheCharactersPage)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("A line of the manuscript.\n").repeated(120));
    auto* layout = new PaginatedLayoutManager(&document, PageConfiguration::phase1Default());
    layout->repaginate();
    // Without a second page, its character range would be empty and the checks on it would prove
    // nothing.
    ASSERT_GT(layout->laidOutPageCount(), 1);
    const QPointF first = PageLayoutService::pointInPage(0, *layout).value();
    const QPointF later = PageLayoutService::pointInPage(5, *layout).value();
    const int secondPageStart = layout->characterRange(1).location;
    const QPointF onSecondPage = PageLayoutService::pointInPage(secondPageStart, *layout).value();
    // Every line has the same font, so the first line's ascent also gives the baseline of the
    // first line on page two.
    const double ascent = document.firstBlock().layout()->lineAt(0).ascent();
    EXPECT_NEAR(first.x(), 0, 1);
    EXPECT_NEAR(first.y(), ascent, 1);
    EXPECT_GT(later.x(), first.x());
    // Characters 0 and 5 share a line, so their baselines are equal exactly, not just nearly.
    EXPECT_EQ(later.y(), first.y());
    EXPECT_NEAR(onSecondPage.x(), 0, 1);
    // Measured from the top of the strip instead of within the page, this would be more than 812.
    EXPECT_NEAR(onSecondPage.y(), ascent, 1);

    // The scroll point of a character is that baseline below the page's header band and top
    // margin, on the page asked for.
    PageLayoutService service(PageConfiguration::phase1Default());
    const double top = PageConfiguration::phase1Default().textAreaOrigin().y();
    EXPECT_NEAR(service.scrollPosition(0, 0, *layout).y(), top + ascent, 1);
    // The strip's offset, 812 for page 1, is added to the same distance that page 0 has.
    EXPECT_NEAR(service.scrollPosition(secondPageStart, 1, *layout).y(), service.yOffset(1) + top + ascent, 1);
    EXPECT_EQ(service.scrollPosition(secondPageStart, 1, *layout).x(), 0);
}

TEST(PageLayoutService, PoolKeepsTenViewsLastInFirstOut)
{
    PageLayoutService service(PageConfiguration::phase1Default());
    // The pool hands back the very pointers it was given, so the vector is sized once and must not
    // grow while views are pooled.
    std::vector<FakeView> views(11);
    for (FakeView& view : views)
        service.recyclePageView(&view);
    EXPECT_EQ(service.poolSize(), 10);
    EXPECT_EQ(views[10].removed, 1); // removed from its parent, but not kept
    // The eleventh view was turned away, so the last one kept is the tenth, at index 9.
    EXPECT_EQ(service.dequeueReusablePageView().value(), &views[9]);
    service.clearRecyclingPool();
    EXPECT_FALSE(service.dequeueReusablePageView());
}

TEST(PageSettingsForm, WorkingCopyPresetsSummaryAndApply)
{
    PageConfiguration configuration = PageConfiguration::phase1Default();
    // One point off on a single side is enough for the form to read the margins as custom rather
    // than as a preset.
    configuration.margins = {72, 72, 72, 73};
    configuration.headerContent.centerText = QStringLiteral("Title");
    PageSettingsForm form = PageSettingsForm::from(configuration);
    EXPECT_EQ(form.marginPreset, MarginPreset::custom);
    // Moving from a preset to custom starts the custom margins at that preset's values, here 36,
    // so the author adjusts from what was shown.
    form.choosePreset(MarginPreset::narrow);
    form.choosePreset(MarginPreset::custom);
    EXPECT_EQ(form.customMargins.left, 36);
    form.customMargins.top = 1.5 * 72;
    // The edited custom top margin no longer counts once a preset is chosen: applying takes the
    // wide preset's 90.
    form.choosePreset(MarginPreset::wide);
    auto applied = form.applied(configuration);
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->margins.left, 90);
    EXPECT_EQ(applied->headerContent.centerText, QStringLiteral("Title"));

    form.resetToDefaults();
    EXPECT_EQ(form.summaryDescription(),
              QStringLiteral("Your document is set to Letter in portrait with the normal margin preset. Page numbers "
                             "appear in the bottom center and start at 1."));
    form.showPageNumbers = false;
    EXPECT_TRUE(form.summaryDescription().endsWith(QStringLiteral("Page numbers are turned off.")));
    form.setStartingPageNumber(5);
    form.pageNumberFormat = PageNumberFormat::romanUpper;
    EXPECT_EQ(form.pageNumberPreview(), QStringLiteral("V"));
    // Starting numbers are held between 1 and 999: 0 becomes 1 and 1000 becomes 999.
    form.setStartingPageNumber(0);
    EXPECT_EQ(form.startingPageNumber, 1);
    form.setStartingPageNumber(1000);
    EXPECT_EQ(form.startingPageNumber, 999);
    form.orientation = PageOrientation::landscape;
    EXPECT_GT(form.effectivePreviewSize(0.1).width(), form.effectivePreviewSize(0.1).height());
    form.orientation = PageOrientation::portrait;
    form.pageSize = PageSize::legal;
    // Legal paper is 14 inches, or 1008 points, tall; a tenth of that is 100.8.
    EXPECT_NEAR(form.effectivePreviewSize(0.1).height(), 100.8, 1e-9);

    // Margins that leave no text area, or negative ones, are refused with a message; any text
    // area at all is the author's to choose, however narrow.
    form.pageSize = PageSize::letter;
    struct MarginCase {
        PageMargins margins;
        bool accepted;
    };
    // The last two margins are the horizontal ones. On a page 612 wide, 306 twice leaves nothing
    // and is refused, while 305 twice leaves 2 points and is accepted; 3.8 inches twice leaves
    // 64.8. The -1 is refused although it would leave a text area.
    for (const MarginCase& c : {MarginCase{{500, 500, 72, 72}, false}, MarginCase{{72, 72, 306, 306}, false},
                                MarginCase{{-1, 72, 72, 72}, false}, MarginCase{{72, 72, 3.8 * 72, 3.8 * 72}, true},
                                MarginCase{{72, 72, 305, 305}, true}}) {
        SCOPED_TRACE(c.margins.left);
        // After the reset a preset is in force, and applying would use its margins; custom must be
        // chosen for the ones set next to count.
        form.choosePreset(MarginPreset::custom);
        form.customMargins = c.margins;
        const auto result = form.applied(configuration);
        ASSERT_EQ(bool(result), c.accepted);
        if (!result)
            EXPECT_FALSE(result.error().isEmpty());
    }
}
