#pragma once
// Which word a keystroke finished: a word is checked once a space, line break or punctuation
// mark is typed after it, or when the caret leaves it. Pure functions over the text; the
// editor owns the marks (an overlay, never part of the text).

#include "platform/text/AttributedString.h"

#include <optional>

namespace mirefell::CompletedWordSpellHighlighter {

struct Word {
    QString text;
    TextRange range;
};

// Letters, marks and digits, plus the apostrophe and the right single quotation mark.
bool isWordCharacter(QChar c);
// The run of word characters holding `location`, or ending just before it.
std::optional<TextRange> wordRange(const QString& text, int location);
// The word that the edit of `editedRange` completed, if any.
std::optional<Word> completedWord(const QString& text, TextRange editedRange);

} // namespace mirefell::CompletedWordSpellHighlighter
