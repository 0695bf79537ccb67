#pragma once
// Writes attributed text as a WordprocessingML package (.docx) that word processors read
// (Word, LibreOffice, pandoc): fonts, sizes, bold/italic/underline/strikethrough, colours,
// background shading, superscript/subscript, links, alignment, indents, spacing, line height,
// page-break-before, tabs and line separators.
//
// Exactly one w:p is written per paragraph of the text (AttributedString::paragraphRanges: a
// text ending in a line break has no empty paragraph after it), in order, and nothing else in
// "word/document.xml" looks like a paragraph, so the post-processors can pair paragraphs with
// the source. The content-types part and the document relationships part are always written.
// A paragraph marked as a chapter heading or a front/back-matter heading is written in the
// "Heading1" style. Form feeds become page-break-before on their paragraph; U+FFFC placeholders
// stay in the text. Characters XML cannot hold are dropped.

#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FormatError.h"

#include <QByteArray>

namespace mirefell {

class DocXWriter {
public:
    static inline const QString errorDomain = QStringLiteral("DocXWriter");

    static Expected<QByteArray, FormatError> write(const AttributedString& text);
    // The package of write(), as "word/document.xml" alone (for tests and the benchmark).
    static QByteArray documentXML(const AttributedString& text, QStringList* hyperlinkTargets = nullptr);
};

} // namespace mirefell
