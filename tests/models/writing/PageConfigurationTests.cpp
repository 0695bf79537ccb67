/*
 * Checks the page layout model: paper sizes, margins, header and footer bands, page number text,
 * the JSON form and the vertical stacking of pages. Each test builds its own PageConfiguration,
 * changes plain fields and compares exact values, so the tests share no state and need no order.
 * PageMetrics takes a finished configuration and turns it into offsets and page ranges. The last
 * two tests follow a submission header from its creation, through the loss of its page number, to
 * its return. Lengths are in points, 72 to the inch.
 */
#include "models/writing/PageMetrics.h"

#include <gtest/gtest.h>

#include <limits>

using namespace mirefell;

namespace {
// Starts from the default configuration, so a change in the frames can come only from the heights.
// The four numbers of a braced HeaderFooterHeights stand in the order header height, footer
// height, header spacing, footer spacing.
PageConfiguration withHeights(HeaderFooterHeights heights)
{
    PageConfiguration c;
    c.headerFooterHeights = heights;
    return c;
}
} // namespace

TEST(PageConfiguration, SizesOrientationsAndPresetTables)
{
    // Sizes are held in points and described in the unit usual for the paper: 595.28 / 72 * 25.4
    // is 210 mm. The comparison is exact, so a table rounded to 595 would fail here.
    EXPECT_EQ(dimensions(PageSize::a4), QSizeF(595.28, 841.89));
    EXPECT_EQ(toRaw(PageSize::letter), QStringLiteral("US Letter"));
    EXPECT_EQ(shortName(PageSize::legal), QStringLiteral("Legal"));
    EXPECT_EQ(dimensionsDescription(PageSize::letter), QStringLiteral("8.5\" \u00D7 11\""));
    EXPECT_EQ(dimensionsDescription(PageSize::a4), QStringLiteral("210 \u00D7 297 mm"));
    EXPECT_EQ(iconName(PageOrientation::landscape), QStringLiteral("rectangle"));
    EXPECT_EQ(description(MarginPreset::wide), QStringLiteral("1.25\" left/right"));
    // The custom preset has no margins of its own and answers with the defaults, so callers need
    // no special case for it.
    EXPECT_EQ(margins(MarginPreset::custom), PageMargins::defaults());
    EXPECT_TRUE(isHeader(PageNumberPosition::topLeft));
    EXPECT_FALSE(isHeader(PageNumberPosition::bottomRight));
    EXPECT_EQ(alignment(PageNumberPosition::bottomRight), HorizontalAlignment::trailing);
    EXPECT_EQ(alignment(PageNumberPosition::topLeft), HorizontalAlignment::leading);
    EXPECT_EQ(fromRaw<PageNumberFormat>(u"Page 1 of N"), PageNumberFormat::pageOfTotal);
    // The stored name of this size is "US Letter", so the shorter word is no match. An unknown
    // name gives nullopt instead of a default size, which the strict decoding further down relies
    // on.
    EXPECT_EQ(fromRaw<PageSize>(u"Letter"), std::nullopt);
    EXPECT_EQ(allCases<PageNumberPosition>().size(), 6u);

    PageConfiguration a4;
    a4.pageSize = PageSize::a4;
    a4.orientation = PageOrientation::landscape;
    // pageSize keeps its portrait dimensions; effectivePageSize swaps width and height for
    // landscape. Layout code must therefore measure with the effective size.
    EXPECT_EQ(a4.effectivePageSize(), QSizeF(841.89, 595.28));
    PageConfiguration legal;
    legal.pageSize = PageSize::legal;
    EXPECT_EQ(legal.effectivePageSize(), QSizeF(612, 1008));

    EXPECT_EQ(PageConfiguration::defaults(), PageConfiguration::phase1Default());
    EXPECT_EQ(PageConfiguration::defaults().headerFooterHeights, HeaderFooterHeights::minimal());
    EXPECT_TRUE(HeaderContent::empty().isEmpty());
    EXPECT_TRUE(HeaderContent::empty().showOnFirstPage);
    EXPECT_FALSE(FooterContent::pageNumberOnly().isEmpty());
}

TEST(PageConfiguration, FramesOfTextHeaderAndFooter)
{
    const PageConfiguration plain;
    // With the default heights only a footer takes space: 24 for its band and 8 for the gap above
    // it. The text height is 792 - 72 - 72 - 32 = 616, and the footer starts at 792 - 72 - 24 =
    // 696, resting on the bottom margin.
    EXPECT_EQ(plain.textAreaFrame(), QRectF(72, 72, 468, 616));
    EXPECT_EQ(plain.headerFrame(), QRectF());
    EXPECT_EQ(plain.footerFrame(), QRectF(72, 696, 468, 24));

    const auto banded = withHeights(HeaderFooterHeights::defaults());
    // Both bands lie inside the margins and push the text inward. The text begins at 72 + 36 + 12
    // = 120, and its height is 792 - 144 - 48 - 48 = 552.
    EXPECT_EQ(banded.textAreaFrame(), QRectF(72, 120, 468, 552));
    EXPECT_EQ(banded.headerFrame(), QRectF(72, 72, 468, 36));
    EXPECT_EQ(banded.footerFrame(), QRectF(72, 684, 468, 36));

    // A header of no height takes no space, its spacing included.
    const auto noHeader = withHeights({0, 36, 12, 12});
    EXPECT_EQ(noHeader.headerFooterHeights.totalHeaderSpace(), 0);
    EXPECT_EQ(noHeader.headerFrame(), QRectF());
    // The header spacing of 12 is still set but not counted; otherwise the text would start at 84
    // and leave a gap under a header that isn't there.
    EXPECT_EQ(noHeader.textAreaOrigin(), QPointF(72, 72));

    // Nothing clamps margins wider than the page.
    PageConfiguration squeezed;
    // Margins are listed top, bottom, left, right. The width comes out as 612 - 400 - 400 = -188,
    // so whoever uses it must be ready for a negative number.
    squeezed.margins = {72, 72, 400, 400};
    EXPECT_EQ(squeezed.textAreaWidth(), -188);
}

TEST(PageConfiguration, MarginPresetsMatchExactly)
{
    struct Case {
        PageMargins margins;
        MarginPreset preset;
    };
    // A preset is recognised from the four margins, not stored beside them. The fourth case has
    // the left margin of wide but the right margin of normal, and the last is off by 0.0001: with
    // no tolerance in the comparison, both read as custom.
    for (const Case& c : std::vector<Case>{{{72, 72, 72, 72}, MarginPreset::normal},
                                           {{36, 36, 36, 36}, MarginPreset::narrow},
                                           {{72, 72, 90, 90}, MarginPreset::wide},
                                           {{72, 72, 90, 72}, MarginPreset::custom},
                                           {{72.0001, 72, 72, 72}, MarginPreset::custom}}) {
        PageConfiguration config;
        config.margins = c.margins;
        EXPECT_EQ(config.marginPreset(), c.preset) << toRaw(c.preset).toStdString();
    }

    PageConfiguration config;
    // Four different values make a mixed-up pair of sides show in the totals: 30 + 40 = 70 across
    // and 10 + 20 = 30 down.
    config.margins = {10, 20, 30, 40};
    EXPECT_EQ(config.margins.horizontalTotal(), 70); // left + right
    EXPECT_EQ(config.margins.verticalTotal(), 30);   // top + bottom
    config.startingPageNumber = 7;
    // Custom means "keep what is there", so the returned configuration equals the one it was
    // called on, odd margins included.
    EXPECT_EQ(config.withMarginPreset(MarginPreset::custom), config);
    // Returns a changed copy. Only the margins are replaced, as the starting number 7 shows, and
    // config itself can't change because the result is a separate value.
    const auto wide = config.withMarginPreset(MarginPreset::wide);
    EXPECT_EQ(wide.margins, PageMargins::wide());
    EXPECT_EQ(wide.startingPageNumber, 7);
    // Choosing custom keeps unchanged normal margins, which then read back as normal.
    EXPECT_EQ(PageConfiguration().withMarginPreset(MarginPreset::custom).marginPreset(), MarginPreset::normal);
}

TEST(PageConfiguration, PageNumberFormats)
{
    struct Case {
        PageNumberFormat format;
        qint64 page;
        const char* text;
    };
    // Roman numerals cover 1 to 3999; 0, 4000 and -3 fall back to plain digits. 1994 exercises the
    // subtractive pairs: M, CM, XC, IV. The total of 10 is passed for each case but shows only in
    // the "Page 4 of 10" form.
    for (const Case& c : std::vector<Case>{{PageNumberFormat::number, 4, "4"},
                                           {PageNumberFormat::pageOfTotal, 4, "Page 4 of 10"},
                                           {PageNumberFormat::dashNumber, 4, "- 4 -"},
                                           {PageNumberFormat::romanLower, 4, "iv"},
                                           {PageNumberFormat::romanUpper, 4, "IV"},
                                           {PageNumberFormat::romanUpper, 1994, "MCMXCIV"},
                                           {PageNumberFormat::romanUpper, 3999, "MMMCMXCIX"},
                                           {PageNumberFormat::romanLower, 0, "0"},
                                           {PageNumberFormat::romanUpper, 0, "0"},
                                           {PageNumberFormat::romanLower, 4000, "4000"},
                                           {PageNumberFormat::romanUpper, -3, "-3"}})
        EXPECT_EQ(format(c.format, c.page, 10), QString::fromLatin1(c.text)) << c.text;

    PageConfiguration config;
    config.pageNumberFormat = PageNumberFormat::pageOfTotal;
    config.startingPageNumber = 3;
    // The first argument is the page's place in the document, counted from 1, and the starting
    // number shifts both it and the total: 1 + 3 - 1 = 3 and 5 + 3 - 1 = 7. Shifting the page
    // alone would give "Page 3 of 5", and later pages would pass their total.
    EXPECT_EQ(config.formattedPageNumber(1, 5), QStringLiteral("Page 3 of 7"));
    config.startingPageNumber = 0;
    config.pageNumberFormat = PageNumberFormat::romanUpper;
    // A start of 0 is kept rather than raised to 1: 1 + 0 - 1 = 0, which has no Roman form and so
    // appears as a digit.
    EXPECT_EQ(config.formattedPageNumber(1, 5), QStringLiteral("0"));
}

TEST(PageConfiguration, PlaceholderRemovalCutsOnlyATrailingPageNumber)
{
    HeaderContent header;
    // The three texts separate the cases: a placeholder at the end after " / " is cut together
    // with that separator, while one standing alone or in the middle is taken as the user's own
    // text and stays.
    header.leftText = QStringLiteral("Smith / Mire / {page}");
    header.centerText = QStringLiteral("{page}");
    header.rightText = QStringLiteral("A / {page} / B");
    header.showOnFirstPage = false;
    const auto cut = header.removingGeneratedPageNumberPlaceholder();
    EXPECT_EQ(cut.leftText, QStringLiteral("Smith / Mire"));
    EXPECT_EQ(cut.centerText, QStringLiteral("{page}"));
    EXPECT_EQ(cut.rightText, QStringLiteral("A / {page} / B"));
    // The flag was set to false, against the default of true, to show that the copy carries over
    // the fields that have nothing to do with the placeholder.
    EXPECT_FALSE(cut.showOnFirstPage);
}

// The keyed form: exact keys in field order, and strict reading with no fallback.
TEST(PageConfiguration, KeyedFormIsExactAndStrict)
{
    PageConfiguration config;
    config.pageSize = PageSize::a4;
    config.orientation = PageOrientation::landscape;
    // 10.5 shows that fractions survive, while the whole numbers are written as 20.0 and so on.
    // The heights are left at their defaults, which is why the expected text has 24.0 and 8.0 for
    // the footer.
    config.margins = {10.5, 20, 30, 40};
    config.pageNumberFormat = PageNumberFormat::romanLower;
    config.pageNumberPosition = PageNumberPosition::topRight;
    config.startingPageNumber = 5;
    config.headerContent.rightText = QStringLiteral("Smith / {page}");
    config.footerContent = FooterContent::pageNumberOnly();

    const QByteArray bytes = config.encoded().value();
    // Compared byte for byte, so renaming a key, reordering the fields or changing a raw value
    // such as "i" or "Top Right" fails here. Configurations already stored in this form depend on
    // these names.
    EXPECT_EQ(bytes,
              QByteArray(R"({"pageSize":"A4","orientation":"Landscape",)"
                         R"("margins":{"top":10.5,"bottom":20.0,"left":30.0,"right":40.0},)"
                         R"("headerFooterHeights":{"headerHeight":0.0,"footerHeight":24.0,"headerSpacing":0.0,"footerSpacing":8.0},)"
                         R"("showPageNumbers":true,"pageNumberFormat":"i","pageNumberPosition":"Top Right",)"
                         R"("startingPageNumber":5,)"
                         R"("headerContent":{"leftText":"","centerText":"","rightText":"Smith / {page}","showOnFirstPage":true},)"
                         R"("footerContent":{"leftText":"","centerText":"{page}","rightText":"","showOnFirstPage":true}})"));
    const auto back = PageConfiguration::decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, config);

    // Each of these breaks one rule; none may read as a configuration with a default filled in.
    const auto full = json::Json::parse(bytes.toStdString());
    // Each function damages a fresh copy of the valid object in one place: an unknown name, a name
    // in the wrong case, a key missing at the top or inside a nested object, or a value of the
    // wrong type. Numbers don't stand in for flags, nor quoted digits for numbers.
    const std::vector<std::function<void(json::Json&)>> breakages{
        [](json::Json& j) { j["pageSize"] = "Tabloid"; },
        [](json::Json& j) { j["pageNumberPosition"] = "bottom center"; },
        [](json::Json& j) { j.erase("footerContent"); },
        [](json::Json& j) { j["margins"].erase("left"); },
        [](json::Json& j) { j["headerContent"].erase("showOnFirstPage"); },
        [](json::Json& j) { j["showPageNumbers"] = 1; },
        [](json::Json& j) { j["startingPageNumber"] = "5"; },
        [](json::Json& j) { j["headerFooterHeights"]["footerSpacing"] = "8"; },
    };
    for (std::size_t i = 0; i < breakages.size(); ++i) {
        json::Json broken = full;
        breakages[i](broken);
        EXPECT_FALSE(PageConfiguration::decode(QByteArray::fromStdString(broken.dump()))) << "breakage " << i;
    }
    // Text that doesn't parse at all gives the same empty result as a broken object, and no
    // exception reaches the caller.
    EXPECT_FALSE(PageConfiguration::decode("not json"));

    // JSON cannot hold a length that is not a number: encoding fails instead of writing null.
    config.margins.top = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(config.encoded(), std::nullopt);
}

TEST(PageMetrics, StacksAndFindsPages)
{
    const PageMetrics metrics{PageConfiguration()};
    EXPECT_EQ(metrics.totalPageHeight(), 792);
    // Pages lie 792 + 20 = 812 apart, so page 3, counted from 0, starts at 3 * 812 = 2436. An
    // offset divided by the same step gives the page: 1000 / 812 is page 1. Offsets above the
    // first page are held at 0.
    EXPECT_EQ(metrics.yOffset(3), 2436);
    EXPECT_EQ(metrics.pageIndex(1000), 1);
    EXPECT_EQ(metrics.pageIndex(800), 0); // the gap below a page belongs to it
    EXPECT_EQ(metrics.pageIndex(-50), 0);
    // The gap counts between pages only: 3 * 792 + 2 * 20 = 2416. A document of no pages still
    // gets the height of one.
    EXPECT_EQ(metrics.totalDocumentHeight(3), 2416);
    EXPECT_EQ(metrics.totalDocumentHeight(0), 792);
    EXPECT_EQ(metrics.visiblePageRange(QRectF(0, 0, 500, 800)), (PageMetrics::Range{0, 3}));
    // The view from 4000 to 4800 touches pages 4 and 5. One extra page on each side makes 3 to 6,
    // and the end is exclusive, hence 7. The call above gives no buffer and gets two pages: 0 to
    // 2, again with an exclusive end.
    EXPECT_EQ(metrics.visiblePageRange(QRectF(0, 4000, 500, 800), 1), (PageMetrics::Range{3, 7}));

    PageConfiguration landscape;
    landscape.orientation = PageOrientation::landscape;
    EXPECT_EQ(PageMetrics(landscape).totalPageHeight(), 612);
}

TEST(SubmissionPageSetup, HeaderAndLayout)
{
    // Names are trimmed at both ends before they are joined; blank ones are replaced by bracketed
    // prompts, so the header keeps its three parts.
    const auto header = HeaderContent::submissionManuscript(QStringLiteral("  Smith\n"), QStringLiteral("Mire "));
    EXPECT_EQ(header.rightText, QStringLiteral("Smith / Mire / {page}"));
    EXPECT_TRUE(header.leftText.isEmpty());
    EXPECT_FALSE(header.showOnFirstPage);
    EXPECT_EQ(HeaderContent::submissionManuscript(QStringLiteral("   "), QStringLiteral("\t")).rightText,
              QStringLiteral("[Last Name] / [Title] / {page}"));

    const auto layout = PageConfiguration::submissionManuscript(header);
    EXPECT_EQ(layout.headerFooterHeights, HeaderFooterHeights::defaults());
    EXPECT_EQ(layout.headerContent, header);
    EXPECT_EQ(layout.footerContent, FooterContent::empty());
    EXPECT_EQ(PageConfiguration::submissionManuscript().headerContent, HeaderContent::empty());
}

// A stored submission layout whose header lost its page number gets it back; anything else that
// differs from that layout is left alone.
TEST(SubmissionPageSetup, RestoresTheHeaderPageNumberOnlyOnTheSubmissionLayout)
{
    const auto header = HeaderContent::submissionManuscript(QStringLiteral("Smith"), QStringLiteral("Mire"));
    const auto stripped =
        PageConfiguration::submissionManuscript(header.removingGeneratedPageNumberPlaceholder());
    EXPECT_EQ(stripped.headerContent.rightText, QStringLiteral("Smith / Mire"));
    // On the exact submission layout this call puts " / {page}" back at the end of the right text.
    // It changes no other header, as the cases below show.
    EXPECT_EQ(stripped.removingGeneratedHeaderPageNumberWhenUsingFooter().headerContent.rightText,
              QStringLiteral("Smith / Mire / {page}"));

    // Still holding its page number: both leave the header as it is.
    const auto intact = PageConfiguration::submissionManuscript(header);
    EXPECT_EQ(intact.removingGeneratedHeaderPageNumberWhenUsingFooter(), intact);
    auto movedIntact = intact;
    movedIntact.pageNumberPosition = PageNumberPosition::topRight;
    EXPECT_EQ(movedIntact.movingGeneratedPageNumbersToFooter().headerContent, header);
    EXPECT_EQ(movedIntact.movingGeneratedPageNumbersToFooter().pageNumberPosition, PageNumberPosition::bottomCenter);

    // A top-right page number is first moved, then tested; the other operation does not move it.
    auto topRight = stripped;
    topRight.pageNumberPosition = PageNumberPosition::topRight;
    const auto moved = topRight.movingGeneratedPageNumbersToFooter();
    EXPECT_EQ(moved.pageNumberPosition, PageNumberPosition::bottomCenter);
    EXPECT_EQ(moved.headerContent.rightText, QStringLiteral("Smith / Mire / {page}"));
    // With the number at the top right the layout no longer matches, so this call returns its
    // input unchanged. Moving first brings the position back to the bottom centre, and only then
    // can the match succeed; the order of those two steps matters.
    EXPECT_EQ(topRight.removingGeneratedHeaderPageNumberWhenUsingFooter(), topRight);

    // Each single difference from the submission layout stops the restore; the starting
    // number and the footer's first-page flag do not.
    const std::vector<std::pair<const char*, std::function<void(PageConfiguration&)>>> differences{
        {"no page numbers", [](PageConfiguration& c) { c.showPageNumbers = false; }},
        {"A4", [](PageConfiguration& c) { c.pageSize = PageSize::a4; }},
        {"landscape", [](PageConfiguration& c) { c.orientation = PageOrientation::landscape; }},
        {"margin", [](PageConfiguration& c) { c.margins.right = 73; }},
        {"heights", [](PageConfiguration& c) { c.headerFooterHeights.footerSpacing = 8; }},
        {"format", [](PageConfiguration& c) { c.pageNumberFormat = PageNumberFormat::dashNumber; }},
        {"left text", [](PageConfiguration& c) { c.headerContent.leftText = QStringLiteral("x"); }},
        {"empty right text", [](PageConfiguration& c) { c.headerContent.rightText.clear(); }},
        {"first page", [](PageConfiguration& c) { c.headerContent.showOnFirstPage = true; }},
        {"footer text", [](PageConfiguration& c) { c.footerContent.rightText = QStringLiteral("x"); }},
    };
    // Every entry starts again from the stripped layout, so one change can't hide another.
    // Equality with the changed input proves that nothing was restored.
    for (const auto& [name, change] : differences) {
        auto config = stripped;
        change(config);
        EXPECT_EQ(config.removingGeneratedHeaderPageNumberWhenUsingFooter(), config) << name;
    }
    auto ignored = stripped;
    ignored.startingPageNumber = 9;
    ignored.footerContent.showOnFirstPage = false;
    EXPECT_NE(ignored.removingGeneratedHeaderPageNumberWhenUsingFooter(), ignored);
}
