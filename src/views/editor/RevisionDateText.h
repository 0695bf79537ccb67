#pragma once
// How the version history writes a revision's time, in the user's locale: the date with the
// month abbreviated and no weekday ("27 Dec 2026", "Dec 27, 2026"), the time to the second with
// the AM/PM marker where the locale uses one and no time zone ("20:48:52", "8:48:52 PM").

#include <QString>

class QDateTime;
class QLocale;

namespace mirefell::revisiondates {

QString dateText(const QDateTime& when, const QLocale& locale);
QString timeText(const QDateTime& when, const QLocale& locale);
// Date and time to the second.
QString dateTimeText(const QDateTime& when, const QLocale& locale);
// Date and time to the minute, as the restore question names the revision.
QString dateShortTimeText(const QDateTime& when, const QLocale& locale);

} // namespace mirefell::revisiondates
