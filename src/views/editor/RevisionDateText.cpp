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

namespace {

// A time format without its seconds (and fractions of them): some locales' short time, the C
// locale's among them, counts the seconds. A field goes with the separator written before it;
// quoted literal text is kept as it stands.
QString withoutSeconds(const QString& format)
{
    QString out;
    qsizetype separatorStart = -1; // where the separators after the last field begin in `out`
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            const qsizetype close = format.indexOf(u'\'', i + 1);
            const qsizetype end = close < 0 ? format.size() : close + 1;
            out += format.mid(i, end - i);
            separatorStart = -1;
            i = end;
        } else if (c == u's' || c == u'z') {
            if (separatorStart >= 0)
                out.truncate(separatorStart);
            while (i < format.size() && (format.at(i) == u's' || format.at(i) == u'z'))
                ++i;
            separatorStart = -1;
        } else if (c.isLetter()) {
            out += c;
            separatorStart = -1;
            ++i;
        } else {
            if (separatorStart < 0)
                separatorStart = out.size();
            out += c;
            ++i;
        }
    }
    return out.trimmed();
}

} // namespace

QString dateShortTimeText(const QDateTime& when, const QLocale& locale)
{
    const QString format = withoutSeconds(locale.timeFormat(QLocale::ShortFormat));
    return dateText(when, locale) + QStringLiteral(", ") + locale.toString(when.toLocalTime().time(), format);
}

} // namespace mirefell::revisiondates
