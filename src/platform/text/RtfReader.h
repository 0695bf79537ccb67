#pragma once
// Reads RTF into attributed text: text in any ANSI code page or Unicode (\uN with \ucN
// fallbacks), fonts, sizes, bold/italic/underline/strikethrough, colours, HYPERLINK fields,
// paragraph alignment, indents, spacing, line spacing, page-break-before, \page as a form feed,
// PNG/JPEG pictures as attachments, tables as one paragraph per cell, and the extension
// destinations that RtfWriter adds for custom keys and exact paragraph styles. Headers, footers,
// footnotes, comments and other destinations it does not show are skipped.
//
// Input is outside data: the reader never recurses, bounds every count it reads, and runs in
// time linear in the input. It refuses input it cannot read whole — not RTF, cut off before its
// groups close, or nested beyond any real document — with a FormatError, never half a document.

#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FormatError.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace mirefell {

class RtfReader {
public:
    static constexpr int maximumGroupDepth = 4096;

    static Expected<AttributedString, FormatError> read(const QByteArray& data);

    // The rich-text-directory form: a `{\NeXTGraphic name \width W \height H}` group refers to
    // an attachment file beside the RTF, and the one character after it in the enclosing group
    // stands in for the attachment. With the file's bytes from `attachmentFile(name)` (the name
    // trimmed of white space) that character becomes U+FFFC carrying the attachment; without
    // them it is dropped. A plain read() drops such references the same way.
    using AttachmentFileResolver = std::function<std::optional<QByteArray>(const QString& name)>;
    static Expected<AttributedString, FormatError> read(const QByteArray& data,
                                                        const AttachmentFileResolver& attachmentFile);

    // The errors it reports, domain "RTF".
    static FormatError notRtfError();
    static FormatError truncatedError();
    static FormatError tooDeepError();
};

} // namespace mirefell
