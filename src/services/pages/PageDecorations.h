#pragma once

// Paper, running header, footer and page number of one page, drawn the same way by the
// paginated editor and by the PDF export. Coordinates are points with the page's top-left
// corner at `origin`; fonts are sized in painter units (points at 72 dpi, and on a view
// whose painter is scaled to points).

#include "models/writing/PageConfiguration.h"

#include <QColor>
#include <QPointF>

class QPainter;

namespace mirefell::PageDecorations {

struct Style {
    QColor paper = Qt::white;
    // Header, footer and page number.
    QColor decoration = QColor(110, 110, 110);
    bool drawPaper = true;
    bool includePageNumbers = true;
    bool includeHeader = true;
    bool includeFooter = true;
};

// The text a page shows as its number: the configuration's format, counted from its starting
// number (page index 0 of `pageCount` pages).
QString pageNumberText(const PageConfiguration& configuration, int pageIndex, int pageCount);
// A header or footer text with every "{page}" replaced by the page number text.
QString substitutedBandText(const QString& text, const QString& pageNumber);

void paint(QPainter& painter, const PageConfiguration& configuration, int pageIndex, int pageCount, QPointF origin,
           const Style& style);

} // namespace mirefell::PageDecorations
