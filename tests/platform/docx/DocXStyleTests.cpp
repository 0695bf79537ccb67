// The reader takes the look of a DOCX file's text from the text's own formatting and its own
// defaults only: the styles part, document defaults and theme are never read, and a style id
// makes a heading by its own words.

#include "platform/docx/DocXReader.h"
#include "platform/docx/DocXStyleSheet.h"
#include "platform/docx/DocXWriter.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"
#include "platform/text/TextDocumentBridge.h"
#include "support/DocXPackages.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace mirefell;
using namespace mirefell::test;

namespace {

const QString stylesPath = QStringLiteral("word/styles.xml");

// The styles part is set last, so it replaces any styles entry already in parts. A failed read is
// recorded as a test failure and yields an empty text, so the caller's later lookups fail as
// expectations instead of reading through an error.
AttributedString readStyled(const QString& styles, const QString& body, std::map<QString, QByteArray> parts = {})
{
    parts[stylesPath] = stylesXml(styles);
    auto result = DocXReader::read(bodyPackage(body, std::move(parts)));
    EXPECT_TRUE(result) << (result ? "" : qPrintable(result.error().message));
    return result ? *result : AttributedString();
}

// A run with the given properties, for paragraphs of several runs.
QString run(const QString& text, const QString& properties = {})
{
    // Both values go in through one arg call, so a percent sign in the text is not taken for a
    // placeholder. Nothing is escaped here: text and properties must already be valid XML.
    return QStringLiteral("<w:r><w:rPr>%1</w:rPr><w:t xml:space=\"preserve\">%2</w:t></w:r>").arg(properties, text);
}

// The id serves as both the styleId and the style's name. An empty basedOn leaves the element out
// altogether.
QString styleStyle(const char* type, const QString& id, const QString& inner, const QString& basedOn = {})
{
    return QStringLiteral("<w:style w:type=\"%1\" w:styleId=\"%2\"><w:name w:val=\"%2\"/>%3%4</w:style>")
        .arg(QLatin1String(type), id,
             basedOn.isEmpty() ? QString() : QStringLiteral("<w:basedOn w:val=\"%1\"/>").arg(basedOn), inner);
}

QString paragraphStyle(const QString& id, const QString& inner, const QString& basedOn = {})
{
    return styleStyle("paragraph", id, inner, basedOn);
}

QString characterStyle(const QString& id, const QString& inner, const QString& basedOn = {})
{
    return styleStyle("character", id, inner, basedOn);
}

QString pStyle(const QString& id) { return QStringLiteral("<w:pStyle w:val=\"%1\"/>").arg(id); }
QString rStyle(const QString& id) { return QStringLiteral("<w:rStyle w:val=\"%1\"/>").arg(id); }

// Looks at the first occurrence of the word, so a test's words must be distinct within its text. A
// missing word, or one without a font, gives the static empty font, which outlives the call and
// keeps the returned reference valid.
const TextFont& fontAt(const AttributedString& text, const char* word)
{
    static const TextFont none;
    const int at = int(text.string().indexOf(QLatin1String(word)));
    EXPECT_GE(at, 0) << word;
    return at >= 0 && text.attributes(at).font ? *text.attributes(at).font : none;
}

// Text without a paragraph style compares as a default ParagraphStyle, so a test can check single
// fields without asking first whether a style is there.
ParagraphStyle styleAt(const AttributedString& text, const char* word)
{
    const int at = int(text.string().indexOf(QLatin1String(word)));
    EXPECT_GE(at, 0) << word;
    return at >= 0 ? text.attributes(at).paragraphStyle.value_or(ParagraphStyle()) : ParagraphStyle();
}

} // namespace

TEST(DocXStyles, TheStylesPartIsNeverReadAndAStyleIdMakesAHeadingByItsWords)
{
    // Each entry would show if it were read: the defaults would make text bold at 24 points (48
    // half-points), Custom1 would add a heading level and keepNext, and Strong would turn its run
    // italic.
    const QString styles = QStringLiteral(
        "<w:docDefaults><w:rPrDefault><w:rPr><w:b/><w:sz w:val=\"48\"/></w:rPr></w:rPrDefault></w:docDefaults>")
        + paragraphStyle(QStringLiteral("Custom1"), QStringLiteral("<w:pPr><w:outlineLvl w:val=\"0\"/><w:keepNext/></w:pPr>"))
        + characterStyle(QStringLiteral("Strong"), QStringLiteral("<w:rPr><w:i/></w:rPr>"));
    // The first paragraph also has direct formatting: a right indent of 720 twentieths of a point,
    // which is 36 points, and a tab stop at 2880, which is 144 points. The second has an outline
    // level but no style id, so it must stay plain text.
    const QString body =
        "<w:p><w:pPr>" + pStyle("Custom1") + "<w:ind w:right=\"720\"/><w:tabs><w:tab w:val=\"left\" w:pos=\"2880\"/></w:tabs>"
        "</w:pPr>" + run("styled") + "<w:r><w:rPr>" + rStyle("Strong") + "</w:rPr><w:t>character</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr>" + run("outlined") + "</w:p>"
        "<w:p><w:pPr>" + pStyle("MyHeading2") + "</w:pPr>" + run("heading") + "</w:p>";
    const AttributedString text = readStyled(styles, body);
    ASSERT_EQ(text.string(), "styledcharacter\noutlined\nheading");
    for (const char* word : {"styled", "character", "outlined"}) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(fontAt(text, word).bold);
        EXPECT_FALSE(fontAt(text, word).italic);
        EXPECT_EQ(fontAt(text, word).pointSize, 12);
    }
    // The tail indent of 0 shows that the paragraph's own 36-point right indent is not taken over
    // either; keepNext stood only in the style.
    const ParagraphStyle first = styleAt(text, "styled");
    EXPECT_EQ(first.tailIndent, 0);
    EXPECT_FALSE(first.keepWithNext);
    for (const TextTabStop& stop : first.tabStops)
        EXPECT_NE(stop.location, 144);
    // Only the id's words make a heading: "MyHeading2" is a level-2 heading, bold at 22 points.
    EXPECT_TRUE(fontAt(text, "heading").bold);
    EXPECT_EQ(fontAt(text, "heading").pointSize, 22);

    // A styles part no reader could take does not stop the document either.
    auto oversized = DocXReader::read(bodyPackage(QStringLiteral("<w:p><w:r><w:t>x</w:t></w:r></w:p>"),
                                                  {{stylesPath, QByteArray(9 * 1024 * 1024, 'x')}}));
    ASSERT_TRUE(oversized) << qPrintable(oversized.error().message);
    EXPECT_EQ(oversized->string(), "x");
}
