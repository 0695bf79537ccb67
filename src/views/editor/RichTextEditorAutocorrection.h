#pragma once
// Spelling correction as the author types: a word just finished is changed only when it is
// plainly a slip of the fingers. The word must be in small letters only (a capital marks a name,
// the story's own above all), at least three letters long, unknown to every spelling dictionary,
// learned list and ignored list, and exactly one of the checker's suggestions must be the word
// with two neighbouring letters swapped ("teh" -> "the"). Anything less sure stays as typed,
// with its red underline.

#include <QString>

#include <functional>
#include <optional>

namespace mirefell {

class SpellChecker;

namespace autocorrection {

// `known` answers whether a word is spelled right (learned and ignored words included);
// `suggestions` gives the checker's replacements for an unknown word, best first.
std::optional<QString> confidentCorrection(const QString& word, const std::function<bool(const QString&)>& known,
                                           const std::function<QStringList(const QString&)>& suggestions);
// The same over the application's checker, in its spelling languages.
std::optional<QString> confidentCorrection(const QString& word, const SpellChecker& checker);

} // namespace autocorrection
} // namespace mirefell
