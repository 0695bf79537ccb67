#pragma once

// The geometry of a paginated document for one page setup: page size after orientation, where a
// page starts on the vertical strip of pages (20 points apart), which page lies at a height,
// how tall the strip is, which pages a visible rectangle touches (with two pages of buffer),
// where to scroll for a page or a character, printed page numbers, a description of the visible
// pages, text statistics, and a small pool of page views kept for reuse.

#include "models/writing/PageConfiguration.h"

#include <QHash>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

class QTextDocument;

namespace mirefell {

class PaginatedLayoutManager;

// A page view that can be pooled and handed out for another page.
class RecyclablePageView {
public:
    virtual ~RecyclablePageView() = default;
    // Empties its text, sets its page index to 0 and clears its delegate.
    virtual void prepareForRecycling() = 0;
    // Sets the configuration, then the page index.
    virtual void configureForPage(int pageIndex, const PageConfiguration& configuration) = 0;
    // Takes the view out of whatever shows it.
    virtual void removeFromSuperview() = 0;
};

struct DocumentStatistics {
    qint64 pageCount = 0;
    qint64 characterCount = 0; // user-perceived characters
    qint64 wordCount = 0;
    qint64 estimatedReadingTimeMinutes = 1;

    double averageWordsPerPage() const { return pageCount > 0 ? double(wordCount) / double(pageCount) : 0; }
    QString pageCountString() const;
    // The word count with the current locale's digit grouping ("12,345" in English).
    QString wordCountString() const;
};

class PageLayoutService final {
public:
    struct Range {
        int lowerBound = 0;
        int upperBound = 0;
        bool operator==(const Range&) const = default;
    };

    static constexpr double interPageSpacing = 20;
    static constexpr int bufferPageCount = 2;
    static constexpr int maxCachedOffsets = 1000;
    static constexpr int maxPoolSize = 10;

    explicit PageLayoutService(PageConfiguration configuration) : m_configuration(std::move(configuration)) {}

    const PageConfiguration& configuration() const { return m_configuration; }
    // A different value empties the offset memo.
    void setConfiguration(const PageConfiguration& configuration);

    double pageWidth() const { return m_configuration.effectivePageSize().width(); }
    double pageHeight() const { return m_configuration.effectivePageSize().height(); }
    double pageHeightWithSpacing() const { return pageHeight() + interPageSpacing; }
    QSizeF textAreaSize() const { return m_configuration.textAreaSize(); }

    double yOffset(int page);
    int pageIndex(double y) const;
    double totalDocumentHeight(int pageCount) const;
    // The page's rectangle on the strip, `horizontalPadding` from its left edge (memoises the
    // page's offset).
    QRectF pageFrame(int page, double horizontalPadding = 40);
    Range visiblePageRange(const QRectF& visibleRect, int totalPages) const;
    // Whether the page lies in visiblePageRange (a buffered page counts as visible).
    bool isPageVisible(int page, const QRectF& visibleRect, int totalPages) const;
    QPointF scrollPosition(int page) { return {0, yOffset(page)}; }
    // Where to scroll for the character: the top of page `page` on the strip, plus the header
    // band, the top margin, the line's top in the text area and the glyph's baseline in its line.
    QPointF scrollPosition(int characterIndex, int page, const PaginatedLayoutManager& layout);
    // The character's place within its page's text area: the left of its glyph and the
    // baseline of its line. Always a point.
    static std::optional<QPointF> pointInPage(int characterIndex, const PaginatedLayoutManager& layout);

    int displayPageNumber(int page) const { return page + int(m_configuration.startingPageNumber); }
    int pageIndexForDisplayNumber(int displayNumber) const { return displayNumber - int(m_configuration.startingPageNumber); }
    // "Page 4 of 12" / "Pages 3-5 of 12".
    QString pageRangeString(Range visibleRange, int totalPages) const;

    static DocumentStatistics calculateStatistics(const QString& text, int pageCount);

    std::optional<RecyclablePageView*> dequeueReusablePageView();
    // Removes the view from its parent; keeps it only while the pool holds fewer than 10.
    void recyclePageView(RecyclablePageView* view);
    void clearRecyclingPool() { m_pool.clear(); }
    int cachedOffsetCount() const { return int(m_cachedYOffsets.size()); }
    int poolSize() const { return int(m_pool.size()); }

private:
    PageConfiguration m_configuration;
    QHash<int, double> m_cachedYOffsets;
    std::vector<RecyclablePageView*> m_pool;
};

} // namespace mirefell
