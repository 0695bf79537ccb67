#include "views/components/RelativeTime.h"

#include <cstdlib>

namespace mirefell {

QString abbreviatedRelativeTime(const QDateTime& date, const QDateTime& now)
{
    const qint64 seconds = date.secsTo(now);
    const bool future = seconds < 0;
    const qint64 span = std::llabs(seconds);
    QString amount;
    if (span < 60)
        amount = QStringLiteral("%1 sec.").arg(span);
    else if (span < 3600)
        amount = QStringLiteral("%1 min.").arg(span / 60);
    else if (span < 86400)
        amount = QStringLiteral("%1 hr.").arg(span / 3600);
    else if (span < 7 * 86400)
        amount = span / 86400 == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(span / 86400);
    else if (span < 30 * 86400)
        amount = QStringLiteral("%1 wk.").arg(span / (7 * 86400));
    else if (span < 365 * 86400)
        amount = QStringLiteral("%1 mo.").arg(span / (30 * 86400));
    else
        amount = QStringLiteral("%1 yr.").arg(span / (365 * 86400));
    return future ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
}

} // namespace mirefell
