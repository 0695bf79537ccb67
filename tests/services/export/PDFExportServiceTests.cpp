// The PDF export read back by poppler: every page is written, pages follow the layout engine,
// orientation and metadata are honoured, header and footer texts carry their page numbers.

#include "services/export/PDFExportService.h"
#include "services/import/DocumentImportService.h"
#include "services/pages/PaginatedLayoutManager.h"
#include "support/OutsideReaders.h"

#include "platform/text/TextDocumentBridge.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::test::runForOutput;

namespace {

QString pdfInfo(const QString& path)
{
    return runForOutput(QStringLiteral("pdfinfo"), {path}).value_or(QString());
}

QString infoField(const QString& info, const QString& field)
{
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
    return re.match(info).captured(1).trimmed();
}

QString pageText(const QString& path, int page)
{
    return runForOutput(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                      QString::number(page), QStringLiteral("-layout"), path,
                                                      QStringLiteral("-")})
        .value_or(QString());
}

int layoutPages(const QString& text, const PageConfiguration& configuration)
{
    QTextDocument document;
    textbridge::fill(document, AttributedString(text));
    auto* layout = new PaginatedLayoutManager(&document, configuration);
    return layout->pageCount();
}

} // namespace

TEST(PDFExportService, EmptyTextAndUnwritableDestinationFailWithTheirMessages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.pdf"));
    const auto empty = PDFExportService::exportToPDF(AttributedString(), PageConfiguration::phase1Default(), path);
    ASSERT_FALSE(empty);
    EXPECT_EQ(PDFExportService::description(empty.error()), QStringLiteral("No content to export"));
    EXPECT_FALSE(QFile::exists(path));

    const auto unwritable = PDFExportService::exportToPDF(AttributedString(QStringLiteral("Text")),
                                                          PageConfiguration::phase1Default(),
                                                          dir.filePath(QStringLiteral("missing/folder/out.pdf")));
    ASSERT_FALSE(unwritable);
    EXPECT_EQ(PDFExportService::description(unwritable.error()), QStringLiteral("Failed to save PDF file"));
}

TEST(PDFExportService, MetadataOrientationAndBandsAsConfigured)
{
    QTemporaryDir dir;
    QString text;
    for (int i = 0; i < 120; ++i)
        text += QStringLiteral("Paragraph %1 of the landscape test, long enough to wrap across the line.\n").arg(i);
    PageConfiguration configuration = PageConfiguration::phase1Default();
    configuration.orientation = PageOrientation::landscape;
    configuration.headerFooterHeights = HeaderFooterHeights::defaults();
    configuration.headerContent.rightText = QStringLiteral("Vale / {page}");
    configuration.headerContent.showOnFirstPage = false;
    configuration.footerContent.leftText = QStringLiteral("Draft");
    configuration.pageNumberFormat = PageNumberFormat::pageOfTotal;

    struct Case {
        const char* name;
        PDFExportService::ExportOptions options;
        const char* author;
    };
    PDFExportService::ExportOptions withAuthor;
    withAuthor.title = QStringLiteral("The Vale");
    withAuthor.author = QStringLiteral("Iris Marr");
    PDFExportService::ExportOptions anonymous;
    anonymous.title = QStringLiteral("Untitled Draft");
    for (const Case& c : {Case{"with author", withAuthor, "Iris Marr"}, Case{"without author", anonymous, ""}}) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        const auto result = PDFExportService::exportToPDF(AttributedString(text), configuration, c.options, path);
        ASSERT_TRUE(result) << c.name;
        const QString info = pdfInfo(path);
        EXPECT_EQ(infoField(info, QStringLiteral("Title")), c.options.title) << c.name;
        EXPECT_EQ(infoField(info, QStringLiteral("Creator")), QStringLiteral("Lorvane")) << c.name;
        EXPECT_EQ(infoField(info, QStringLiteral("Author")), QString::fromUtf8(c.author)) << c.name;
        EXPECT_TRUE(infoField(info, QStringLiteral("Page size")).startsWith(QStringLiteral("792 x 612"))) << info.toStdString();
        const int pages = infoField(info, QStringLiteral("Pages")).toInt();
        EXPECT_EQ(pages, layoutPages(text, configuration));
        ASSERT_GE(pages, 3);
        const QString first = pageText(path, 1);
        const QString second = pageText(path, 2);
        EXPECT_FALSE(first.contains(QStringLiteral("Vale /"))) << "header hidden on the first page";
        EXPECT_TRUE(second.contains(QStringLiteral("Vale / Page 2 of %1").arg(pages))) << second.toStdString();
        EXPECT_TRUE(first.contains(QStringLiteral("Draft")));
        EXPECT_TRUE(first.contains(QStringLiteral("Page 1 of %1").arg(pages)));
        EXPECT_FALSE(first.contains(QStringLiteral("{page}")));
    }
}

TEST(PDFExportService, EveryPageIsWrittenBeyondAThousand)
{
    // Pages that hold a few lines each, so a short text needs more than 1,001 of them.
    PageConfiguration configuration = PageConfiguration::phase1Default();
    configuration.margins = {330, 380, 72, 72};
    QStringList lines;
    for (int i = 0; i < 4200; ++i)
        lines << QStringLiteral("line %1").arg(i);
    const QString text = lines.join(u'\n');
    const int expected = layoutPages(text, configuration);
    ASSERT_GT(expected, 1001);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    ASSERT_TRUE(PDFExportService::exportToPDF(AttributedString(text), configuration, path));
    EXPECT_EQ(infoField(pdfInfo(path), QStringLiteral("Pages")).toInt(), expected);
    EXPECT_TRUE(pageText(path, expected).contains(QStringLiteral("line 4199")));
}

TEST(PDFExportService, EachFormFeedOfAnImportedRunIsAPage)
{
    // Plain text imported as the application imports it, then exported: a run of n form feeds
    // is n page breaks (also where the run opens the text, which then opens on a blank page),
    // and the word after it is printed whole on the last page.
    const struct {
        const char* text;
        int pages;
    } cases[] = {
        {"one\f\f\ftwo", 4},
        {"one\n\f\f\ftwo", 4},
        {"\f\f\ftwo", 4},
        {"\f\f\f\f\f\f\f\f\f\ftwo", 11},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto document = DocumentImportService::importDocument(QByteArray(c.text), QStringLiteral("/a/breaks.txt"));
        ASSERT_TRUE(document.hasValue());
        const QString path = dir.filePath(QStringLiteral("breaks.pdf"));
        ASSERT_TRUE(PDFExportService::exportToPDF(document->content, PageConfiguration::phase1Default(), path));
        EXPECT_EQ(infoField(pdfInfo(path), QStringLiteral("Pages")).toInt(), c.pages);
        EXPECT_TRUE(pageText(path, c.pages).contains(QStringLiteral("two"))) << pageText(path, c.pages).toStdString();
        for (int page = 2; page < c.pages; ++page)
            EXPECT_TRUE(pageText(path, page).trimmed().remove(QRegularExpression(QStringLiteral("\\d"))).isEmpty()) << page;
    }
}

TEST(PDFExportService, AParagraphWithoutABreakOpportunityIsPrintedWhole)
{
    // A list of digests imported as text: one paragraph with no place a line may end, broken
    // anywhere, over pages. Every character is printed, in order.
    QByteArray list("[");
    for (int i = 0; list.size() < 120000; ++i)
        list += (i ? ",\"" : "\"") + QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex() + '"';
    list += ']';
    const auto document = DocumentImportService::importDocument(list, QStringLiteral("/a/digests.txt"));
    ASSERT_TRUE(document.hasValue());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("digests.pdf"));
    ASSERT_TRUE(PDFExportService::exportToPDF(document->content, PageConfiguration::phase1Default(), path));
    const int pages = infoField(pdfInfo(path), QStringLiteral("Pages")).toInt();
    EXPECT_EQ(pages, layoutPages(document->content.string(), PageConfiguration::phase1Default()));
    ASSERT_GT(pages, 10);
    const auto text = runForOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_TRUE(text);
    // Pages without the page-number lines, ligatures undone, line breaks gone.
    QString printed;
    const QStringList pageTexts = text->normalized(QString::NormalizationForm_KC).split(u'\f');
    for (int page = 0; page < pageTexts.size(); ++page) {
        for (const QString& line : pageTexts[page].split(u'\n')) {
            if (line.trimmed() != QString::number(page + 1))
                printed += line;
        }
    }
    printed.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_EQ(printed.toStdString(), list.toStdString());
}
