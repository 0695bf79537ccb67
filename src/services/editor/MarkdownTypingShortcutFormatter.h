#pragma once
// Markdown-like prefixes finished with Return: "# " a chapter heading, "> " a block quote,
// "- " a bullet item, "1. " or "1) " a numbered item. The prefix goes (list items get a
// typographic one) and the next paragraph starts as body text.

#include "services/editor/FormatterEdit.h"

namespace mirefell {

class MarkdownTypingShortcutFormatter {
public:
    using Edit = FormatterEdit;

    // Tried when Return is pressed with the caret at the end of a shortcut paragraph.
    static std::optional<Edit> newlineEdit(const AttributedString& text, TextRange selectedRange,
                                           double firstLineIndent);
    // After an ordinary newline: converts the shortcut paragraph just finished in place.
    static std::optional<Edit> normalizeShortcutBeforeCursor(AttributedString& text, int cursorLocation,
                                                             double firstLineIndent);
};

} // namespace mirefell
