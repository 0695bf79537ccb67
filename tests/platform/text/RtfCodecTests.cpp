/*
 * These tests drive RtfWriter and RtfReader from three sides. Texts written to RTF must come back
 * from the reader equal, and stored fixture files written in other dialects must come back with
 * known text and attributes. Damaged input must come back as a particular error instead of partial
 * text. The last test hands written files to pandoc and LibreOffice and compares the text those
 * programs extract. The tests share no state; they meet only in the small helpers at the top and
 * in the sample from SampleText.h.
 */
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"
#include "platform/text/TextAttributeKeys.h"

#include "SampleText.h"
#include "support/OutsideReaders.h"
#include "support/TestFolders.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// A failed read is recorded as a non-fatal failure with the reader's message, and an empty string
// is returned. The calling test therefore goes on and its own comparisons still run.
AttributedString readOk(const QByteArray& rtf)
{
    auto result = RtfReader::read(rtf);
    EXPECT_TRUE(result.hasValue()) << (result ? "" : result.error().message.toStdString());
    return result ? *result : AttributedString();
}

// The directory macro has to expand to a string literal, because it is joined to "/rtf/" at
// compile time.
QByteArray fixture(const char* name)
{
    return test::readFile(QStringLiteral(MIREFELL_FIXTURES_DIR "/rtf/") + name);
}

// The result is a UTF-16 offset that can be passed straight to attributes(), or -1 when the needle
// is absent. Only the first occurrence counts, so a needle must not also appear earlier in the
// fixture.
int find(const AttributedString& s, const char* needle)
{
    return int(s.string().indexOf(QString::fromUtf8(needle)));
}

} // namespace

// What our writer writes, our reader reads back unchanged (paragraph ends all become "\n").
TEST(RtfCodec, RoundTripsEverythingTheTextHolds)
{
    const std::vector<std::pair<const char*, AttributedString>> cases = {
        {"empty", AttributedString()},
        {"plain", AttributedString("Just words.")},
        {"empty paragraphs and trailing break", AttributedString("\n\none\n\n")},
        {"form feeds", AttributedString("one\ftwo\n\f")},
        {"controls and specials", AttributedString(QString::fromUtf16(u"a\u0001b\u00A0c\u2028d{}\\"))},
        {"rich", test::richSample()},
    };
    for (const auto& [name, original] : cases) {
        const QByteArray rtf = RtfWriter::write(original);
        ASSERT_TRUE(rtf.startsWith("{\\rtf1")) << name;
        const AttributedString back = readOk(rtf);
        // The text is compared before the whole value, so a failure shows whether characters or
        // only attributes were lost.
        EXPECT_EQ(back.string(), original.string()) << name;
        EXPECT_TRUE(back == original) << name << "\n" << rtf.toStdString();
    }
    // Other paragraph terminators read back as line feeds.
    EXPECT_EQ(readOk(RtfWriter::write(AttributedString("a\r\nb\rc\u2029d"))).string(), "a\nb\nc\nd");
}

// Text in the default face (no family), as a DOCX heading imports, beside text in a named face:
// every font entry names a face, and our reader still gets the default face back.
TEST(RtfCodec, TextInTheDefaultFaceWritesNoNamelessFontEntry)
{
    for (const auto& faces : {QStringList{QString(), QStringLiteral("Liberation Serif")},
                              QStringList{QStringLiteral("Liberation Serif"), QString()}}) {
        // Both orders are tried, so the default face is once the first font met and once the
        // second. The two runs also differ in size and weight.
        TextAttributes first, second;
        first.font = TextFont{faces[0], 16, true};
        second.font = TextFont{faces[1], 12};
        // "One" and its line feed fill offsets 0 to 3, so the second run starts at 4, on the "B"
        // of "Body".
        const AttributedString text = AttributedString::fromRuns(
            QStringLiteral("One\nBody"), {{0, AttributedString::share(first)}, {4, AttributedString::share(second)}});
        const QByteArray rtf = RtfWriter::write(text);
        const int table = int(rtf.indexOf("{\\fonttbl"));
        // The table ends at the first "}}": one brace closes the last font entry, the other the
        // table. The added 2 keeps both in the slice, which the search for " ;}" needs if the last
        // entry is the nameless one.
        const QByteArray fonts = rtf.mid(table, rtf.indexOf("}}", table) + 2 - table);
        EXPECT_FALSE(fonts.contains(" ;}")) << fonts.toStdString();
        EXPECT_TRUE(fonts.contains("Liberation Serif;")) << fonts.toStdString();
        EXPECT_TRUE(readOk(rtf) == text) << rtf.toStdString();
    }
}

TEST(RtfCodec, ReadsLibreOfficeOutputWithItsFormatting)
{
    const AttributedString s = readOk(fixture("libreoffice-formatted.rtf"));
    EXPECT_TRUE(s.string().startsWith("Chapter One\nPlain text with bold, italic, underlined, struck and red words.\n"));
    EXPECT_GE(find(s, "Unicode: café, “quotes” — dash, 日本語, Ελληνικά."), 0);

    const TextAttributes& heading = s.attributes(0);
    // Both optionals are dereferenced below, so the test has to stop here if either is missing.
    ASSERT_TRUE(heading.font && heading.paragraphStyle);
    EXPECT_TRUE(heading.font->bold);
    EXPECT_EQ(heading.font->pointSize, 24);
    EXPECT_EQ(heading.font->family, "Liberation Serif");
    EXPECT_EQ(heading.paragraphStyle->alignment, TextAlignment::center);

    EXPECT_TRUE(s.attributes(find(s, "bold")).font->bold);
    EXPECT_TRUE(s.attributes(find(s, "italic")).font->italic);
    EXPECT_EQ(s.attributes(find(s, "underlined")).underlineStyle, 1);
    EXPECT_EQ(s.attributes(find(s, "struck")).strikethroughStyle, 1);
    EXPECT_EQ(s.attributes(find(s, "red")).foregroundColor, QColor(192, 0, 0));
    // The plain run may carry no font at all; it must not be bold.
    const auto& plainFont = s.attributes(find(s, "Plain")).font;
    EXPECT_FALSE(plainFont && plainFont->bold);
    EXPECT_EQ(s.attributes(find(s, "link")).link, "https://example.com/page");
    // The streamed message is evaluated only when the check fails, which is when a link is
    // present, so dereferencing it there is valid.
    EXPECT_FALSE(s.attributes(find(s, "Indented")).link) << s.attributes(find(s, "Indented")).link->toStdString();

    // Both indents count from the margin. RTF itself gives the first line relative to the left
    // indent, so 108 here stands for 36 beyond the 72.
    const ParagraphStyle indented = *s.attributes(find(s, "Indented")).paragraphStyle;
    EXPECT_EQ(indented.headIndent, 72);
    EXPECT_EQ(indented.firstLineHeadIndent, 108);
    // LibreOffice's \pagebb is the editor's manual page break: a form feed opening the paragraph.
    const int afterBreak = find(s, "After the page break");
    // The checks below look one and two units back from this offset, so a phrase that was not
    // found (-1) must end the test first.
    ASSERT_GT(afterBreak, 0);
    EXPECT_EQ(s.string().at(afterBreak - 1), QChar(0x0C));
    EXPECT_EQ(s.attributes(afterBreak - 1).value(attributeKeys::manualPageBreak), attributeKeys::manualPageBreakValue);
    EXPECT_EQ(s.string().at(afterBreak - 2), u'\n');

    // The PNG picture, not its metafile fallback: one attachment character.
    const int picture = int(s.string().indexOf(QChar::ObjectReplacementCharacter));
    ASSERT_GE(picture, 0);
    EXPECT_EQ(s.string().count(QChar::ObjectReplacementCharacter), 1);
    const auto& attachment = s.attributes(picture).attachment;
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->fileType, "png");
    // Pixel size and display size are separate: 8 by 6 pixels are shown at 60 by 45, the same 4:3
    // shape.
    EXPECT_EQ(QImage::fromData(attachment->data).size(), QSize(8, 6));
    EXPECT_EQ(attachment->displaySize, QSizeF(60, 45));
}

TEST(RtfCodec, ReadsWordStyleRtfCodePagesAndSkipsWhatIsNotBodyText)
{
    // The whole string is compared, so anything leaking in from a part that is not body text fails
    // the test, as does a character decoded with the wrong code page.
    const AttributedString s = readOk(fixture("word-legacy.rtf"));
    EXPECT_EQ(s.string(), QString::fromUtf8(
        "Chapter 1\n"
        "It was a cold morning in Москва日 – and “quoted”.\n"
        "Café unicode\u2028second line\ttabbed\n"
        "underlined then blue and example\n"
        "\fSecond page\n"));
    EXPECT_TRUE(s.attributes(find(s, "cold")).font->italic);
    EXPECT_EQ(s.attributes(0).paragraphStyle->alignment, TextAlignment::center);
    const ParagraphStyle body = *s.attributes(find(s, "It was")).paragraphStyle;
    EXPECT_EQ(body.alignment, TextAlignment::justified);
    EXPECT_EQ(body.firstLineHeadIndent, 36);
    EXPECT_EQ(body.lineHeightMultiple, 2);
    EXPECT_EQ(s.attributes(find(s, "blue")).foregroundColor, QColor(0, 0, 255));
    EXPECT_EQ(s.attributes(find(s, "example")).link, "http://example.org/");
}

TEST(RtfCodec, RefusesInputItCannotReadWhole)
{
    const QByteArray whole = RtfWriter::write(test::richSample());
    struct Bad {
        const char* name;
        QByteArray data;
        FormatError error;
    };
    // Each row breaks one thing. The final line break is trimmed before chopping, so that the
    // brace itself is lost. \bin999 promises 999 bytes where only the five of "abc}}" remain. The
    // deep nesting is never closed either, so getting tooDeepError shows that the depth limit is
    // reported ahead of the missing end.
    const std::vector<Bad> cases = {
        {"empty", QByteArray(), RtfReader::notRtfError()},
        {"plain text", "Hello", RtfReader::notRtfError()},
        {"cut in half", whole.left(whole.size() / 2), RtfReader::truncatedError()},
        {"missing last brace", whole.trimmed().chopped(1), RtfReader::truncatedError()},
        {"backslash at end", "{\\rtf1 abc\\", RtfReader::truncatedError()},
        {"bin beyond the end", "{\\rtf1 {\\pict\\bin999 abc}}", RtfReader::truncatedError()},
        {"nested too deeply", "{\\rtf1 " + QByteArray(RtfReader::maximumGroupDepth + 10, '{'),
         RtfReader::tooDeepError()},
    };
    for (const Bad& bad : cases) {
        const auto result = RtfReader::read(bad.data);
        // error() is read on the next line and needs a failed result, so an unexpected success
        // ends the test here.
        ASSERT_FALSE(result.hasValue()) << bad.name;
        EXPECT_EQ(result.error(), bad.error) << bad.name;
    }
    // Text after the closing brace is not part of the document; odd but whole input reads.
    EXPECT_EQ(readOk("{\\rtf1 a}trailing}").string(), "a");
    EXPECT_EQ(readOk("{\\rtf1\\u-3999?\\uc0\\u20320\\'3f\\'zz{\\*\\unknown x}b}").string(),
              QString::fromUtf16(u"\uF061\u4F60?b"));
}

// Other programs read what we write with the same text.
TEST(RtfCodec, WrittenRtfOpensInPandocAndLibreOfficeWithTheSameText)
{
    AttributedString text = test::richSample();
    // pandoc does not join UTF-16 surrogate pairs written as two \u words; LibreOffice does.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const int at = int(text.string().indexOf(emoji));
    AttributedString forPandoc = text;
    // The emoji takes two UTF-16 units, hence the length 2. The offset was found in the other
    // string, but it holds here because this one is still an unchanged copy.
    forPandoc.deleteCharacters({at, 2});
    // Its plain writer marks struck text with "~~"; that is formatting, not text.
    forPandoc.modifyAttributes({0, forPandoc.length()}, [](TextAttributes& a) { a.strikethroughStyle.reset(); });

    // The directory and both files are removed when this object goes out of scope, so it has to
    // outlive the runs of both programs.
    QTemporaryDir dir;
    const QString pandocFile = dir.filePath("pandoc.rtf");
    const QString officeFile = dir.filePath("office.rtf");
    ASSERT_TRUE(test::writeFile(pandocFile, RtfWriter::write(forPandoc)));
    ASSERT_TRUE(test::writeFile(officeFile, RtfWriter::write(text)));

    const auto pandoc = test::pandocPlainText(pandocFile, "rtf");
    ASSERT_TRUE(pandoc) << "pandoc failed";
    // pandoc shows a picture as "[image]".
    EXPECT_EQ(test::collapsedWhitespace(*pandoc).toStdString(), test::collapsedWhitespace(
        QString(forPandoc.string()).replace(QChar::ObjectReplacementCharacter, "[image]")).toStdString());

    // Unlike for pandoc, nothing is removed or replaced in the expected text beforehand: the emoji
    // and the picture's object replacement character stay in.
    const auto office = test::libreOfficeText(officeFile);
    ASSERT_TRUE(office) << "LibreOffice failed";
    EXPECT_EQ(test::collapsedWhitespace(*office).toStdString(), test::collapsedWhitespace(text.string()).toStdString());
}
