#pragma once

#include "models/writing/PageConfiguration.h"

namespace mirefell {

// Pages stacked one below the other in the paginated editor's scroll area, 20 points apart:
// where each page starts, which page lies under an offset, how tall the stack is and which
// pages to keep loaded around the visible area.
struct PageMetrics {
    // A half-open range of page indices.
    struct Range {
        qint64 lowerBound = 0;
        qint64 upperBound = 0;
        bool operator==(const Range&) const = default;
    };

    static constexpr double interPageSpacing = 20;

    explicit PageMetrics(PageConfiguration configuration) : configuration(std::move(configuration)) {}

    PageConfiguration configuration;

    // The page height after orientation (the paper's width in landscape).
    double totalPageHeight() const { return configuration.effectivePageSize().height(); }
    // Top edge of the page with that index (0 for the first page).
    double yOffset(qint64 pageIndex) const;
    // The page under a vertical offset; the gap below a page belongs to it; never below 0.
    qint64 pageIndex(double y) const;
    // Height of `pageCount` pages and the gaps between them; one page height for no pages.
    double totalDocumentHeight(qint64 pageCount) const;
    // The visible pages and `bufferPages` more on either side. Not cut to the document's page
    // count: callers do that.
    Range visiblePageRange(const QRectF& visibleRect, qint64 bufferPages = 2) const;
};

} // namespace mirefell
