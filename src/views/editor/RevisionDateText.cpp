#include "views/editor/RevisionDateText.h"

#include "platform/DateStyles.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace mirefell::revisiondates {

QString dateText(const QDateTime& when, const QLocale& locale)
{
    return abbreviatedLongDateString(when.toLocalTime().date(), locale);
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
