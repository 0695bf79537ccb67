// The HTML, Markdown, RTF and plain-text readers against other programs' documents and hostile
// input, each case built from its pattern here: no crash, no endless run, no lost text, and
// Markdown that reads back as it was written (here and in pandoc).

#include "platform/text/HtmlFormat.h"
#include "platform/text/HtmlInputBounds.h"
#include "platform/text/HtmlPageLayout.h"
#include "platform/text/InertTextDocument.h"
#include "platform/text/MarkdownFormat.h"
#include "platform/text/PlainTextFormat.h"
#include "platform/text/RtfReader.h"
#include "platform/text/TextAttributeKeys.h"
#include "platform/text/TextDocumentBridge.h"

#include "support/OutsideReaders.h"
#include "support/TestFolders.h"

#include <QColor>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

QString repeated(const QString& piece, int times)
{
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

bool isBold(const AttributedString& s, int i)
{
    const auto& font = s.attributes(i).font;
    return font && font->bold;
}

bool isItalic(const AttributedString& s, int i)
{
    const auto& font = s.attributes(i).font;
    return font && font->italic;
}

} // namespace

TEST(HostileImport, HtmlThatOnceCrashedOrHungReadsWithItsText)
{
    const struct {
        const char* name;
        QString html;
    } cases[] = {
        {"400 cells spanning 2^31 columns",
         "<table><tr>" + repeated("<td colspan=2147483647>c</td>", 400) + "</tr></table><p>end x</p>"},
        {"a wide row and many short rows", "<table><tr>" + repeated("<td colspan=900>c", 300) + "</tr>"
                                               + repeated("<tr><td>r", 20000) + "</table><p>end x</p>"},
        {"64,000 unclosed links", repeated("<a href=\"x\">", 64000) + "end x"},
        {"80,000 unclosed bold", repeated("<b>", 80000) + "end x"},
        {"20,000 nested lists", repeated("<ol><li>", 20000) + "end x"},
        {"14,000 nested tables", repeated("<table><tr><td>", 14000) + "end x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = HtmlFormat::read(c.html.toUtf8());
        ASSERT_TRUE(result.hasValue());
        EXPECT_TRUE(result->content.string().contains("end x"));
        EXPECT_LT(result->content.length(), 200000);
    }

    // Bounding keeps what is within its limits as written, and clamps spans as browsers do.
    const QString ordinary = QStringLiteral("<p>One <b>two</b></p><table><tr><td colspan=\"2\">a</td></tr></table>");
    EXPECT_EQ(HtmlInputBounds::bound(ordinary), ordinary);
    EXPECT_EQ(HtmlInputBounds::bound("<table><tr><td colspan=99999>x</table><table><tr><td rowspan='70000'>y</table>"),
              "<table><tr><td colspan=\"1000\">x</table><table><tr><td rowspan=\"65534\">y</table>");
    const QString deep = HtmlInputBounds::bound(repeated("<b>", 1000) + "x" + repeated("</b>", 1000));
    EXPECT_EQ(deep.count("<b>"), HtmlInputBounds::maximumDepth);
    EXPECT_EQ(deep.count("</b>"), HtmlInputBounds::maximumDepth);
    // Under a style sheet Qt matches each element's ancestors too: the depth is bounded by the
    // elements of the page (20,301 here), the text kept.
    const QString styledDeep =
        HtmlInputBounds::bound("<style>p { margin: 0 }</style>" + repeated("<b>", 300) + repeated("<p>x", 20000));
    EXPECT_EQ(styledDeep.count("<b>"), HtmlInputBounds::maximumStyledNesting / 20301);
    EXPECT_EQ(styledDeep.count("x"), 20000);
    // Siblings that HTML closes implicitly are no nesting.
    EXPECT_EQ(HtmlInputBounds::bound(repeated("<p>x", 1000)).count("<p>"), 1000);
    EXPECT_EQ(HtmlInputBounds::bound("<ul>" + repeated("<li>x", 1000)).count("<li"), 1000);
}

TEST(HostileImport, LongListsReadInPartsNumberAndLookAsReadWhole)
{
    // Qt's reader takes time quadratic in the items of one list and in empty items: 200,000 of
    // either took seconds to minutes. The text must come out complete, numbered on.
    const auto huge = HtmlFormat::read(("<ol>" + repeated("<li>x", 100000) + "</ol><p>end x</p>").toUtf8());
    ASSERT_TRUE(huge.hasValue());
    EXPECT_TRUE(huge->content.string().startsWith(QStringLiteral("1.\tx\n2.\tx\n")));
    EXPECT_TRUE(huge->content.string().endsWith(QStringLiteral("\n99999.\tx\n100000.\tx\nend x")));
    const auto empty = HtmlFormat::read(("<p>a</p>" + repeated("<li>", 200000) + "<ol>" + repeated("<li>", 200000)).toUtf8());
    ASSERT_TRUE(empty.hasValue());
    EXPECT_LT(empty->content.length(), 10);

    // Small pages cut every three items (and into pieces of 40 characters) read as Qt's reader
    // reads them whole: text, markers, margins and every other attribute.
    QString items, unclosed, nested, mixed;
    for (int i = 1; i <= 14; ++i) {
        items += QStringLiteral("<li>item %1</li>").arg(i);
        unclosed += QStringLiteral("<li>x%1 ").arg(i);
        nested += QStringLiteral("<li>outer %1<ul><li>inner a<li>inner b</ul>").arg(i);
        mixed += i % 3 == 0 ? QStringLiteral("<li><li> <li style=\"color: red\"><p>para %1</p>").arg(i)
                            : QStringLiteral("<li class=\"c\">line <b>%1</b>\n").arg(i);
    }
    const struct {
        const char* name;
        QString html;
    } cases[] = {
        {"numbered between paragraphs", "<p>before</p><ol>" + items + "</ol><p>after</p>"},
        {"letters, unclosed, at the end", "<ol type=\"a\">" + unclosed},
        {"bullets with nested lists", "<ul>" + nested + "</ul><p>after</p>"},
        {"mixed and empty items", "<h2>Head</h2><ol>" + mixed + "</ol>"},
        {"own margins", "<ol style=\"margin-top: 20px; margin-bottom: 30px\">" + items + "</ol><p>after</p>"},
        {"empty item last", "<ul>" + items + "<li>"},
        {"body margins", "<html><head><style>body { margin: 30px }</style></head><body><ol>" + items
                                          + "</ol><p>after</p></body></html>"},
        {"empty items only", "<p>a</p>" + repeated("<li>", 9) + "<ol>" + repeated("<li>\n", 9) + "</ol><p>b</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InertTextDocument reference;
        reference.setHtml(c.html);
        AttributedString expected = textbridge::toAttributedStringWithListMarkers(reference);
        // Less the page's own margins, which are no part of its text.
        htmlpagelayout::removeBodyLook(expected, htmlpagelayout::bodyLook(HtmlInputBounds::boundInPieces(c.html).head));
        const QByteArray data = c.html.toUtf8();
        for (const qsizetype pieceSize : {qsizetype(1) << 30, qsizetype(40)}) {
            SCOPED_TRACE(pieceSize);
            const auto read = HtmlFormat::read(data, pieceSize, 3);
            ASSERT_TRUE(read.hasValue());
            EXPECT_EQ(read->content.string().toStdString(), expected.string().toStdString());
            EXPECT_TRUE(read->content == expected);
        }
    }
    EXPECT_EQ(HtmlInputBounds::boundInPieces("<ol>" + items + "</ol>", 3).html.count(QStringLiteral("</ol>")), 5);
}

TEST(HostileImport, HtmlReaderSeesOnlyTheMarkupTheBoundsSee)
{
    // Each case once reached Qt's reader as markup the bounding pass had not counted (stray
    // rows, tags inside raw text, a stray '<' before a comment), costing seconds to minutes at
    // full size; here each is small and checked for what it reads as.
    const struct {
        const char* name;
        QString html;
        QString text;
        std::optional<QString> title;
    } cases[] = {
        {"a tag inside the title", "<title>A <b>B</b></title><p>body</p>", "body", "A B"},
        {"stacked title tags", "<title>T" + repeated("<title>", 3000) + "</title><p>after</p>", "after", "T"},
        {"stacked script tags", "<p>before</p>" + repeated("<script>", 3000) + "</script><p>after</p>",
         "before\nafter", std::nullopt},
        {"stacked style tags", "<p>before</p>" + repeated("<style>", 3000) + "</style><p>after</p>", "before\nafter",
         std::nullopt},
        {"a stray '<' before a comment", "<p>a <<!-- " + repeated("<b>", 3000) + "x -->after</p>", "a <after",
         std::nullopt},
        {"a '<' in text", "<p>1 < 2 and 3 > 2</p>", "1 < 2 and 3 > 2", std::nullopt},
        {"an end tag without a name", "<p>x</ b>y</p>", "xy", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = HtmlFormat::read(c.html.toUtf8());
        ASSERT_TRUE(result.hasValue());
        EXPECT_EQ(result->content.string(), c.text);
        EXPECT_EQ(result->title, c.title);
        for (int i = 0; i < result->content.length(); ++i)
            EXPECT_FALSE(isBold(result->content, i)) << i;
    }
    // An old page's style sheet inside a comment still reaches the reader as one.
    const QString styled = QStringLiteral("<style><!-- p { color: red } --></style><p>x</p>");
    EXPECT_EQ(HtmlInputBounds::bound(styled), styled);
}

TEST(HostileImport, StrayTableRowsCountTowardsTheCellBudget)
{
    // Rows and cells outside any table: Qt builds their spans into a grid all the same
    // (10,000 rows of a clamped 2^31 span took minutes and gigabytes).
    const QString spanned = "<p>start</p><td colspan=2147483647>x" + repeated("<tr>", 10000) + "<p>end x</p>";
    const QString bounded = HtmlInputBounds::bound(spanned);
    EXPECT_FALSE(bounded.contains("colspan"));
    EXPECT_EQ(bounded.count("<tr>"), 10000);
    const auto read = HtmlFormat::read(spanned.toUtf8());
    ASSERT_TRUE(read.hasValue());
    EXPECT_TRUE(read->content.string().startsWith("start\nx"));
    EXPECT_TRUE(read->content.string().contains("end x"));
    EXPECT_LT(read->content.length(), 30000);

    // Every row keeps its text, in order; rows within the budget keep their spans.
    QString rows;
    for (int i = 0; i < 600; ++i)
        rows += QStringLiteral("<tr><td colspan=999>row %1</td></tr>").arg(i);
    const auto many = HtmlFormat::read(rows.toUtf8());
    ASSERT_TRUE(many.hasValue());
    qsizetype at = 0;
    for (int i = 0; i < 600; ++i) {
        at = many->content.string().indexOf(QStringLiteral("row %1").arg(i), at);
        ASSERT_GE(at, 0) << i;
    }
    EXPECT_EQ(HtmlInputBounds::bound("<tr><td colspan=3>a</td></tr>"), "<tr><td colspan=\"3\">a</td></tr>");

    // Over a hundred thousand stray cells are read as a paragraph with every cell's text (Qt
    // took seconds and hundreds of megabytes building them as a table).
    const QString cells = repeated(QStringLiteral("<td>x"), 120000);
    EXPECT_FALSE(HtmlInputBounds::bound(cells).contains(QStringLiteral("<td")));
    const auto stray = HtmlFormat::read(cells.toUtf8());
    ASSERT_TRUE(stray.hasValue());
    EXPECT_EQ(stray->content.string().count(u'x'), 120000);

    // A row without cells costs Qt's reader as much as a cell: 120,000 of them after a page
    // are read as (empty) paragraphs, of which only the first and the last reach Qt's reader.
    const QString emptyRows = "<p>end x</p>" + repeated(QStringLiteral("<tr>\n"), 120000);
    const QString asParagraphs = HtmlInputBounds::bound(emptyRows);
    EXPECT_FALSE(asParagraphs.contains(QStringLiteral("<tr")));
    EXPECT_EQ(asParagraphs.count(QStringLiteral("<p>")), 3);
    const auto empty = HtmlFormat::read(emptyRows.toUtf8());
    ASSERT_TRUE(empty.hasValue());
    EXPECT_EQ(empty->content.string().trimmed(), QStringLiteral("end x"));
}

TEST(HostileImport, ManyStyleSheetsAreReadAsOneWithEveryRuleInForce)
{
    // Thirty sheets, the first two left unfinished, every other one inside a comment as old
    // pages have them (which Qt's reader passes over): joined, an open block is closed and a
    // lone selector ended before the next sheet's rules, and the sheets after a comment still
    // style the page.
    QString sheets = QStringLiteral("<style>h1 { color: red</style><style>p</style>");
    for (int i = 1; i < 30; ++i)
        sheets += QString::fromLatin1(i % 2 ? "<style>.c%1 { font-style: italic }</style>"
                                            : "<style><!-- .c%1 { font-style: italic } --></style>")
                      .arg(i);
    const QString page = "<html><head>" + sheets + "</head><body><p class=\"c1\">first</p><p class=\"c29\">late</p><p>plain</p></body></html>";
    const QString bounded = HtmlInputBounds::bound(page);
    EXPECT_EQ(bounded.count(QStringLiteral("<style")), 1) << bounded.toStdString();
    EXPECT_TRUE(bounded.contains(QStringLiteral(".c29 { font-style: italic }")));
    const auto read = HtmlFormat::read(page.toUtf8());
    ASSERT_TRUE(read.hasValue());
    ASSERT_EQ(read->content.string(), "first\nlate\nplain");
    EXPECT_TRUE(isItalic(read->content, 0));
    EXPECT_TRUE(isItalic(read->content, 6));
    EXPECT_FALSE(isItalic(read->content, 11));

    // A rule written thousands of times counts once, where it is last written: the cascade is
    // the one written (red, not the blue between the copies).
    const QString red = QStringLiteral("p{color:#ff0000}");
    const QString repeatedRules = "<style>" + repeated(red, 1000) + "p{color:#0000ff}" + repeated(red, 999) + "</style>"
        + repeated(QStringLiteral("<p>x</p>"), 2100);
    const QString trimmed = HtmlInputBounds::bound(repeatedRules);
    EXPECT_EQ(trimmed.count(red), 1);
    EXPECT_LT(trimmed.indexOf(QStringLiteral("#0000ff")), trimmed.indexOf(red));
    const auto colored = HtmlFormat::read(repeatedRules.toUtf8());
    ASSERT_TRUE(colored.hasValue());
    EXPECT_EQ(colored->content.string().count(u'x'), 2100);
    ASSERT_TRUE(colored->content.attributes(0).foregroundColor);
    EXPECT_EQ(*colored->content.attributes(0).foregroundColor, QColor(255, 0, 0));
    // Stacked sheets of one rule each, over thousands of paragraphs, read whole.
    const auto stacked = HtmlFormat::read(
        ("<html><head>" + repeated(QStringLiteral("<style>p{}</style>"), 2000) + "</head><body>"
         + repeated(QStringLiteral("<p>x</p>"), 5000) + "</body></html>")
            .toUtf8());
    ASSERT_TRUE(stacked.hasValue());
    EXPECT_EQ(stacked->content.string(), QStringList(5000, QStringLiteral("x")).join(u'\n'));

    // Distinct rules past the limit: the last ones stay, the first go.
    QString distinct = QStringLiteral("<style>");
    for (int i = 0; i < 5000; ++i)
        distinct += QStringLiteral(".c%1{color:red}").arg(i);
    const QString kept = HtmlInputBounds::bound(distinct + "</style>" + repeated(QStringLiteral("<p>x"), 1000));
    EXPECT_FALSE(kept.contains(QStringLiteral(".c0{")));
    EXPECT_TRUE(kept.contains(QStringLiteral(".c4999{")));
}

TEST(HostileImport, MarkdownThatOnceTookQuadraticTimeReadsWithItsText)
{
    QString footnotes, references, table = QStringLiteral("| a | b |\n|---|---|\n");
    for (int i = 0; i < 10000; ++i) {
        footnotes += QStringLiteral("word[^%1] ").arg(i);
        references += QStringLiteral("[link %1][r%1] ").arg(i);
    }
    references += QStringLiteral("\n");   // definitions cannot interrupt a paragraph
    for (int i = 0; i < 10000; ++i)
        references += QStringLiteral("\n[r%1]: https://example.org/%1").arg(i);
    for (int i = 0; i < 40000; ++i)
        table += QStringLiteral("| %1 | y |\n").arg(i);
    const struct {
        const char* name;
        QString markdown;
        QString expected;
    } cases[] = {
        {"50,000 tabs", repeated("\t", 50000) + "x", "x"},
        {"400,000 spaces", repeated(" ", 400000) + "x", "x"},
        {"10,000 footnote references", footnotes, "word[^9999]"},
        {"10,000 reference links", references, "link 9999"},
        {"a table of 40,000 rows", table, "39999\ty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = MarkdownFormat::read(c.markdown.toUtf8());
        ASSERT_TRUE(result.hasValue());
        EXPECT_TRUE(result->content.string().contains(c.expected)) << result->content.string().right(40).toStdString();
    }
    const auto linked = MarkdownFormat::read(references.toUtf8());
    const int at = int(linked->content.string().indexOf("link 9999"));
    EXPECT_EQ(linked->content.attributes(at).link, "https://example.org/9999");
}

TEST(HostileImport, MarkdownReadsBlocksInlinesAndListMarkers)
{
    const struct {
        const char* markdown;
        const char* text;
    } cases[] = {
        {"1. Sit\n2. Stay\n", "1.\tSit\n2.\tStay"},
        {"3. Three\n4. Four\n", "3.\tThree\n4.\tFour"},
        {"- a\n  - b\n    - c\n      - d\n", "\u2022\ta\n\u25E6\tb\n\u25AA\tc\n\u25B9\td"},
        {"- loose\n\n- items\n", "\u2022\tloose\n\u2022\titems"},
        {"# Heading\n\nBody *it*\nnext line", "Heading\nBody it next line"},
        {"***\n\nafter", "***\nafter"},
        {"a  \nb", "a\u2028b"},
        {"&#xD800; &#1114112; &#0; &amp; &eacute;", "\uFFFD \uFFFD \uFFFD & \u00E9"},
        {"x\n\n<div>\n<b>block</b> text\n</div>\n\ny", "x\nblock text\ny"},
        {"```\ncode\n\nmore\n```\n", "code\n\nmore"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        const auto result = MarkdownFormat::read(QByteArray(c.markdown));
        ASSERT_TRUE(result.hasValue());
        EXPECT_EQ(result->content.string(), QString::fromUtf8(c.text));
    }
    // Paragraphs stay paragraphs: each end is written as a blank line.
    for (const char* text : {"A\nB\nC", "A\n\fB"}) {
        const auto written = MarkdownFormat::serialize(AttributedString(QString::fromUtf8(text)));
        ASSERT_TRUE(written.hasValue());
        EXPECT_EQ(MarkdownFormat::read(*written)->content.string(), QString::fromUtf8(text)) << written->toStdString();
    }

    const auto read = MarkdownFormat::read("# Title\n\n**b** *i* ~~s~~ <u>u</u> [l](https://x.org) [j](javascript:alert(1))");
    const AttributedString& s = read->content;
    ASSERT_EQ(s.string(), "Title\nb i s u l j");
    EXPECT_EQ(s.attributes(0).font->pointSize, 28);
    EXPECT_TRUE(isBold(s, 0));
    EXPECT_TRUE(isBold(s, 6));
    EXPECT_TRUE(isItalic(s, 8));
    EXPECT_TRUE(s.attributes(10).strikethroughStyle);
    EXPECT_TRUE(s.attributes(12).underlineStyle);
    EXPECT_EQ(s.attributes(14).link, "https://x.org");
    EXPECT_FALSE(s.attributes(16).link);
}

TEST(HostileImport, MarkdownSurvivesItsOwnSaveAndReadsTheSameInPandoc)
{
    // Chapters, emphasis that ends at paragraph ends, and page breaks: the paragraphs and the
    // emphasis read back the same, here and in pandoc.
    AttributedString doc(QStringLiteral(
        "Chapter One\nThe night was *dark* and cold.\nShe said: \"It ends here.\"\n"
        "\fChapter Two\nx & z 1 < 2 a_b_c\f\nLast."));
    const QString& t = doc.string();
    const auto bold = [&](const QString& what) {
        const int at = int(t.indexOf(what));
        doc.modifyAttributes({at, int(what.size())}, [](TextAttributes& a) { a.font = TextFont{QString(), 12, true, false}; });
    };
    bold(QStringLiteral("Chapter One\n"));   // emphasis running over the paragraph end
    bold(QStringLiteral("Chapter Two"));
    const int cold = int(t.indexOf("cold."));
    doc.modifyAttributes({cold, 5}, [](TextAttributes& a) { a.font = TextFont{QString(), 12, false, true}; });
    const int ends = int(t.indexOf("It ends here."));
    doc.modifyAttributes({ends, int(t.indexOf("\n\f") - ends)},
                         [](TextAttributes& a) { a.font = TextFont{QString(), 12, true, true}; });

    const auto bytes = MarkdownFormat::serialize(doc);
    ASSERT_TRUE(bytes.hasValue());
    const QString markdown = QString::fromUtf8(*bytes);
    EXPECT_TRUE(markdown.startsWith("**Chapter One**\n\n")) << markdown.toStdString();

    const auto back = MarkdownFormat::read(*bytes);
    ASSERT_TRUE(back.hasValue());
    const AttributedString& read = back->content;
    ASSERT_EQ(read.string().toStdString(), t.toStdString()) << markdown.toStdString();
    for (int i = 0; i < doc.length(); ++i) {
        if (t[i].isSpace() || t[i] == u'\f')
            continue;   // blanks at emphasis ends are written outside it
        EXPECT_EQ(isBold(read, i), isBold(doc, i)) << i << " " << markdown.toStdString();
        EXPECT_EQ(isItalic(read, i), isItalic(doc, i)) << i;
    }

    // pandoc reads the same paragraphs and the same emphasis.
    QTemporaryDir dir;
    const QString path = dir.filePath("book.md");
    test::writeFile(path, *bytes);
    const auto html = test::runForOutput("pandoc", {"-f", "markdown-smart", "-t", "html", "--wrap=none", path});
    ASSERT_TRUE(html.has_value());
    QStringList paragraphs;
    static const QRegularExpression block(QStringLiteral("<(p|h\\d)[^>]*>(.*?)</\\1>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    for (const auto& match : block.globalMatch(*html)) {
        QString inner = match.captured(2).remove(tag);
        inner.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        paragraphs << inner.simplified();
    }
    QStringList expected;
    for (QString line : t.split(u'\n')) {
        line = line.remove(QChar(0x0C)).simplified();
        if (!line.isEmpty())
            expected << line;
    }
    EXPECT_EQ(paragraphs, expected) << html->toStdString();
    EXPECT_TRUE(html->contains("<strong>Chapter One</strong>"));
    EXPECT_TRUE(html->contains("<strong>Chapter Two</strong>"));
    EXPECT_TRUE(html->contains("<em>cold.</em>"));
    EXPECT_TRUE(html->contains("<strong><em>It ends here.") || html->contains("<em><strong>It ends here."));
}

TEST(HostileImport, HtmlKeepsListMarkersAndSavableText)
{
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"<ol><li>Sit</li><li>Stay</li></ol>", "1.\tSit\n2.\tStay"},
        {"<ul><li>Sit</li><ul><li>Deeper</li></ul></ul>", "\u2022\tSit\n\u25E6\tDeeper"},
        {"<ol type=\"a\"><li>x</li><li>y</li></ol>", "a.\tx\nb.\ty"},
        {"<p>a&#xD800;b&#xDFFF;c&#x110000;d&#0;e</p>", "a\uFFFDb\uFFFDc\uFFFDd\uFFFDe"},
        // Qt's reader takes "+D800" for a number: a lone surrogate in a link's target.
        {"<p><a href=\"https://x.org/&#x+D800;\">link</a> &#x+D800;</p>", "link \uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        const auto result = HtmlFormat::read(QByteArray(c.html));
        ASSERT_TRUE(result.hasValue());
        EXPECT_EQ(result->content.string(), QString::fromUtf8(c.text));
        EXPECT_TRUE(MarkdownFormat::serialize(result->content).hasValue());
        EXPECT_TRUE(HtmlFormat::serialize(result->content).hasValue());
    }
}

TEST(HostileImport, RtfFieldResultsKeepTheirCharactersAndUtf32IsNoCandidate)
{
    // AbiWord marks the field result ignorable; it is still the text shown.
    const auto rtf = RtfReader::read(
        "{\\rtf1\\ansi See the {\\field{\\*\\fldinst HYPERLINK \"https://reach.example\"}{\\*\\fldrslt {Reach Gazette}}} now.}");
    ASSERT_TRUE(rtf.hasValue());
    EXPECT_EQ(rtf->string(), "See the Reach Gazette now.");
    EXPECT_EQ(rtf->attributes(8).link, "https://reach.example");

    const QString text = QStringLiteral("Chapter \U0001F4D6 one\nline two");
    for (auto encoding : {QStringConverter::Utf32LE, QStringConverter::Utf32BE}) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        const QByteArray bytes = encoder.encode(text);
        // The candidates are the UTF-16 probes, UTF-8, Windows-1252 and ASCII: a UTF-32 file
        // is read by whichever of them takes it, never as UTF-32.
        const auto decoded = PlainTextFormat::decode(bytes);
        EXPECT_TRUE(!decoded.hasValue() || *decoded != text);
    }
    // The UTF-16 little-endian mark alone is still UTF-16.
    EXPECT_EQ(*PlainTextFormat::decode(QByteArray("\xFF\xFEh\0i\0", 6)), "hi");
}

TEST(HostileImport, RtfAndHtmlKeepOnlyWebMailAndAnchorLinks)
{
    const struct {
        const char* target;
        bool kept;
    } cases[] = {
        {"https://reach.example", true}, {"mailto:ed@reach.example", true}, {"#chapter-2", true},
        {"javascript:alert(1)", false}, {"file:///etc/passwd", false}, {"data:text/html,x", false},
        {"notes/other.rtf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const QByteArray rtf = QByteArray("{\\rtf1\\ansi See {\\field{\\*\\fldinst HYPERLINK \"") + c.target
            + "\"}{\\fldrslt here}} now.}";
        const auto fromRtf = RtfReader::read(rtf);
        ASSERT_TRUE(fromRtf.hasValue());
        EXPECT_EQ(fromRtf->string(), "See here now.");
        EXPECT_EQ(fromRtf->attributes(4).link.has_value(), c.kept);

        const QByteArray html = QByteArray("<p>See <a href=\"") + c.target + "\">here</a> now.</p>";
        const auto fromHtml = HtmlFormat::read(html);
        ASSERT_TRUE(fromHtml.hasValue());
        EXPECT_EQ(fromHtml->content.string(), "See here now.");
        EXPECT_EQ(fromHtml->content.attributes(4).link.has_value(), c.kept);
    }
}

TEST(HostileImport, HtmlReadInPiecesReadsAsTheWholePage)
{
    // Pages cut before nearly every block of their body (pieces of 40 characters) must read as
    // the whole page does: text, every attribute run, list markers and the title.
    const QString styled = QStringLiteral(
        "<!DOCTYPE html><html><head><title> The Book </title><meta charset=\"utf-8\">"
        "<style>p { text-indent: 2em; margin-bottom: 4px } .first { text-indent: 0 } h2 { color: #336699 }</style>"
        "</head><body style=\"font-family: Georgia\">\n");
    QString chapters;
    for (int i = 0; i < 12; ++i) {
        if (i % 4 == 0)
            chapters += QStringLiteral("<h2 style=\"page-break-before: always\">Chapter %1</h2>\n").arg(i / 4 + 1);
        chapters += QStringLiteral("<p%1>Paragraph %2 with <i>quiet</i> and <b>bold</b> words, "
                                   "<span style=\"color: red\">red</span> and <u>under</u>.</p>\n")
                        .arg(i % 4 == 0 ? QStringLiteral(" class=\"first\"") : QString())
                        .arg(i);
    }
    const struct {
        const char* name;
        QString html;
    } cases[] = {
        {"styled chapters", styled + chapters + QStringLiteral("</body></html>\n")},
        {"unclosed paragraphs", repeated(QStringLiteral("<p>x "), 60)},
        {"no frame, mixed blocks",
         QStringLiteral("<h1>Title</h1><p>one<br>two</p><blockquote>quoted</blockquote><pre>  a\n  b</pre>"
                        "<ul><li>Sit</li><li>Stay</li></ul><ol><li>one</li><li>two</li></ol><hr><p></p><p>&nbsp;</p>"
                        "<table><tr><td>c1</td><td>c2</td></tr></table><h3>Small</h3><p>a\fb</p>"
                        "<div>in a div</div>stray text<p>after</p><h6>tiny</h6><p align=\"center\">centred</p>")},
        {"body margins", QStringLiteral("<html><head><style>body { margin: 30px } p { margin: 10px }</style></head>"
                                        "<body><p>one</p><p>two</p><p>three</p><p>four</p><p>five</p></body></html>")},
        {"body padding, first-child rules", QStringLiteral(
             "<html><head><style>body { padding: 2em; line-height: 1.5 } p:first-child { color: red }</style></head>"
             "<body style=\"margin: 1em\"><p>one</p><p>two</p><h2>three</h2><p>four</p><p>five</p></body></html>")},
        {"wrapped in a div", QStringLiteral("<body><div class=\"c\">") + chapters + QStringLiteral("</div></body>")},
        {"style sheet late", QStringLiteral("<p>one</p><p>two</p><style>p { color: red }</style><p>three</p><p>four</p>"
                                            "<style>p + p { font-weight: bold }</style><p>five</p><p>six</p>")},
        {"style sheet late and unclosed", QStringLiteral("<p>one</p><p>two</p><p>three</p><style>p { color: red }")},
        {"italic around blocks", QStringLiteral("<i><p>one</p><p>two</p></i><p>three</p><p>four</p><p>five</p>")},
        {"a table over the cell budget", "<p>before</p><table><tr>" + repeated(QStringLiteral("<td>x"), 50001)
                                             + "<tr>" + repeated(QStringLiteral("<td>y"), 50001) + "</table><p>after</p>"},
        {"nested quotations", QStringLiteral("<html><head><style>blockquote { margin: 2em } p { margin: 0 }</style></head><body>"
                                             "<p>zero</p><blockquote><p>one</p><blockquote style=\"color: red\"><p>two<p>three "
                                             "<p>four</blockquote><p>five</p><p>six</p></blockquote><p>seven</p>"
                                             "<blockquote><p>eight<p>nine<p>ten<p>eleven")},
        {"unclosed paragraphs in quotations", "<blockquote><div class=\"c\">" + repeated(QStringLiteral("<p>x <p><p>\n<p>y "), 12)},
        {"quotations in bold and fonts", QStringLiteral("<b><blockquote><p>one</p><font color=\"red\"><p>two</p>"
                                                        "<p>three <i>it</i></p><p>four</p></font><p>five</p><p>six</p></blockquote></b>")},
        {"a long table", "<p>before</p><table border=\"1\"><tbody>" + repeated(QStringLiteral("<tr><td>a <b>b</b><td>c</tr>\n"), 12)
                             + "</tbody></table><p>after</p><table><tr><td>x" + repeated(QStringLiteral("<tr><td>y"), 9) + "</table>"},
        {"empty rows", "<p>text</p>" + repeated(QStringLiteral("<tr>\n"), 40) + "<p>after</p>" + repeated(QStringLiteral("<tr>"), 30)},
        {"empty paragraphs", "<p>a</p>" + repeated(QStringLiteral("<p>"), 40) + "<p>b" + repeated(QStringLiteral("<p>\n"), 40)},
        {"a link and code left open, an unknown element in a cell",
         "<p>a</p><p>four</p><a href=\"https://example.org\"><p>five</p><p>six <code>seven</p><p>eight</p>"
         "<table><tr><td>r1<tr><td>r2<z><tr><td>r3<tr><td>r4</table><p>end</p>"},
        {"a table with a longer row", "<table>" + repeated(QStringLiteral("<tr><td>a"), 10) + "<tr><td>b<td>c"
                                          + repeated(QStringLiteral("<tr><td>d"), 10) + "</table>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = c.html.toUtf8();
        const auto whole = HtmlFormat::read(data, 1 << 30);
        const auto pieces = HtmlFormat::read(data, 40);
        ASSERT_TRUE(whole.hasValue());
        ASSERT_TRUE(pieces.hasValue());
        EXPECT_EQ(pieces->content.string().toStdString(), whole->content.string().toStdString());
        EXPECT_TRUE(pieces->content == whole->content);
        EXPECT_EQ(pieces->title, whole->title);
    }

    // A body with margins is cut as any other: Qt's reader takes seconds over a large one whole.
    EXPECT_EQ(HtmlInputBounds::boundInPieces(cases[3].html).blockStarts.size(), 5u);
    // So is a page with a style sheet in its body; the pieces after the sheet carry it.
    EXPECT_EQ(HtmlInputBounds::boundInPieces(cases[6].html).blockStarts.size(), 6u);
    // A table read as paragraphs (it is over the cell budget) is cut between its rows.
    EXPECT_EQ(HtmlInputBounds::boundInPieces(cases[9].html).blockStarts.size(), 4u);
    // Quotations, divisions and inline formatting are cut inside, and a table between its rows.
    // (Not after a block start with nothing after it yet: an empty paragraph or a quotation's start.)
    for (const auto& [at, cuts] : {std::pair(10, 12u), std::pair(11, 24u), std::pair(12, 6u), std::pair(13, 22u), std::pair(16, 9u), std::pair(17, 0u)})
        EXPECT_EQ(HtmlInputBounds::boundInPieces(cases[at].html).blockStarts.size(), cuts) << cases[at].name;

    // The styled page is cut before every heading and paragraph; what the import keeps is there.
    const QString page = styled + chapters + QStringLiteral("</body></html>\n");
    EXPECT_EQ(HtmlInputBounds::boundInPieces(page).blockStarts.size(), 15u);
    const auto read = HtmlFormat::read(page.toUtf8(), 40);
    ASSERT_TRUE(read.hasValue());
    EXPECT_EQ(read->title, QStringLiteral("The Book"));
    const AttributedString& text = read->content;
    const int heading = int(text.string().indexOf(QStringLiteral("Chapter 2")));
    ASSERT_GT(heading, 0);
    // The heading's page-break-before arrives as a manual page break just before it.
    EXPECT_EQ(text.string().at(heading - 1), QChar(0x0C));
    EXPECT_TRUE(isBold(text, heading));
    EXPECT_TRUE(isItalic(text, int(text.string().indexOf(QStringLiteral("quiet")))));
    EXPECT_FALSE(isItalic(text, int(text.string().indexOf(QStringLiteral("with")))));
}

TEST(HostileImport, RunsOfEmptyParagraphsReadAsQtReadsThem)
{
    // Of a run of bare paragraph starts only the first and the last reach Qt's reader, which
    // would drop the rest; what it makes of the page is the same.
    const QString cases[] = {
        "<p>a</p>" + repeated(QStringLiteral("<p>"), 30) + "<p>b</p><p>c",
        "<p>a" + repeated(QStringLiteral("<p>\n"), 30) + "<blockquote>b</blockquote>" + repeated(QStringLiteral("<p>"), 30),
        repeated(QStringLiteral("<p> "), 30) + "<p class=\"x\">a<p><P><p>",
    };
    for (const QString& html : cases) {
        SCOPED_TRACE(html.toStdString());
        InertTextDocument reference;
        reference.setHtml(html);
        const AttributedString expected = textbridge::toAttributedStringWithListMarkers(reference);
        const auto read = HtmlFormat::read(html.toUtf8(), 40);
        ASSERT_TRUE(read.hasValue());
        EXPECT_EQ(read->content.string().toStdString(), expected.string().toStdString());
        EXPECT_TRUE(read->content == expected);
    }
    EXPECT_EQ(HtmlInputBounds::bound(repeated(QStringLiteral("<p>"), 1000) + "x").count(QStringLiteral("<p>")), 2);
}

TEST(HostileImport, PagesThatOnceTookSecondsKeepTheirText)
{
    // Small forms of pages that once took seconds at a megabyte: pandoc's standalone page (its
    // style sheet) with rows after it, unclosed paragraphs in nested quotations, rows among
    // quotations and fonts, a long table; read in small pieces, every word is there, in order.
    const QString head = QStringLiteral(
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Story</title><style>\n"
        "html { line-height: 1.5; font-family: Georgia, serif; font-size: 20px; }\n"
        "body { margin: 0 auto; max-width: 36em; padding: 50px; hyphens: auto; }\n"
        "p { margin: 1em 0; } blockquote { margin: 1em 0 1em 1.7em; padding-left: 1em; }\n"
        "table { margin: 1em 0; border-collapse: collapse; } header { margin-bottom: 4em; }\n"
        "</style></head><body>\n");
    QString story, quotes, mixed, table, words;
    for (int i = 0; i < 40; ++i) {
        const QString word = QStringLiteral("w%1").arg(i);
        story += QStringLiteral("<p>The road %1 ran on.</p>\n").arg(word);
        quotes += (i % 7 == 0 ? QStringLiteral("<blockquote>") : QString()) + QStringLiteral("<p><p>") + word;
        mixed += (i % 5 == 0 ? QStringLiteral("<blockquote>") : i % 5 == 2 ? QStringLiteral("<font color=\"red\">") : QString())
            + QStringLiteral("<tr><td>") + word;
        table += QStringLiteral("<tr><td>") + word + QStringLiteral("<td>x</tr>\n");
        words += word + u' ';
    }
    const struct {
        const char* name;
        QString html;
    } cases[] = {
        {"pandoc page and rows after it", head + story + "</body></html>\n" + repeated(QStringLiteral("<tr>\n"), 200)},
        {"pandoc page with rows in it", head + story + repeated(QStringLiteral("<tr>\n"), 200) + "</body></html>\n"},
        {"unclosed paragraphs in quotations", head + quotes},
        {"rows among quotations and fonts", "<html><body>" + mixed},
        {"a long table", head + "<p>a</p><table>" + table + "</table><p>b</p>"},
    };
    const QStringList expected = words.split(u' ', Qt::SkipEmptyParts);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = c.html.toUtf8();
        const auto whole = HtmlFormat::read(data, 1 << 30);
        const auto pieces = HtmlFormat::read(data, 40);
        ASSERT_TRUE(whole.hasValue());
        ASSERT_TRUE(pieces.hasValue());
        EXPECT_EQ(pieces->content.string().toStdString(), whole->content.string().toStdString());
        EXPECT_TRUE(pieces->content == whole->content);
        const QString text = pieces->content.string();
        qsizetype at = 0;
        for (const QString& word : expected) {
            at = text.indexOf(QRegularExpression("\\b" + word + "\\b"), at);
            ASSERT_GE(at, 0) << word.toStdString();
        }
    }

    // A Markdown story whose paragraph holds thousands of emphasis and link marks among its words.
    QString markdown = QStringLiteral("Story\n=====\n\n");
    const char marks[] = {'*', '*', '[', '*', ']', '*', '(', '*'};
    for (int i = 0; i < 4000; ++i)
        markdown += QStringLiteral("w%1%2%3").arg(i).arg(QChar(marks[i % 8])).arg(i % 3 ? QStringLiteral(" ") : QString());
    const auto read = MarkdownFormat::read(markdown.toUtf8());
    ASSERT_TRUE(read.hasValue());
    QString text = read->content.string();
    text.remove(QRegularExpression(QStringLiteral("[^w0-9]")));
    QString all;
    for (int i = 0; i < 4000; ++i)
        all += QStringLiteral("w%1").arg(i);
    EXPECT_EQ(text, all);
}
