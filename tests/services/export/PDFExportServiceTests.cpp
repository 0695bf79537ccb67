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
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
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

// The pages of the printed text: upright, the text filling the page inside its margins.
int layoutPages(const QString& text, const PageConfiguration& configuration)
{
    PageConfiguration printed = configuration;
    printed.orientation = PageOrientation::portrait;
    printed.headerFooterHeights = {0, 0, 0, 0};
    QTextDocument document;
    textbridge::fill(document, AttributedString(text));
    auto* layout = new PaginatedLayoutManager(&document, printed);
    return layout->pageCount();
}

struct PrintedWord {
    QString text;
    QRectF box;
};

// The words of page 1 with their boxes in points, top-left origin, as poppler reads them.
QList<PrintedWord> printedWords(const QString& path)
{
    const QString html = runForOutput(QStringLiteral("pdftotext"),
                                      {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                       QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")})
                             .value_or(QString());
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PrintedWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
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

// Pages are printed upright whatever the editor's orientation, and the text fills the page inside
// its margins, from the top margin down: the bands sit over the margins.
TEST(PDFExportService, MetadataBandsAndUprightPagesFilledInsideTheMargins)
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
        EXPECT_TRUE(infoField(info, QStringLiteral("Page size")).startsWith(QStringLiteral("612 x 792"))) << info.toStdString();
        const int pages = infoField(info, QStringLiteral("Pages")).toInt();
        EXPECT_EQ(pages, layoutPages(text, configuration));
        const QList<PrintedWord> words = printedWords(path);
        const auto firstBody = std::find_if(words.begin(), words.end(), [](const PrintedWord& w) { return w.text == "Paragraph"; });
        ASSERT_NE(firstBody, words.end());
        EXPECT_NEAR(firstBody->box.top(), configuration.margins.top, 6) << c.name;
        EXPECT_NEAR(firstBody->box.left(), configuration.margins.left, 2) << c.name;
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
    for (int i = 0; i < 6000; ++i)
        lines << QStringLiteral("line %1").arg(i);
    const QString text = lines.join(u'\n');
    const int expected = layoutPages(text, configuration);
    ASSERT_GT(expected, 1001);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    ASSERT_TRUE(PDFExportService::exportToPDF(AttributedString(text), configuration, path));
    EXPECT_EQ(infoField(pdfInfo(path), QStringLiteral("Pages")).toInt(), expected);
    EXPECT_TRUE(pageText(path, expected).contains(QStringLiteral("line 5999")));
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

TEST(PDFExportService, PageNumberHeaderAndFooterStandAtTheirPrintedPlaces)
{
    // One US Letter page with 1" margins; the body is set in a monospaced face. Every decoration
    // is printed in the 10-point system face with its top-left corner at its place: the number 20
    // points below the text area (30 above it at the top), the bands halfway into the margins,
    // centred texts on the page's centre, right-aligned ones ending at the right margin.
    QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    system.setPointSizeF(10);
    QImage points(1, 1, QImage::Format_RGB32);
    points.setDotsPerMeterX(2835); // 72 dpi: one pixel a point, as on the PDF page
    points.setDotsPerMeterY(2835);
    const QFontMetricsF metrics(system, &points);
    TextAttributes mono;
    mono.font = TextFont{QStringLiteral("Liberation Mono"), 12, false, false};
    const AttributedString body(QStringLiteral("body"), mono);

    const double centred = std::numeric_limits<double>::quiet_NaN();
    const double any = centred;
    struct Place {
        const char* word;
        double left; // NaN: centred on the page unless `right` is given
        double right;
        double top;
    };
    struct Case {
        const char* name;
        PageNumberPosition position;
        bool bands;
        std::vector<Place> places;
    };
    const Case cases[] = {
        {"bottom centre with bands", PageNumberPosition::bottomCenter, true,
         {{"I", centred, any, 740}, {"HeadL", 72, any, 36}, {"HeadC", centred, any, 36}, {"HeadR", any, 540, 36},
          {"I", any, 540, 756}}},
        {"bottom left", PageNumberPosition::bottomLeft, false, {{"I", 72, any, 740}}},
        {"bottom right", PageNumberPosition::bottomRight, false, {{"I", any, 540, 740}}},
        {"top right", PageNumberPosition::topRight, false, {{"I", any, 540, 42}}},
        {"top centre", PageNumberPosition::topCenter, false, {{"I", centred, any, 42}}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageConfiguration configuration = PageConfiguration::phase1Default();
        configuration.margins = {72, 72, 72, 72};
        configuration.pageNumberPosition = c.position;
        // Counted from 1 whatever the starting number; a band's "{page}" shows the same text.
        configuration.startingPageNumber = 5;
        configuration.pageNumberFormat = PageNumberFormat::romanUpper;
        if (c.bands) {
            configuration.headerFooterHeights = HeaderFooterHeights::defaults();
            configuration.headerContent.leftText = QStringLiteral("HeadL");
            configuration.headerContent.centerText = QStringLiteral("HeadC");
            configuration.headerContent.rightText = QStringLiteral("HeadR");
            configuration.footerContent.rightText = QStringLiteral("{page}");
        }
        const QString path = dir.filePath(QStringLiteral("decorated.pdf"));
        ASSERT_TRUE(PDFExportService::exportToPDF(body, configuration, path));
        const QList<PrintedWord> words = printedWords(path);
        QStringList seen;
        for (const PrintedWord& w : words)
            seen << QStringLiteral("%1@%2").arg(w.text).arg(w.box.top());
        for (const Place& place : c.places) {
            SCOPED_TRACE(std::string(place.word) + " at " + std::to_string(place.top));
            const auto found = std::find_if(words.begin(), words.end(), [&](const PrintedWord& w) {
                return w.text == QLatin1String(place.word) && std::abs(w.box.top() - place.top) < 6;
            });
            ASSERT_NE(found, words.end()) << seen.join(u' ').toStdString();
            const QRectF box = found->box;
            EXPECT_NEAR(box.top(), place.top, 0.75);
            EXPECT_NEAR(box.height(), metrics.ascent() + metrics.descent(), 0.75) << "10-point system face";
            EXPECT_NEAR(box.width(), metrics.horizontalAdvance(QLatin1String(place.word)), 0.75) << "system face";
            if (!std::isnan(place.left))
                EXPECT_NEAR(box.left(), place.left, 0.75);
            else if (!std::isnan(place.right))
                EXPECT_NEAR(box.right(), place.right, 0.75);
            else
                EXPECT_NEAR(box.center().x(), 306, 0.75);
        }
        if (!c.bands)
            continue;
        // Dark grey: the darkest pixel of the header's stems at 300 dpi.
        ASSERT_TRUE(runForOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"),
                                                              QStringLiteral("-png"), QStringLiteral("-singlefile"), path,
                                                              dir.filePath(QStringLiteral("page"))}));
        const QImage page(dir.filePath(QStringLiteral("page.png")));
        ASSERT_FALSE(page.isNull());
        int darkest = 255;
        for (int y = 36 * 300 / 72; y < 48 * 300 / 72; ++y)
            for (int x = 72 * 300 / 72; x < 540 * 300 / 72; ++x)
                darkest = std::min(darkest, qGray(page.pixel(x, y)));
        EXPECT_NEAR(darkest, 85, 3);
    }
}
