#include "services/import/DocumentImportService.h"

#include "platform/docx/DocXReader.h"
#include "platform/text/ContentType.h"
#include "platform/text/LegacyWordReader.h"
#include "platform/text/RtfReader.h"
#include "platform/text/TextEncodings.h"
#include "services/editor/PageBreakFormatter.h"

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

QString DocumentImportService::fallbackTitle(const QString& sourcePath)
{
    const QString name = QFileInfo(sourcePath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

Expected<WritingDocument, FormatError> DocumentImportService::importDocument(const QByteArray& data,
                                                                             const QString& sourcePath)
{
    WritingDocument document;
    std::optional<QString> readerTitle;
    const auto take = [&](auto&& result) -> std::optional<FormatError> {
        if (!result)
            return result.error();
        return std::nullopt;
    };

    switch (detectFileFormat(data, sourcePath)) {
    case DetectedFileFormat::docx: {
        auto text = DocXReader::read(data);
        if (auto error = take(text))
            return Unexpected(*error);
        document.content = *text;
        document.originalFormat = DocumentFormat::docx;
        document.wasImportedFromDocX = true;
        break;
    }
    case DetectedFileFormat::doc: {
        auto text = LegacyWordReader::read(data);
        if (auto error = take(text))
            return Unexpected(*error);
        document.content = *text;
        document.originalFormat = DocumentFormat::doc;
        document.wasImportedFromDocX = true;
        break;
    }
    case DetectedFileFormat::rtf: {
        auto text = RtfReader::read(data);
        if (auto error = take(text))
            return Unexpected(*error);
        document.content = *text;
        document.originalFormat = DocumentFormat::rtf;
        break;
    }
    case DetectedFileFormat::html: {
        auto result = readHTML(data);
        if (auto error = take(result))
            return Unexpected(*error);
        document.content = result->content;
        readerTitle = result->title;
        document.originalFormat = DocumentFormat::html;
        break;
    }
    case DetectedFileFormat::markdown: {
        auto result = readMarkdown(data);
        if (auto error = take(result))
            return Unexpected(*error);
        document.content = result->content;
        readerTitle = result->title;
        document.originalFormat = DocumentFormat::markdown;
        break;
    }
    case DetectedFileFormat::plainText: {
        auto text = decodePlainText(data);
        if (auto error = take(text))
            return Unexpected(*error);
        document.content = AttributedString(*text);
        document.originalFormat = DocumentFormat::plainText;
        break;
    }
    case DetectedFileFormat::unrecognized: {
        // Let the data say what it is: RTF if it reads as RTF, else text if it decodes.
        if (auto rtf = RtfReader::read(data)) {
            document.content = *rtf;
        } else {
            auto text = decodePlainText(data);
            if (auto error = take(text))
                return Unexpected(*error);
            document.content = AttributedString(*text);
        }
        document.originalFormat = DocumentFormat::rtf;
        break;
    }
    }

    PageBreakFormatter::normalizeMarkers(document.content);
    const QString trimmed = readerTitle ? readerTitle->trimmed() : QString();
    document.title = trimmed.isEmpty() ? fallbackTitle(sourcePath) : trimmed;
    document.needsInitialSave = false;
    return document;
}

} // namespace mirefell
