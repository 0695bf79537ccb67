#include "platform/DateStyles.h"

#include <QRegularExpression>

namespace mirefell {

QString longDateString(const QDate& date, const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The weekday field with the comma and blanks that tie it to the rest of the date.
    static const QRegularExpression weekday(QStringLiteral("[,\\x{060C}\\x{3001}]?\\s*d{4}[,\\x{060C}\\x{3001}]?\\s*"));
    format.replace(weekday, QStringLiteral(" "));
    format = format.trimmed();
    if (format.isEmpty())
        return locale.toString(date, QLocale::LongFormat);
    return locale.toString(date, format);
}

QString longDateShortTimeString(const QDateTime& moment, const QLocale& locale)
{
    const QDateTime local = moment.toLocalTime();
    return longDateString(local.date(), locale) + QStringLiteral(" at ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace mirefell
