// The look a DOCX file gives its text through its styles part: document defaults, the default
// paragraph style, basedOn chains, character styles with Word's toggle rule, theme fonts, and
// the paragraph's and run's own formatting over all of these. Small packages written here show
// one rule each.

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
    return QStringLiteral("<w:r><w:rPr>%1</w:rPr><w:t xml:space=\"preserve\">%2</w:t></w:r>").arg(properties, text);
}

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

const TextFont& fontAt(const AttributedString& text, const char* word)
{
    static const TextFont none;
    const int at = int(text.string().indexOf(QLatin1String(word)));
    EXPECT_GE(at, 0) << word;
    return at >= 0 && text.attributes(at).font ? *text.attributes(at).font : none;
}

ParagraphStyle styleAt(const AttributedString& text, const char* word)
{
    const int at = int(text.string().indexOf(QLatin1String(word)));
    EXPECT_GE(at, 0) << word;
    return at >= 0 ? text.attributes(at).paragraphStyle.value_or(ParagraphStyle()) : ParagraphStyle();
}

} // namespace

TEST(DocXStyles, ParagraphsAndRunsTakeTheirStylesInWordsOrder)
{
    const QString defaults = QStringLiteral(
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Liberation Serif\" w:hAnsi=\"Liberation Serif\"/>"
        "<w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"264\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
        "</w:docDefaults>");
    const struct {
        const char* name;
        QString styles;
        QString body;
        std::function<void(const AttributedString&)> check;
    } cases[] = {
        {"document defaults reach a paragraph without any style", defaults, paragraph("plain"),
         [](const AttributedString& t) {
             EXPECT_EQ(fontAt(t, "plain").family, "Liberation Serif");
             EXPECT_EQ(fontAt(t, "plain").pointSize, 11);
             EXPECT_EQ(styleAt(t, "plain").paragraphSpacing, 8);
             EXPECT_DOUBLE_EQ(styleAt(t, "plain").lineHeightMultiple, 1.1);
         }},
        {"the default paragraph style serves a paragraph that names none, or a missing style",
         defaults + "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Body\"><w:name w:val=\"Body\"/>"
                    "<w:pPr><w:spacing w:before=\"120\"/><w:jc w:val=\"both\"/></w:pPr><w:rPr><w:sz w:val=\"26\"/></w:rPr></w:style>",
         paragraph("bare") + paragraph("lost", pStyle("NoSuchStyle")),
         [](const AttributedString& t) {
             for (const char* word : {"bare", "lost"}) {
                 EXPECT_EQ(styleAt(t, word).paragraphSpacingBefore, 6) << word;
                 EXPECT_EQ(styleAt(t, word).paragraphSpacing, 8) << word;
                 EXPECT_EQ(styleAt(t, word).alignment, TextAlignment::justified) << word;
                 EXPECT_EQ(fontAt(t, word).pointSize, 13) << word;
             }
         }},
        {"a basedOn chain inherits and the derived style wins",
         defaults + paragraphStyle("BodyText", "<w:pPr><w:spacing w:before=\"180\" w:after=\"180\"/>"
                                               "<w:ind w:left=\"720\" w:right=\"360\" w:hanging=\"360\"/></w:pPr>")
             + paragraphStyle("FirstParagraph", "", "BodyText")
             + paragraphStyle("Tight", "<w:pPr><w:spacing w:after=\"0\"/></w:pPr>", "FirstParagraph"),
         paragraph("first", pStyle("FirstParagraph")) + paragraph("tight", pStyle("Tight")),
         [](const AttributedString& t) {
             const ParagraphStyle first = styleAt(t, "first");
             EXPECT_EQ(first.paragraphSpacingBefore, 9);
             EXPECT_EQ(first.paragraphSpacing, 9);
             EXPECT_EQ(first.headIndent, 36);
             EXPECT_EQ(first.firstLineHeadIndent, 18);
             EXPECT_EQ(first.tailIndent, -18);
             EXPECT_EQ(styleAt(t, "tight").paragraphSpacingBefore, 9);
             EXPECT_EQ(styleAt(t, "tight").paragraphSpacing, 0);
         }},
        {"the paragraph's own properties win over its style",
         paragraphStyle("Spaced", "<w:pPr><w:spacing w:before=\"240\" w:after=\"240\" w:line=\"480\"/>"
                                  "<w:pageBreakBefore/></w:pPr>"),
         paragraph("one") + paragraph("two", pStyle("Spaced") + "<w:spacing w:after=\"0\"/>")
             + paragraph("three", pStyle("Spaced") + "<w:pageBreakBefore w:val=\"0\"/>"),
         [](const AttributedString& t) {
             EXPECT_EQ(styleAt(t, "two").paragraphSpacingBefore, 12);
             EXPECT_EQ(styleAt(t, "two").paragraphSpacing, 0);
             EXPECT_EQ(styleAt(t, "two").lineHeightMultiple, 2);
             // The style's page break comes before "two"; "three" takes it back.
             EXPECT_EQ(t.string(), QString::fromUtf16(u"one\n\ftwo\nthree"));
         }},
        {"a character style formats its run, under the run's own properties",
         paragraphStyle("TextBody", "<w:rPr><w:sz w:val=\"26\"/><w:color w:val=\"345A8A\"/></w:rPr>")
             + characterStyle("Emphasis", "<w:rPr><w:i/><w:iCs/><w:u w:val=\"single\"/></w:rPr>"),
         "<w:p><w:pPr>" + pStyle("TextBody") + "</w:pPr>" + run("plain ") + run("stressed", rStyle("Emphasis"))
             + run(" undone", rStyle("Emphasis") + "<w:u w:val=\"none\"/><w:color w:val=\"auto\"/><w:sz w:val=\"20\"/>")
             + run(" unknown", rStyle("Missing")) + "</w:p>",
         [](const AttributedString& t) {
             EXPECT_FALSE(fontAt(t, "plain").italic);
             EXPECT_EQ(fontAt(t, "plain").pointSize, 13);
             EXPECT_EQ(t.attributes(int(t.string().indexOf("plain"))).foregroundColor, QColor(0x34, 0x5A, 0x8A));
             const TextAttributes stressed = t.attributes(int(t.string().indexOf("stressed")));
             EXPECT_TRUE(stressed.font->italic);   // w:i and w:iCs together are one italic, not two
             EXPECT_EQ(stressed.underlineStyle, 1);
             const TextAttributes undone = t.attributes(int(t.string().indexOf("undone")));
             EXPECT_TRUE(undone.font->italic);
             EXPECT_FALSE(undone.underlineStyle);
             EXPECT_FALSE(undone.foregroundColor);
             EXPECT_EQ(undone.font->pointSize, 10);
             EXPECT_FALSE(fontAt(t, "unknown").italic);
         }},
        {"toggles flip between paragraph and character style; the run's own value is absolute",
         paragraphStyle("Aside", "<w:rPr><w:i/><w:b/></w:rPr>")
             + paragraphStyle("AsideUpright", "<w:rPr><w:i w:val=\"0\"/></w:rPr>", "Aside")
             + characterStyle("Emphasis", "<w:rPr><w:i/></w:rPr>")
             + characterStyle("StrongEmphasis", "", "Emphasis"),
         "<w:p><w:pPr>" + pStyle("Aside") + "</w:pPr>" + run("styled") + run(" flipped", rStyle("Emphasis"))
             + run(" chained", rStyle("StrongEmphasis")) + run(" forced", rStyle("Emphasis") + "<w:i/>")
             + run(" cleared", "<w:i w:val=\"false\"/><w:b w:val=\"0\"/>") + "</w:p>"
             + "<w:p><w:pPr>" + pStyle("AsideUpright") + "</w:pPr>" + run("derived") + run(" again", rStyle("Emphasis")) + "</w:p>",
         [](const AttributedString& t) {
             const struct { const char* word; bool italic, bold; } expected[] = {
                 {"styled", true, true}, {"flipped", false, true}, {"chained", false, true},
                 {"forced", true, true}, {"cleared", false, false},
                 // In one chain the derived style overrides: upright, and the character style's
                 // italic then turns it italic.
                 {"derived", false, true}, {"again", true, true},
             };
             for (const auto& e : expected) {
                 EXPECT_EQ(fontAt(t, e.word).italic, e.italic) << e.word;
                 EXPECT_EQ(fontAt(t, e.word).bold, e.bold) << e.word;
             }
         }},
        {"a basedOn loop ends after each style was read once",
         paragraphStyle("A", "<w:pPr><w:spacing w:before=\"120\"/></w:pPr>", "B")
             + paragraphStyle("B", "<w:pPr><w:spacing w:before=\"999\" w:after=\"240\"/></w:pPr><w:rPr><w:b/></w:rPr>", "A")
             + characterStyle("C", "<w:rPr><w:i/></w:rPr>", "C")
             + paragraphStyle("Self", "<w:pPr><w:spacing w:after=\"60\"/></w:pPr>", "Self"),
         paragraph("looped", pStyle("A"), rStyle("C")) + paragraph("self", pStyle("Self")),
         [](const AttributedString& t) {
             EXPECT_EQ(styleAt(t, "looped").paragraphSpacingBefore, 6);
             EXPECT_EQ(styleAt(t, "looped").paragraphSpacing, 12);
             EXPECT_TRUE(fontAt(t, "looped").bold);
             EXPECT_TRUE(fontAt(t, "looped").italic);
             EXPECT_EQ(styleAt(t, "self").paragraphSpacing, 3);
         }},
        {"a style is a heading by its name or its outline level",
         "<w:style w:type=\"paragraph\" w:styleId=\"a1\"><w:name w:val=\"heading 2\"/></w:style>"
             + paragraphStyle("Chapter", "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr>")
             + paragraphStyle("Scene", "", "Chapter")
             + paragraphStyle("Body", "<w:pPr><w:outlineLvl w:val=\"9\"/></w:pPr>"),
         paragraph("named", pStyle("a1")) + paragraph("outlined", pStyle("Chapter")) + paragraph("inherited", pStyle("Scene"))
             + paragraph("body", pStyle("Body")) + paragraph("direct", "<w:outlineLvl w:val=\"2\"/>"),
         [](const AttributedString& t) {
             // The id says nothing here; the name does.
             EXPECT_EQ(fontAt(t, "named").pointSize, 22);
             EXPECT_TRUE(fontAt(t, "named").bold);
             EXPECT_EQ(fontAt(t, "outlined").pointSize, 28);
             EXPECT_EQ(fontAt(t, "inherited").pointSize, 28);
             EXPECT_EQ(fontAt(t, "direct").pointSize, 18);
             EXPECT_TRUE(fontAt(t, "direct").bold);
             EXPECT_EQ(fontAt(t, "body").pointSize, 12);
             EXPECT_FALSE(fontAt(t, "body").bold);
         }},
        {"a complex-script size stands in only for the size the styles gave",
         paragraphStyle("Body", "<w:rPr><w:sz w:val=\"26\"/></w:rPr>"),
         "<w:p><w:pPr>" + pStyle("Body") + "</w:pPr>" + run("alone", "<w:szCs w:val=\"28\"/>")
             + run(" after", "<w:sz w:val=\"22\"/><w:szCs w:val=\"28\"/>") + "</w:p>",
         [](const AttributedString& t) {
             EXPECT_EQ(fontAt(t, "alone").pointSize, 14);
             EXPECT_EQ(fontAt(t, "after").pointSize, 11);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(readStyled(c.styles, c.body));
    }
}

TEST(DocXStyles, ThemeFontsNameTheFace)
{
    const QByteArray theme =
        "<?xml version=\"1.0\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:themeElements><a:fontScheme><a:majorFont><a:latin typeface=\"Calibri Light\"/></a:majorFont>"
        "<a:minorFont><a:latin typeface=\"Cambria\"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>";
    const QString styles = QStringLiteral(
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\"/>"
        "</w:rPr></w:rPrDefault></w:docDefaults>");
    const QString body = paragraph("minor") + paragraph("major", {}, "<w:rFonts w:asciiTheme=\"majorHAnsi\"/>")
        + paragraph("named", {}, "<w:rFonts w:ascii=\"Georgia\"/>");
    const AttributedString t = readStyled(styles, body, {{QStringLiteral("word/theme/theme1.xml"), theme}});
    EXPECT_EQ(fontAt(t, "minor").family, "Cambria");
    EXPECT_EQ(fontAt(t, "major").family, "Calibri Light");
    EXPECT_EQ(fontAt(t, "named").family, "Georgia");
    // Without a theme, a theme font names no face: the run keeps the default one.
    EXPECT_TRUE(fontAt(readStyled(styles, paragraph("minor")), "minor").family.isEmpty());
}

TEST(DocXStyles, ABrokenStylesPartLeavesTheWordsUnstyled)
{
    const QString body = paragraph("words");
    for (const QByteArray& styles :
         {QByteArray("<w:styles xmlns:w=\"x\"><w:docDefaults><w:rPrDefault><w:rPr><w:b/>"),
          QByteArray("<!DOCTYPE w:styles [<!ENTITY big \"b\">]><w:styles xmlns:w=\"x\"><w:docDefaults>"
                     "<w:rPrDefault><w:rPr><w:b/></w:rPr></w:rPrDefault></w:docDefaults></w:styles>")}) {
        auto result = DocXReader::read(bodyPackage(body, {{stylesPath, styles}}));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->string(), "words");
        EXPECT_FALSE(result->attributes(0).font->bold);
    }
}

TEST(DocXStyles, KeepWithNextReachesTheTextAndEveryFileWrittenFromIt)
{
    const AttributedString text = readStyled(
        paragraphStyle("Heading1", "<w:pPr><w:keepNext/><w:spacing w:before=\"240\"/></w:pPr>")
            + paragraphStyle("Lead", "<w:pPr><w:keepNext/></w:pPr>"),
        paragraph("Chapter", pStyle("Heading1")) + paragraph("Loose", pStyle("Lead") + "<w:keepNext w:val=\"0\"/>")
            + paragraph("Direct", "<w:keepNext/>") + paragraph("Body"));
    EXPECT_TRUE(styleAt(text, "Chapter").keepWithNext);
    EXPECT_FALSE(styleAt(text, "Loose").keepWithNext);
    EXPECT_TRUE(styleAt(text, "Direct").keepWithNext);
    EXPECT_FALSE(styleAt(text, "Body").keepWithNext);

    const auto docx = DocXWriter::write(text);
    ASSERT_TRUE(docx);
    const auto docxAgain = DocXReader::read(*docx);
    ASSERT_TRUE(docxAgain);
    const auto rtfAgain = RtfReader::read(RtfWriter::write(text));
    ASSERT_TRUE(rtfAgain);
    for (const AttributedString* again : {&*docxAgain, &*rtfAgain}) {
        EXPECT_TRUE(styleAt(*again, "Chapter").keepWithNext);
        EXPECT_FALSE(styleAt(*again, "Loose").keepWithNext);
        EXPECT_TRUE(styleAt(*again, "Direct").keepWithNext);
        EXPECT_FALSE(styleAt(*again, "Body").keepWithNext);
    }
}

TEST(DocXStyles, TabStopsReachTheTextTheEditorAndEveryFileWrittenFromIt)
{
    // A right stop at the end of the line and a centred one: a line "name<tab>count" with the
    // count flush right, as the submission title page has it.
    const AttributedString text = readStyled(
        QString(), paragraph("Name\tCount", "<w:tabs><w:tab w:val=\"right\" w:pos=\"9360\"/>"
                                            "<w:tab w:val=\"center\" w:pos=\"4680\"/><w:tab w:val=\"bar\" w:pos=\"100\"/>"
                                            "<w:tab w:val=\"clear\" w:pos=\"720\"/></w:tabs>")
                       + paragraph("Body"));
    // The stops are the paragraph's; none of them is a tab in its text.
    EXPECT_EQ(text.string(), QStringLiteral("Name\tCount\nBody"));
    const std::vector<TextTabStop> expected{{TextAlignment::right, 468}, {TextAlignment::center, 234}};
    EXPECT_EQ(styleAt(text, "Name").tabStops, expected);
    EXPECT_TRUE(styleAt(text, "Body").tabStops.empty());

    const auto docx = DocXWriter::write(text);
    ASSERT_TRUE(docx);
    EXPECT_TRUE(packagePart(*docx, QStringLiteral("word/document.xml")).contains("<w:tab w:val=\"right\" w:pos=\"9360\"/>"));
    const auto docxAgain = DocXReader::read(*docx);
    ASSERT_TRUE(docxAgain);
    const QByteArray rtf = RtfWriter::write(text);
    EXPECT_TRUE(rtf.contains("\\tqr\\tx9360\\tqc\\tx4680"));
    const auto rtfAgain = RtfReader::read(rtf);
    ASSERT_TRUE(rtfAgain);
    // An outside program's RTF has only the words.
    const auto outsideRtf = RtfReader::read("{\\rtf1\\ansi\\pard\\tqr\\tx9360\\tqc\\tx4680 Name\\tab Count\\par\\pard Body}");
    ASSERT_TRUE(outsideRtf);
    QTextDocument editor;
    textbridge::fill(editor, text);
    const QList<QTextOption::Tab> shown = editor.begin().blockFormat().tabPositions();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].type, QTextOption::RightTab);
    EXPECT_EQ(shown[0].position, 468);
    const AttributedString edited = textbridge::toAttributedString(editor);
    for (const AttributedString* again : {&*docxAgain, &*rtfAgain, &*outsideRtf, &edited}) {
        EXPECT_EQ(again->string(), QStringLiteral("Name\tCount\nBody"));
        EXPECT_EQ(styleAt(*again, "Name").tabStops, expected);
        EXPECT_TRUE(styleAt(*again, "Body").tabStops.empty());
    }
}

// A chain is what a walk from the style meets before a missing base or a style it has passed;
// each style's properties are merged once, whatever the depth of the chains, loops included.
TEST(DocXStyles, EveryStyleIsResolvedOnceHoweverDeepItsChain)
{
    const int depth = 3000;
    QString styles;
    // A chain of `depth` styles: the root gives the size and spacing, the middle makes it bold.
    for (int i = 0; i < depth; ++i) {
        QString inner;
        if (i == 0)
            inner = QStringLiteral("<w:pPr><w:spacing w:before=\"40\"/></w:pPr><w:rPr><w:sz w:val=\"30\"/></w:rPr>");
        else if (i == depth / 2)
            inner = QStringLiteral("<w:rPr><w:b/></w:rPr>");
        styles += paragraphStyle(QStringLiteral("S%1").arg(i), inner, i ? QStringLiteral("S%1").arg(i - 1) : QString());
    }
    // A loop of `depth` styles entered from a tail: L0 -> L1 -> ... -> L(depth-1) -> L0, T -> L5.
    for (int i = 0; i < depth; ++i) {
        QString inner;
        if (i == 0)
            inner = QStringLiteral("<w:pPr><w:spacing w:after=\"200\"/></w:pPr>");
        else if (i == 10)
            inner = QStringLiteral("<w:pPr><w:spacing w:after=\"100\"/></w:pPr>");
        styles += paragraphStyle(QStringLiteral("L%1").arg(i), inner, QStringLiteral("L%1").arg((i + 1) % depth));
    }
    styles += paragraphStyle(QStringLiteral("T"), QStringLiteral("<w:rPr><w:i/></w:rPr>"), QStringLiteral("L5"));

    const DocXStyleSheet sheet = DocXStyleSheet::parse(stylesXml(styles));
    const qint64 merges = sheet.chainMerges();
    EXPECT_LE(merges, 3 * (2 * depth + 1));

    for (int i = 0; i < depth; ++i) {
        const QString id = QStringLiteral("S%1").arg(i);
        ASSERT_EQ(sheet.runProperties(id).fontSize, 15.0) << qPrintable(id);
        ASSERT_EQ(sheet.runProperties(id).bold, i >= depth / 2) << qPrintable(id);
        ASSERT_EQ(sheet.paragraphProperties(id).spacingBefore, 2.0) << qPrintable(id);
    }
    // Each member of the loop takes the nearest value along its own walk.
    const struct { const char* id; double after; } loop[] = {
        {"L0", 10}, {"L1", 5}, {"L10", 5}, {"L11", 10}, {"L2999", 10}, {"T", 5}};
    for (const auto& member : loop)
        EXPECT_EQ(sheet.paragraphProperties(QLatin1String(member.id)).spacingAfter, member.after) << member.id;
    EXPECT_TRUE(sheet.runProperties(QStringLiteral("T")).italic);
    // Reading the text asks for every style again and again; nothing is merged any more.
    EXPECT_EQ(sheet.chainMerges(), merges);
}
