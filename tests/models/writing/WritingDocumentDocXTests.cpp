// The document's DOCX exports end to end: what we write reads back through our reader and
// through pandoc and LibreOffice, images and page breaks included; the submission export shows
// its title page and, from page 2 on, the running header "Last / Title / page".

#include "models/writing/WritingDocument.h"
#include "platform/docx/DocXAttachmentPostProcessor.h"
#include "platform/docx/DocXReader.h"
#include "platform/text/ContentType.h"
#include "platform/text/TextAttributeKeys.h"
#include "support/DocXPackages.h"
#include "support/OutsideReaders.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <map>

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::test;

namespace {

// Builds the text that the export test and the submission test share: a heading, a body paragraph
// with a picture in the middle, a page break, a second heading and a closing line. The tests call
// it again whenever they need the expected text or a position in it, so it must give the same
// result on each call.
AttributedString manuscript()
{
    AttributedString text;
    TextAttributes heading;
    heading.custom[attributeKeys::chapterHeadingParagraph] = true;
    text.append(QStringLiteral("Chapter One\n"), heading);
    TextAttributes body;
    body.font = TextFont{QStringLiteral("Georgia"), 12};
    text.append(QStringLiteral("The lighthouse keeper counted ships. A picture: "), body);
    TextAttributes picture = body;
    // The display size of 60 by 30 is given apart from the image made by pngImage(30, 15). The
    // export test compares the stored bytes with a fresh pngImage(30, 15), so both calls must keep
    // the same arguments.
    picture.attachment = TextAttachment{pngImage(30, 15), "png", QSizeF(60, 30), QStringLiteral("ship.png")};
    text.append(QString(QChar::ObjectReplacementCharacter), picture);
    text.append(QStringLiteral(" and more.\n"), body);
    TextAttributes pageBreak = body;
    pageBreak.custom[attributeKeys::manualPageBreak] = attributeKeys::manualPageBreakValue;
    // The form feed has no line feed after it, so it stands at the head of the "Chapter Two"
    // paragraph. Character and attribute go together: the reader is expected to return both.
    text.append(QStringLiteral("\f"), pageBreak);
    text.append(QStringLiteral("Chapter Two\n"), heading);
    text.append(QStringLiteral("Morning came over the quiet harbour."), body);
    return text;
}

// A length of a flat ODF file ("0.0835in", "0.2117cm", "6pt") in points.
double odfPoints(QString length)
{
    // No unit here is the ending of another, so the order of the list doesn't matter. "0.0835in"
    // gives 0.0835 * 72 = 6.012 and "0.2117cm" gives about 6.001, which is why the callers compare
    // with a tolerance of 0.1.
    static const std::vector<std::pair<QString, double>> units{
        {QStringLiteral("in"), 72.0}, {QStringLiteral("cm"), 72.0 / 2.54}, {QStringLiteral("mm"), 72.0 / 25.4},
        {QStringLiteral("pt"), 1.0}};
    for (const auto& [unit, factor] : units)
        if (length.endsWith(unit))
            return length.chopped(unit.size()).toDouble() * factor;
    // An empty string or a percentage such as "150%" ends in none of the units. The result is then
    // -1 and not 0, so a missing length can't pass for a length of zero.
    return -1;
}

// What LibreOffice shows of each paragraph of a flat ODF text: the paragraph's text mapped to
// the attributes of its paragraph properties (automatic styles only, as LibreOffice writes
// direct paragraph formatting).
std::map<QString, QXmlStreamAttributes> odfParagraphProperties(const QByteArray& flat)
{
    // Filled while reading and looked up as soon as a paragraph appears, so this works because a
    // flat ODF file puts its styles before its body.
    std::map<QString, QXmlStreamAttributes> styles;
    std::map<QString, QXmlStreamAttributes> paragraphs;
    QXmlStreamReader xml(flat);
    QString style;
    while (!xml.atEnd()) {
        xml.readNext();
        // Forgetting the name at the end of a style keeps paragraph properties that stand outside
        // a style:style element, such as those of a default style, from overwriting the last named
        // style.
        if (xml.isEndElement() && xml.qualifiedName() == QLatin1String("style:style"))
            style.clear();
        if (!xml.isStartElement())
            continue;
        if (xml.qualifiedName() == QLatin1String("style:style")) {
            style = xml.attributes().value(QStringLiteral("style:name")).toString();
        } else if (xml.qualifiedName() == QLatin1String("style:paragraph-properties") && !style.isEmpty()) {
            styles[style] = xml.attributes();
        } else if (xml.qualifiedName() == QLatin1String("text:p")) {
            const QString name = xml.attributes().value(QStringLiteral("text:style-name")).toString();
            // Reads on to the end of the paragraph. Spans and frames are child elements, and
            // without IncludeChildElements the reader would raise an error at the first of them.
            // Text inside a frame becomes part of the key too.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            // Paragraphs with the same text share one entry and the last one wins, so the tests
            // give each paragraph its own words. A style name not collected above yields empty
            // attributes; parent styles are not followed.
            paragraphs[text] = styles.count(name) ? styles[name] : QXmlStreamAttributes();
        }
    }
    return paragraphs;
}

// Lists only the top level of the temporary folder. Files the tests write into their own
// QTemporaryDir lie one level deeper and don't show up here.
QStringList temporaryDocx()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("*.docx")}, QDir::Files);
}

} // namespace

TEST(WritingDocumentDocX, ExportReadsBackHereAndInOutsideReaders)
{
    const WritingDocument document(manuscript(), QStringLiteral("Harbour"));
    // Taken before the export, so that files already lying there don't count against the writer.
    const QStringList before = temporaryDocx();
    const auto bytes = document.exportAsDocX();
    ASSERT_TRUE(bytes) << qPrintable(bytes.error().message);
    EXPECT_EQ(temporaryDocx(), before);   // the writer's temporary file is gone

    // Our reader: text, the page break and the picture.
    WritingDocument::ReadConfiguration configuration{*bytes, contentTypes::docx};
    const auto reread = WritingDocument::read(configuration);
    ASSERT_TRUE(reread) << qPrintable(reread.error().message);
    EXPECT_EQ(reread->originalFormat, DocumentFormat::docx);
    EXPECT_TRUE(reread->needsInitialSave);
    EXPECT_EQ(reread->content.string(), manuscript().string());
    // Positions found in the source text are valid in the reread one because the two strings have
    // just been compared as equal.
    const int picture = int(manuscript().string().indexOf(QChar::ObjectReplacementCharacter));
    ASSERT_TRUE(reread->content.attributes(picture).attachment);
    EXPECT_EQ(reread->content.attributes(picture).attachment->data, pngImage(30, 15));
    EXPECT_EQ(reread->content.attributes(int(manuscript().string().indexOf('\f'))).value(attributeKeys::manualPageBreak),
              "page-break-before");

    // Outside readers see the same words, the headings as headings.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("harbour.docx"));
    writeFile(path, *bytes);
    const QString expected = collapsedWhitespace(manuscript().string());
    // With --wrap=none pandoc doesn't break long lines, so the searches below can't fail on a line
    // end. The "# " in front of the chapter name shows that the heading was exported as a heading
    // style, not just as large text.
    const auto markdown = runForOutput("pandoc", {"-f", "docx", "-t", "markdown", "--wrap=none", path});
    ASSERT_TRUE(markdown);
    EXPECT_TRUE(markdown->contains("# Chapter One")) << qPrintable(*markdown);
    EXPECT_TRUE(markdown->contains("![](media/")) << qPrintable(*markdown);
    // pandoc can leave an empty pair of brackets where the picture was, and readers differ in the
    // blanks around it, so both are removed before comparing. The copy of expected is needed
    // because remove() edits the string in place and expected is const.
    EXPECT_EQ(collapsedWhitespace(*pandocPlainText(path, "docx")).remove("[]").remove(" "), QString(expected).remove(" "));
    const auto office = libreOfficeText(path);
    ASSERT_TRUE(office);
    EXPECT_EQ(collapsedWhitespace(*office).remove(" "), QString(expected).remove(" "));

    // A document saved as DOCX writes these bytes; a failed image check writes nothing.
    WritingDocument saved = *reread;
    // The copy carries the format docx over from the read, and that is what makes serializeContent
    // take the DOCX path.
    EXPECT_TRUE(saved.serializeContent());
    AttributedString broken(QStringLiteral("x\uFFFC"));
    TextAttributes bad;
    bad.attachment = TextAttachment{"not a picture", "png", {}, {}};
    // The text is two UTF-16 units long, "x" and the placeholder. The range at position 1 with
    // length 1 therefore puts the unreadable picture on the placeholder alone.
    broken.setAttributes({1, 1}, bad);
    const auto refused = saved.serializeContent(broken);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().domain, DocXAttachmentPostProcessor::errorDomain);
    // Checked a second time because the refused write takes the error path, which must clear away
    // its temporary file as well.
    EXPECT_EQ(temporaryDocx(), before);
}

// Each paragraph's spacing before and after, its line height (a multiple, an exact height, a
// least height) and a manual page break reach LibreOffice as they were set, the spacing also on
// the paragraph that holds a picture.
TEST(WritingDocumentDocX, LibreOfficeShowsEachParagraphsSpacingAndLineHeight)
{
    AttributedString text;
    // Applies the given setter to a fresh ParagraphStyle, so each paragraph differs from the
    // defaults only in the fields its setter names.
    const auto withStyle = [](auto set) {
        TextAttributes attributes;
        attributes.font = TextFont{QStringLiteral("Georgia"), 12};
        ParagraphStyle style;
        set(style);
        attributes.paragraphStyle = style;
        return attributes;
    };
    const TextAttributes spaced = withStyle([](ParagraphStyle& s) {
        s.paragraphSpacingBefore = 6;
        s.paragraphSpacing = 12;
        s.lineHeightMultiple = 1.5;
    });
    text.append(QStringLiteral("Spaced with a picture "), spaced);
    // Copied from the surrounding run, so all three runs of this paragraph carry the same
    // paragraph style and only the attachment differs.
    TextAttributes picture = spaced;
    picture.attachment = TextAttachment{pngImage(30, 15), "png", QSizeF(60, 30), QStringLiteral("gull.png")};
    text.append(QString(QChar::ObjectReplacementCharacter), picture);
    text.append(QStringLiteral(" in the middle.\n"), spaced);
    // Equal minimum and maximum mean an exact line height. The next paragraph sets the minimum
    // alone, which means "at least".
    text.append(QStringLiteral("Exact lines of eighteen points.\n"),
                withStyle([](ParagraphStyle& s) { s.minimumLineHeight = s.maximumLineHeight = 18; }));
    text.append(QStringLiteral("At least twenty points.\n"),
                withStyle([](ParagraphStyle& s) { s.minimumLineHeight = 20; }));
    TextAttributes plain = withStyle([](ParagraphStyle&) {});
    TextAttributes pageBreak = plain;
    pageBreak.custom[attributeKeys::manualPageBreak] = attributeKeys::manualPageBreakValue;
    // As there is no line feed after the form feed, the break belongs to the paragraph that
    // follows, and that paragraph is where the checks look for it.
    text.append(QStringLiteral("\f"), pageBreak);
    text.append(QStringLiteral("Plain after the break."), plain);

    const WritingDocument document(text, QStringLiteral("Gulls"));
    const auto bytes = document.exportAsDocX();
    ASSERT_TRUE(bytes) << qPrintable(bytes.error().message);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gulls.docx"));
    writeFile(path, *bytes);
    // Flat ODF is one plain XML file, so the result can be parsed without unpacking an archive.
    const auto flat = libreOfficeConvert(path, QStringLiteral("fodt"), folder.path());
    ASSERT_TRUE(flat);
    QFile file(*flat);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto paragraphs = odfParagraphProperties(file.readAll());
    // Searches with contains() instead of comparing whole keys, since a key may also hold text
    // from inside a picture's frame. Both returns spell out the optional type because a lambda
    // needs one return type.
    const auto shown = [&](const QString& start) {
        for (const auto& [text, properties] : paragraphs)
            if (text.contains(start))
                return std::optional<QXmlStreamAttributes>(properties);
        return std::optional<QXmlStreamAttributes>();
    };
    const auto points = [](const QXmlStreamAttributes& a, const char* name) {
        return odfPoints(a.value(QLatin1String(name)).toString());
    };

    const auto first = shown(QStringLiteral("Spaced with a picture"));
    ASSERT_TRUE(first);
    EXPECT_NEAR(points(*first, "fo:margin-top"), 6, 0.1);
    EXPECT_NEAR(points(*first, "fo:margin-bottom"), 12, 0.1);
    // A multiple comes out as a percentage, 1.5 as "150%", so it is compared as text; odfPoints
    // would give -1 for it.
    EXPECT_EQ(first->value(QLatin1String("fo:line-height")), QLatin1String("150%"));

    const auto exact = shown(QStringLiteral("Exact lines"));
    ASSERT_TRUE(exact);
    EXPECT_NEAR(points(*exact, "fo:line-height"), 18, 0.1);
    // No spacing may be written as zero or left out. The empty case needs its own test because
    // odfPoints turns a missing value into -1.
    EXPECT_TRUE(exact->value(QLatin1String("fo:margin-top")).isEmpty()
                || points(*exact, "fo:margin-top") == 0);

    const auto least = shown(QStringLiteral("At least"));
    ASSERT_TRUE(least);
    EXPECT_NEAR(points(*least, "style:line-height-at-least"), 20, 0.1);

    const auto after = shown(QStringLiteral("Plain after the break."));
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->value(QLatin1String("fo:line-height")).isEmpty());
    EXPECT_EQ(after->value(QLatin1String("fo:break-before")), QLatin1String("page"));
    // This is the paragraph just before the form feed. It must stay free of the break, which shows
    // that the break went to the right side.
    EXPECT_TRUE(least->value(QLatin1String("fo:break-before")).isEmpty());
}

TEST(WritingDocumentDocX, SubmissionShowsTitlePageAndRunningHeaderFromPageTwo)
{
    WritingDocument document(manuscript(), QStringLiteral("The Quiet Harbour"));
    ManuscriptSubmissionOptions options;
    options.authorLastName = QStringLiteral("Lane");
    options.authorName = QStringLiteral("Ada Lane");
    options.manuscriptTitle = QStringLiteral("  ");   // falls back to the document's title
    const auto bytes = document.exportAsSubmissionDocX(std::nullopt, options);
    ASSERT_TRUE(bytes) << qPrintable(bytes.error().message);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("submission.docx"));
    writeFile(path, *bytes);
    const auto pdf = libreOfficeConvert(path, QStringLiteral("pdf"), folder.path());
    ASSERT_TRUE(pdf);
    // A page that can't be read becomes an empty string, so the checks below fail with a message
    // instead of dereferencing an empty optional.
    const QString first = collapsedWhitespace(pdfPageText(*pdf, 1).value_or(QString()));
    const QString second = collapsedWhitespace(pdfPageText(*pdf, 2).value_or(QString()));
    // Split at whitespace, manuscript() gives 2 + 7 + 1 + 2 + 2 + 6 = 20 pieces; the 1 is the
    // picture's placeholder standing between blanks. Changing the fixture's words changes this
    // number.
    EXPECT_TRUE(first.contains("Ada Lane Word Count: 20")) << qPrintable(first);
    EXPECT_TRUE(first.contains("The Quiet Harbour")) << qPrintable(first);
    EXPECT_FALSE(first.contains("Lane / The Quiet Harbour")) << qPrintable(first);
    // The title page counts as page 1 although it shows no header, so the first header carries the
    // number 2.
    EXPECT_TRUE(second.startsWith("Lane / The Quiet Harbour 2")) << qPrintable(second);
    EXPECT_TRUE(second.contains("Chapter One")) << qPrintable(second);

    const auto plain = pandocPlainText(path, "docx");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(collapsedWhitespace(*plain).contains("Morning came over the quiet harbour.")) << qPrintable(*plain);

    // Without a title page the header starts on page 1; the convenience form uses the
    // placeholders and the document's title.
    const auto convenience = document.exportAsSubmissionDocX(std::nullopt, QStringLiteral("Lane"), false, true);
    ASSERT_TRUE(convenience);
    const QString noTitlePath = folder.filePath(QStringLiteral("plain.docx"));
    writeFile(noTitlePath, *convenience);
    const auto noTitlePdf = libreOfficeConvert(noTitlePath, QStringLiteral("pdf"), folder.path());
    ASSERT_TRUE(noTitlePdf);
    const QString page = collapsedWhitespace(pdfPageText(*noTitlePdf, 1).value_or(QString()));
    EXPECT_TRUE(page.startsWith("Lane / The Quiet Harbour 1")) << qPrintable(page);
    const auto back = DocXReader::read(*convenience);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->string().endsWith("THE END\n"));
}
