#pragma once
// The one reading of a comma-separated list that every worldbuilding form and detail sheet uses,
// for live previews and for what is stored: split at every comma, trim tabs and Unicode space
// separators (not line breaks) from both ends of each piece, drop the pieces left empty. Order,
// duplicates and case stay as typed.

#include <QStringList>

namespace mirefell::worldbuilding {

QStringList commaListItems(const QString& text);

} // namespace mirefell::worldbuilding
