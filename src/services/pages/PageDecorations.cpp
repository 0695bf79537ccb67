/*
 * Paints what surrounds the text of one page: first the paper, then the page number, then the
 * header and footer bands, each part switched by Style. paint() moves the painter to the page's
 * origin, so all the rectangles below it are relative to the page's corner. The number text is
 * made once and serves both the separate page number and the "{page}" placeholders that paintBand
 * fills in.
 */
#include "services/pages/PageDecorations.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace mirefell::PageDecorations {

namespace {

QFont pageNumberFont()
{
    QFont font;
    font.setPixelSize(11);
    return font;
}

QFont bandFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    // Where Times New Roman is not installed, the hint steers Qt's font matching to another serif
    // face.
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(12);
    return font;
}

template <class Band>
void paintBand(QPainter& painter, const Band& band, const QRectF& frame, const QString& pageNumber, bool firstPage)
{
    if (band.isEmpty() || frame.height() <= 0)
        return;
    if (firstPage && !band.showOnFirstPage)
        return;
    const QString texts[3] = {substitutedBandText(band.leftText, pageNumber),
                              substitutedBandText(band.centerText, pageNumber),
                              substitutedBandText(band.rightText, pageNumber)};
    const Qt::Alignment alignments[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // Counted after substitution, since this decides the cells: a lone text gets the whole frame,
    // two or three get a third each. In a frame 468 wide the right-hand cell is 156 wide and
    // starts 312 in.
    int filled = 0;
    for (const QString& text : texts)
        filled += text.isEmpty() ? 0 : 1;
    painter.setFont(bandFont());
    // Measured for the painter's own device, so that the text is shortened by the same widths it
    // is drawn with.
    const QFontMetricsF metrics(painter.font(), painter.device());
    for (int i = 0; i < 3; ++i) {
        if (texts[i].isEmpty())
            continue;
        QRectF cell = frame;
        if (filled > 1)
            cell = QRectF(frame.left() + i * frame.width() / 3, frame.top(), frame.width() / 3, frame.height());
        // The right-hand text loses its beginning rather than its end, which keeps a page number
        // at the end of "Smith / Title / 12" in view.
        const Qt::TextElideMode elide = i == 2 ? Qt::ElideLeft : Qt::ElideRight;
        const QString shown = metrics.elidedText(texts[i], elide, cell.width());
        painter.drawText(cell, int(alignments[i] | Qt::AlignVCenter), shown);
    }
}

} // namespace

QString pageNumberText(const PageConfiguration& configuration, int pageIndex, int pageCount)
{
    return configuration.formattedPageNumber(pageIndex + 1, std::max(pageCount, 1));
}

QString substitutedBandText(const QString& text, const QString& pageNumber)
{
    QString out = text;
    out.replace(QStringLiteral("{page}"), pageNumber);
    return out;
}

void paint(QPainter& painter, const PageConfiguration& configuration, int pageIndex, int pageCount, QPointF origin,
           const Style& style)
{
    const QSizeF size = configuration.effectivePageSize();
    // Paired with restore() at the end, so the shift, pen and fonts set here do not carry over to
    // the next page painted.
    painter.save();
    painter.translate(origin);
    if (style.drawPaper)
        painter.fillRect(QRectF(QPointF(0, 0), size), style.paper);
    painter.setPen(style.decoration);
    // Needed even when the separate page number is off, because the bands may contain "{page}".
    const QString number = pageNumberText(configuration, pageIndex, pageCount);
    const PageMargins& margins = configuration.margins;
    if (style.includePageNumbers && configuration.showPageNumbers) {
        painter.setFont(pageNumberFont());
        // The number sits in a box 20 high. With a top margin of 72 it starts at (72 - 20) / 2 =
        // 26; with a bottom margin of 72 on a page 792 high, at 720 + 26 = 746.
        const double width = size.width() - margins.left - margins.right;
        // Centred in the bottom or top margin, across the text width.
        const double y = isHeader(configuration.pageNumberPosition) ? (margins.top - 20) / 2
                                                                     : size.height() - margins.bottom + (margins.bottom - 20) / 2;
        Qt::Alignment horizontal = Qt::AlignHCenter;
        switch (alignment(configuration.pageNumberPosition)) {
        case HorizontalAlignment::leading:
            horizontal = Qt::AlignLeft;
            break;
        case HorizontalAlignment::trailing:
            horizontal = Qt::AlignRight;
            break;
        case HorizontalAlignment::center:
            break;
        }
        painter.drawText(QRectF(margins.left, y, width, 20), int(horizontal | Qt::AlignVCenter), number);
    }
    // The first page is the one at index 0, whatever number the configuration starts counting
    // from.
    if (style.includeHeader)
        paintBand(painter, configuration.headerContent, configuration.headerFrame(), number, pageIndex == 0);
    if (style.includeFooter)
        paintBand(painter, configuration.footerContent, configuration.footerFrame(), number, pageIndex == 0);
    painter.restore();
}

} // namespace mirefell::PageDecorations
