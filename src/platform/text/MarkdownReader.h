#pragma once
// Markdown body text to attributed text, with md4c's CommonMark parser (tables and
// strikethrough on) driving an attributed-text builder directly: one pass, time linear in the
// input, no text document laid out on the way.
//
// What it makes: paragraphs separated by line feeds; emphasis, strong emphasis, strikethrough,
// inline <u> underline and links (http, https, mailto and "#anchor" targets only, others stay
// plain text); headings in the bold font at the heading sizes of the DOCX import; list items with
// their marker kept as text ("1.\t", "•\t", ...); table rows as one paragraph each with the cells
// separated by tabs; code in "Courier New"; a thematic break as the paragraph "* * *"; hard line
// breaks as U+2028. Character references that name no character (0, surrogates, past U+10FFFF)
// become U+FFFD, so everything read can be saved again.
//
// A form feed of the body (a manual page break) is kept as one character, and a soft line break
// beside it adds no space: the writer puts each page break on a line of its own.

#include "platform/text/AttributedString.h"

#include <QString>

namespace mirefell {

class MarkdownReader {
public:
    static AttributedString read(const QString& body);
};

} // namespace mirefell
