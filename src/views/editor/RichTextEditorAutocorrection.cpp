/*
 * Decides whether a finished word may be replaced: tests on its letters run first, the
 * dictionaries are asked next, and suggestions are computed only for a word that passed both. The
 * overload taking a SpellChecker hands the checker's two lookups to the first one, so the rule
 * stands in one place.
 */
#include "views/editor/RichTextEditorAutocorrection.h"

#include "platform/spelling/SpellChecker.h"

#include <QStringList>

namespace mirefell::autocorrection {

std::optional<QString> confidentCorrection(const QString& word, const std::function<bool(const QString&)>& known,
                                           const std::function<QStringList(const QString&)>& suggestions)
{
    if (word.size() < 3)
        return std::nullopt;
    for (QChar c : word) {
        if (!c.isLetter() || !c.isLower())
            return std::nullopt;
    }
    if (known(word))
        return std::nullopt;
    std::optional<QString> found;
    for (const QString& candidate : suggestions(word)) {
        if (!isAdjacentSwap(word, candidate))
            continue;
        // The same candidate listed twice is no conflict.
        if (found && *found != candidate)
            return std::nullopt; // two ways to read the slip: not sure enough
        found = candidate;
    }
    return found;
}

std::optional<QString> confidentCorrection(const QString& word, const SpellChecker& checker)
{
    return confidentCorrection(
        word, [&checker](const QString& w) { return checker.checkWordInSpellingLanguages(w); },
        [&checker](const QString& w) { return checker.spellingGuesses(w); });
}

} // namespace mirefell::autocorrection
