/*
 * Turns the bytes and path of a file into a WritingDocument, together with the bytes to store as
 * its first file. importFile does the work: it asks detectFileFormat for the kind, runs the reader
 * for that kind, marks the page breaks and settles the title, while importDocument passes on only
 * the document. Detection trusts signatures in the bytes first, then the content type belonging to
 * the name, and last a fixed list of extensions. A Word or RTF file with a misleading extension is
 * therefore still read by what it holds.
 */
#include "services/import/DocumentImportService.h"

#include "models/writing/DocumentCodec.h"
#include "platform/text/ContentType.h"
#include "platform/text/LegacyWordReader.h"
#include "platform/text/RtfReader.h"
#include "platform/text/TextEncodings.h"
#include "services/editor/PageBreakFormatter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>

namespace mirefell {

QString DocumentImportService::markdownType()
{
    // Looked up on the first call only and kept for the life of the process.
    static const QString type = QMimeDatabase().mimeTypeForName(QStringLiteral("text/markdown")).isValid()
        ? contentTypes::markdown
        : contentTypes::plainText;
    return type;
}

DocumentImportService::DetectedFileFormat DocumentImportService::detectFileFormat(const QByteArray& data,
                                                                                  const QString& sourcePath)
{
    // A docx file is a ZIP package. Only the ZIP signature is tested here, so what the package
    // holds is first looked at by the reader.
    if (data.size() >= 4 && data.startsWith("PK"))
        return DetectedFileFormat::docx;
    if (data.size() >= 4 && data.startsWith("\xD0\xCF\x11\xE0"))
        return DetectedFileFormat::doc;
    if (data.size() >= 5 && data.startsWith("{\\rtf"))
        return DetectedFileFormat::rtf;
    // Only the first 512 bytes are searched, so markup further down does not make a file HTML.
    // When this prefix does not decode as UTF-8 the test is skipped and the file's name decides.
    if (const auto prefix = encodings::decodeUtf8Strict(data.left(512))) {
        const QString lower = prefix->toLower();
        if (lower.contains(QStringLiteral("<html")) || lower.contains(QStringLiteral("<!doctype html")))
            return DetectedFileFormat::html;
    }
    // The content type the system reports for the file, from its name.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(sourcePath, QMimeDatabase::MatchExtension);
    // For a name it does not know the database answers with its default type, which says nothing
    // about the content. It is turned into an empty type so that the extension list below gets its
    // turn.
    const QString type = mime.isValid() && !mime.isDefault() ? contentTypes::forMimeType(mime.name()) : QString();
    if (!type.isEmpty()) {
        // HTML and Markdown come before the general text types, because a type that also conforms
        // to plain text would otherwise be caught there and lose its own reader.
        if (contentTypes::conforms(type, contentTypes::html))
            return DetectedFileFormat::html;
        if (contentTypes::conforms(type, markdownType()))
            return DetectedFileFormat::markdown;
        if (contentTypes::conforms(type, contentTypes::plainText) || contentTypes::conforms(type, contentTypes::text))
            return DetectedFileFormat::plainText;
    }
    // Reached when the system gave no type or none of those above. Only the part after the last
    // dot counts: "notes.v2.MD" gives "md" and so Markdown.
    const QString extension = QFileInfo(sourcePath).suffix().toLower();
    if (extension == u"html" || extension == u"htm" || extension == u"xhtml")
        return DetectedFileFormat::html;
    if (extension == u"md" || extension == u"markdown" || extension == u"mdown" || extension == u"mkd")
        return DetectedFileFormat::markdown;
    if (extension == u"txt" || extension == u"text")
        return DetectedFileFormat::plainText;
    return DetectedFileFormat::unrecognized;
}

QString DocumentImportService::fallbackTitle(const QString& sourcePath)
{
    return documentcodec::titleFromFileName(sourcePath);
}

FormatError DocumentImportService::unrecognizedKindError()
{
    return {QStringLiteral("DocumentImportService"), FormatError::fileReadCorruptFileCode,
            QCoreApplication::translate("DocumentImportService",
                                        "Mirefell can’t read this file: it is not a Word, RTF, HTML, Markdown or text "
                                        "file, or it is damaged.")};
}

Expected<WritingDocument, FormatError> DocumentImportService::importDocument(const QByteArray& data,
                                                                             const QString& sourcePath)
{
    auto imported = importFile(data, sourcePath);
    if (!imported)
        return Unexpected(imported.error());
    return std::move(imported->document);
}

// Each failure returns at once, so the caller gets either a complete import or an error.
// storedData starts as the file's own bytes and is replaced only when text of an unrecognised kind
// is rewritten as RTF.
Expected<DocumentImportService::ImportedFile, FormatError> DocumentImportService::importFile(const QByteArray& data,
                                                                                            const QString& sourcePath)
{
    ImportedFile imported;
    WritingDocument& document = imported.document;
    imported.storedData = data;
    std::optional<QString> readerTitle;
    const auto detected = detectFileFormat(data, sourcePath);
    if (detected == DetectedFileFormat::unrecognized) {
        // Let the data say what it is: RTF if it reads as RTF, else text if it decodes. Either way
        // the draft is an RTF document, so text is stored as RTF: its own bytes would not read
        // back as RTF after a restart.
        document.originalFormat = DocumentFormat::rtf;
        // RTF has to be tried before text: its source is itself readable text and would otherwise
        // be imported with its control words showing.
        if (auto rtf = RtfReader::read(data)) {
            document.content = std::move(*rtf);
        } else if (auto text = documentcodec::readText(data, DocumentFormat::plainText)) {
            document.content = std::move(*text);
            // The markers must be in place before the text is written as RTF, because the later
            // call changes only document.content and not the bytes produced here.
            PageBreakFormatter::normalizeMarkers(document.content);
            auto written = documentcodec::write(document.content, DocumentFormat::rtf);
            if (!written)
                return Unexpected(written.error());
            imported.storedData = std::move(*written);
        } else {
            return Unexpected(unrecognizedKindError());
        }
    } else {
        // Every enumerator is listed and there is no default, so a compiler can warn when a new
        // kind is added. The unrecognised kind was handled above and does not reach this switch.
        const DocumentFormat format = [detected] {
            switch (detected) {
            case DetectedFileFormat::docx: return DocumentFormat::docx;
            case DetectedFileFormat::doc: return DocumentFormat::doc;
            case DetectedFileFormat::html: return DocumentFormat::html;
            case DetectedFileFormat::markdown: return DocumentFormat::markdown;
            case DetectedFileFormat::plainText: return DocumentFormat::plainText;
            case DetectedFileFormat::rtf:
            case DetectedFileFormat::unrecognized: break;
            }
            return DocumentFormat::rtf;
        }();
        if (format == DocumentFormat::doc) {
            // A compound file: never RTF, so the legacy Word reader, which says whether it read
            // the formatting.
            auto read = LegacyWordReader::readReporting(data);
            if (!read)
                return Unexpected(read.error());
            // No title is taken from this reader, so a doc file is named after its file.
            document.content = std::move(read->text);
        } else {
            auto read = documentcodec::read(data, format);
            if (!read)
                return Unexpected(read.error());
            document.content = std::move(read->content);
            readerTitle = std::move(read->title);
        }
        document.originalFormat = format;
        // Set for both Word formats, the older doc included, whatever the field's name suggests.
        document.wasImportedFromDocX = format == DocumentFormat::docx || format == DocumentFormat::doc;
    }

    // Text of an unrecognised kind passes through here a second time, so normalizeMarkers has to
    // leave text it has already treated unchanged.
    PageBreakFormatter::normalizeMarkers(document.content);
    // A title of nothing but blanks counts as no title: "   " trims to an empty string, and
    // "draft.html" is then titled "draft".
    const QString trimmed = readerTitle ? readerTitle->trimmed() : QString();
    document.title = trimmed.isEmpty() ? fallbackTitle(sourcePath) : trimmed;
    document.needsInitialSave = false;
    return imported;
}

} // namespace mirefell
