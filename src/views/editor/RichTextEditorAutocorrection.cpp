#include "views/editor/RichTextEditorAutocorrection.h"

#include "platform/spelling/SpellChecker.h"

#include <QStringList>

namespace mirefell::autocorrection {

namespace {

// `candidate` is `word` with one pair of neighbouring letters swapped.
bool swapsNeighbours(const QString& word, const QString& candidate)
{
    if (word.size() != candidate.size())
        return false;
    qsizetype first = 0;
    while (first < word.size() && word.at(first) == candidate.at(first))
        ++first;
    if (first + 1 >= word.size())
        return false;
    return word.at(first) == candidate.at(first + 1) && word.at(first + 1) == candidate.at(first)
        && QStringView(word).mid(first + 2) == QStringView(candidate).mid(first + 2);
}

} // namespace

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
        if (!swapsNeighbours(word, candidate))
            continue;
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
