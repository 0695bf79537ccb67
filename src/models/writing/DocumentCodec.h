#pragma once
// The one place that picks a reader or a writer for a document format, and the rules that go
// with that choice: a .doc file that holds RTF is read as RTF, and a title taken from a file's
// name. The library, the document value and the import service all read and write through here.

#include "models/writing/DocumentFormat.h"
#include "models/writing/PageConfiguration.h"
#include "platform/Expected.h"
#include "platform/docx/DocXWriter.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FormatError.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace mirefell::documentcodec {

// The largest document file the readers take (a DOCX package may unpack to this much). A larger
// file is refused before a byte of it is read, wherever a document comes from.
inline constexpr qint64 maximumFileBytes = 128LL * 1024 * 1024;

struct ReadContent {
    AttributedString content;
    std::optional<QString> title; // what the file itself names as its title (HTML, Markdown)
};

// Whether the bytes are an RTF file, whatever the file is called.
bool holdsRtf(const QByteArray& bytes);
// The format bytes stored as `stored` are read in: a .doc file that holds RTF reads as RTF.
DocumentFormat readingFormat(DocumentFormat stored, const QByteArray& bytes);

// Reads with the format's reader (after readingFormat); a reader's error comes back unchanged.
Expected<ReadContent, FormatError> read(const QByteArray& bytes, DocumentFormat format);
Expected<AttributedString, FormatError> readText(const QByteArray& bytes, DocumentFormat format);

// Writes with the writer of the format's saved form (a .doc document is written as RTF). DOCX
// gets its paragraph spacing, pictures and page breaks, all in memory.
Expected<QByteArray, FormatError> write(const AttributedString& text, DocumentFormat format);
// With a page setup the package carries the document's paper, margins, running header and
// footer and page numbers; without one, US Letter with one-inch margins and no page numbers.
Expected<QByteArray, FormatError> writeDocX(const AttributedString& text,
                                            const std::optional<DocXPageSetup>& page = std::nullopt);
// A document's page setup as the DOCX writer takes it.
DocXPageSetup docxPageSetup(const PageConfiguration& configuration);

// A file's name without its last extension ("My Book.final.docx" gives "My Book.final"); a name
// whose only dot leads (".notes") is kept whole.
QString titleFromFileName(const QString& path);

} // namespace mirefell::documentcodec
