#pragma once
// A document file's content by its format, apart from any library state: reading the bytes
// (or taking them from a read made ahead), decoding them with the format's reader, reading
// many files at once on the thread pool, and encoding a document in its saved format off the
// GUI thread.

#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "services/library/LibraryRecords.h"

#include <QFuture>
#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace mirefell {

class FileCoordinator;
class LibraryFiles;

// A file read, and where its format allows decoded, before it was needed.
struct PrefetchedDocumentFile {
    Expected<QByteArray, LibraryError> bytes;
    std::optional<Expected<AttributedString, FormatError>> content; // decoded off the GUI thread
    DocumentFormat format = DocumentFormat::rtf;
};
// Keyed by the file's clean path.
using PrefetchedDocumentFiles = QHash<QString, PrefetchedDocumentFile>;

// Whether the format's reader uses no GUI objects, so its decoding may run on any thread.
bool decodesOffTheGuiThread(DocumentFormat format);
// The words of a stored file as plain text, read without any GUI object, so on any thread: the
// formats' own readers where they allow it, the text runs of a DOCX package, the text of HTML
// and Markdown between their tags. None when the bytes cannot be read as the format. Enough to
// count and preview a document, not to edit it.
std::optional<QString> plainTextOffTheGuiThread(const QByteArray& bytes, DocumentFormat format);
// The format a file's extension names.
DocumentFormat documentFormatOfFile(const QString& path);

// Reads every file (path and format) on the thread pool and waits for all of them.
PrefetchedDocumentFiles prefetchDocumentFiles(FileCoordinator& coordinator,
                                              const std::vector<std::pair<QString, DocumentFormat>>& files);
// The file's bytes: the prefetched read of the path when there is one, else a coordinated read.
Expected<QByteArray, LibraryError> readDocumentBytes(const LibraryFiles& files, const QString& path,
                                                     const PrefetchedDocumentFiles& prefetched = {});
// The text of `bytes` read as `format` (a .doc file that holds RTF reads as RTF); the
// prefetched decoding of the same bytes and format when there is one.
Expected<AttributedString, FormatError> decodeDocumentBytes(const QString& path, const QByteArray& bytes,
                                                            DocumentFormat format,
                                                            const PrefetchedDocumentFiles& prefetched = {});

// Encodes a copy of the document's text in its saved format on the thread pool.
QFuture<Expected<QByteArray, FormatError>> encodeInBackground(const WritingDocument& document);

} // namespace mirefell
