#pragma once

// Small texts shared by every chat bubble.

#include <QDateTime>
#include <QString>

namespace mirefell {

// A cost in US dollars in the locale in force: empty for exactly 0, otherwise currency style with two to four fraction
// digits, so a fraction of a cent stays visible (0.0123 "$0.0123", 1.5 "$1.50", 0.000049 "$0.00").
QString formatCurrency(double amount);

// The time of day of a message in the short time style of the author's locale.
QString shortMessageTime(const QDateTime& timestamp);

} // namespace mirefell
