#include "platform/DateStyles.h"

#include <QRegularExpression>

namespace mirefell {

namespace {
// The locale's long date format without its weekday field and the comma, full stop and blanks
// that tie it to the rest of the date; empty when nothing would be left.
QString longDateFormatWithoutWeekday(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(
        QStringLiteral("[,\\x{060C}\\x{3001}]?\\s*d{4}[,.\\x{060C}\\x{3001}]?\\s*"));
    format.replace(weekday, QStringLiteral(" "));
    return format.trimmed();
}
} // namespace

QString longDateString(const QDate& date, const QLocale& locale)
{
    const QString format = longDateFormatWithoutWeekday(locale);
    if (format.isEmpty())
        return locale.toString(date, QLocale::LongFormat);
    return locale.toString(date, format);
}

QString abbreviatedLongDateString(const QDate& date, const QLocale& locale)
{
    QString format = longDateFormatWithoutWeekday(locale);
    if (format.isEmpty())
        return locale.toString(date, QLocale::ShortFormat);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format);
}

QString shortTimeString(const QTime& time, const QLocale& locale)
{
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    format = format.trimmed();
    if (format.isEmpty())
        return locale.toString(time, QLocale::ShortFormat);
    return locale.toString(time, format);
}

QString longDateShortTimeString(const QDateTime& moment, const QLocale& locale)
{
    const QDateTime local = moment.toLocalTime();
    return longDateString(local.date(), locale) + QStringLiteral(" at ") + shortTimeString(local.time(), locale);
}

} // namespace mirefell
