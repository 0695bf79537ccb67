/*
 * Finds words by walking over word characters from a position: wordRange() walks both ways from a
 * location, completedWord() walks back from a boundary character inside an edit. Both give none
 * when the walk covers nothing.
 */
#include "services/editor/CompletedWordSpellHighlighter.h"

namespace mirefell::CompletedWordSpellHighlighter {

namespace {

bool isBoundary(QChar c)
{
    return c.isSpace() || c.isPunct() || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

} // namespace

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'\'' || c == QChar(0x2019);
}

std::optional<TextRange> wordRange(const QString& text, int location)
{
    if (text.isEmpty())
        return std::nullopt;
    // A caret after the last character is moved onto it, so 3 in "cat" becomes 2 and still yields
    // {0, 3}.
    location = std::clamp(location, 0, int(text.size()) - 1);
    int start = location;
    while (start > 0 && isWordCharacter(text[start - 1]))
        --start;
    int end = location;
    while (end < text.size() && isWordCharacter(text[end]))
        ++end;
    if (start >= end)
        return std::nullopt;
    return TextRange{start, end - start};
}

std::optional<Word> completedWord(const QString& text, TextRange edited)
{
    if (edited.location < 0 || edited.length <= 0 || edited.end() > text.size())
        return std::nullopt;
    // Only the last boundary in the edit counts. Typing the final space of "the cat " is the edit
    // {7, 1}: b is 7, the walk back stops at 4, and the word is {4, 3}.
    int b = -1;
    for (int i = edited.end() - 1; i >= edited.location; --i) {
        if (isBoundary(text[i])) {
            b = i;
            break;
        }
    }
    if (b <= 0)
        return std::nullopt;
    int start = b;
    while (start > 0 && isWordCharacter(text[start - 1]))
        --start;
    if (start >= b)
        return std::nullopt;
    return Word{text.mid(start, b - start), TextRange{start, b - start}};
}

} // namespace mirefell::CompletedWordSpellHighlighter
