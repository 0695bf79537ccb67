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
// A heading paragraph (paragraphstructure::headingLevel) is written in the "Heading1" to
// "Heading4" style, so readers see it as a heading of that level. With a page setup the section
// carries its paper, orientation and margins, and the running header and footer and the page
// number are written as header and footer parts with PAGE fields. Form feeds become page-break-before on their paragraph; U+FFFC placeholders
// stay in the text. Characters XML cannot hold are dropped.

#include "platform/Expected.h"
#include "platform/docx/DocXParagraphSpacingPostProcessor.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FormatError.h"

#include <QByteArray>
#include <QSizeF>

#include <map>
#include <optional>
#include <vector>

namespace mirefell {

// The page setup a DOCX section carries. Lengths in points; `pageSize` is the paper as laid
// out (wider than high in landscape). Band texts may hold "{page}" for the page number.
struct DocXPageSetup {
    struct Band {
        QString left, center, right;
        bool showOnFirstPage = true;
        bool isEmpty() const { return left.isEmpty() && center.isEmpty() && right.isEmpty(); }
    };
    enum class NumberStyle { number, pageOfTotal, dashNumber, romanLower, romanUpper };
    enum class NumberAlignment { left, center, right };

    QSizeF pageSize{612, 792};
    bool landscape = false;
    double top = 72, bottom = 72, left = 72, right = 72;
    Band header, footer;
    bool showPageNumbers = false;
    bool pageNumberAtTop = false;
    NumberAlignment pageNumberAlignment = NumberAlignment::center;
    NumberStyle pageNumberStyle = NumberStyle::number;
    qint64 startingPageNumber = 1;
};

class DocXWriter {
public:
    static inline const QString errorDomain = QStringLiteral("DocXWriter");

    // Without a page setup the section is US Letter with one-inch margins and no header,
    // footer or page numbers.
    static Expected<QByteArray, FormatError> write(const AttributedString& text,
                                                   const std::optional<DocXPageSetup>& page = std::nullopt);
    // The parts of write()'s package by path, not yet zipped. With `spacing` (one for each
    // paragraph of `text`) the paragraphs take that spacing and page-break-before instead of
    // their own, written as DocXParagraphSpacingPostProcessor::apply would leave them (with the
    // final empty paragraph it adds after a text that ends in a line break), so the package
    // needs no second pass.
    struct Spacing {
        const std::vector<DocXParagraphSpacingPostProcessor::Spacing>& paragraphs;
        bool appendFinalParagraph = false;
    };
    static std::map<QString, QByteArray> parts(const AttributedString& text, const std::optional<DocXPageSetup>& page,
                                               const std::optional<Spacing>& spacing);
    // The package of write(), as "word/document.xml" alone (for tests and the benchmark).
    static QByteArray documentXML(const AttributedString& text, QStringList* hyperlinkTargets = nullptr,
                                  const std::optional<DocXPageSetup>& page = std::nullopt);
};

} // namespace mirefell
