/*
 * Puts the distance between two times into words and tells how long those words stay true. Both
 * jobs walk the same unit table and take the first unit whose end lies beyond the distance, so the
 * text and its refresh time change at the same limits. The two public styles differ only in the
 * names they pick from the table.
 */
#include "views/components/RelativeTime.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace mirefell {

namespace {

constexpr qint64 minute = 60, hour = 60 * minute, day = 24 * hour;

// Each unit in seconds with the span (below `end`) where it is used and its names in both styles.
struct RelativeTimeUnit {
    qint64 seconds, end;
    const char* one;
    const char* many;
    const char* shortOne;
    const char* shortMany;
};
// Must stay sorted by rising `end`, each unit beginning where the one before stops, since the
// loops take the first match.
constexpr RelativeTimeUnit relativeTimeUnits[] = {
    {1, minute, "second", "seconds", "sec.", "sec."},
    {minute, hour, "minute", "minutes", "min.", "min."},
    {hour, day, "hour", "hours", "hr.", "hr."},
    {day, 7 * day, "day", "days", "day", "days"},
    {7 * day, 30 * day, "week", "weeks", "wk.", "wk."},
    {30 * day, 365 * day, "month", "months", "mo.", "mo."},
    {365 * day, std::numeric_limits<qint64>::max(), "year", "years", "yr.", "yr."},
};

QString relativeTime(const QDateTime& date, const QDateTime& now, bool abbreviated)
{
    // Positive for a past date, negative for a future one. An invalid date gives 0 and so reads as
    // zero seconds ago.
    const qint64 seconds = date.secsTo(now);
    const qint64 span = std::llabs(seconds);
    for (const RelativeTimeUnit& unit : relativeTimeUnits) {
        if (span >= unit.end)
            continue;
        // Twelve days pass the 7-day limit of "day" and fall under "week": 12 / 7 gives 1.
        const qint64 n = span / unit.seconds;
        const char* name = abbreviated ? (n == 1 ? unit.shortOne : unit.shortMany) : (n == 1 ? unit.one : unit.many);
        const QString amount = QString::number(n) + u' ' + QString::fromLatin1(name);
        return seconds < 0 ? QCoreApplication::translate("RelativeTime", "in %1").arg(amount)
                           : QCoreApplication::translate("RelativeTime", "%1 ago").arg(amount);
    }
    return QString();
}

} // namespace

QString abbreviatedRelativeTime(const QDateTime& date, const QDateTime& now)
{
    return relativeTime(date, now, true);
}

QString fullRelativeTime(const QDateTime& date, const QDateTime& now)
{
    return relativeTime(date, now, false);
}

qint64 untilRelativeTimeChanges(const QDateTime& date, const QDateTime& now)
{
    const qint64 elapsed = date.msecsTo(now);
    if (elapsed < 0)
        return 60'000; // a date ahead of the clock: rare, looked at again now and then
    for (const RelativeTimeUnit& unit : relativeTimeUnits) {
        const qint64 unitMs = unit.seconds * 1000;
        // The last unit's end is already the largest qint64, so multiplying it would overflow.
        const qint64 endMs = unit.end == std::numeric_limits<qint64>::max() ? unit.end : unit.end * 1000;
        // The text changes at the next whole unit or at the unit's end, whichever comes first.
        // After 90 s that is at 120 s, so 30 s remain; after 29 days the fifth week would come at
        // 35 days, but months begin at 30, so one day remains.
        if (elapsed < endMs)
            return std::min((elapsed / unitMs + 1) * unitMs, endMs) - elapsed;
    }
    return day * 1000;
}

} // namespace mirefell
