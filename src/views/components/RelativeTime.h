#pragma once
// Relative times: the abbreviated style of the home screen's lists and the full style of the series
// workspace's summary, its add-book sheet and the story structure's plan list. Both count in the
// same units (seconds under a minute, then minutes, hours, days, weeks, 30-day months and 365-day
// years), whole units rounded down.

#include <QDateTime>
#include <QString>

namespace mirefell {

// "5 min. ago", "2 hr. ago", "3 days ago", "1 wk. ago", "2 mo. ago", "1 yr. ago"; "in 2 hr." ahead.
QString abbreviatedRelativeTime(const QDateTime& date, const QDateTime& now = QDateTime::currentDateTime());

// "5 minutes ago", "1 hour ago", "3 days ago", "2 weeks ago", "1 month ago"; "in 2 hours" ahead.
QString fullRelativeTime(const QDateTime& date, const QDateTime& now = QDateTime::currentDateTime());

// Milliseconds from `now` until the relative time of `date` reads differently.
qint64 untilRelativeTimeChanges(const QDateTime& date, const QDateTime& now);

} // namespace mirefell
