#pragma once

#include <QLocale>
#include <QString>

namespace mirefell {

// Whether `text` contains `query` the way a person searching expects: ignoring case by the rules
// of `locale` (the user's by default) and treating canonically equal spellings as the same text,
// so a precomposed "é" is found by "e" followed by U+0301 and the other way round. The query is
// used as given, white space included; an empty query is contained in every text.
bool localizedCaseInsensitiveContains(const QString& text, const QString& query, const QLocale& locale = QLocale());

} // namespace mirefell
