#pragma once
// Repairs rich text that came from outside: pasted text and imported passages. Normalises line
// ends and unusual spaces, zeroes paragraph spacing, repairs unsafe indents and, by preset,
// turns tabs into spaces, removes trailing blanks and runs of empty lines, and removes
// character formatting; finally restyles scene-break paragraphs.

#include "platform/text/AttributedString.h"

namespace mirefell {

enum class ImportedTextCleanupPreset { lightPaste, manuscript, plainProse };

class ImportedTextCleanupFormatter {
public:
    static AttributedString cleaned(const AttributedString& text, ImportedTextCleanupPreset preset);
    static void clean(AttributedString& text, ImportedTextCleanupPreset preset);
    // Cleans only `range` (clamped to the text); returns the range the cleaned part now covers.
    static TextRange cleanedRange(AttributedString& text, TextRange range, ImportedTextCleanupPreset preset);

    // Replaces every range (ascending, non-overlapping; clamped) by `replacement`, which takes
    // the attributes of the character at the range's start. One pass over the text.
    static void replaceRanges(const std::vector<TextRange>& ranges, const QString& replacement,
                              AttributedString& text);
    static void replaceRegex(const QString& pattern, const QString& replacement, AttributedString& text);
};

} // namespace mirefell
