#pragma once
// Small helpers shared by the WordprocessingML readers and rewriters: strict number reading,
// the refusal of entity declarations, and XML text escaping.

#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <optional>

namespace mirefell::docxxml {

// An integer written as an optional sign followed by decimal digits, nothing else.
std::optional<int> integer(QStringView text);
// A finite number (as a decimal or scientific literal); none for text, infinities and NaN.
std::optional<double> number(QStringView text);

// A reader over `data` without namespace processing (names arrive with their prefixes).
void prepare(QXmlStreamReader& reader);
// True when the current token is a document-type declaration that declares entities, which
// every reader of outside packages refuses: entities are never expanded.
bool declaresEntities(const QXmlStreamReader& reader);

// The five XML replacements, ampersand first: & < > " '.
QString escaped(QStringView text);

// Hexadecimal colour of six digits (leading/trailing blanks and every '#' dropped); none for
// any other length.
std::optional<unsigned> hexColor(QStringView text);

} // namespace mirefell::docxxml
