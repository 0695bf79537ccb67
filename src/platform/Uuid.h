#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace mirefell::Uuid {

// A new random identifier in canonical text form: 36 characters, upper case, with dashes
// ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"). QUuid prints lower case with braces; records,
// file names and command scopes all use this form.
QString make();
QString canonical(const QUuid& uuid);
// Accepts any case, with or without braces; nullopt for anything that is not a UUID.
std::optional<QUuid> parse(QStringView text);
// Only the 36-character form (hex digits in either case, hyphens in place): no blanks, no
// braces. Stored records hold ids in that form, and anything else in them is damage.
std::optional<QUuid> parseExact(QStringView text);
// The canonical text of `text`, or an empty string when it is not a UUID.
QString normalized(QStringView text);
bool isCanonical(QStringView text);

} // namespace mirefell::Uuid
