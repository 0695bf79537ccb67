// Structure that other programs write in their own way and the import keeps: page breaks written
// as a paragraph property (RTF \pagebb, HTML page-break-before / break-before), italics whose
// face comes from an RTF paragraph style, and a DOCX horizontal rule, which is a scene break.

#include "services/export/DocumentExportService.h"
#include "services/import/DocumentImportService.h"
#include "models/writing/WritingDocument.h"
#include "platform/docx/DocXError.h"
#include "platform/text/TextAttributeKeys.h"
#include "support/DocXPackages.h"
#include "support/LibraryTestSupport.h"
#include "support/OutsideReaders.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

QByteArray fixture(const QString& name)
{
    return test::readFile(QStringLiteral(MIREFELL_FIXTURES_DIR "/") + name);
}

// The paragraphs of the text, each without its terminator.
QStringList paragraphs(const AttributedString& text)
{
    QStringList out;
    for (const TextRange& range : text.paragraphRanges()) {
        QString p = text.string().mid(range.location, range.length);
        while (p.endsWith(u'\n'))
            p.chop(1);
        out << p;
    }
    return out;
}

// Every form feed of the text carries the manual page-break marker.
bool formFeedsAreMarked(const AttributedString& text)
{
    for (int i = 0; i < text.length(); ++i)
        if (text.string().at(i) == QChar(0x0C)
            && text.attributes(i).value(attributeKeys::manualPageBreak) != attributeKeys::manualPageBreakValue)
            return false;
    return true;
}

} // namespace

// LibreOffice writes a page break as \pagebb on the paragraph after it, and leaves the font of
// plain text to the paragraph style of its style sheet.
TEST(StructuredImport, LibreOfficeRtfKeepsItsPagesAndTheFontOfItsItalics)
{
    const auto imported = DocumentImportService::importDocument(fixture(QStringLiteral("rtf/libreoffice-pages.rtf")),
                                                                QStringLiteral("/books/Pages.rtf"));
    ASSERT_TRUE(imported) << imported.error().description().toStdString();
    const AttributedString& text = imported->content;
    EXPECT_EQ(paragraphs(text), (QStringList{QStringLiteral("The first page holds a line with italic words in it."),
                                             QStringLiteral("\fThe second page."), QStringLiteral("\fThe third page.")}));
    EXPECT_TRUE(formFeedsAreMarked(text));

    const int italic = int(text.string().indexOf(QStringLiteral("italic words")));
    ASSERT_GE(italic, 0);
    const TextAttributes& plainRun = text.attributes(0);
    const TextAttributes& italicRun = text.attributes(italic);
    ASSERT_TRUE(plainRun.font && italicRun.font);
    EXPECT_TRUE(italicRun.font->italic);
    EXPECT_FALSE(plainRun.font->italic);
    // The italic words are the paragraph's own face and size, only slanted.
    EXPECT_EQ(italicRun.font->family, plainRun.font->family);
    EXPECT_EQ(italicRun.font->pointSize, plainRun.font->pointSize);
    EXPECT_EQ(plainRun.font->family, QStringLiteral("Liberation Serif"));
}

TEST(StructuredImport, RtfBoldOrItalicAloneKeepsTheFaceOfTheTextAround)
{
    // No style sheet, no \f: the plain words have no font of their own, so the italic ones must
    // not take the document's default font either.
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}"
                           "Plain {\\i slanted} and {\\b heavy} words.\\par\\pard\\pagebb Next page.}";
    const auto imported = DocumentImportService::importDocument(rtf, QStringLiteral("/books/Bare.rtf"));
    ASSERT_TRUE(imported);
    const AttributedString& text = imported->content;
    for (const QString& word : {QStringLiteral("slanted"), QStringLiteral("heavy")}) {
        const TextAttributes& a = text.attributes(int(text.string().indexOf(word)));
        ASSERT_TRUE(a.font) << word.toStdString();
        EXPECT_TRUE(a.font->family.isEmpty()) << word.toStdString();
    }
    EXPECT_EQ(paragraphs(text).value(1), QStringLiteral("\fNext page."));
    // Our own files name their fonts and read back as written.
    const QByteArray named = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Courier New;}}{\\f0\\fs26\\i Typed}}";
    const auto own = DocumentImportService::importDocument(named, QStringLiteral("/books/Own.rtf"));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->content.attributes(0).font, (TextFont{QStringLiteral("Courier New"), 13, false, true}));
}

TEST(StructuredImport, HtmlPageBreaksBecomeManualPageBreaksThatReachDocxAndMarkdown)
{
    const QByteArray html =
        "<html><head><style>h2.chapter { break-before: page }</style></head><body>"
        "<p style=\"page-break-before: always\">Title page.</p>"
        "<p>Copyright.</p>"
        "<p style=\"break-before: page\">Dedication.</p>"
        "<h2 class=\"chapter\">One</h2><p>The text says break-before: page and stays as it is.</p>"
        "</body></html>";
    const auto imported = DocumentImportService::importDocument(html, QStringLiteral("/books/Breaks.html"));
    ASSERT_TRUE(imported);
    // No page before the first page; one before each paragraph that starts a page.
    EXPECT_EQ(paragraphs(imported->content),
              (QStringList{QStringLiteral("Title page."), QStringLiteral("Copyright."), QStringLiteral("\fDedication."),
                           QStringLiteral("\fOne"), QStringLiteral("The text says break-before: page and stays as it is.")}));
    EXPECT_TRUE(formFeedsAreMarked(imported->content));

    DocumentExportService service;
    WritingDocument document = *imported;
    const auto markdown = test::awaitResult(service.exportDocument(document, DocumentExportFormat::markdown));
    ASSERT_TRUE(markdown);
    EXPECT_EQ(QString::fromUtf8(test::readFile(*markdown)).count(QStringLiteral("<!-- mirefell: page-break -->")), 2);
    const auto docx = test::awaitResult(service.exportDocument(document, DocumentExportFormat::docx));
    ASSERT_TRUE(docx);
    // LibreOffice lays the DOCX out on three pages.
    QTemporaryDir out;
    const auto pdf = test::libreOfficeConvert(*docx, QStringLiteral("pdf"), out.path());
    ASSERT_TRUE(pdf);
    const auto info = test::runForOutput(QStringLiteral("pdfinfo"), {*pdf});
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info->toStdString();
    EXPECT_TRUE(test::pdfPageText(*pdf, 3)->contains(QStringLiteral("One")));
    QDir(QFileInfo(*markdown).absolutePath()).removeRecursively();
    QDir(QFileInfo(*docx).absolutePath()).removeRecursively();
}

TEST(StructuredImport, DocxLegacyPicturesAreRefusedARuleToo)
{
    // What pandoc writes for "---", and Word's horizontal line: both are VML pictures, refused
    // whole like every other one.
    const auto pandoc = DocumentImportService::importDocument(fixture(QStringLiteral("docx/pandoc-horizontal-rule.docx")),
                                                              QStringLiteral("/books/Rule.docx"));
    ASSERT_FALSE(pandoc);
    EXPECT_EQ(pandoc.error().code, int(DocXError::Code::unsupportedImage));
    const QString wordLine = QStringLiteral(
        "<w:p><w:r><w:pict><v:rect id=\"_x0000_i1025\" style=\"width:0;height:1.5pt\" o:hralign=\"center\" "
        "o:hrstd=\"t\" o:hr=\"t\" fillcolor=\"#a0a0a0\" stroked=\"f\"><v:fill/></v:rect></w:pict></w:r></w:p>");
    for (const QString& body :
         {wordLine,
          QStringLiteral("<w:p><w:r><w:pict><v:shape><v:imagedata r:id=\"rId5\"/></v:shape></w:pict></w:r></w:p>"),
          
          QStringLiteral("<w:p><w:r><w:pict><v:rect o:hr=\"t\"/><v:shape/></w:pict></w:r></w:p>"),
          QStringLiteral("<w:p><w:pict><v:rect o:hr=\"t\"/></w:pict></w:p>"),
          QStringLiteral("<w:p><w:r><w:pict/></w:r></w:p>")}) {
        const auto refused = DocumentImportService::importDocument(test::bodyPackage(body), QStringLiteral("/books/P.docx"));
        ASSERT_FALSE(refused) << body.toStdString();
        EXPECT_EQ(refused.error().code, int(DocXError::Code::unsupportedImage)) << body.toStdString();
    }
}
