#include "services/export/PDFExportService.h"

#include "platform/text/TextDocumentBridge.h"
#include "services/pages/PageDecorations.h"
#include "services/pages/PaginatedLayoutManager.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mirefell {

namespace {

// Qt's PDF writer compresses every page through two fresh buffers of 10 MB. With glibc's
// adaptive thresholds those come from the top of the heap and go back to the system after each
// page, so a document of thousands of pages spends seconds mapping and unmapping memory. Fixed
// thresholds at the adaptive ones' upper bounds (blocks up to 32 MB from the heap, up to 64 MB
// of free memory kept at its top) let each page reuse the last page's buffers. Set once, for
// the process.
void keepPageBuffersOnTheHeap()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

// A PDF text string in UTF-16BE with its byte-order mark, as hex.
QByteArray pdfTextString(const QString& text)
{
    QByteArray bytes("<FEFF");
    for (QChar c : text)
        bytes += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    bytes += '>';
    return bytes;
}

// Adds a document information dictionary with Title, Author and Creator as an incremental
// update (a new object, a cross-reference section and a trailer appended to the file), so every
// byte Qt wrote stays where it is. Answers false when the file does not have the expected shape.
bool appendInformation(QByteArray& pdf, const QString& title, const QString& author, const QString& creator)
{
    const int startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return false;
    static const QRegularExpression number(QStringLiteral("startxref\\s+(\\d+)"));
    const auto prev = number.match(QString::fromLatin1(pdf.mid(startxref, 40)));
    const int trailer = pdf.lastIndexOf("trailer");
    if (!prev.hasMatch() || trailer < 0)
        return false;
    const QString trailerText = QString::fromLatin1(pdf.mid(trailer, startxref - trailer));
    static const QRegularExpression sizeExpression(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    const auto size = sizeExpression.match(trailerText);
    const auto root = rootExpression.match(trailerText);
    if (!size.hasMatch() || !root.hasMatch())
        return false;
    const int object = size.captured(1).toInt();
    if (!pdf.endsWith('\n'))
        pdf += '\n';
    const qsizetype offset = pdf.size();
    pdf += QByteArray::number(object) + " 0 obj\n<<\n/Title " + pdfTextString(title) + "\n/Author "
        + pdfTextString(author) + "\n/Creator " + pdfTextString(creator) + "\n>>\nendobj\n";
    const qsizetype xref = pdf.size();
    pdf += "xref\n" + QByteArray::number(object) + " 1\n"
        + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " + root.captured(1).toLatin1()
        + "\n/Info " + QByteArray::number(object) + " 0 R\n/Prev " + prev.captured(1).toLatin1() + "\n>>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return true;
}

// The page number, running header and footer of a printed page: small system-font texts in dark
// grey, the number a fixed distance outside the text area, the bands halfway into the top and
// bottom margins. Centred texts are centred on the page, right-aligned ones end at the right
// margin. Each text's top-left corner is given; the number counts the exported pages from 1.
class PrintedPageDecorations {
public:
    PrintedPageDecorations(const PageConfiguration& configuration, const PDFExportService::ExportOptions& options,
                           int pageCount)
        : m_configuration(configuration)
        , m_options(options)
        , m_pageCount(pageCount)
        , m_size(configuration.effectivePageSize())
    {
        m_font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        m_font.setPointSizeF(10);
    }

    void paint(QPainter& painter, int pageIndex) const
    {
        painter.save();
        painter.setFont(m_font);
        painter.setPen(QColor(85, 85, 85));
        const QFontMetricsF metrics(m_font, painter.device());
        const PageMargins& margins = m_configuration.margins;
        const QString number = format(m_configuration.pageNumberFormat, pageIndex + 1, std::max(m_pageCount, 1));
        if (m_options.includePageNumbers && m_configuration.showPageNumbers) {
            const double width = metrics.horizontalAdvance(number);
            const bool top = isHeader(m_configuration.pageNumberPosition);
            const double y = top ? margins.top - 30 : m_size.height() - margins.bottom + 20;
            drawAt(painter, metrics, number, QPointF(left(alignment(m_configuration.pageNumberPosition), width), y));
        }
        if (m_options.includeHeaders)
            paintBand(painter, metrics, m_configuration.headerContent, margins.top / 2, number, pageIndex == 0);
        if (m_options.includeFooters)
            paintBand(painter, metrics, m_configuration.footerContent, m_size.height() - margins.bottom / 2, number,
                      pageIndex == 0);
        painter.restore();
    }

private:
    double left(HorizontalAlignment horizontal, double width) const
    {
        switch (horizontal) {
        case HorizontalAlignment::leading:
            return m_configuration.margins.left;
        case HorizontalAlignment::trailing:
            return m_size.width() - m_configuration.margins.right - width;
        case HorizontalAlignment::center:
            break;
        }
        return (m_size.width() - width) / 2;
    }

    static void drawAt(QPainter& painter, const QFontMetricsF& metrics, const QString& text, QPointF topLeft)
    {
        painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
    }

    template <class Band>
    void paintBand(QPainter& painter, const QFontMetricsF& metrics, const Band& band, double y, const QString& number,
                   bool firstPage) const
    {
        if (firstPage && !band.showOnFirstPage)
            return;
        const QString texts[3] = {band.leftText, band.centerText, band.rightText};
        const HorizontalAlignment places[3] = {HorizontalAlignment::leading, HorizontalAlignment::center,
                                               HorizontalAlignment::trailing};
        for (int i = 0; i < 3; ++i) {
            if (texts[i].isEmpty())
                continue;
            // A "{page}" in a band shows the same number as the page number.
            const QString shown = PageDecorations::substitutedBandText(texts[i], number);
            drawAt(painter, metrics, shown, QPointF(left(places[i], metrics.horizontalAdvance(shown)), y));
        }
    }

    const PageConfiguration& m_configuration;
    const PDFExportService::ExportOptions& m_options;
    const int m_pageCount;
    const QSizeF m_size;
    QFont m_font;
};

} // namespace

QString PDFExportService::description(ExportError error)
{
    switch (error) {
    case ExportError::noContent:
        return QStringLiteral("No content to export");
    case ExportError::failedToCreatePDF:
        return QStringLiteral("Failed to create PDF document");
    case ExportError::failedToSaveFile:
        return QStringLiteral("Failed to save PDF file");
    case ExportError::layoutFailed:
        return QStringLiteral("Failed to layout document for export");
    }
    return {};
}

PDFExportService::ExportResult PDFExportService::exportToPDF(const AttributedString& attributedText,
                                                             const PageConfiguration& configuration,
                                                             const ExportOptions& options,
                                                             const QString& destinationURL)
{
    if (attributedText.length() < 1)
        return Unexpected(ExportError::noContent);

    QTextDocument document;
    document.setUndoRedoEnabled(false);
    textbridge::fill(document, attributedText);
    // Printed pages are always upright, whatever orientation the editor shows, and the text fills
    // the page inside its margins: the header and footer bands are drawn over the margins.
    PageConfiguration upright = configuration;
    upright.orientation = PageOrientation::portrait;
    PageConfiguration textPages = upright;
    textPages.headerFooterHeights = {0, 0, 0, 0};
    // Installing the layout lays the whole text out: every page, however many.
    auto* layout = new PaginatedLayoutManager(&document, textPages);
    if (!layout->isLaidOutToEnd())
        layout->repaginate();
    if (!layout->isLaidOutToEnd())
        return Unexpected(ExportError::layoutFailed);
    const int pages = std::max(1, layout->laidOutPageCount());

    keepPageBuffersOnTheHeap();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setTitle(options.title);
        writer.setCreator(QStringLiteral("Lorvane"));
        const QPageLayout pageLayout(QPageSize(dimensions(upright.pageSize), QPageSize::Point), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        if (!writer.setPageLayout(pageLayout))
            return Unexpected(ExportError::failedToCreatePDF);
        QPainter painter;
        if (!painter.begin(&writer))
            return Unexpected(ExportError::failedToCreatePDF);
        const PrintedPageDecorations decorations(upright, options, pages);
        QAbstractTextDocumentLayout::PaintContext context;
        context.cursorPosition = -1;
        context.palette.setColor(QPalette::Text, Qt::black);
        for (int page = 0; page < pages; ++page) {
            if (page > 0 && !writer.newPage()) {
                painter.end();
                return Unexpected(ExportError::failedToCreatePDF);
            }
            painter.save();
            painter.fillRect(QRectF(QPointF(0, 0), upright.effectivePageSize()), Qt::white);
            const double top = layout->pageTop(page);
            painter.translate(0, -top);
            layout->drawPageText(&painter, page, context);
            painter.restore();
            decorations.paint(painter, page);
        }
        if (!painter.end())
            return Unexpected(ExportError::failedToCreatePDF);
    }
    QByteArray pdf = buffer.data();
    if (pdf.isEmpty())
        return Unexpected(ExportError::failedToCreatePDF);
    if (!options.author.isEmpty())
        appendInformation(pdf, options.title, options.author, QStringLiteral("Lorvane"));

    QSaveFile file(destinationURL);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        return Unexpected(ExportError::failedToSaveFile);
    return destinationURL;
}

} // namespace mirefell
