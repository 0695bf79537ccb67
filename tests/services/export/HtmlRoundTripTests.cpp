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

// The page's style sheet is the page's look, not the text's: read back, no paragraph takes the
// page's margins as indents, its line height or its grey serif; the browser still gets them.
TEST(HtmlRoundTrip, ThePageLookStaysWithThePage)
{
    QTemporaryDir dir;
    const RoundTrip trip = throughHtml(QStringLiteral("First line.\nSecond line.\n"), dir);
    for (const char* rule : {"font-family: Georgia, 'Times New Roman', serif;", "max-width: 800px;", "margin: 0 auto;",
                             "padding: 2em;", "line-height: 1.6;", "color: #333;", "margin-bottom: 1em;"})
        EXPECT_TRUE(trip.html.contains(QLatin1String(rule))) << rule;
    const AttributedString& content = trip.back.content;
    ASSERT_EQ(content.string(), QStringLiteral("First line.\nSecond line."));
    for (const AttributedString::Run& run : content.runs()) {
        const TextAttributes& a = *run.attributes;
        EXPECT_FALSE(a.foregroundColor.has_value()) << a.foregroundColor->name().toStdString();
        if (a.font)
            EXPECT_FALSE(a.font->family.contains(QLatin1String("Georgia")));
        if (a.paragraphStyle) {
            EXPECT_EQ(a.paragraphStyle->headIndent, 0);
            EXPECT_EQ(a.paragraphStyle->firstLineHeadIndent, 0);
            EXPECT_EQ(a.paragraphStyle->tailIndent, 0);
            EXPECT_EQ(a.paragraphStyle->lineHeightMultiple, 0);
            // Nor the spacing a reader gives every paragraph of its own accord.
            EXPECT_EQ(a.paragraphStyle->paragraphSpacing, 0);
            EXPECT_EQ(a.paragraphStyle->paragraphSpacingBefore, 0);
        }
    }
    // The RTF of what came back says none of it either.
    WritingDocument rtf = trip.back;
    rtf.originalFormat = DocumentFormat::rtf;
    const QString bytes = QString::fromLatin1(rtf.serializeContent().valueOr(QByteArray()));
    for (const char* control : {"\\li", "\\ri", "\\sl", "\\sb240", "\\sa240", "\\red51"})
        EXPECT_FALSE(bytes.contains(QLatin1String(control))) << control << "\n" << bytes.toStdString();
}

// White space, blank lines and manual page breaks come back where they stood.
TEST(HtmlRoundTrip, TextComesBackAsItWas)
{
    const QString texts[] = {
        QStringLiteral("First line.\n\tIndented by a tab.\n   Three spaces lead.\nInner  two\tand trailing "),
        QStringLiteral("Before a blank line.\n\nAfter it.\n   \nAfter blanks."),
        QStringLiteral("One.\f\f\fFour."),
        QStringLiteral("Before the break.\fZephyrine walked on."),
        QStringLiteral("Ending here\f\f\f\n\f\fNext"),
        QStringLiteral("Dusk.\f\nChapter 2\nThe gulls left."),
        QStringLiteral("ab\n\fChapter 2"),
        QStringLiteral("A\n\f\nB"),
        QStringLiteral("\fOpening on a blank page."),
        QStringLiteral("\f\fTwo blank pages."),
        QStringLiteral("Dusk.\f"),
    };
    QTemporaryDir dir;
    for (const QString& text : texts) {
        const RoundTrip trip = throughHtml(text, dir);
        EXPECT_EQ(visible(trip.draft.content.string()), visible(text));
        EXPECT_EQ(visible(trip.back.content.string()), visible(text)) << trip.html.toStdString();
        // Every break comes back a manual page break.
        const QString& back = trip.back.content.string();
        for (int i = 0; i < back.size(); ++i) {
            if (back[i] == QChar(0x0C))
                EXPECT_TRUE(trip.back.content.attributes(i).has(QStringLiteral("MirefellManualPageBreak")));
        }
    }
}

// The rest of a paragraph after a break inside it is the same paragraph again: one style.
TEST(HtmlRoundTrip, AParagraphCutByABreakIsOneParagraphAgain)
{
    ParagraphStyle centred;
    centred.alignment = TextAlignment::center;
    TextAttributes a;
    a.font = TextFont{QString(), 12};
    a.paragraphStyle = centred;
    WritingDocument document(AttributedString(QStringLiteral("Before.\fAfter.\nNext."), a), QStringLiteral("Cut"));
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("cut.html"));
    ASSERT_TRUE(DocumentExportService::writeFormat(document, DocumentExportFormat::html, page));
    const auto back = DocumentImportService::importDocument(fileBytes(page), page);
    ASSERT_TRUE(back.hasValue());
    ASSERT_EQ(visible(back->content.string()), "Before.<FF>After.\nNext.");
    const TextRange first = back->content.paragraphRange(0);
    const std::optional<ParagraphStyle> style = back->content.attributes(0).paragraphStyle;
    ASSERT_TRUE(style.has_value());
    EXPECT_EQ(style->alignment, TextAlignment::center);
    back->content.enumerateRuns(first, [&](const TextAttributes& run, TextRange range) {
        EXPECT_EQ(run.paragraphStyle, style) << range.location;
    });
}

// A text that opens with a break opens on a blank page everywhere: our PDF, and LibreOffice's
// view of our DOCX, HTML and RTF; each of those files reads back with the break.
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
        const QString html = dir.filePath(QStringLiteral("blank-first.html"));
        ASSERT_TRUE(DocumentExportService::writeFormat(document, DocumentExportFormat::html, html));
        files.push_back(html);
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
