#pragma once
// The one reading of a comma-separated list that every worldbuilding form and detail sheet uses,
// for live previews and for what is stored: split at every comma, trim tabs and Unicode space
// separators (not line breaks) from both ends of each piece, drop the pieces left empty. Order,
// duplicates and case stay as typed.

#include <QStringList>

namespace mirefell::worldbuilding {

QStringList commaListItems(const QString& text);
// The new-language form's reading: the pieces that two adjacent commas or a comma at either end
// leave empty are dropped before trimming, so a piece made only of blanks stays, as an empty name,
// in its place.
QStringList commaListPiecesKeepingBlanks(const QString& text);

} // namespace mirefell::worldbuilding
