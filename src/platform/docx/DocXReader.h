#pragma once
// DocXReader: the bytes of a Word document package (.docx) -> attributed text.
//
// Reads "word/document.xml" (required), "word/_rels/document.xml.rels" and "word/numbering.xml"
// (optional) and the image parts the relationships name (targets under "media/", read from "word/"); nothing else of the package is touched: no
// styles, document defaults or theme, so every formatting default is the parser's own. The file comes from outside, so every entry
// read is held to byte limits twice: against the sizes the archive declares, and against the
// bytes that actually arrive while the entry is decompressed in 16 KiB chunks, so an archive that
// lies about its sizes is stopped within one chunk of its limit. No XML entity is ever expanded.
// Every failure is a DocXError (DocXError.h); no partial result is returned.
//
// The archive is read from memory: nothing of a read is written to disk.

#include "platform/Expected.h"
#include "platform/docx/DocXError.h"
#include "platform/text/AttributedString.h"

#include <QByteArray>

namespace mirefell {

class DocXReader {
public:
    struct ImportLimits {
        qint64 maxArchiveBytes = 0;
        qint64 maxDocumentBytes = 0;
        qint64 maxAuxiliaryBytes = 0;
        qint64 maxSelectedBytes = 0;
        qint64 maxExpansionRatio = 0;

        static const ImportLimits safe;
    };

    struct SelectedEntryMetadata {
        QString path;
        qint64 compressedBytes = 0;
        qint64 declaredBytes = 0;
        qint64 maximumBytes = 0;
    };

    // The running account of one read: declared and extracted bytes of every selected entry.
    class ExtractionBudget {
    public:
        explicit ExtractionBudget(ImportLimits limits = ImportLimits::safe) : limits(limits) {}

        // Checks an entry's declared sizes and records its declared size; documentTooLarge
        // leaves the budget unchanged.
        Expected<void, FormatError> validateDeclared(const SelectedEntryMetadata& metadata);
        // Appends one decompressed chunk to `output` and counts it, or refuses it with
        // documentTooLarge and appends nothing.
        Expected<void, FormatError> append(const char* chunk, qint64 length, QByteArray& output,
                                           const SelectedEntryMetadata& metadata, qint64& extractedEntryBytes);

        ImportLimits limits;
        qint64 declaredSelectedBytes = 0;
        qint64 extractedSelectedBytes = 0;
    };

    static constexpr qint64 maxImageBytes = 16777216;
    static constexpr int maxImageRelationships = 127;
    static constexpr qint64 maxImagePixels = 64000000;
    static constexpr qint64 chunkBytes = 16384;

    static Expected<AttributedString, FormatError> read(const QByteArray& data);
    // The bytes of "word/document.xml" alone, held to the same limits as read(): for whoever
    // reads a package's text without its look (the library's word counts).
    static Expected<QByteArray, FormatError> readDocumentPart(const QByteArray& data);
    static Expected<void, FormatError> validateArchiveSize(qint64 bytes, const ImportLimits& limits);
};

} // namespace mirefell
