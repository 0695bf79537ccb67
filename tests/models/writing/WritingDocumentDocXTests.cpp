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

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::test;

namespace {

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
    picture.attachment = TextAttachment{pngImage(30, 15), "png", QSizeF(60, 30), QStringLiteral("ship.png")};
    text.append(QString(QChar::ObjectReplacementCharacter), picture);
    text.append(QStringLiteral(" and more.\n"), body);
    TextAttributes pageBreak = body;
    pageBreak.custom[attributeKeys::manualPageBreak] = attributeKeys::manualPageBreakValue;
    text.append(QStringLiteral("\f"), pageBreak);
    text.append(QStringLiteral("Chapter Two\n"), heading);
    text.append(QStringLiteral("Morning came over the quiet harbour."), body);
    return text;
}

QStringList temporaryDocx()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("*.docx")}, QDir::Files);
}

} // namespace

TEST(WritingDocumentDocX, ExportReadsBackHereAndInOutsideReaders)
{
    const WritingDocument document(manuscript(), QStringLiteral("Harbour"));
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
    const auto markdown = runForOutput("pandoc", {"-f", "docx", "-t", "markdown", "--wrap=none", path});
    ASSERT_TRUE(markdown);
    EXPECT_TRUE(markdown->contains("# Chapter One")) << qPrintable(*markdown);
    EXPECT_TRUE(markdown->contains("![](media/")) << qPrintable(*markdown);
    EXPECT_EQ(collapsedWhitespace(*pandocPlainText(path, "docx")).remove("[]").remove(" "), QString(expected).remove(" "));
    const auto office = libreOfficeText(path);
    ASSERT_TRUE(office);
    EXPECT_EQ(collapsedWhitespace(*office).remove(" "), QString(expected).remove(" "));

    // A document saved as DOCX writes these bytes; a failed image check writes nothing.
    WritingDocument saved = *reread;
    EXPECT_TRUE(saved.serializeContent());
    AttributedString broken(QStringLiteral("x\uFFFC"));
    TextAttributes bad;
    bad.attachment = TextAttachment{"not a picture", "png", {}, {}};
    broken.setAttributes({1, 1}, bad);
    const auto refused = saved.serializeContent(broken);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().domain, DocXAttachmentPostProcessor::errorDomain);
    EXPECT_EQ(temporaryDocx(), before);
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
    const QString first = collapsedWhitespace(pdfPageText(*pdf, 1).value_or(QString()));
    const QString second = collapsedWhitespace(pdfPageText(*pdf, 2).value_or(QString()));
    EXPECT_TRUE(first.contains("Ada Lane Word Count: 20")) << qPrintable(first);
    EXPECT_TRUE(first.contains("The Quiet Harbour")) << qPrintable(first);
    EXPECT_FALSE(first.contains("Lane / The Quiet Harbour")) << qPrintable(first);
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
