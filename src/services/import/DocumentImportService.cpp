#include "services/import/DocumentImportService.h"

#include "models/writing/DocumentCodec.h"
#include "platform/docx/ZipPackage.h"
#include "platform/text/ContentType.h"
#include "platform/text/TextEncodings.h"
#include "services/editor/PageBreakFormatter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>

namespace mirefell {

QString DocumentImportService::markdownType()
{
    static const QString type = QMimeDatabase().mimeTypeForName(QStringLiteral("text/markdown")).isValid()
        ? contentTypes::markdown
        : contentTypes::plainText;
    return type;
}

DocumentImportService::DetectedFileFormat DocumentImportService::detectFileFormat(const QByteArray& data,
                                                                                  const QString& sourcePath)
{
    if (data.size() >= 4 && data.startsWith("PK"))
        return DetectedFileFormat::docx;
    if (data.size() >= 4 && data.startsWith("\xD0\xCF\x11\xE0"))
        return DetectedFileFormat::doc;
    if (data.size() >= 5 && data.startsWith("{\\rtf"))
        return DetectedFileFormat::rtf;
    if (const auto prefix = encodings::decodeUtf8Strict(data.left(512))) {
        const QString lower = prefix->toLower();
        if (lower.contains(QStringLiteral("<html")) || lower.contains(QStringLiteral("<!doctype html")))
            return DetectedFileFormat::html;
    }
    // The content type the system reports for the file, from its name.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(sourcePath, QMimeDatabase::MatchExtension);
    const QString type = mime.isValid() && !mime.isDefault() ? contentTypes::forMimeType(mime.name()) : QString();
    if (!type.isEmpty()) {
        if (contentTypes::conforms(type, contentTypes::html))
            return DetectedFileFormat::html;
        if (contentTypes::conforms(type, markdownType()))
            return DetectedFileFormat::markdown;
        if (contentTypes::conforms(type, contentTypes::plainText) || contentTypes::conforms(type, contentTypes::text))
            return DetectedFileFormat::plainText;
    }
    const QString extension = QFileInfo(sourcePath).suffix().toLower();
    if (extension == u"html" || extension == u"htm" || extension == u"xhtml")
        return DetectedFileFormat::html;
    if (extension == u"md" || extension == u"markdown" || extension == u"mdown" || extension == u"mkd")
        return DetectedFileFormat::markdown;
    if (extension == u"txt" || extension == u"text")
        return DetectedFileFormat::plainText;
    return DetectedFileFormat::unrecognized;
}

namespace {

// An ePUB book is a ZIP archive too: named .epub, or holding the "mimetype" entry that says so.
bool isEpub(const QByteArray& data, const QString& sourcePath)
{
    if (QFileInfo(sourcePath).suffix().compare(QLatin1String("epub"), Qt::CaseInsensitive) == 0)
        return true;
    const auto archive = ZipReader::open(data);
    const auto entry = archive ? archive->entry(QStringLiteral("mimetype")) : std::nullopt;
    if (!entry)
        return false;
    QByteArray type;
    archive->extract(*entry, 64, [&type](const char* bytes, qint64 size) {
        type.append(bytes, qsizetype(size));
        return type.size() <= 64;
    });
    return type.trimmed() == "application/epub+zip";
}

} // namespace

QString DocumentImportService::fallbackTitle(const QString& sourcePath)
{
    return documentcodec::titleFromFileName(sourcePath);
}

Expected<WritingDocument, FormatError> DocumentImportService::importDocument(const QByteArray& data,
                                                                             const QString& sourcePath)
{
    WritingDocument document;
    std::optional<QString> readerTitle;
    const auto detected = detectFileFormat(data, sourcePath);
    if (detected == DetectedFileFormat::docx && isEpub(data, sourcePath))
        return Unexpected(FormatError{
            QStringLiteral("DocumentImportService"), FormatError::fileReadCorruptFileCode,
            QCoreApplication::translate("DocumentImportService",
                                        "This is an ePUB book, a format Mirefell does not import. Open it in an "
                                        "e-book editor and save it as DOCX, RTF, HTML, Markdown or plain text, then "
                                        "import that file.")});
    if (detected == DetectedFileFormat::unrecognized) {
        // Let the data say what it is: RTF if it reads as RTF, else text if it decodes.
        auto text = documentcodec::readText(data, DocumentFormat::rtf);
        if (!text)
            text = documentcodec::readText(data, DocumentFormat::plainText);
        if (!text)
            return Unexpected(text.error());
        document.content = *text;
        document.originalFormat = DocumentFormat::rtf;
    } else {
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
        auto read = documentcodec::read(data, format);
        if (!read)
            return Unexpected(read.error());
        document.content = std::move(read->content);
        readerTitle = std::move(read->title);
        document.originalFormat = format;
        document.wasImportedFromDocX = format == DocumentFormat::docx || format == DocumentFormat::doc;
    }

    PageBreakFormatter::normalizeMarkers(document.content);
    const QString trimmed = readerTitle ? readerTitle->trimmed() : QString();
    document.title = trimmed.isEmpty() ? fallbackTitle(sourcePath) : trimmed;
    document.needsInitialSave = false;
    return document;
}

} // namespace mirefell
