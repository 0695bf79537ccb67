#pragma once
// The structure of a paragraph that the text model does not hold as such: whether a paragraph
// is a heading and of which level, and manual page breaks that a reader found as a paragraph's
// "page break before" property. Exporters that can write structure (DOCX heading styles,
// Markdown "#" headings) and readers that meet page breaks as a paragraph property (RTF
// \pagebb, HTML page-break-before) share these rules, so every format agrees on them.

#include "platform/text/AttributedString.h"

#include <optional>

namespace mirefell::paragraphstructure {

// The heading level (1 to 4) of the paragraph at `paragraph` (its range, terminator included),
// or none for body text. A paragraph marked as a chapter heading is level 1 and a front/back
// matter heading level 2. Any other paragraph is a heading only when it is short (at most 120
// UTF-16 units once trimmed), is neither a scene break, a block quote nor poetry, every
// non-blank character of it is bold, and its largest type is display size: 24 pt and more is
// level 1, 20 pt level 2, 17.5 pt level 3 and 16 pt level 4 (the editor's heading command
// makes 24 pt; the DOCX, HTML and Markdown readers give headings 1 to 4 28, 22, 18 and 16 pt,
// so each comes back at its level). Bold body-size lines stay body text.
std::optional<int> headingLevel(const AttributedString& text, TextRange paragraph);

// The type size of a heading of `level` (1 up) as the readers of outside documents give it:
// 28, 22, 18 and 16 points for levels 1 to 4, 14 below them. Bold.
double headingPointSize(int level);

// Turns every paragraph whose style says "page break before" into a paragraph that opens with
// the manual page break (U+000C tagged "MirefellManualPageBreak" = "page-break-before"), the one
// form every editor, layout and writer knows; the style flag is cleared. A paragraph that
// already opens with a form feed gets no second one, and a break before the first paragraph of
// the text is dropped (there is no page before it).
void pageBreaksFromParagraphStyles(AttributedString& text);

// Takes the manual page-break tag off every character that is not a form feed. Only the form
// feed is a break; a tag on other text (handed on to text typed beside a break) means nothing,
// and writers that keep custom attributes must not carry it on.
void removeStrayPageBreakTags(AttributedString& text);

} // namespace mirefell::paragraphstructure
