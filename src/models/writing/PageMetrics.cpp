#include "models/writing/PageMetrics.h"

#include <cmath>
#include <limits>

namespace mirefell {

double PageMetrics::yOffset(qint64 pageIndex) const
{
    return (totalPageHeight() + interPageSpacing) * double(pageIndex);
}

qint64 PageMetrics::pageIndex(double y) const
{
    const double quotient = std::trunc(y / (totalPageHeight() + interPageSpacing));
    // Offsets outside any page stack (not a number, or beyond the integer range) are held at the
    // ends rather than converted with undefined results.
    if (!(quotient > 0))
        return 0;
    if (quotient >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    return qint64(quotient);
}

double PageMetrics::totalDocumentHeight(qint64 pageCount) const
{
    if (pageCount <= 0)
        return totalPageHeight();
    return double(pageCount) * totalPageHeight() + double(pageCount - 1) * interPageSpacing;
}

PageMetrics::Range PageMetrics::visiblePageRange(const QRectF& visibleRect, qint64 bufferPages) const
{
    const QRectF rect = visibleRect.normalized();
    const qint64 first = pageIndex(rect.top());
    const qint64 last = pageIndex(rect.bottom());
    // A negative buffer would put the end before the start; it counts as none.
    const qint64 buffer = std::max<qint64>(bufferPages, 0);
    const qint64 lower = first > buffer ? first - buffer : 0;
    qint64 upper = 0;
    if (__builtin_add_overflow(last, buffer, &upper) || __builtin_add_overflow(upper, qint64(1), &upper))
        upper = std::numeric_limits<qint64>::max();
    return {lower, upper};
}

} // namespace mirefell
