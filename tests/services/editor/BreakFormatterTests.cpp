/*
 * Checks how page breaks (form feeds) and scene breaks (three asterisks on a line) are recognised
 * in attributed text and brought to one canonical form. In both cases the characters decide what
 * is a break, and normalising then writes the matching attribute onto them. The normalising calls
 * edit the string in place, so later checks in a test depend on the earlier steps.
 */
#include "services/editor/PageBreakFormatter.h"
#include "services/editor/SceneBreakFormatter.h"

#include <gtest/gtest.h>

using namespace mirefell;

TEST(PageBreakFormatter, FindsTagsRemovesAndWritesMarkers)
{
    // The units are a, form feed, b, form feed, c, d. Neither form feed is tagged yet, while c
    // carries the genuine marker value and d a foreign one, so a search by attribute would give
    // the wrong ranges.
    AttributedString s("a\fb\fcd");
    s.addAttribute({4, 1}, PageBreakFormatter::markerAttributeKey, PageBreakFormatter::markerAttributeValue);
    s.addAttribute({5, 1}, PageBreakFormatter::markerAttributeKey, QStringLiteral("other"));
    // Only form feeds are breaks: a tagged character that is not one is ordinary text.
    const auto ranges = PageBreakFormatter::markerRanges(s);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], (TextRange{1, 1}));
    EXPECT_EQ(ranges[1], (TextRange{3, 1}));
    EXPECT_FALSE(PageBreakFormatter::isMarker(s, 4));
    EXPECT_TRUE(PageBreakFormatter::markerRanges(AttributedString()).empty());

    PageBreakFormatter::normalizeMarkers(s);
    EXPECT_EQ(s.attributes(1).value(PageBreakFormatter::markerAttributeKey), "page-break-before");
    EXPECT_FALSE(s.attributes(0).has(PageBreakFormatter::markerAttributeKey));

    EXPECT_EQ(PageBreakFormatter::removingMarkers(s).string(), "abcd");
    // The clean-up edits in place, so it works on a copy and s stays available for comparison. It
    // drops the key from the letter at 4 and keeps it on the form feed at 3.
    AttributedString stray = s;
    PageBreakFormatter::removeStrayMarkerAttributes(stray);
    EXPECT_EQ(stray.string(), s.string());
    EXPECT_FALSE(stray.attributes(4).has(PageBreakFormatter::markerAttributeKey));
    EXPECT_EQ(stray.attributes(3).value(PageBreakFormatter::markerAttributeKey), "page-break-before");
    EXPECT_EQ(PageBreakFormatter::plainTextMarkerized(s), "a\n<!-- mirefell: page-break -->\nb\n<!-- mirefell: page-break -->\ncd");
}

TEST(SceneBreakFormatter, RecognisesAndNormalisesSceneBreaks)
{
    for (const char* yes : {"***", " * * * ", "\t*\t* *\n"})
        EXPECT_TRUE(SceneBreakFormatter::isSceneBreakText(yes)) << yes;
    for (const char* no : {"**", "****", "***.", "", "a *** b"})
        EXPECT_FALSE(SceneBreakFormatter::isSceneBreakText(no)) << no;
    // Spaces anywhere go; a line break inside is a second line, not part of a break.
    EXPECT_TRUE(SceneBreakFormatter::isSceneBreakText(QStringLiteral("*\u00A0*\u2003*\u2028")));
    for (const QString& lines : {QStringLiteral("*\u2028**"), QStringLiteral("*\u2029**"), QStringLiteral("*\n**"), QStringLiteral("* *\r*")})
        EXPECT_FALSE(SceneBreakFormatter::isSceneBreakText(lines)) << lines.toStdString();

    ParagraphStyle body;
    body.firstLineHeadIndent = 36;
    body.lineSpacing = 6;
    body.paragraphSpacing = 10;
    AttributedString s("Before.\n  *  *  *\nThe *** stays.\n* * *");
    s.setParagraphStyle({0, s.length()}, body);
    // The second paragraph starts at 8 with two spaces. The italic font sits on those and the
    // first asterisk, so it survives only if the font is read before the spaces are dropped.
    s.modifyAttributes({8, 3}, [](TextAttributes& a) { a.font = TextFont{"Serif", 14, false, true}; });
    SceneBreakFormatter::normalizeSceneBreaks(s);
    EXPECT_EQ(s.string(), "Before.\n***\nThe *** stays.\n***");
    const TextAttributes& marker = s.attributes(8);
    EXPECT_EQ(marker.value(SceneBreakFormatter::sceneBreakAttributeKey), QVariant(true));
    EXPECT_TRUE(marker.font->italic);   // from the paragraph's first character
    EXPECT_EQ(marker.paragraphStyle->alignment, TextAlignment::center);
    EXPECT_EQ(marker.paragraphStyle->lineSpacing, 6);
    EXPECT_EQ(marker.paragraphStyle->firstLineHeadIndent, 0);
    // After normalising, the asterisks are units 8 to 10 and the line break is 11. The break
    // shares the centred paragraph style but not the tag; unit 16 is the first asterisk inside the
    // prose line.
    EXPECT_EQ(s.attributes(11).paragraphStyle->alignment, TextAlignment::center);   // its line break
    EXPECT_FALSE(s.attributes(11).has(SceneBreakFormatter::sceneBreakAttributeKey));
    EXPECT_FALSE(s.attributes(16).has(SceneBreakFormatter::sceneBreakAttributeKey));
    // With no style to start from, line spacing falls back to 12; above, the paragraph's own 6 was
    // kept.
    EXPECT_EQ(SceneBreakFormatter::sceneBreakParagraphStyle(std::nullopt).lineSpacing, 12);
}
