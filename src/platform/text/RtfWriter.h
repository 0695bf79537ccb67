#pragma once
// Writes attributed text as RTF 1.x that word processors read (LibreOffice, Word, pandoc):
// fonts, sizes, bold/italic/underline/strikethrough, colours, links (HYPERLINK fields),
// paragraph alignment, indents, spacing, line spacing, page-break-before, form feeds as \page,
// Unicode as \uN with a '?' fallback, and PNG/JPEG pictures (\pict). What other readers have no
// words for — custom keys, underline values beyond the usual, the exact paragraph style — rides
// in ignorable destinations ({\*\mirefellattrs ...}, {\*\mirefellpara ...}) that RtfReader reads
// back, so our own files round-trip exactly while other readers skip them.
//
// Paragraph terminators are all written as \par (they read back as "\n").

#include "platform/text/AttributedString.h"

#include <QByteArray>

namespace mirefell {

class RtfWriter {
public:
    static QByteArray write(const AttributedString& text);
};

} // namespace mirefell
