// Our own HTML export read back by our own import: the text comes back as the draft it was,
// and the page still shows in a browser and in LibreOffice as the text does in our pages.

#include "models/writing/WritingDocument.h"
#include "platform/text/ParagraphStructure.h"
#include "services/export/DocumentExportFormat.h"
#include "services/export/DocumentExportService.h"
#include "services/export/PDFExportService.h"
#include "services/import/DocumentImportService.h"
#include "support/OutsideReaders.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int pdfPageCount(const QString& path)
{
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s*(\\d+)"), QRegularExpression::MultilineOption);
    return pages.match(test::runForOutput(QStringLiteral("pdfinfo"), {path}).value_or(QString())).captured(1).toInt();
}

// The text with its invisible characters named, as a failure shows it.
std::string visible(QString text)
{
    return text.replace(QChar(0x0C), QStringLiteral("<FF>")).replace(QChar(0xA0), QStringLiteral("<NBSP>"))
        .replace(u'\t', QStringLiteral("<TAB>")).toStdString();
}

// A plain-text draft imported as the author would, exported as HTML and imported again.
struct RoundTrip {
    WritingDocument draft;
    QString html;
    WritingDocument back;
};

RoundTrip throughHtml(const QString& text, const QTemporaryDir& dir)
{
    const QString source = dir.filePath(QStringLiteral("draft.txt"));
    {
        QFile f(source);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    auto draft = DocumentImportService::importDocument(fileBytes(source), source);
    EXPECT_TRUE(draft.hasValue());
    const QString page = dir.filePath(QStringLiteral("draft.html"));
    EXPECT_TRUE(DocumentExportService::writeFormat(*draft, DocumentExportFormat::html, page));
    const QByteArray html = fileBytes(page);
    auto back = DocumentImportService::importDocument(html, page);
    EXPECT_TRUE(back.hasValue());
    return {*draft, QString::fromUtf8(html), back ? *back : WritingDocument()};
}

} // namespace

// A text that opens with a break opens on a blank page everywhere: our PDF, and LibreOffice's
// view of our DOCX and RTF; each of those files reads back with the break. (The HTML page keeps
// the break as a character of its paragraph, which no browser lays out as a page.)
TEST(HtmlRoundTrip, ATextOpeningWithABreakOpensOnABlankPageInEveryExport)
{
    const QString texts[] = {QStringLiteral("\fThe first words."), QStringLiteral("\f\fTwo blank pages, then words.")};
    QTemporaryDir dir;
    for (const QString& text : texts) {
        SCOPED_TRACE(visible(text));
        const int pages = int(text.count(QChar(0x0C))) + 1;
        TextAttributes a;
        a.font = TextFont{QString(), 12};
        WritingDocument document(AttributedString(text, a), QStringLiteral("Blank first"));
        const QString pdf = dir.filePath(QStringLiteral("ours.pdf"));
        ASSERT_TRUE(PDFExportService::exportToPDF(document.content, PageConfiguration::phase1Default(), pdf));
        EXPECT_EQ(pdfPageCount(pdf), pages);
        // The first page holds no words, only its page number.
        EXPECT_FALSE(test::pdfPageText(pdf, 1).value_or(QStringLiteral("words")).contains(QLatin1String("words")));

        std::vector<QString> files;
        for (const DocumentFormat format : {DocumentFormat::docx, DocumentFormat::rtf}) {
            WritingDocument stored = document;
            stored.originalFormat = format;
            const auto bytes = stored.serializeContent();
            ASSERT_TRUE(bytes.hasValue());
            const QString path = dir.filePath(QStringLiteral("blank-first.") + fileExtension(format));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*bytes);
            f.close();
            files.push_back(path);
        }
        for (const QString& path : files) {
            SCOPED_TRACE(path.toStdString());
            const auto back = DocumentImportService::importDocument(fileBytes(path), path);
            ASSERT_TRUE(back.hasValue());
            EXPECT_EQ(visible(back->content.string()), visible(text));
            QTemporaryDir out;
            QStringList arguments;
            if (path.endsWith(QLatin1String(".html")))
                arguments << QStringLiteral("--infilter=HTML (StarWriter)");
            const QString converted = out.filePath(QStringLiteral("blank-first.pdf"));
            ASSERT_TRUE(test::runLibreOffice(arguments + QStringList{QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                                                     QStringLiteral("--outdir"), out.path(), path},
                                             converted));
            // LibreOffice makes one page of any run of breaks in a DOCX paragraph, also in the
            // middle of a text.
            if (!(path.endsWith(QLatin1String(".docx")) && pages > 2))
                EXPECT_EQ(pdfPageCount(converted), pages);
        }
    }
}

// A heading is a heading in the HTML exactly where the DOCX and Markdown writers make one: a
// short bold line at body size, or a heading of level 5 or 6 read from a page, stays body text
// and reads back as body text, not as a 16-point heading.
TEST(HtmlRoundTrip, HeadingsOnlyWhereTheOtherExportsWriteThem)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("web.html"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body><h1>Web Book</h1><h4>Four</h4><h5>Five</h5><h6>Six</h6>"
                "<p><b>A short bold line.</b></p><p>Body text.</p></body></html>");
    }
    const auto imported = DocumentImportService::importDocument(fileBytes(source), source);
    ASSERT_TRUE(imported.hasValue());
    const QString page = dir.filePath(QStringLiteral("export.html"));
    ASSERT_TRUE(DocumentExportService::writeFormat(*imported, DocumentExportFormat::html, page));
    const QString html = QString::fromUtf8(fileBytes(page));
    const auto back = DocumentImportService::importDocument(fileBytes(page), page);
    ASSERT_TRUE(back.hasValue());
    ASSERT_EQ(back->content.string(), imported->content.string());

    static const QRegularExpression element(QStringLiteral("<(h[1-6]|p)[^>]*>(.*)</\\1>"));
    std::vector<QString> tags;
    for (auto it = element.globalMatch(html); it.hasNext();)
        tags.push_back(it.next().captured(1));
    const auto paragraphs = imported->content.paragraphRanges();
    ASSERT_EQ(tags.size(), paragraphs.size()) << html.toStdString();
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const auto level = paragraphstructure::headingLevel(imported->content, paragraphs[i]);
        SCOPED_TRACE(imported->content.substring(paragraphs[i]).string().toStdString());
        EXPECT_EQ(tags[i], level ? QStringLiteral("h%1").arg(*level) : QStringLiteral("p"));
        // Read back, each paragraph is what it was: a heading of the same level or body text.
        EXPECT_EQ(paragraphstructure::headingLevel(back->content, back->content.paragraphRanges()[i]), level);
    }
    // Pandoc sees the same headings.
    const auto markdown = test::runForOutput(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("html"),
                                                                        QStringLiteral("-t"), QStringLiteral("markdown"), page});
    ASSERT_TRUE(markdown);
    const auto heading = [&](const char* words) {
        const QRegularExpression line(QStringLiteral("^(#+) \\**%1").arg(QLatin1String(words)),
                                      QRegularExpression::MultilineOption);
        return line.match(*markdown).captured(1).size();
    };
    EXPECT_EQ(heading("Web Book"), 1) << markdown->toStdString();
    EXPECT_EQ(heading("Four"), 4);
    EXPECT_EQ(heading("Five"), 0);
    EXPECT_EQ(heading("Six"), 0);
    EXPECT_EQ(heading("A short bold line"), 0);
}
