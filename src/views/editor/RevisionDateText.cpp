#include "views/editor/RevisionDateText.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace mirefell::revisiondates {

QString dateText(const QDateTime& when, const QLocale& locale)
{
    // The locale's long date without its weekday, the month name abbreviated.
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(when.toLocalTime().date(), format.trimmed());
}

QString timeText(const QDateTime& when, const QLocale& locale)
{
    // The locale's long time names the zone; a revision's time is always the local one.
    QString format = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*\\(?t+\\)?"));
    format.remove(zone);
    return locale.toString(when.toLocalTime().time(), format.trimmed());
}

QString dateTimeText(const QDateTime& when, const QLocale& locale)
{
    return dateText(when, locale) + QStringLiteral(", ") + timeText(when, locale);
}

QString dateShortTimeText(const QDateTime& when, const QLocale& locale)
{
    return dateText(when, locale) + QStringLiteral(", ") + locale.toString(when.toLocalTime().time(), QLocale::ShortFormat);
}

} // namespace mirefell::revisiondates
