/*
 * Checks how imported rich text is cleaned under three presets, comparing exact strings, paragraph
 * styles and character attributes. The first test runs one plain string through each preset, the
 * second gives single lines odd indents and rich attributes and looks at characters by offset, and
 * the last cleans ranges in place and checks the range handed back. The offsets hold only while
 * the sample strings keep their lengths, so changing a sample means recounting them.
 */
#include "services/editor/ImportedTextCleanupFormatter.h"
#include "platform/text/TextAttributeKeys.h"

#include <gtest/gtest.h>

using namespace mirefell;
using Preset = ImportedTextCleanupPreset;

namespace {

// The spacings come last and default to zero, so an expected style written with three numbers also
// demands that both paragraph spacings are gone.
ParagraphStyle style(double first, double head, double tail, double before = 0, double after = 0)
{
    ParagraphStyle s;
    s.firstLineHeadIndent = first;
    s.headIndent = head;
    s.tailIndent = tail;
    s.paragraphSpacingBefore = before;
    s.paragraphSpacing = after;
    return s;
}

} // namespace

// Every line ending becomes a line feed; a form feed is the author's page break and stays.
TEST(ImportedTextCleanup, PresetsChangeTextAsListed)
{
    // In \ff the escape is the form feed alone and the second f is a letter, so the page break
    // sits inside a line. The three special spaces turn into plain ones, while U+200B and U+FEFF
    // vanish and join "zero" to "width".
    const QString source = QString::fromUtf16(
        u"a\r\nb\rc\u2028d\u2029e\ff\n"
        u"x\u00A0y\u2007z\u202Fw zero\u200Bwidth\uFEFF\n"
        u"\ttab  \n\n\n \n\nend  ");
    struct Case {
        Preset preset;
        QString expected;
    };
    // The light preset leaves tabs, trailing spaces and blank lines alone. The other two turn the
    // tab into four spaces, trim line ends and cut a run of blank lines, even one that holds a
    // space, down to one.
    const std::vector<Case> cases = {
        {Preset::lightPaste, QString::fromUtf16(u"a\nb\nc\nd\ne\ff\nx y z w zerowidth\n\ttab  \n\n\n \n\nend  ")},
        {Preset::manuscript, QString::fromUtf16(u"a\nb\nc\nd\ne\ff\nx y z w zerowidth\n    tab\n\nend")},
        {Preset::plainProse, QString::fromUtf16(u"a\nb\nc\nd\ne\ff\nx y z w zerowidth\n    tab\n\nend")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImportedTextCleanupFormatter::cleaned(AttributedString(source), c.preset).string(), c.expected)
            << int(c.preset);
}

TEST(ImportedTextCleanup, RepairsStylesAndKeepsOrStripsAttributesByPreset)
{
    AttributedString s("Spaced\nWide\nEdge\nNeg\nPlain words\n");
    s.setParagraphStyle({0, 7}, style(0, 0, 0, 12, 6));
    s.setParagraphStyle({7, 5}, style(200, 0, 0));
    s.setParagraphStyle({12, 5}, style(0, 144, -20));
    s.setParagraphStyle({17, 4}, style(0, 0, 10));
    s.setParagraphStyle({21, 12}, style(10, 0, 0));
    s.modifyAttributes({21, 5}, [](TextAttributes& a) {
        a.font = TextFont{"Serif", 12, true, false};
        a.link = "https://x";
        a.backgroundColor = QColor(Qt::yellow);
        a.foregroundColor = QColor(Qt::red);
        a.custom[attributeKeys::chapterHeadingParagraph] = true;
        a.custom[attributeKeys::manualPageBreak] = attributeKeys::manualPageBreakValue;
    });
    const AttributedString light = ImportedTextCleanupFormatter::cleaned(s, Preset::lightPaste);
    // Each offset lies inside one line: 8 is in "Wide", which starts at 7. The spacings 12 and 6
    // are dropped here, and the first-line indent of 200 comes back as 36, not 0.
    EXPECT_EQ(light.attributes(0).paragraphStyle, style(0, 0, 0));
    EXPECT_EQ(light.attributes(8).paragraphStyle, style(36, 0, 0));
    EXPECT_EQ(light.attributes(13).paragraphStyle, style(0, 144, -20));   // safe, unchanged
    EXPECT_EQ(light.attributes(18).paragraphStyle, style(36, 0, 0));      // positive tail indent
    EXPECT_TRUE(light.attributes(22).link && light.attributes(22).backgroundColor);

    const AttributedString manuscript = ImportedTextCleanupFormatter::cleaned(s, Preset::manuscript);
    const TextAttributes& m = manuscript.attributes(22);
    EXPECT_FALSE(m.link || m.backgroundColor);
    EXPECT_TRUE(m.font && m.foregroundColor);

    const AttributedString prose = ImportedTextCleanupFormatter::cleaned(s, Preset::plainProse);
    const TextAttributes& p = prose.attributes(22);
    EXPECT_FALSE(p.font || p.foregroundColor || p.link || p.has(attributeKeys::manualPageBreak));
    EXPECT_TRUE(p.has(attributeKeys::chapterHeadingParagraph));
    EXPECT_TRUE(p.paragraphStyle);

    // A replacement space inherits the attributes of the character it replaces.
    AttributedString italic(QString::fromUtf16(u"a\u00A0b"), TextAttributes{});
    italic.modifyAttributes({1, 1}, [](TextAttributes& a) { a.font = TextFont{"Serif", 12, false, true}; });
    const AttributedString cleaned = ImportedTextCleanupFormatter::cleaned(italic, Preset::lightPaste);
    EXPECT_EQ(cleaned.string(), "a b");
    EXPECT_TRUE(cleaned.attributes(1).font->italic);
}

TEST(ImportedTextCleanup, CleansRangesAndSceneBreaks)
{
    AttributedString s("keep\r\n  *  *  *\nafter\t \n\n\n\nend");
    const TextRange whole = ImportedTextCleanupFormatter::cleanedRange(s, {0, s.length()}, Preset::manuscript);
    EXPECT_EQ(s.string(), "keep\n***\nafter\n\nend");
    EXPECT_EQ(whole, (TextRange{0, s.length()}));
    // "keep" and its line feed take offsets 0 to 4, so 5 is the first asterisk and 8 the line feed
    // after the third.
    EXPECT_EQ(s.attributes(5).value(attributeKeys::sceneBreak), QVariant(true));
    EXPECT_EQ(s.attributes(5).paragraphStyle->alignment, TextAlignment::center);
    EXPECT_FALSE(s.attributes(8).has(attributeKeys::sceneBreak));   // the line break is not tagged

    AttributedString part("one\r\ntwo\r\nthree");
    // The range covers CRLF, "two" and CRLF, 2 + 3 + 2 = 7 units. Each CRLF shrinks to one, so the
    // returned length is 5 while the start stays at 3.
    EXPECT_EQ(ImportedTextCleanupFormatter::cleanedRange(part, {3, 7}, Preset::lightPaste), (TextRange{3, 5}));
    EXPECT_EQ(part.string(), "one\ntwo\nthree");
    // A start past the end is pulled back to the text's length, 3 + 1 + 3 + 1 + 5 = 13, and the
    // range becomes empty.
    EXPECT_EQ(ImportedTextCleanupFormatter::cleanedRange(part, {50, 4}, Preset::lightPaste), (TextRange{13, 0}));
}
