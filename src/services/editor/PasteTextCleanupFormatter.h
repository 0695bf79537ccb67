#pragma once
// Cleans imported or pasted text: line endings, special spaces, paragraph spacing, unsafe
// indents, then (by preset) tabs, trailing spaces, blank-line runs, backgrounds and links;
// every preset ends by restyling scene breaks.

#include "platform/text/AttributedString.h"
#include "services/editor/ImportedTextCleanupFormatter.h"

namespace mirefell {

// The editor's clean-up of pasted and reformatted text; unlike the import clean-up it keeps
// page breaks, since a paste must not lose them.
class PasteTextCleanupFormatter {
public:
    // Cleans `range` (clamped) of `text` in place and answers the cleaned range (same start,
    // the cleaned length). An empty range is returned unchanged.
    static TextRange cleanedRange(AttributedString& text, TextRange range, ImportedTextCleanupPreset preset);
    static AttributedString cleaned(const AttributedString& text, ImportedTextCleanupPreset preset);
};

} // namespace mirefell
