// The export writers: HTML conversion, EPUB chapters and package, the ZIP container and
// Final Draft, checked against their own rules and against the readers authors open them with.

#include "models/writing/WritingDocument.h"
#include "platform/text/HtmlBlockMarks.h"
#include "platform/text/HtmlFormat.h"
#include "platform/text/TextAttributeKeys.h"
#include "services/export/DocumentExportFormat.h"
#include "services/export/DocumentExportService.h"
#include "services/export/EPUBPackageWriter.h"
#include "services/export/EPUBZipBuilder.h"
#include "services/export/FinalDraftWriter.h"
#include "services/export/PDFExportService.h"
#include "services/export/RichTextHTMLConverter.h"
#include "support/OutsideReaders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// The family name stays empty and only the font is set, so a test sees exactly the size and weight
// it asks for. Any paragraph style, link or mark must be added to the returned value by the
// caller.
TextAttributes writerFont(double size, bool bold = false, bool italic = false)
{
    TextAttributes a;
    a.font = TextFont{QString(), size, bold, italic};
    return a;
}

// Regular type at 12 points is the neutral setting. It is neither bold nor large, so whatever a
// converter recognises in such text comes from its characters alone.
AttributedString plain(const QString& text)
{
    return AttributedString(text, writerFont(12));
}

QByteArray readFileBytes(const QString& path)
{
    // A file that cannot be opened gives empty bytes, not a failure of its own. A check that
    // something is absent would pass on those bytes, so each caller also makes a check that needs
    // real content.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// epubcheck finds no error; its one warning may be the empty image folder every package carries.
bool passesEpubcheck(const QString& report)
{
    // The second half compares two counts. They are equal only when every warning is a PKG-014,
    // and zero warnings pass as well. An empty report fails on the first half, because the summary
    // text is missing.
    return report.contains(QStringLiteral("0 fatals / 0 errors"))
           && report.count(QStringLiteral("WARNING(")) == report.count(QStringLiteral("WARNING(PKG-014)"));
}

} // namespace

TEST(ExportFormatCatalogue, RawValuesExtensionsAndLookups)
{
    // The count pins the catalogue, so adding or removing a format has to be matched here.
    EXPECT_EQ(exportformat::allCases().size(), 11u);
    // A format's id is its raw value, here a readable phrase. The file extension is no id, which
    // is why "docx" finds nothing in fromId, while forFileExtension is the lookup that takes
    // extensions.
    EXPECT_EQ(exportformat::fromId(QStringLiteral("Word Document")), DocumentExportFormat::docx);
    EXPECT_EQ(exportformat::fromId(QStringLiteral("docx")), std::nullopt);
    EXPECT_EQ(exportformat::fileExtension(DocumentExportFormat::submissionManuscript), QStringLiteral("docx"));
    // Both formats write .docx files, so the extension cannot tell them apart and the display
    // names have to differ.
    EXPECT_NE(exportformat::displayName(DocumentExportFormat::submissionManuscript),
              exportformat::displayName(DocumentExportFormat::docx));
    EXPECT_EQ(exportformat::displayName(DocumentExportFormat::audiobook), QStringLiteral("Audiobook (.m4b)"));
    EXPECT_EQ(exportformat::forFileExtension(QStringLiteral("md")), DocumentExportFormat::markdown);
}

TEST(ExportFileNames, SanitizedAndNeverHidden)
{
    // Outer blanks are trimmed and the slash becomes one underscore, while the blanks around it
    // stay: "  one / two  " gives "one _ two".
    EXPECT_EQ(DocumentExportService::sanitizeFilename(QStringLiteral("  one / two  ")), QStringLiteral("one _ two"));
    // Each forbidden character is replaced by itself and runs are not merged, so three question
    // marks give three underscores, and the colon and asterisk of "a:*b" give two.
    EXPECT_EQ(DocumentExportService::sanitizeFilename(QStringLiteral("???")), QStringLiteral("___"));
    EXPECT_EQ(DocumentExportService::sanitizeFilename(QStringLiteral("a:*b")), QStringLiteral("a__b"));
    // A name of blanks is reduced to nothing here. The fallback "Untitled" belongs to
    // exportBaseName, so a caller that uses sanitizeFilename alone must cope with an empty result.
    EXPECT_EQ(DocumentExportService::sanitizeFilename(QStringLiteral("   ")), QString());
    EXPECT_EQ(DocumentExportService::exportBaseName(QStringLiteral("   ")), QStringLiteral("Untitled"));
    // A leading dot would make the file hidden on Unix systems. The dot is kept and "Untitled" is
    // put before it, so nothing of the user's name is lost.
    EXPECT_EQ(DocumentExportService::exportBaseName(QStringLiteral(".secret")), QStringLiteral("Untitled.secret"));
    // A control character is a character of the name like any other; only NUL cannot be stored.
    EXPECT_EQ(DocumentExportService::exportBaseName(QStringLiteral("Act\tOne\x01")), QStringLiteral("Act\tOne\x01"));
    // The explicit length of 3 carries the NUL into the string. Without it fromUtf16 would stop at
    // the zero and the test would see only "A".
    EXPECT_EQ(DocumentExportService::exportBaseName(QString::fromUtf16(u"A\u0000B", 3)), QStringLiteral("AB"));
}

TEST(RichTextHTML, ParagraphsBlankLinesAndClasses)
{
    // No text gives no markup at all, not even a blank paragraph.
    EXPECT_EQ(RichTextHTMLConverter::attributedStringToHTML({}), QString());
    EXPECT_EQ(RichTextHTMLConverter::attributedStringToHTML(plain(QStringLiteral("One\nTwo"))),
              QStringLiteral("<p>One</p>\n<p>Two</p>"));
    // A line feed ends its paragraph and does not open another. "One\n" is therefore one
    // paragraph, while "One\n\n" is two, the second one blank.
    EXPECT_EQ(RichTextHTMLConverter::attributedStringToHTML(plain(QStringLiteral("One\n"))), QStringLiteral("<p>One</p>"));
    // The blank paragraph holds a no-break space because a browser gives an empty p element no
    // height of its own, and the author's blank line would vanish from the page.
    EXPECT_EQ(RichTextHTMLConverter::attributedStringToHTML(plain(QStringLiteral("One\n\n"))),
              QStringLiteral("<p>One</p>\n<p class=\"blank-line\">&#160;</p>"));

    TextAttributes centred = writerFont(12);
    ParagraphStyle centre;
    centre.alignment = TextAlignment::center;
    centred.paragraphStyle = centre;
    // The same attributes serve three cases. With the mark set, a paragraph with words gets the
    // no-indent class and a line of blanks does not. Once the mark is cleared below, only the
    // centring is left.
    centred.custom[attributeKeys::noIndentParagraph] = true;
    // A line of blanks is a blank line: its style, none of its classes.
    EXPECT_EQ(RichTextHTMLConverter::attributedStringToHTML(AttributedString(QStringLiteral("   "), centred)),
              QStringLiteral("<p class=\"blank-line\" style=\"text-align: center\">&#160;</p>"));
    // Spaces inside a paragraph are the paragraph's; the style is its inline style alone.
    EXPECT_EQ(RichTextHTMLConverter::attributedStringToHTML(AttributedString(QStringLiteral("  two  spaces"), centred)),
              QStringLiteral("<p class=\"no-indent\" style=\"text-align: center\">  two  spaces</p>"));
    // With the mark gone, the one class left comes from the text: the line of asterisks is
    // recognised as a scene break.
    centred.custom.clear();
    EXPECT_EQ(RichTextHTMLConverter::attributedStringToHTML(AttributedString(QStringLiteral("* * *"), centred)),
              QStringLiteral("<p class=\"scene-break\" style=\"text-align: center\">* * *</p>"));

    TextAttributes matter = writerFont(12);
    matter.custom[attributeKeys::frontBackMatterHeading] = true;
    // The kind is stored in camel case and written as a hyphenated class name, so "aboutTheAuthor"
    // ends up as front-back-matter-about-the-author. Renaming a kind therefore changes the class
    // that style sheets match.
    matter.custom[attributeKeys::frontBackMatterKind] = QStringLiteral("aboutTheAuthor");
    EXPECT_EQ(RichTextHTMLConverter::attributedStringToHTML(AttributedString(QStringLiteral("About"), matter)),
              QStringLiteral("<h2 class=\"front-back-matter-heading front-back-matter front-back-matter-about-the-author\">About</h2>"));
    // A paragraph can carry both marks. The block quote decides the element, so the h2 becomes a
    // blockquote, while the heading mark still adds its class. Removing the kind takes away the
    // two classes that depended on it.
    matter.custom[attributeKeys::blockQuoteParagraph] = true;
    matter.custom.remove(attributeKeys::frontBackMatterKind);
    EXPECT_EQ(RichTextHTMLConverter::attributedStringToHTML(AttributedString(QStringLiteral("Q"), matter)),
              QStringLiteral("<blockquote class=\"block-quote front-back-matter-heading\">Q</blockquote>"));
}

TEST(RichTextHTML, InlineRunsEscapingAndLinks)
{
    AttributedString text = plain(QStringLiteral("He said <no> & 'yes'"));
    // inlineHTML gives the runs without a surrounding p. The ampersand is escaped once only: had
    // it been replaced after the angle brackets, "&lt;" would have become "&amp;lt;".
    EXPECT_EQ(RichTextHTMLConverter::inlineHTML(text), QStringLiteral("He said &lt;no&gt; &amp; &#39;yes&#39;"));

    // One run with every trait fixes the nesting order: link outermost, then underline, italic and
    // bold. The ampersand in the address is escaped as well, because it stands inside an attribute
    // value.
    TextAttributes all = writerFont(12, true, true);
    all.underlineStyle = 1;
    all.link = QStringLiteral("https://example.com/a?b=1&c=2");
    EXPECT_EQ(RichTextHTMLConverter::inlineHTML(AttributedString(QStringLiteral("x"), all)),
              QStringLiteral("<a href=\"https://example.com/a?b=1&amp;c=2\"><u><em><strong>x</strong></em></u></a>"));

    // Only web, mail and in-document targets survive; anything else is plain text.
    for (const QString& target : {QStringLiteral("javascript:alert(1)"), QStringLiteral("file:///etc/passwd"),
                                  QStringLiteral(" javascript:x"), QStringLiteral("data:text/html,hi")}) {
        // A refused target costs the run its link and nothing else: the text "x" remains, with no
        // a element around it. The entry with a leading blank matters because browsers strip such
        // blanks before they read the scheme.
        TextAttributes linked = writerFont(12);
        linked.link = target;
        EXPECT_EQ(RichTextHTMLConverter::inlineHTML(AttributedString(QStringLiteral("x"), linked)), QStringLiteral("x"))
            << target.toStdString();
    }
    // Characters XML forbids are dropped.
    EXPECT_EQ(RichTextHTMLConverter::attributedStringToHTML(plain(QStringLiteral("a\x01" "b"))), QStringLiteral("<p>ab</p>"));
}

// A manual page break is a character of its paragraph: the HTML page keeps it, the body of an
// EPUB chapter (XML, which forbids it) leaves it out; the paragraph stays one element either way.
TEST(RichTextHTML, APageBreakIsACharacterOfItsParagraph)
{
    // The text has three paragraphs: one with a form feed between two sentences, one holding only
    // a form feed, and one of plain words. The second counts as blank, so its form feed is missing
    // from the output in both modes.
    const AttributedString text = plain(QStringLiteral("Before the break.\fZephyrine walked on.\n\f\nDusk."));
    EXPECT_EQ(RichTextHTMLConverter::attributedStringToHTML(text).toStdString(),
              "<p>Before the break.\fZephyrine walked on.</p>\n<p class=\"blank-line\">&#160;</p>\n<p>Dusk.</p>");
    // Passing false leaves out the form feed and puts nothing in its place, so "break." and
    // "Zephyrine" stand side by side. No paragraph is split or lost.
    EXPECT_EQ(RichTextHTMLConverter::attributedStringToHTML(text, false).toStdString(),
              "<p>Before the break.Zephyrine walked on.</p>\n<p class=\"blank-line\">&#160;</p>\n<p>Dusk.</p>");
}

TEST(RichTextHTML, StylesAndLengths)
{
    // Whole lengths are written without decimals and all others with exactly two: 36 gives 36pt,
    // 12.5 gives 12.50pt and 0.333 is rounded to 0.33pt.
    EXPECT_EQ(RichTextHTMLConverter::cssLength(36), QStringLiteral("36pt"));
    EXPECT_EQ(RichTextHTMLConverter::cssLength(12.5), QStringLiteral("12.50pt"));
    EXPECT_EQ(RichTextHTMLConverter::cssLength(0.333), QStringLiteral("0.33pt"));
    TextAttributes a = writerFont(12);
    ParagraphStyle style;
    style.firstLineHeadIndent = 36;
    style.paragraphSpacing = 12.5;
    style.lineHeightMultiple = 1.5;
    a.paragraphStyle = style;
    // The properties come in a fixed order and those left at their defaults are not written, so no
    // text-align appears here. The line height is a multiple of the type size and so carries no
    // unit.
    EXPECT_EQ(RichTextHTMLConverter::paragraphInlineStyle(AttributedString(QStringLiteral("x"), a)),
              QStringLiteral("text-indent: 36pt; margin-bottom: 12.50pt; line-height: 1.50"));
}

// Whether a paragraph opens a chapter (the pattern, the look, capitals) and which tag it gets
// (a heading where the DOCX and Markdown writers make one: wholly bold at 16 points and up, or
// marked) are two tests.
TEST(RichTextHTML, ChapterHeadingsAndHeadingTags)
{
    // Each row holds one paragraph with the expected answer of both tests, since a paragraph can
    // open a chapter and still be written as a p.
    struct Case {
        AttributedString paragraph;
        bool chapter;
        QString tag;
    };
    AttributedString oneBoldWord = plain(QStringLiteral("He said no."));
    // Ranges are a start and a length: {8, 2} covers "no" in "He said no.". That is two of eight
    // letters, far below either share that counts as emphasis.
    oneBoldWord.setAttributes({8, 2}, writerFont(12, true));
    // "The" regular, "Storm" bold: five of eight letters emphasised.
    AttributedString storm = plain(QStringLiteral("The Storm"));
    // Five of eight letters are bold, which is 0.625. That lies between the two thresholds: too
    // little for an ordinary line (0.9), enough for a centred one (0.6).
    storm.setAttributes({4, 5}, writerFont(12, true));
    AttributedString centredStorm = storm;
    ParagraphStyle centre;
    centre.alignment = TextAlignment::center;
    // The copy differs from storm in its centring alone, so the different answers for the two rows
    // can only come from the alignment.
    centredStorm.setParagraphStyle({0, centredStorm.length()}, centre);
    AttributedString nineTenths = plain(QStringLiteral("abcdefghij"));
    // Nine of ten letters are bold, exactly the threshold, so the row proves that the limit itself
    // still counts as emphasised.
    nineTenths.setAttributes({1, 9}, writerFont(12, true));
    AttributedString centredBreak = plain(QStringLiteral("*  *  *"));
    centredBreak.setParagraphStyle({0, centredBreak.length()}, centre);
    // The type is large but regular, which by size alone would give a p, as the row "Big words"
    // shows. The h1 expected for this row therefore comes from the mark.
    TextAttributes marked = writerFont(30);
    marked.custom[attributeKeys::chapterHeadingParagraph] = true;
    // The text used with this mark, "CHAPTER 1", would pass on its capitals. The front and back
    // matter mark overrules that: the paragraph opens no chapter and is written as an h2.
    TextAttributes matterHeading = writerFont(12);
    matterHeading.custom[attributeKeys::frontBackMatterHeading] = true;
    // For wholly bold type the rows fix these levels: 28 and 24 points give h1, 22 gives h2, 18
    // gives h3, 16 gives h4, and 14 is body text. For regular type in mixed case, 24 points opens
    // a chapter and 16 does not, and neither gets a heading tag.
    const Case cases[] = {
        // The pattern.
        {plain(QStringLiteral("Chapter 12")), true, QStringLiteral("p")},
        {AttributedString(QStringLiteral("PROLOGUE"), writerFont(24)), true, QStringLiteral("p")},
        {plain(QStringLiteral("chapter 12")), false, QStringLiteral("p")},
        // Any white space parts the word from its number: a no-break space, an em space.
        {plain(QStringLiteral("Chapter\u00A012")), true, QStringLiteral("p")},
        {plain(QStringLiteral("Part\u2003the second")), true, QStringLiteral("p")},
        {plain(QStringLiteral("chapter\u00A012")), false, QStringLiteral("p")},
        // Capitals, letters of no case included: a line of spaced asterisks passes too.
        {plain(QStringLiteral("ONE")), true, QStringLiteral("p")},
        {plain(QStringLiteral("CHAPTER")), true, QStringLiteral("p")},
        {plain(QStringLiteral("1")), true, QStringLiteral("p")},
        {plain(QStringLiteral("* * *")), true, QStringLiteral("p")},
        {centredBreak, true, QStringLiteral("p")},
        // The look: nine-tenths emphasised, or six-tenths when centred.
        {oneBoldWord, false, QStringLiteral("p")},
        {storm, false, QStringLiteral("p")},
        {centredStorm, true, QStringLiteral("p")},
        {nineTenths, true, QStringLiteral("p")},
        // Bold at body size, or at the 14 points of a heading of level 5 or 6 read from a page,
        // is body text, as it is in the DOCX and Markdown exports.
        {AttributedString(QStringLiteral("Bold words"), writerFont(12, true)), true, QStringLiteral("p")},
        {AttributedString(QStringLiteral("Five"), writerFont(14, true)), true, QStringLiteral("p")},
        // Wholly bold from 16 points up is a heading, its level by size; large regular type is not.
        {AttributedString(QStringLiteral("Big words"), writerFont(30)), true, QStringLiteral("p")},
        {AttributedString(QStringLiteral("Web Book"), writerFont(28, true)), true, QStringLiteral("h1")},
        {AttributedString(QStringLiteral("Ash"), writerFont(24, true)), true, QStringLiteral("h1")},
        {AttributedString(QStringLiteral("Oak"), writerFont(24)), true, QStringLiteral("p")},
        {AttributedString(QStringLiteral("Birch"), writerFont(22, true)), true, QStringLiteral("h2")},
        {AttributedString(QStringLiteral("Cedar"), writerFont(18, true)), true, QStringLiteral("h3")},
        {AttributedString(QStringLiteral("Damson"), writerFont(16, true)), true, QStringLiteral("h4")},
        {AttributedString(QStringLiteral("Quiet words"), writerFont(16)), false, QStringLiteral("p")},
        // The marks.
        {AttributedString(QStringLiteral("The Storm"), marked), true, QStringLiteral("h1")},
        {AttributedString(QStringLiteral("CHAPTER 1"), matterHeading), false, QStringLiteral("h2")},
    };
    for (const Case& c : cases) {
        // The paragraph's text is printed with a failure, because the rows have no names and the
        // line number is the same for all of them.
        EXPECT_EQ(RichTextHTMLConverter::isHeadingParagraph(c.paragraph), c.chapter) << c.paragraph.string().toStdString();
        EXPECT_EQ(RichTextHTMLConverter::htmlTag(c.paragraph), c.tag) << c.paragraph.string().toStdString();
    }
    // Too long for a chapter heading, or for a heading at all, however it is set.
    const AttributedString longLine(QString(100, u'A'), writerFont(30, true));
    // A hundred bold capitals at 30 points meet every other condition, so only the length can
    // refuse them. The heading tag is tested separately at 121 characters, since the two tests
    // need not share one limit.
    EXPECT_FALSE(RichTextHTMLConverter::isHeadingParagraph(longLine));
    EXPECT_EQ(RichTextHTMLConverter::htmlTag(AttributedString(QString(121, u'A'), writerFont(30, true))), QStringLiteral("p"));
}

TEST(RichTextHTML, FullPageIsReadBackByPandocAndLibreOffice)
{
    // The title holds each character that needs escaping in markup, and the body holds an
    // ampersand and quotation marks. The outside readers below must give them back as the author
    // typed them.
    WritingDocument document(plain(QStringLiteral("Chapter 1\nIt was a dark & stormy night.\n\nShe said \"no\".")),
                             QStringLiteral("Tom & Jerry's <Book>"));
    const QString page = RichTextHTMLConverter::generateFullHTML(document);
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Tom &amp; Jerry&#39;s &lt;Book&gt;</title>")));
    // The page's two rules and nothing else between the style tags.
    EXPECT_TRUE(page.contains(QStringLiteral(
        "    <style>\n        body {\n            font-family: Georgia, 'Times New Roman', serif;\n"
        "            max-width: 800px;\n            margin: 0 auto;\n            padding: 2em;\n"
        "            line-height: 1.6;\n            color: #333;\n        }\n        p {\n"
        "            margin-bottom: 1em;\n        }\n    </style>\n</head>\n<body>\n    <p>Chapter 1</p>")))
        << page.toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.html"));
    ASSERT_TRUE(DocumentExportService::writeFormat(document, DocumentExportFormat::html, path));
    const auto pandoc = test::pandocPlainText(path, QStringLiteral("html"));
    ASSERT_TRUE(pandoc);
    // Pandoc wraps its plain text and may turn straight quotation marks into curly ones. Both are
    // evened out first, so that only a change in the words can fail the checks.
    const QString seen = test::collapsedWhitespace(*pandoc).replace(QStringLiteral("“"), QStringLiteral("\"")).replace(QStringLiteral("”"), QStringLiteral("\""));
    EXPECT_TRUE(seen.contains(QStringLiteral("Chapter 1"))) << pandoc->toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("It was a dark & stormy night."))) << pandoc->toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("She said \"no\"."))) << pandoc->toStdString();
    // The converted file goes to a folder of its own. LibreOffice names it after the source with
    // the new extension, so book.html is expected back as book.txt.
    QTemporaryDir out;
    const QString produced = out.filePath(QStringLiteral("book.txt"));
    // The import filter is named outright so that the page is opened as a Writer document, which
    // is what the text export filter named after it works on.
    ASSERT_TRUE(test::runLibreOffice({QStringLiteral("--infilter=HTML (StarWriter)"), QStringLiteral("--convert-to"),
                                      QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), out.path(), path},
                                     produced));
    EXPECT_TRUE(test::collapsedWhitespace(QString::fromUtf8(readFileBytes(produced))).contains(
        QStringLiteral("It was a dark & stormy night.")));
}

TEST(EPUBChapters, CutAtHeadingsAndBreaksWithBlankParagraphsCarried)
{
    const EPUBMetadata metadata = EPUBMetadata::defaultFor(QStringLiteral("Book"));
    // Empty text: one chapter with the book's title.
    auto chapters = EPUBPackageWriter::splitIntoChapters({}, metadata);
    ASSERT_EQ(chapters.size(), 1u);
    EXPECT_EQ(chapters[0].title, QStringLiteral("Book"));
    // With no inline heading in the content, the chapter template prints the title itself, as the
    // template test further down shows.
    EXPECT_FALSE(chapters[0].usesInlineHeading);

    // No headings: one chapter with every paragraph.
    chapters = EPUBPackageWriter::splitIntoChapters(plain(QStringLiteral("one\ntwo")), metadata);
    ASSERT_EQ(chapters.size(), 1u);
    EXPECT_EQ(chapters[0].attributedContent.string(), QStringLiteral("one\ntwo"));

    // Blank lines before a heading open its chapter; blanks after the last break are dropped;
    // a scene break is no chapter.
    chapters = EPUBPackageWriter::splitIntoChapters(
        plain(QStringLiteral("Intro\n\nChapter 1\nQuietly.\ntext\n\fmore\n\f\n\n")), metadata);
    // The text is cut twice. The blank line after "Intro" moves to the chapter that "Chapter 1"
    // opens, and the first form feed opens a chapter holding "more". After the second form feed
    // only blank paragraphs follow, so no fourth chapter is made.
    ASSERT_EQ(chapters.size(), 3u);
    EXPECT_EQ(chapters[0].attributedContent.string(), QStringLiteral("Intro\n"));
    EXPECT_EQ(chapters[1].title, QStringLiteral("Chapter 1"));
    EXPECT_TRUE(chapters[1].usesInlineHeading);
    EXPECT_EQ(chapters[1].attributedContent.string(), QStringLiteral("\nChapter 1\nQuietly.\ntext\n"));
    // A chapter opened by a page break has no heading to be named after and takes the book's
    // title.
    EXPECT_EQ(chapters[2].title, QStringLiteral("Book"));
    EXPECT_EQ(chapters[2].attributedContent.string(), QStringLiteral("more\n"));

    // A heading whose number follows a no-break space opens its chapter too.
    chapters = EPUBPackageWriter::splitIntoChapters(plain(QStringLiteral("Intro\nChapter\u00A02\nRain.")), metadata);
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[1].title, QStringLiteral("Chapter\u00A02"));

    EPUBMetadata noHeadings = metadata;
    noHeadings.useHeadingsAsChapters = false;
    // A break is the zero-based index of the paragraph that opens a chapter: 0 is "Chapter 1", 1
    // is "a" and 2 is "b". With headings switched off, "Chapter 1" cuts nothing.
    noHeadings.chapterBreaks = {2};
    chapters = EPUBPackageWriter::splitIntoChapters(plain(QStringLiteral("Chapter 1\na\nb")), noHeadings);
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[1].attributedContent.string(), QStringLiteral("b"));

    EPUBMetadata untitled = metadata;
    untitled.title.clear();
    chapters = EPUBPackageWriter::splitIntoChapters(plain(QStringLiteral("a\n\fb")), untitled);
    ASSERT_EQ(chapters.size(), 2u);
    // The second argument is the chapter's position counted from one, so index 1 is passed with 2.
    // It appears in the title only because both the chapter and the book have none.
    EXPECT_EQ(EPUBPackageWriter::entryFor(chapters[1], 2).title, QStringLiteral("Chapter 2"));

    // Words that carry the page-break tag without being a form feed (typed beside a break) are
    // text: the chapter keeps them and only the form feed goes.
    AttributedString tagged = plain(QStringLiteral("Before.\n\fAfter the break.\nMore."));
    // The tagged range starts at the form feed (8) and is 22 long: the form feed, the 16
    // characters of "After the break.", the line feed and "More". Its end falls inside the last
    // paragraph, yet that paragraph opens no chapter, because the tag alone is no break.
    tagged.addAttribute({8, 22}, attributeKeys::manualPageBreak, attributeKeys::manualPageBreakValue);
    chapters = EPUBPackageWriter::splitIntoChapters(tagged, metadata);
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[1].attributedContent.string(), QStringLiteral("After the break.\nMore."));
}

TEST(EPUBChapters, AParagraphHoldingABreakOpensTheNextChapterWhole)
{
    const EPUBMetadata metadata = EPUBMetadata::defaultFor(QStringLiteral("Book"));
    // Titles and contents run in parallel, one entry for each chapter expected, in reading order.
    struct Case {
        const char* name;
        QString text;
        QStringList titles;
        QStringList contents;
    };
    // The cut falls before the paragraph that holds the form feed, not at the form feed. In the
    // first row "Before the break." therefore moves to the second chapter along with "Zephyrine
    // walked on.". The last two rows have no break, so their closing blanks belong to the text and
    // stay.
    const Case cases[] = {
        {"break inside a line", QStringLiteral("Intro.\nBefore the break.\fZephyrine walked on.\nMore."),
         {QStringLiteral("Book"), QStringLiteral("Book")},
         {QStringLiteral("Intro.\n"), QStringLiteral("Before the break.Zephyrine walked on.\nMore.")}},
        {"break ending a paragraph", QStringLiteral("One.\nThe tide came in.\f\nTwo."),
         {QStringLiteral("Book"), QStringLiteral("Book")},
         {QStringLiteral("One.\n"), QStringLiteral("The tide came in.\nTwo.")}},
        {"blank paragraphs ending the last chapter stay", QStringLiteral("One.\n\n  \n"), {QStringLiteral("Book")},
         {QStringLiteral("One.\n\n  \n")}},
        {"blank last paragraph without a line feed stays", QStringLiteral("One.\n  "), {QStringLiteral("Book")},
         {QStringLiteral("One.\n  ")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chapters = EPUBPackageWriter::splitIntoChapters(plain(c.text), metadata);
        // The chapters are gathered into lists before comparing, so a wrong number of chapters
        // shows up as a plain difference and no index can run past the end.
        QStringList titles, contents;
        for (const auto& chapter : chapters) {
            titles << chapter.title;
            contents << chapter.attributedContent.string();
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(contents, c.contents);
    }
    // "Chapter n" stands in for an empty title only; a title of spaces is the title.
    EPUBMetadata spaces = metadata;
    // A title of two spaces is not empty, so entryFor leaves it alone. The table of contents is
    // stricter and writes "Untitled" for a blank book title, as the template test shows.
    spaces.title = QStringLiteral("  ");
    const auto chapters = EPUBPackageWriter::splitIntoChapters(plain(QStringLiteral("a")), spaces);
    ASSERT_EQ(chapters.size(), 1u);
    EXPECT_EQ(EPUBPackageWriter::entryFor(chapters[0], 1).title, QStringLiteral("  "));
}

TEST(EPUBZip, LayoutOffsetsAndCrc)
{
    EXPECT_EQ(zipCrc32({}), 0u);
    // This is the published check value of the common CRC-32, the variant that ZIP readers
    // compute. Another polynomial or bit order would give a different number.
    EXPECT_EQ(zipCrc32(QByteArrayLiteral("123456789")), 0xCBF43926u);
    const QByteArray empty = EPUBZipBuilder({}).finalize();
    // An archive without entries is just the end of central directory record, which is 22 bytes
    // long when it has no comment.
    ASSERT_EQ(empty.size(), 22);
    EXPECT_EQ(empty.left(4), QByteArray("PK\x05\x06", 4));

    // The entries are written in the order given, and the offsets below depend on it. An EPUB
    // needs mimetype first and uncompressed, so that a reader can identify the file from its
    // opening bytes.
    EPUBZipBuilder builder({EPUBZipBuilder::ZipEntry::stored(QStringLiteral("mimetype"), "application/epub+zip"),
                            EPUBZipBuilder::ZipEntry::stored(QStringLiteral("OEBPS/"), {}),
                            EPUBZipBuilder::ZipEntry::stored(QStringLiteral("OEBPS/a.txt"), "abc")});
    const QByteArray zip = builder.finalize();
    EXPECT_EQ(builder.entries[0].localHeaderOffset, 0u);
    // A local header has 30 fixed bytes, followed by the name and the data. "mimetype" is 8 bytes
    // and its content 20, so the next entry starts at 58.
    EXPECT_EQ(builder.entries[1].localHeaderOffset, 30u + 8 + 20);
    // The folder entry adds 30 header bytes and the 6 of "OEBPS/", with no data, so the third
    // entry starts at 94.
    EXPECT_EQ(builder.entries[2].localHeaderOffset, 58u + 30 + 6);
    EXPECT_EQ(builder.entries[1].crc32, 0u);
    // Name and content follow the 30 header bytes directly. An extra field would push the content
    // away from the fixed position where EPUB readers look for it.
    EXPECT_EQ(zip.mid(30, 28), QByteArray("mimetypeapplication/epub+zip"));
    // The end record points at the central directory after the last entry's bytes.
    const auto u32 = [&](qsizetype at) {
        // ZIP numbers are little-endian. Each byte goes through quint8 first, because char may be
        // signed and a value above 127 would otherwise spread its sign over the higher bits.
        return quint32(quint8(zip[at])) | quint32(quint8(zip[at + 1])) << 8 | quint32(quint8(zip[at + 2])) << 16
               | quint32(quint8(zip[at + 3])) << 24;
    };
    // The record ends with the four-byte directory offset and a two-byte comment length, so the
    // offset starts 6 bytes before the end. The third entry starts at 94 and takes 30 + 11 + 3
    // bytes, so the directory must start at 138.
    EXPECT_EQ(u32(zip.size() - 6), 94u + 30 + 11 + 3);
}

TEST(EPUBPackage, EscapesEveryValueAndPassesEpubcheck)
{
    // The content brings together what could spoil a chapter file: markup characters, a control
    // character, a refused link, an anchor without a target and a page break.
    TextAttributes heading = writerFont(24, true);
    AttributedString content(QStringLiteral("Chapter One\n"), heading);
    content.append(QStringLiteral("It was <dark> & \"stormy\".\n\nA line\x02 with a control.\n"), writerFont(12));
    TextAttributes linked = writerFont(12);
    linked.link = QStringLiteral("javascript:alert(1)");
    content.append(QStringLiteral("click\n"), linked);
    // No element in the book has this name. Epubcheck reports a link to an undefined fragment as
    // an error, so the book passes only if no such link reaches the chapter.
    linked.link = QStringLiteral("#nowhere");
    content.append(QStringLiteral("anchor\n"), linked);
    linked.link = QStringLiteral("https://example.com/");
    // The form feed closes this piece, so "PROLOGUE" in the next one shares its paragraph and
    // starts the second chapter.
    content.append(QStringLiteral("web\n\f"), linked);
    content.append(QStringLiteral("PROLOGUE\nlast words"), writerFont(12));

    EPUBMetadata metadata = EPUBMetadata::defaultFor(QStringLiteral("Tom & Jerry's <\"Book\">"));
    metadata.author = QStringLiteral("A & B");
    metadata.publisher = QStringLiteral("<Press>");
    metadata.description = QStringLiteral("\"quoted\" & 'single'");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.epub"));
    ASSERT_TRUE(EPUBPackageWriter::exportToEPUB(content, metadata, path));
    const QByteArray bytes = readFileBytes(path);
    EXPECT_EQ(bytes.mid(30, 28), QByteArray("mimetypeapplication/epub+zip"));

    // The path reaches the shell as $0 and is quoted there, so blanks in it do no harm. Messages
    // on the error stream are joined to the report, and the closing true hides the exit status,
    // leaving the verdict to the report's text.
    const auto check = test::runForOutput(QStringLiteral("sh"),
                                          {QStringLiteral("-c"), QStringLiteral("java -jar /usr/share/java/epubcheck.jar \"$0\" 2>&1; true"), path}, 300000);
    ASSERT_TRUE(check);
    EXPECT_TRUE(passesEpubcheck(*check)) << check->toStdString();

    // The text comes back through pandoc, without the unsafe link.
    const auto text = test::runForOutput(QStringLiteral("pandoc"),
                                         {QStringLiteral("-f"), QStringLiteral("epub"), QStringLiteral("-t"),
                                          QStringLiteral("html"), path});
    ASSERT_TRUE(text);
    // Pandoc may return the quotation marks curly or straight, depending on its reader and writer
    // settings, so either form is accepted.
    EXPECT_TRUE(text->contains(QStringLiteral("It was &lt;dark&gt; &amp; “stormy”."))
                || text->contains(QStringLiteral("It was &lt;dark&gt; &amp; \"stormy\".")))
        << text->toStdString();
    EXPECT_FALSE(text->contains(QStringLiteral("javascript")));
    EXPECT_TRUE(text->contains(QStringLiteral("https://example.com/")));
}

// Chapters headed in capitals or by a centred, mostly bold line each get a chapter file, and
// the book passes epubcheck; a scene break inside a chapter cuts nothing.
TEST(EPUBPackage, ChaptersHeadedByCapitalsOrTheirLookAreChaptersOfTheirOwn)
{
    ParagraphStyle centre;
    centre.alignment = TextAlignment::center;
    // Three of these lines open chapters: "ONE", the asterisks and "TWO". The line appended below
    // makes a fourth.
    AttributedString content = plain(QStringLiteral("ONE\nThe tide came in.\n* * *\nThe gulls left.\nTWO\nRain fell.\n"));
    AttributedString storm = plain(QStringLiteral("The Storm\n"));
    // "Storm" is bold, five of eight letters, which counts as a heading only because the next line
    // centres the paragraph.
    storm.setAttributes({4, 5}, writerFont(12, true));
    storm.setParagraphStyle({0, storm.length()}, centre);
    content.append(storm);
    content.append(plain(QStringLiteral("It stopped.")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.epub"));
    ASSERT_TRUE(EPUBPackageWriter::exportToEPUB(content, EPUBMetadata::defaultFor(QStringLiteral("Storms")), path));
    const auto check = test::runForOutput(QStringLiteral("sh"),
                                          {QStringLiteral("-c"), QStringLiteral("java -jar /usr/share/java/epubcheck.jar \"$0\" 2>&1; true"), path}, 300000);
    ASSERT_TRUE(check);
    EXPECT_TRUE(passesEpubcheck(*check)) << check->toStdString();
    const auto files = test::runForOutput(QStringLiteral("zipinfo"), {QStringLiteral("-1"), path});
    ASSERT_TRUE(files);
    // The archive also lists folders, the package files and a title page. The pattern keeps only
    // the numbered chapter files, so the count is that of the chapters.
    QStringList chapters = files->split(u'\n').filter(QRegularExpression(QStringLiteral("chapter\\d+\\.xhtml$")));
    chapters.sort();
    // The scene break has no lower-case letter: it opens a chapter too.
    EXPECT_EQ(chapters.size(), 4) << files->toStdString();
    // The wildcard finds the navigation page in whatever folder it lies. The titles are searched
    // for with the angle brackets around them, so each must be the whole text of an element.
    const auto nav = test::runForOutput(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("*nav.xhtml")});
    ASSERT_TRUE(nav);
    for (const char* title : {">ONE<", ">TWO<", ">The Storm<"})
        EXPECT_TRUE(nav->contains(QString::fromUtf8(title))) << title << "\n" << nav->toStdString();
}

TEST(EPUBPackage, TemplatesFollowTheMetadata)
{
    EPUBMetadata metadata = EPUBMetadata::defaultFor(QStringLiteral("T"));
    metadata.identifier = QStringLiteral("ID-1");
    const std::vector<EPUBPackageWriter::Entry> entries = {{QStringLiteral("chapter1"), QStringLiteral("chapter1.xhtml"), QStringLiteral("One")}};
    // The time is passed in and is in UTC, so the stamp can be compared exactly. EPUB wants it to
    // the second with a closing Z, without milliseconds.
    const QString opf = EPUBPackageWriter::generateContentOPF(metadata, entries, QDateTime(QDate(2025, 3, 4), QTime(10, 15), Qt::UTC));
    EXPECT_TRUE(opf.contains(QStringLiteral("<meta property=\"dcterms:modified\">2025-03-04T10:15:00Z</meta>")));
    EXPECT_TRUE(opf.contains(QStringLiteral("\n        \n        \n        \n")));  // no creator, publisher, description
    // The title page comes before the first chapter in the spine, which sets the reading order.
    EXPECT_TRUE(opf.contains(QStringLiteral("    <itemref idref=\"title\"/>\n    <itemref idref=\"chapter1\"/>")));
    const QString title = EPUBPackageWriter::generateTitlePageXHTML(metadata);
    EXPECT_TRUE(title.contains(QStringLiteral("<h1>T</h1>\n        \n        \n    </section>")));
    // True says that the body already holds its own heading. The template then leaves out its h1,
    // or the reader would see the title twice. With false, as below, the entry's title is printed
    // even over an empty body.
    const QString chapter = EPUBPackageWriter::generateChapterXHTML(entries[0], true, QStringLiteral("<p>x</p>"));
    EXPECT_FALSE(chapter.contains(QStringLiteral("chapter-title")));
    EXPECT_TRUE(EPUBPackageWriter::generateChapterXHTML(entries[0], false, {}).contains(
        QStringLiteral("<h1 class=\"chapter-title\">One</h1>\n        \n    </section>")));
    metadata.title = QStringLiteral("  ");
    EXPECT_TRUE(EPUBPackageWriter::generateTocNCX(metadata, entries).contains(QStringLiteral("<text>Untitled</text>")));
    // A file under the working folder keeps its path relative to that folder, so
    // "/w/OEBPS/a.xhtml" becomes "OEBPS/a.xhtml". One from elsewhere has no such path and is
    // reduced to its file name.
    EXPECT_EQ(EPUBPackageWriter::normalizedArchivePath(QStringLiteral("/w/OEBPS/a.xhtml"), QStringLiteral("/w")),
              QStringLiteral("OEBPS/a.xhtml"));
    EXPECT_EQ(EPUBPackageWriter::normalizedArchivePath(QStringLiteral("/else/a.xhtml"), QStringLiteral("/w/")),
              QStringLiteral("a.xhtml"));
}

TEST(EPUBPackage, HiddenFilesAndTheWorkingMimetypeAreNotArchivedAgainFoldersAndLinksAre)
{
    QTemporaryDir work;
    QDir(work.path()).mkpath(QStringLiteral("OEBPS"));
    // The temporary QFile creates an empty file and closes it when the statement ends. It stands
    // for the working copy of mimetype, which must not be added a second time.
    QFile(work.filePath(QStringLiteral("mimetype"))).open(QIODevice::WriteOnly);
    QFile hidden(work.filePath(QStringLiteral("OEBPS/.DS_Store")));
    hidden.open(QIODevice::WriteOnly);
    hidden.write("x");
    hidden.close();
    QFile visible(work.filePath(QStringLiteral("OEBPS/a.xhtml")));
    visible.open(QIODevice::WriteOnly);
    visible.write("<a/>");
    visible.close();
    QDir(work.path()).mkpath(QStringLiteral("OEBPS/Images")); // empty, still an entry
    QTemporaryDir elsewhere;
    QFile outside(elsewhere.filePath(QStringLiteral("cover.css")));
    outside.open(QIODevice::WriteOnly);
    outside.write("p{}");
    outside.close();
    // The link's target lies in another temporary folder, so the archiver meets a file whose real
    // path does not start with the working folder.
    ASSERT_TRUE(QFile::link(outside.fileName(), work.filePath(QStringLiteral("OEBPS/linked.css"))));
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("x.epub"));
    ASSERT_TRUE(EPUBPackageWriter::createEPUBArchive(work.path(), path));
    const QByteArray zip = readFileBytes(path);
    // A ZIP entry's name is stored twice, so one entry gives a count of 2. Archiving the working
    // copy as well would raise it to 4.
    EXPECT_EQ(zip.count("mimetype"), 2); // local header and central record of the first entry
    EXPECT_FALSE(zip.contains(".DS_Store"));
    EXPECT_TRUE(zip.contains("OEBPS/a.xhtml"));
    EXPECT_TRUE(zip.contains("OEBPS/Images/"));
    // A link is followed to the file it names; that file lies outside, so it goes by its own name.
    EXPECT_TRUE(zip.contains("cover.cssp{}"));
    // A source folder that does not exist must be reported as an error, not turned into an archive
    // without chapters.
    const auto missing = EPUBPackageWriter::createEPUBArchive(work.filePath(QStringLiteral("none")), path);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().description(), QStringLiteral("ePUB generation failed: Cannot enumerate source directory"));
}

TEST(FinalDraft, ClassifiesScreenplayLines)
{
    // Joining the types with commas lets one comparison check the number of paragraphs as well as
    // the type and order of each.
    const auto types = [](const QString& text) {
        QStringList out;
        for (const auto& p : FinalDraftWriter::classifyFinalDraftParagraphs(text))
            out << p.type;
        return out.join(u',');
    };
    // The type depends on the neighbours as well as the words. "MARY" is a character cue because a
    // line to speak follows it, and that cue makes the next lines a parenthetical and then
    // dialogue.
    EXPECT_EQ(types(QStringLiteral("INT. KITCHEN - DAY\nMary pours coffee.\nMARY\n(quietly)\nGood morning.\nCUT TO:")),
              QStringLiteral("SceneHeading,Action,Character,Parenthetical,Dialogue,Transition"));
    // The scene prefix is matched in either case but needs more than its first letters: "INTERIOR"
    // begins with INT and is still action.
    EXPECT_EQ(types(QStringLiteral("int. kitchen - day\nINTERIOR")), QStringLiteral("SceneHeading,Action"));
    // A cue may carry an extension such as "(V.O.)". "THE END" is in capitals too, but no line
    // follows it, so it is no cue and continues the dialogue it stands in. After action, as in the
    // next check, it is action.
    EXPECT_EQ(types(QStringLiteral("JOHN (V.O.)\nHello.\nTHE END")), QStringLiteral("Character,Dialogue,Dialogue"));
    EXPECT_EQ(types(QStringLiteral("Walks in.\nTHE END")), QStringLiteral("Action,Action"));
    // Five words in capitals are too many for a character's name, so the line is action, and
    // without a cue the line after it is action as well.
    EXPECT_EQ(types(QStringLiteral("ONE TWO THREE FOUR FIVE\nhi")), QStringLiteral("Action,Action"));
    // A scene heading cannot be spoken, so "MARY" directly before one is no cue. The same holds
    // before a transition in the next check.
    EXPECT_EQ(types(QStringLiteral("MARY\nEXT. STREET")), QStringLiteral("Action,SceneHeading"));
    EXPECT_EQ(types(QStringLiteral("MARY\nFADE OUT.")), QStringLiteral("Action,Transition"));
    // Brackets make a parenthetical only within a speech. After a line of action they are part of
    // the action.
    EXPECT_EQ(types(QStringLiteral("He waits.\n(beat)")), QStringLiteral("Action,Action"));
    EXPECT_EQ(types(QStringLiteral("LATER TO:")), QStringLiteral("Transition"));
    // Blank lines give no paragraphs and do not separate a cue from its speech: the look ahead
    // from "MARY" passes over both of them to "Hi.".
    EXPECT_EQ(types(QStringLiteral("MARY\n\n\nHi.")), QStringLiteral("Character,Dialogue"));
}

TEST(FinalDraft, FileIsWellFormedAndEscaped)
{
    // The form feed parts the second line from the third, so this script has three paragraphs. The
    // creation time is passed in to keep the output the same on every run.
    const QString xml = FinalDraftWriter::generateFinalDraftXML(
        QStringLiteral("Tom & Jerry's"), QStringLiteral("INT. ROOM - DAY\nA <b> \x01 \"x\"\fNEXT PAGE"),
        QDateTime(QDate(2025, 3, 4), QTime(10, 15), Qt::UTC));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Title>Tom &amp; Jerry&apos;s</Title>")));
    // The date keeps its hyphens while the time is written without colons, so 10:15:00 becomes
    // 101500.
    EXPECT_TRUE(xml.contains(QStringLiteral("<DateCreated>2025-03-04T101500Z</DateCreated>")));
    // The control character is dropped without a substitute, which leaves the two blanks that
    // stood around it next to each other.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Text>A &lt;b&gt;  &quot;x&quot;</Text>")));
    // A page break ends a line and leaves no mark.
    EXPECT_TRUE(xml.contains(QStringLiteral("    <Paragraph Type=\"Action\">\n        <Text>NEXT PAGE</Text>\n    </Paragraph>\n")));
    // An empty script gives no Paragraph element at all, not one with empty text.
    EXPECT_EQ(FinalDraftWriter::generateFinalDraftXML(QStringLiteral("x"), QString()).count(QStringLiteral("Paragraph")), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.fdx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml.toUtf8());
    f.close();
    // Well-formed, and every paragraph has its type and text.
    const auto count = test::runForOutput(QStringLiteral("xmllint"),
                                          {QStringLiteral("--xpath"),
                                           QStringLiteral("count(/FinalDraft[@DocumentType='Script']/Content/Paragraph[@Type][Text])"),
                                           path});
    ASSERT_TRUE(count);
    EXPECT_EQ(count->trimmed(), QStringLiteral("3"));
    // The string function returns the title with its entities resolved, so this shows that a
    // reader gets back the very characters that were escaped on writing.
    const auto meta = test::runForOutput(QStringLiteral("xmllint"),
                                         {QStringLiteral("--xpath"), QStringLiteral("string(/FinalDraft/ScriptMetadata/Title)"), path});
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->trimmed(), QStringLiteral("Tom & Jerry's"));
}
