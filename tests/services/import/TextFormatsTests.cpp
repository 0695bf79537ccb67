/*
 * Pins down how documents are decoded, read and written as plain text, Markdown and HTML. Most
 * tests walk a table of small inputs through the static functions of DocumentImportService and put
 * the row's name into the failure message. Round-trip tests feed what a serializer wrote back to
 * the matching reader and compare text and attributes by character index, so the strings have to
 * match before the attributes mean anything. Three HTML tests go through readBothWays instead,
 * which calls HtmlFormat::read with two piece sizes and expects the same result from both.
 */
#include "services/import/DocumentImportService.h"
#include "services/editor/PageBreakFormatter.h"
#include "platform/text/HtmlFormat.h"
#include "platform/text/ParagraphStructure.h"

#include <gtest/gtest.h>

using namespace mirefell;
using namespace std::string_literals;

namespace {

// Adds no byte order mark, and takes the code units in the machine's own byte order, which is
// little-endian on the usual desktop processors.
QByteArray utf16le(const QString& s)
{
    // size() counts UTF-16 code units, so the byte count is twice that. QByteArray copies the
    // bytes, so the result does not depend on the string staying alive.
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

} // namespace

TEST(PlainTextDecoding, DetectsEncodingsStrictly)
{
    struct Case {
        const char* name;
        QByteArray data;
        QString expected;
    };
    // Input with zero bytes in it needs an explicit length: without the 6, the big-endian case
    // would end at its first zero byte, right after the mark. In the Windows-1252 case the byte
    // 0x93 cannot begin a UTF-8 character, so UTF-8 has to be ruled out before the quotes can come
    // out right.
    const std::vector<Case> cases = {
        {"empty", QByteArray(), QString()},
        {"utf-8 with crlf, lone cr stays", "one\r\ntwo\rthree", "one\ntwo\rthree"},
        {"utf-16le without mark", utf16le("Hello there"), "Hello there"},
        {"utf-16le with mark", QByteArray("\xFF\xFE") + utf16le("Hi"), "Hi"},
        {"utf-16be with mark", QByteArray("\xFE\xFF\x00H\x00i", 6), "Hi"},
        {"windows-1252 curly quotes", "\x93quoted\x94 caf\xE9", QString::fromUtf8("“quoted” café")},
        // Two bytes cannot reach two zero bytes at odd offsets: no UTF-16 guess, UTF-8 reads it.
        {"two bytes", QByteArray("A\x00", 2), QString(QChar(u'A')) + QChar(0)},
    };
    for (const Case& c : cases) {
        const auto text = DocumentImportService::decodePlainText(c.data);
        // ASSERT rather than EXPECT, since the next line dereferences the result.
        ASSERT_TRUE(text.hasValue()) << c.name;
        EXPECT_EQ(*text, c.expected) << c.name;
    }
    // 0x81 is undefined in Windows-1252 and invalid UTF-8 and not ASCII.
    const auto bad = DocumentImportService::decodePlainText("abc\x81\xFF");
    ASSERT_FALSE(bad.hasValue());
    EXPECT_EQ(bad.error().message, "Could not decode the text file using a supported text encoding.");
}

TEST(MarkdownFormat, ReadsTitlesFrontMatterAndPageBreaks)
{
    struct Case {
        const char* name;
        const char* markdown;
        // nullopt means that no title was found, which is not the same as an empty title.
        std::optional<QString> title;
    };
    // Closed front matter wins over a heading: "Loud", not "Heading". Its first title line decides
    // even when empty, so "Later" is passed over and the heading supplies the title. Without front
    // matter the first line that is not blank decides: a lone "#" gives no title although a
    // heading follows. An underline of equals signs or a hyphen must come directly below its text.
    const std::vector<Case> cases = {
        {"front matter, quoted", "---\ntitle: 'My Book'\n---\nBody text", "My Book"},
        {"front matter any case", "---\nTITLE: Loud\n---\n# Heading", "Loud"},
        {"first title line empty", "---\ntitle:\ntitle: Later\n---\n# From Heading", "From Heading"},
        {"unclosed front matter", "---\ntitle: Nope\n", std::nullopt},
        {"atx closed", "\n\n## Part One ##\ntext", "Part One"},
        {"atx without space", "#hashtag\n", "hashtag"},
        {"lone number sign", "#\n# Later", std::nullopt},
        {"setext equals", "The Title\n=====\nbody", "The Title"},
        {"setext single hyphen", "The Title\n-\n", "The Title"},
        {"setext after blank", "The Title\n\n=====\n", std::nullopt},
        {"one double quote", "---\ntitle: \"\n---\n", "\""},
        // One pair of quotes comes off; nothing in them is unescaped.
        {"double-quoted with a backslash", "---\ntitle: \"A\\tB\"\n---\n", "A\\tB"},
        {"quotes inside quotes", "---\ntitle: \"\"Q\"\"\n---\n", "\"Q\""},
    };
    for (const Case& c : cases) {
        const auto result = DocumentImportService::readMarkdown(QByteArray(c.markdown));
        ASSERT_TRUE(result.hasValue()) << c.name;
        EXPECT_EQ(result->title, c.title) << c.name;
    }

    // The heading that supplied a title stays in the body, front matter or not.
    for (const char* markdown : {"---\nid: 1\ntype: document\ntitle: Road\n---\n# Road\n\nBody", "# Road\n\nBody"}) {
        const auto read = DocumentImportService::readMarkdown(QByteArray(markdown));
        ASSERT_TRUE(read.hasValue());
        EXPECT_EQ(read->title, "Road");
        // The body begins with the heading's text alone: the number sign is gone, and so are the
        // front matter lines of the first input.
        EXPECT_TRUE(read->content.string().startsWith("Road\n")) << read->content.string().toStdString();
    }

    // Three comments go in but two form feeds are expected. The odd one is the last, with a second
    // space after its opening, so the marker has to match exactly. The second one shows that a
    // marker in the middle of a line counts too.
    const auto broken = DocumentImportService::readMarkdown(
        "# Title\n\nOne *it*\n<!-- mirefell: page-break -->\nTwo <!-- mirefell: page-break --> three "
        "<!--  mirefell: page-break -->");
    ASSERT_TRUE(broken.hasValue());
    const QString text = broken->content.string();
    EXPECT_EQ(text.count(QChar(0x0C)), 2) << text.toStdString();
    EXPECT_FALSE(text.contains("*"));
    // The search includes the space because "it" alone would first be found inside "Title". Adding
    // 1 steps over that space to the italic "i".
    EXPECT_TRUE(broken->content.attributes(int(text.indexOf(" it") + 1)).font->italic);
}

TEST(MarkdownFormat, WritesRunsAndPageBreakLines)
{
    // Ranges below are start and length: 0 to 2 is "a*b", 4 to 8 is "plain", and 20 is the "x"
    // just before the form feed.
    AttributedString s("a*b plain #tag! -+> x\fy");
    s.modifyAttributes({0, 3}, [](TextAttributes& a) {
        a.font = TextFont{"Serif", 12, true, false};
        a.underlineStyle = 1;
        a.link = "T";
    });
    s.modifyAttributes({4, 5}, [](TextAttributes& a) { a.font = TextFont{"Serif", 12, true, true}; });
    s.modifyAttributes({20, 1}, [](TextAttributes& a) {
        a.underlineStyle = 0;   // a present "none" is no underline
        a.strikethroughStyle = 1;
    });
    const auto bytes = DocumentImportService::serializeMarkdown(s);
    ASSERT_TRUE(bytes.hasValue());
    // Shows the nesting for a run with several attributes: the link outside, then the underline
    // tag, then the bold marks. The asterisk, number sign and exclamation mark of the text are
    // escaped, so they cannot be taken for markup on reading.
    EXPECT_EQ(QString::fromUtf8(*bytes).toStdString(),
              "[<u>**a\\*b**</u>](T) ***plain*** \\#tag\\! -+> ~~x~~\n<!-- mirefell: page-break -->\ny"s);

    // Runs only: a heading is its plain text, hyphens, plus and greater-than signs at a line's
    // start stay as they are; each paragraph end is a blank line, and every page break its own
    // comment line, one after another too.
    AttributedString paragraphs("Part One\n- x > y\n\f\fz");
    paragraphs.modifyAttributes({0, 8}, [](TextAttributes& a) { a.font = TextFont{"Serif", 22, true, false}; });
    const auto written = DocumentImportService::serializeMarkdown(paragraphs);
    ASSERT_TRUE(written.hasValue());
    // A form feed is written as a line feed, the comment and another line feed. After "- x > y"
    // the paragraph end gives two line feeds and the first break adds a third; between the two
    // breaks stand the one's closing and the other's opening line feed.
    EXPECT_EQ(QString::fromUtf8(*written).toStdString(),
              "**Part One**\n\n- x > y\n\n\n<!-- mirefell: page-break -->\n\n<!-- mirefell: page-break -->\nz"s);

    const auto plain = DocumentImportService::serializePlainText(AttributedString("a\fb\f"));
    ASSERT_TRUE(plain.hasValue());
    // Plain text uses the same comment for a page break, and a break at the very end still gets
    // its closing line feed.
    EXPECT_EQ(*plain, "a\n<!-- mirefell: page-break -->\nb\n<!-- mirefell: page-break -->\n");

    // A lone surrogate cannot be UTF-8.
    const auto unencodable = DocumentImportService::serializePlainText(AttributedString(QString(QChar(0xD800))));
    ASSERT_FALSE(unencodable.hasValue());
    // The failure is reported as an error with its own code, instead of writing a replacement
    // character in place of the surrogate.
    EXPECT_EQ(unencodable.error().code, FormatError::fileWriteInapplicableStringEncodingCode);
}

TEST(MarkdownFormat, WhatItReadsSavesAndReadsBackTheSame)
{
    // Each reads as `text`; saved and read again it must give the same characters, links and
    // emphasis.
    const struct {
        const char* name;
        const char* markdown;
        const char16_t* text;
    } cases[] = {
        {"a page break in a heading", "# One<!-- mirefell: page-break -->Two\n", u"One\fTwo"},
        {"a tag in a bracketed target", "[x](http://a\u00a0b<u>c) d\n", u"x d"},
        {"a zero-width no-break space after an escape", "\\*\xEF\xBB\xBFx\n", u"*\uFEFFx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = DocumentImportService::readMarkdown(QByteArray(c.markdown));
        ASSERT_TRUE(read.hasValue());
        const AttributedString& text = read->content;
        // Checks the first reading against a fixed text; otherwise a loss that happens in both
        // readings would go unnoticed.
        EXPECT_EQ(text.string(), QStringView(c.text).toString());
        const auto written = DocumentImportService::serializeMarkdown(text);
        ASSERT_TRUE(written.hasValue());
        const auto again = DocumentImportService::readMarkdown(*written);
        ASSERT_TRUE(again.hasValue());
        EXPECT_EQ(again->content.string(), text.string()) << written->toStdString();
        // With different texts the same index would point at different characters, and could lie
        // past the end of the second one.
        if (again->content.string() != text.string())
            continue;
        for (int i = 0; i < text.length(); ++i) {
            const TextAttributes a = text.attributes(i), b = again->content.attributes(i);
            EXPECT_EQ(b.link, a.link) << i << " " << written->toStdString();
            // A missing font counts as not italic, so a run without a font matches one whose font
            // is upright.
            EXPECT_EQ(b.font && b.font->italic, a.font && a.font->italic) << i << " " << written->toStdString();
            // Compares whether the attribute is present, not its value.
            EXPECT_EQ(bool(b.strikethroughStyle), bool(a.strikethroughStyle)) << i << " " << written->toStdString();
        }
    }
}

TEST(HtmlFormat, ReadsTitleAndTextAndWritesWhatItReads)
{
    struct Case {
        const char* name;
        const char* html;
        std::optional<QString> title;
    };
    // White space around a title is trimmed, line feeds included. A title with nothing left after
    // trimming, or with nothing but tags in it, counts as none.
    const std::vector<Case> cases = {
        {"title element", "<html><head><title>\n  The Book </title></head><body><p>x</p></body></html>", "The Book"},
        {"blank title", "<html><head><title>   </title></head><body>x</body></html>", std::nullopt},
        {"markup-only title", "<html><head><title><b></b></title></head><body>x</body></html>", std::nullopt},
        {"no title", "<html><body><p>x</p></body></html>", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto result = DocumentImportService::readHTML(QByteArray(c.html));
        ASSERT_TRUE(result.hasValue()) << c.name;
        EXPECT_EQ(result->title, c.title) << c.name;
    }

    AttributedString s("Heading\nSome bold text.");
    // "Heading" and its line feed take up 0 to 7, so "bold" starts at 13. Below, index 14 lies
    // inside that word and index 9 inside "Some".
    s.modifyAttributes({13, 4}, [](TextAttributes& a) { a.font = TextFont{"Serif", 12, true, false}; });
    const auto html = DocumentImportService::serializeHTML(s);
    ASSERT_TRUE(html.hasValue());
    const auto back = DocumentImportService::readHTML(*html);
    ASSERT_TRUE(back.hasValue());
    EXPECT_EQ(back->content.string(), s.string());
    EXPECT_TRUE(back->content.attributes(14).font->bold);
    // Passes both for a run without a font and for one whose font is not bold.
    EXPECT_FALSE(back->content.attributes(9).font && back->content.attributes(9).font->bold);
}

namespace {

// Both ways the reader takes a page: whole, and cut into pieces of a few characters.
std::vector<std::pair<const char*, AttributedString>> readBothWays(const QByteArray& html)
{
    std::vector<std::pair<const char*, AttributedString>> reads;
    // 1 << 20 is far more than the length of the pages in these tests, so they are read in one go,
    // while 8 cuts through tags and words.
    for (const auto& [name, pieceSize] : {std::pair{"whole", qsizetype(1 << 20)}, std::pair{"in pieces", qsizetype(8)}}) {
        const auto read = HtmlFormat::read(html, pieceSize);
        // ASSERT cannot be used in a function that returns a value. A failed read adds an empty
        // string instead, and the callers' comparisons of the text then fail as well.
        EXPECT_TRUE(read.hasValue()) << name;
        reads.emplace_back(name, read ? read->content : AttributedString());
    }
    return reads;
}

} // namespace

TEST(HtmlFormat, WrittenHtmlReadsBackAsItWasShown)
{
    // Text without a size of its own (as an imported page's body is shown at the editor's
    // size), text at exactly the writer's default size, a centred first paragraph and a bold
    // face of its own.
    AttributedString text(QStringLiteral("Unsized words.\nNine point words.\nBold serif words."));
    ParagraphStyle centred;
    centred.alignment = TextAlignment::center;
    // The 15 characters are the first paragraph's 14 and its line feed.
    text.modifyAttributes({0, 15}, [&](TextAttributes& a) { a.paragraphStyle = centred; });
    text.modifyAttributes({15, 17}, [](TextAttributes& a) { a.font = TextFont{QString(), 9, false, false}; });
    text.modifyAttributes({33, 17}, [](TextAttributes& a) { a.font = TextFont{QStringLiteral("Liberation Serif"), 12, true, false}; });
    const auto html = DocumentImportService::serializeHTML(text);
    ASSERT_TRUE(html.hasValue());
    EXPECT_FALSE(html->contains("<body style")) << html->toStdString();
    const auto back = DocumentImportService::readHTML(*html);
    ASSERT_TRUE(back.hasValue());
    const AttributedString& read = back->content;
    ASSERT_EQ(read.string(), text.string());
    for (const char* words : {"Unsized", "Nine point", "Bold serif"}) {
        SCOPED_TRACE(words);
        const int at = int(text.string().indexOf(QString::fromLatin1(words)));
        // Compares optionals: the unsized words must come back with no font at all, and the nine
        // point words with their 9, although that is the writer's default and could seem not worth
        // writing.
        EXPECT_EQ(read.attributes(at).font, text.attributes(at).font);
    }
    ASSERT_TRUE(read.attributes(0).paragraphStyle);
    EXPECT_EQ(read.attributes(0).paragraphStyle->alignment, TextAlignment::center);
}

TEST(HtmlFormat, HeadingsComeInBoldAtTheirLevelsSize)
{
    const QByteArray html =
        "<html><body><h1>Web Book</h1><h2>Part <i>One</i></h2><h3>Three</h3><h4>Four</h4><h5>Five</h5>"
        "<h2><span style=\"font-size:9pt\">Small print</span></h2>"
        "<p>Body with <big>big</big> and <small>small</small> words.</p></body></html>";
    struct Case {
        const char* words;
        std::optional<TextFont> font;
    };
    // The words are looked up by their first occurrence, with case: "small" skips "Small print"
    // and finds the word in the body. The two relative sizes come to 14.4 and 9.6 points. "One"
    // shows that italics inside a heading are added to its bold and its size.
    const Case cases[] = {
        {"Web Book", TextFont{QString(), 28, true, false}},
        {"Part", TextFont{QString(), 22, true, false}},
        {"One", TextFont{QString(), 22, true, true}},
        {"Three", TextFont{QString(), 18, true, false}},
        {"Four", TextFont{QString(), 16, true, false}},
        {"Five", TextFont{QString(), 14, true, false}},
        // A heading is a heading's size whatever its runs say, as a DOCX heading is.
        {"Small print", TextFont{QString(), 22, true, false}},
        // Relative sizes in the body, from the size unsized text is shown at.
        {"big", TextFont{QString(), 12 * 1.2, false, false}},
        {"small", TextFont{QString(), 12 * 0.8, false, false}},
        {"Body", std::nullopt},
    };
    for (const auto& [way, text] : readBothWays(html)) {
        SCOPED_TRACE(way);
        ASSERT_EQ(text.string(), QStringLiteral("Web Book\nPart One\nThree\nFour\nFive\nSmall print\n"
                                                "Body with big and small words."));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.words);
            EXPECT_EQ(text.attributes(int(text.string().indexOf(QString::fromLatin1(c.words)))).font, c.font);
        }
        // The first two are headings for every writer that writes structure.
        const auto paragraphs = text.paragraphRanges();
        EXPECT_EQ(paragraphstructure::headingLevel(text, paragraphs[0]), 1);
        EXPECT_EQ(paragraphstructure::headingLevel(text, paragraphs[1]), 2);
        // The last paragraph is body text, so it must have no heading level.
        EXPECT_EQ(paragraphstructure::headingLevel(text, paragraphs.back()), std::nullopt);
    }
}

// A page's layout is no part of its text: the body's margins (a centred column) and colour
// reach no paragraph or run, while a paragraph's own margin and a run's own colour stay.
TEST(HtmlFormat, ThePagesMarginsAndColourAreNotTheTexts)
{
    const QByteArray html =
        "<html><head><style>body { max-width: 40em; margin: 0 auto; padding: 1em; color: #222222; }"
        " .aside { margin-left: 30px; }</style></head><body>"
        "<p>Plain words.</p><p class=\"aside\">Set in.</p><p>Some <span style=\"color: #ff0000\">red</span>.</p>"
        "<p style=\"color: #222222\">Its own grey.</p></body></html>";
    for (const auto& [way, text] : readBothWays(html)) {
        SCOPED_TRACE(way);
        // Has to hold before the lookups below, which take for granted that the words are found.
        ASSERT_EQ(text.string(), QStringLiteral("Plain words.\nSet in.\nSome red.\nIts own grey."));
        // A paragraph without a style is read as the default one, so the checks for zero hold
        // whether the reader leaves the style out or sets it with no indents.
        const auto style = [&](const char* words) {
            return text.attributes(int(text.string().indexOf(QLatin1String(words)))).paragraphStyle.value_or(ParagraphStyle());
        };
        EXPECT_EQ(style("Plain").headIndent, 0);
        EXPECT_EQ(style("Plain").firstLineHeadIndent, 0);
        EXPECT_EQ(style("Plain").tailIndent, 0);
        // Asks just for some indent, leaving open how 30 pixels are converted.
        EXPECT_GT(style("Set in").headIndent, 0);
        EXPECT_EQ(style("Set in").tailIndent, 0);
        const auto colour = [&](const char* words) {
            return text.attributes(int(text.string().indexOf(QLatin1String(words)))).foregroundColor;
        };
        EXPECT_EQ(colour("Plain"), std::nullopt);
        EXPECT_EQ(colour("red"), QColor(0xff, 0, 0));
        // The same grey as the page's, given to the paragraph: the page's colour all the same.
        EXPECT_EQ(colour("Its own"), std::nullopt);
    }
}

TEST(HtmlFormat, WhiteSpaceAfterThePagesLastTagAddsNothing)
{
    struct Case {
        const char* name;
        const char* html;
        const char* text;
    };
    // A trailing space or an empty last paragraph would show up in the compared text. The cases
    // differ in what is still open when the white space arrives: nothing, the body, or a paragraph
    // whose end tag never comes.
    const Case cases[] = {
        {"line feed after </html>", "<html><body><p>One</p><p>Two</p></body></html>\n", "One\nTwo"},
        {"crlf after </html>", "<html><body><p>One</p><p>Two</p></body></html>\r\n", "One\nTwo"},
        {"blank lines after a paragraph", "<p>One</p><p>Two</p>\n\n  \t", "One\nTwo"},
        {"after a bold word of an open paragraph", "<p>One <b>Two</b>\n", "One Two"},
        // Inside a paragraph, white space is the paragraph's, as ever.
        {"between words", "<p>One\nTwo</p>", "One Two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [way, text] : readBothWays(QByteArray(c.html))) {
            SCOPED_TRACE(way);
            EXPECT_EQ(text.string(), QString::fromLatin1(c.text));
        }
    }
}
