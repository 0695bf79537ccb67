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

#include <functional>

namespace mirefell {

class RtfWriter {
public:
    static QByteArray write(const AttributedString& text);

    // The rich-text-directory form: each attachment is not embedded but referred to as a file
    // beside the RTF, `{{\NeXTGraphic name \width W \height H}\'ac}` (W, H in twips), the
    // name given by `fileNameFor(offset, attachment)`. Names must not hold "\", "{" or "}".
    using AttachmentFileNamer = std::function<QString(int offset, const TextAttachment& attachment)>;
    static QByteArray write(const AttributedString& text, const AttachmentFileNamer& fileNameFor);
};

} // namespace mirefell
