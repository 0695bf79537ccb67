// The DOCX writer: one paragraph element per paragraph and the parts the post-processors need,
// formatting that comes back through our own reader, and DOCX files that LibreOffice wrote
// reading in with their text, headings, lists, links and pictures.

#include "platform/docx/DocXReader.h"
#include "platform/docx/DocXWriter.h"
#include "platform/docx/ZipPackage.h"
#include "platform/text/TextAttributeKeys.h"
#include "support/DocXPackages.h"
#include "support/TestFolders.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// Gives empty bytes both for a package that does not open and for a missing entry, so one isEmpty
// check in a test covers both.
QByteArray entry(const QByteArray& package, const QString& path)
{
    auto reader = ZipReader::open(package);
    if (!reader)
        return {};
    auto found = reader->entry(path);
    if (!found)
        return {};
    QByteArray bytes;
    // The content arrives in pieces, so the callback appends each one instead of assigning it.
    reader->extract(*found, 16384, [&](const char* c, qint64 n) { bytes.append(c, n); return true; });
    return bytes;
}

// Reads a DOCX file from the fixtures folder. A failed read is recorded here and gives an empty
// text, so the expectations that follow fail too.
AttributedString fixture(const char* name)
{
    auto text = DocXReader::read(test::readFile(QStringLiteral(MIREFELL_FIXTURES_DIR "/docx/") + QLatin1String(name)));
    EXPECT_TRUE(text) << (text ? "" : qPrintable(text.error().message));
    return text ? *text : AttributedString();
}

} // namespace

TEST(DocXWriter, WritesOneParagraphElementPerParagraphAndTheRequiredParts)
{
    // After "<w:p" the pattern accepts only white space, "/>" or ">", so "<w:pPr>" is not counted
    // as a paragraph. The lazy match stops at the first closing tag, and the dot must match line
    // ends because a paragraph's text may hold them.
    static const QRegularExpression paragraph(QStringLiteral("<w:p(?:\\s[^>]*?)?(?:/>|>.*?</w:p>)"),
                                              QRegularExpression::DotMatchesEverythingOption);
    // The cases mix the paragraph separators: line feed, carriage return, the two together, U+2029
    // and U+0085. The last one gathers characters that need special handling and is used again
    // below as cases[5], so its place in the list matters.
    const QString cases[] = {"one", "one\n", "one\ntwo", "a\r\nb\n\nc\rd\u2029e\u0085f", "\n\n\n",
                             QStringLiteral("tab\there\u2028line\fbreak \uFFFC \x01 bad ") + QChar(0xD800)
                                 + QStringLiteral(" surrogate")};
    for (const QString& text : cases) {
        const AttributedString source(text);
        const auto package = DocXWriter::write(source);
        ASSERT_TRUE(package);
        const QString document = QString::fromUtf8(entry(*package, "word/document.xml"));
        // The expected number comes from the text's own paragraphRanges, which ties the writer to
        // the same splitting rule as the rest of the text code, trailing and empty paragraphs
        // included.
        EXPECT_EQ(document.count(paragraph), qsizetype(source.paragraphRanges().size())) << qPrintable(text);
        EXPECT_FALSE(entry(*package, "[Content_Types].xml").isEmpty());
        EXPECT_FALSE(entry(*package, "word/_rels/document.xml.rels").isEmpty());
        EXPECT_TRUE(DocXReader::read(*package)) << qPrintable(text);
    }
    // Text comes back; characters XML cannot hold are dropped, a page break stays where it
    // stands. A form feed opening a paragraph becomes the paragraph's page flag.
    const auto back = DocXReader::read(*DocXWriter::write(AttributedString(cases[5])));
    // U+2028 comes back as a line feed. U+0001 is dropped, which leaves the two spaces around it
    // side by side, and the lone surrogate 0xD800 comes back as U+FFFD.
    EXPECT_EQ(back->string(), QStringLiteral("tab\there\nline\fbreak \uFFFC  bad \uFFFD surrogate"));
    EXPECT_TRUE(DocXWriter::documentXML(AttributedString(QStringLiteral("a\n\fb"))).contains("<w:pageBreakBefore/>"));
    const QByteArray inside = DocXWriter::documentXML(AttributedString(QStringLiteral("a\fb")));
    EXPECT_FALSE(inside.contains("<w:pageBreakBefore/>"));
    EXPECT_TRUE(inside.contains("<w:br w:type=\"page\"/>"));
    // The break in mid-paragraph must come back as the same single form feed, with no paragraph
    // end added beside it.
    EXPECT_EQ(DocXReader::read(*DocXWriter::write(AttributedString(QStringLiteral("a\fb"))))->string(), QStringLiteral("a\fb"));
}

TEST(DocXWriter, FormattingSurvivesOurOwnReader)
{
    AttributedString text;
    // Each piece starts as Georgia at 14 points and the setter then changes it. The font is
    // assigned before the setter runs because setters write through a.font.
    const auto add = [&](const QString& piece, const std::function<void(TextAttributes&)>& set) {
        TextAttributes a;
        a.font = TextFont{QStringLiteral("Georgia"), 14};
        set(a);
        text.append(piece, a);
    };
    // The first line stands 36 points further in than the rest (54 against 18). DOCX stores it as
    // an offset from the left indent, so this style covers the positive offset and the next one
    // the negative (18 against 36).
    ParagraphStyle centred;
    centred.alignment = TextAlignment::center;
    centred.headIndent = 18;
    centred.firstLineHeadIndent = 54;
    centred.paragraphSpacingBefore = 6;
    centred.paragraphSpacing = 12;
    centred.lineHeightMultiple = 1.5;
    ParagraphStyle hanging;
    hanging.alignment = TextAlignment::justified;
    hanging.headIndent = 36;
    hanging.firstLineHeadIndent = 18;
    // Equal minimum and maximum heights describe an exact line height, and both must come back as
    // 14.
    hanging.minimumLineHeight = 14;
    hanging.maximumLineHeight = 14;
    add("Bold", [&](TextAttributes& a) { a.font->bold = true; a.paragraphStyle = centred; });
    add(" italic", [&](TextAttributes& a) { a.font->italic = true; a.paragraphStyle = centred; });
    add(" under", [&](TextAttributes& a) { a.underlineStyle = 1; a.paragraphStyle = centred; });
    // The line feed inside this piece ends the first paragraph, so the pieces up to here carry the
    // same paragraph style.
    add(" struck\n", [&](TextAttributes& a) { a.strikethroughStyle = 1; a.paragraphStyle = centred; });
    add("red", [&](TextAttributes& a) { a.foregroundColor = QColor(200, 10, 20); a.paragraphStyle = hanging; });
    add(" shaded", [&](TextAttributes& a) { a.backgroundColor = QColor(0, 255, 0); a.paragraphStyle = hanging; });
    add(" up", [&](TextAttributes& a) { a.font->pointSize = 7.8; a.custom[attributeKeys::baselineOffset] = 4.2; a.paragraphStyle = hanging; });
    add(" link\n", [&](TextAttributes& a) { a.link = QStringLiteral("https://example.org/a?b=c&d"); a.paragraphStyle = hanging; });
    // The form feed opens its paragraph, so it is written as a page flag on the paragraph and not
    // as a break within it.
    add("\fChapter Two", [&](TextAttributes& a) { a.custom[attributeKeys::chapterHeadingParagraph] = true; });

    const auto back = DocXReader::read(*DocXWriter::write(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), QStringLiteral("Bold italic under struck\nred shaded up link\n\fChapter Two"));
    // Finds the first occurrence of a word. The word must be in the text, since the index is used
    // unchecked.
    const auto at = [&](const char* word) { return back->attributes(int(back->string().indexOf(QLatin1String(word)))); };
    // The whole font is compared, so this also shows that the italic of the next piece does not
    // spill into this one.
    EXPECT_EQ(at("Bold").font, (TextFont{"Georgia", 14, true, false}));
    EXPECT_EQ(at("italic").font, (TextFont{"Georgia", 14, false, true}));
    EXPECT_EQ(at("under").underlineStyle, 1);
    EXPECT_EQ(at("struck").strikethroughStyle, 1);
    EXPECT_EQ(at("red").foregroundColor, QColor(200, 10, 20));
    EXPECT_EQ(at("shaded").backgroundColor, QColor(0, 255, 0));
    // The tolerance admits 7.75 to 7.85, so a size rounded to half points, 7.5 or 8, would not
    // pass. The offset below is only required to stay above the baseline, not to keep its 4.2.
    EXPECT_NEAR(at("up").font->pointSize, 7.8, 0.05);
    EXPECT_GT(at("up").value(attributeKeys::baselineOffset).toDouble(), 0);
    EXPECT_EQ(at("link").link, QStringLiteral("https://example.org/a?b=c&d"));
    const ParagraphStyle first = *at("Bold").paragraphStyle;
    EXPECT_EQ(first.alignment, TextAlignment::center);
    EXPECT_EQ(first.headIndent, 18);
    EXPECT_EQ(first.firstLineHeadIndent, 54);
    EXPECT_EQ(first.paragraphSpacingBefore, 6);
    EXPECT_EQ(first.paragraphSpacing, 12);
    EXPECT_EQ(first.lineHeightMultiple, 1.5);
    const ParagraphStyle second = *at("red").paragraphStyle;
    EXPECT_EQ(second.alignment, TextAlignment::justified);
    EXPECT_EQ(second.firstLineHeadIndent, 18);
    EXPECT_EQ(second.minimumLineHeight, 14);
    EXPECT_EQ(second.maximumLineHeight, 14);
    // The page flag comes back in two forms: the form feed in the text and this attribute on that
    // character.
    EXPECT_EQ(at("\f").value(attributeKeys::manualPageBreak), "page-break-before");
    EXPECT_EQ(at("Chapter").font->pointSize, 28);   // written as a heading, read as one
    EXPECT_TRUE(at("Chapter").font->bold);
}

TEST(DocXWriter, ReadsWhatLibreOfficeWrote)
{
    // List markers are expected as plain text, a bullet or number followed by a tab, because the
    // list lines below are looked up in the string itself.
    const AttributedString text = fixture("lists-links.docx");
    const QString plain = text.string();
    for (const char* line : {"Chapter One", "The bold and italic opening, with a map link.", "A Smaller Heading",
                             "\u2022\tFirst bullet", "\u2022\tSecond bullet", "1.\tStep one", "2.\tStep two", "The end."}) {
        EXPECT_TRUE(plain.contains(QString::fromUtf8(line))) << line << "\n" << qPrintable(plain);
    }
    const auto at = [&](const char* word) { return text.attributes(int(plain.indexOf(QLatin1String(word)))); };
    // 28 and 22 points are the sizes the reader gives to first and second level headings.
    EXPECT_EQ(at("Chapter One").font->pointSize, 28);
    EXPECT_EQ(at("Smaller").font->pointSize, 22);
    EXPECT_TRUE(at("bold").font->bold);
    EXPECT_TRUE(at("italic").font->italic);
    EXPECT_EQ(at("map link").link, "https://example.org/map");

    const AttributedString picture = fixture("inline-image.docx");
    // A picture takes up one object replacement character in the string, and its data hangs on
    // that character's attributes. The index must be valid before it is used, hence the assertion.
    const int placeholder = int(picture.string().indexOf(QChar::ObjectReplacementCharacter));
    ASSERT_GE(placeholder, 0);
    const auto& attachment = picture.attributes(placeholder).attachment;
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->fileType, "png");
    // The display size is rounded to whole units before it is compared, so a small conversion
    // error does not fail the test.
    EXPECT_EQ(attachment->displaySize.toSize(), QSize(8, 4));
    EXPECT_TRUE(picture.string().contains("The end."));
}

// The document part is escaped as an XML writer escapes it: markup characters in text and
// attribute values, tabs and line ends too in values; other text goes out as UTF-8.
TEST(DocXWriter, EscapesTextAndAttributeValues)
{
    TextAttributes a;
    // The font name ends up in an attribute value, so its quotes, ampersand, angle brackets and
    // tab all need escaping.
    a.font = TextFont{QStringLiteral("Odd \"Face\" & <Co>\tLtd"), 12, false, false};
    const QByteArray xml = DocXWriter::documentXML(AttributedString(QStringLiteral("a<b>c&d\"e'f é€😀"), a));
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "));
    EXPECT_TRUE(xml.endsWith("</w:body></w:document>\n"));
    // The tab must go out as a character reference: an XML parser turns a raw tab in an attribute
    // value into a space, and the name would come back changed.
    EXPECT_TRUE(xml.contains("w:ascii=\"Odd &quot;Face&quot; &amp; &lt;Co&gt;&#9;Ltd\"")) << xml.constData();
    // In element text the double quote is escaped as well, while the apostrophe stays as it is.
    // The emoji, two UTF-16 units, must become one four-byte UTF-8 sequence and not two encoded
    // surrogates.
    EXPECT_TRUE(xml.contains("<w:t xml:space=\"preserve\">a&lt;b&gt;c&amp;d&quot;e'f \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</w:t>"))
        << xml.constData();
    // A paragraph without formatting still gets an empty properties element.
    EXPECT_TRUE(xml.contains("<w:pPr/>")) << xml.constData();
    // Characters XML cannot hold are left out, wherever they stand in a stretch.
    const QByteArray odd = DocXWriter::documentXML(AttributedString(QStringLiteral("x\u0001y\uFFFEz\u00E9\uFFFF\u00E9!")));
    // U+0001, U+FFFE and U+FFFF disappear, and the text around them stays together in a single
    // text element.
    EXPECT_TRUE(odd.contains("<w:t xml:space=\"preserve\">xyz\xC3\xA9\xC3\xA9!</w:t>")) << odd.constData();
}
