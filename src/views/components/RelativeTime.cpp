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

QString fullRelativeTime(const QDateTime& date, const QDateTime& now)
{
    const qint64 seconds = date.secsTo(now);
    const qint64 span = std::llabs(seconds);
    const auto count = [](qint64 n, const char* one, const char* many) {
        return QString::number(n) + u' ' + QString::fromLatin1(n == 1 ? one : many);
    };
    QString amount;
    if (span < 60)
        amount = count(span, "second", "seconds");
    else if (span < 3600)
        amount = count(span / 60, "minute", "minutes");
    else if (span < 86400)
        amount = count(span / 3600, "hour", "hours");
    else if (span < 7 * 86400)
        amount = count(span / 86400, "day", "days");
    else if (span < 30 * 86400)
        amount = count(span / (7 * 86400), "week", "weeks");
    else if (span < 365 * 86400)
        amount = count(span / (30 * 86400), "month", "months");
    else
        amount = count(span / (365 * 86400), "year", "years");
    return seconds < 0 ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
}

} // namespace mirefell
