#pragma once
// Counts as the screens write them: compact ("950", "12K", "1.2M" in English) in the author's
// locale, and whole numbers with the locale's digit grouping ("84,120").

#include <QString>

namespace mirefell {

QString compactNumberText(qint64 value);
QString groupedNumberText(qint64 value);

} // namespace mirefell
