#pragma once
// Dates as the desktop writes them in documents: the long style names day, month and year but
// not the weekday (Qt's long format carries the weekday, which reads oddly in a footer or a
// README line).

#include <QDateTime>
#include <QLocale>

namespace mirefell {

// The long date without the weekday, e.g. "January 5, 2025" in American English.
QString longDateString(const QDate& date, const QLocale& locale = QLocale());

// The same with the month's name abbreviated, e.g. "Jan 5, 2025" or "5 Jan 2025".
QString abbreviatedLongDateString(const QDate& date, const QLocale& locale = QLocale());

// The locale's short time without seconds, even where that format carries them (the C locale's
// does): "3:04 PM", "15:04".
QString shortTimeString(const QTime& time, const QLocale& locale = QLocale());

// The long date and the short time of the moment in local time: "January 5, 2025 at 3:04 PM".
QString longDateShortTimeString(const QDateTime& moment, const QLocale& locale = QLocale());

} // namespace mirefell
