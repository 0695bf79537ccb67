/*
 * Computes where pages lie on a vertical strip and which of them a view needs, and counts text for
 * the statistics. The strip's arithmetic rests on pageHeightWithSpacing(): yOffset() multiplies by
 * it and pageIndex() divides by it, so the two must change together. Offsets are memoised until
 * the configuration changes. Places of single characters come from PaginatedLayoutManager, which
 * is asked for the caret before the baseline is looked up.
 */
#include "services/pages/PageLayoutService.h"

#include "services/pages/PaginatedLayoutManager.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace mirefell {

QString DocumentStatistics::pageCountString() const
{
    return pageCount == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pageCount);
}

QString DocumentStatistics::wordCountString() const
{
    const QString grouped = QLocale().toString(wordCount);
    return grouped.isEmpty() ? QString::number(wordCount) : grouped;
}

void PageLayoutService::setConfiguration(const PageConfiguration& configuration)
{
    if (configuration == m_configuration)
        return;
    m_configuration = configuration;
    // The offsets were worked out from the old page height.
    m_cachedYOffsets.clear();
}

double PageLayoutService::yOffset(int page)
{
    if (page < 0)
        return 0;
    const int count = int(m_cachedYOffsets.size());
    const auto it = m_cachedYOffsets.constFind(page);
    if (it != m_cachedYOffsets.constEnd())
        return *it;
    const double value = pageHeightWithSpacing() * page;
    // A full memo takes no new pages but keeps its old ones; further offsets are worked out on
    // each call. With a page 792 high, page 3 starts at 3 * 812 = 2436.
    if (count < maxCachedOffsets)
        m_cachedYOffsets.insert(page, value);
    return value;
}

int PageLayoutService::pageIndex(double y) const
{
    // Written as a negation so that NaN also gives page 0 and never reaches the conversion to int.
    if (!(y > 0))
        return 0;
    // The gap below a page counts as part of it: with a step of 812, a height of 800 is still page
    // 0 and 812 is page 1. The result has no upper limit, as the page count is not known here.
    return int(y / pageHeightWithSpacing());
}

double PageLayoutService::totalDocumentHeight(int pageCount) const
{
    if (pageCount <= 0)
        return pageHeight();
    // There is no gap after the last page: three pages of 792 make 2376 + 40 = 2416.
    return pageCount * pageHeight() + (pageCount - 1) * interPageSpacing;
}

QRectF PageLayoutService::pageFrame(int page, double horizontalPadding)
{
    return {horizontalPadding, yOffset(page), pageWidth(), pageHeight()};
}

bool PageLayoutService::isPageVisible(int page, const QRectF& visibleRect, int totalPages) const
{
    const Range range = visiblePageRange(visibleRect, totalPages);
    return page >= range.lowerBound && page < range.upperBound;
}

PageLayoutService::Range PageLayoutService::visiblePageRange(const QRectF& visibleRect, int totalPages) const
{
    const int first = pageIndex(visibleRect.top());
    const int last = pageIndex(visibleRect.bottom());
    const int start = std::max(0, first - bufferPageCount);
    const int end = std::min(last + bufferPageCount, totalPages - 1);
    // The range is never empty. With no pages at all, or a rectangle far below the last one, it
    // falls back to page 0. Normally the end is exclusive: pages 4 to 5 in view out of 12 give {2,
    // 8}.
    if (end < start)
        return {0, 1};
    return {start, end + 1};
}

namespace {

// The glyph's place within its line: its baseline, the line's ascent below the line's top.
double baselineInLine(int characterIndex, const PaginatedLayoutManager& layout)
{
    const QTextDocument* document = layout.document();
    if (!document)
        return 0;
    // characterCount() includes the final paragraph separator, so the last position that can be
    // looked up is one less.
    const int position = std::clamp(characterIndex, 0, std::max(0, document->characterCount() - 1));
    const QTextBlock block = document->findBlock(position);
    if (!block.isValid() || !block.layout())
        return 0;
    // Lines exist only once the paragraph is laid out. Both callers call caretRect() first, which
    // asks for that layout; without a line the ascent counts as 0.
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    return line.isValid() ? line.ascent() : 0;
}

} // namespace

QPointF PageLayoutService::scrollPosition(int characterIndex, int page, const PaginatedLayoutManager& layout)
{
    // Header band and top margin, the line's top in the text area and the glyph's baseline in
    // its line, measured from the top edge of the page `page`.
    const QRectF caret = layout.caretRect(characterIndex);
    // Taking off the top of the page that holds the caret leaves a distance within the page, which
    // can then be added to the offset of `page`.
    const double withinPage = caret.top() - layout.pageTop(layout.caretPageIndex(characterIndex));
    return {0, yOffset(page) + withinPage + baselineInLine(characterIndex, layout)};
}

std::optional<QPointF> PageLayoutService::pointInPage(int characterIndex, const PaginatedLayoutManager& layout)
{
    const QRectF caret = layout.caretRect(characterIndex);
    const QRectF area = layout.textAreaRect(layout.caretPageIndex(characterIndex));
    return QPointF(caret.left() - area.left(), caret.top() - area.top() + baselineInLine(characterIndex, layout));
}

QString PageLayoutService::pageRangeString(Range visibleRange, int totalPages) const
{
    const qint64 start = m_configuration.startingPageNumber;
    const qint64 first = visibleRange.lowerBound + start;
    const qint64 last = std::min(visibleRange.upperBound - 1, totalPages - 1) + start;
    // This is the last printed number, not the count of pages: 12 pages starting at 5 end at 16,
    // so the range {0, 2} reads "Pages 5-6 of 16".
    const qint64 of = totalPages - 1 + start;
    if (first == last)
        return QStringLiteral("Page %1 of %2").arg(first).arg(of);
    return QStringLiteral("Pages %1-%2 of %3").arg(first).arg(last).arg(of);
}

DocumentStatistics PageLayoutService::calculateStatistics(const QString& text, int pageCount)
{
    DocumentStatistics stats;
    stats.pageCount = pageCount;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qint64 characters = 0;
    while (graphemes.toNextBoundary() != -1)
        ++characters;
    stats.characterCount = characters;
    qint64 words = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool space = c.isSpace() || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85);
        // A word is counted at its first character after white space or the start of the text, so
        // runs of blanks add nothing and a dash standing alone counts as a word.
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    stats.wordCount = words;
    // Whole minutes at 250 words each, rounded down but at least 1: 499 words give 1, 500 give 2.
    stats.estimatedReadingTimeMinutes = words < 250 ? 1 : words / 250;
    return stats;
}

std::optional<RecyclablePageView*> PageLayoutService::dequeueReusablePageView()
{
    if (m_pool.empty())
        return std::nullopt;
    // The view recycled last is handed out first. The pool holds plain pointers and deletes no
    // view.
    RecyclablePageView* view = m_pool.back();
    m_pool.pop_back();
    return view;
}

void PageLayoutService::recyclePageView(RecyclablePageView* view)
{
    if (!view)
        return;
    view->removeFromSuperview();
    if (int(m_pool.size()) < maxPoolSize)
        m_pool.push_back(view);
}

} // namespace mirefell
