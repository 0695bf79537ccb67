#pragma once
// The change a formatter asks an editor to make: replace `range` with `replacement`, put the
// caret at `cursorLocation` (empty selection) and, when given, install `typingAttributes`.
// Formatters that serve typing or a command never touch a text view; the editor applies the
// edit as one undoable change.

#include "platform/text/AttributedString.h"
#include "platform/text/SystemFontSize.h"

#include <optional>

namespace mirefell {

struct FormatterEdit {
    TextRange range;
    AttributedString replacement;
    int cursorLocation = 0;
    std::optional<TextAttributes> typingAttributes;
};

// The first-line indent of new body paragraphs: 36 pt unless "autoIndentEnabled" holds the
// Boolean false (a missing or non-Boolean value counts as on). Read afresh at every call.
double autoIndentFirstLineIndent();
// The system font at the system font size (empty family: whoever shows the text picks the
// default face) and the label colour: what inserted text takes when no neighbour supplies
// attributes.
TextFont systemFont(std::optional<double> pointSize = std::nullopt, bool bold = false);
// "Times New Roman" at `pointSize` when that face is installed, else the system font at that size.
TextFont manuscriptTextFont(double pointSize = 12);
class Settings;
// Whether automatic indentation is on: only a stored Boolean false switches it off.
bool autoIndentEnabledSetting();
bool autoIndentEnabledSetting(const Settings& settings);

} // namespace mirefell
