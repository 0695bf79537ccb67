#pragma once
// Relative times in the abbreviated style the home screen and the workspaces show.

#include <QDateTime>
#include <QString>

namespace mirefell {

// "5 min. ago", "2 hr. ago", "3 days ago", "1 wk. ago", "2 mo. ago", "1 yr. ago"; "in 2 hr." ahead.
QString abbreviatedRelativeTime(const QDateTime& date, const QDateTime& now = QDateTime::currentDateTime());

} // namespace mirefell
