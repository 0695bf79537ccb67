#include "models/writing/WritingDocument.h"

#include "models/writing/DocumentCodec.h"
#include "platform/text/ContentType.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace mirefell {

WritingDocument::WritingDocument(AttributedString text, QString documentTitle)
    : title(std::move(documentTitle)), content(std::move(text))
{
}

QStringList WritingDocument::readableContentTypes()
{
    return {contentTypes::rtf, contentTypes::docx, contentTypes::doc, contentTypes::html,
            contentTypes::markdown, contentTypes::plainText, contentTypes::text};
}

Expected<WritingDocument, FormatError> WritingDocument::read(const ReadConfiguration& configuration)
{
    if (!configuration.contents)
        return Unexpected(FormatError::fileReadCorruptFile());
    const QString& type = configuration.contentType;

    // Each format is decided by its own type first. RTF is text too, so it is tested before
    // the plain-text step, and read by the RTF reader rather than as plain text.
    DocumentFormat format = DocumentFormat::rtf;
    if (contentTypes::conforms(type, contentTypes::docx))
        format = DocumentFormat::docx;
    else if (contentTypes::conforms(type, contentTypes::doc))
        format = DocumentFormat::doc;
    else if (contentTypes::conforms(type, contentTypes::rtf))
        format = DocumentFormat::rtf;
    else if (contentTypes::conforms(type, contentTypes::markdown))
        format = DocumentFormat::markdown;
    else if (contentTypes::conforms(type, contentTypes::html))
        format = DocumentFormat::html;
    else if (contentTypes::conforms(type, contentTypes::plainText) || contentTypes::conforms(type, contentTypes::text))
        format = DocumentFormat::plainText;

    auto read = documentcodec::read(*configuration.contents, format);
    if (!read)
        return Unexpected(read.error());
    WritingDocument document;
    document.content = std::move(read->content);
    if (read->title) {
        const QString trimmed = read->title->trimmed();
        if (!trimmed.isEmpty())
            document.title = trimmed;
    }
    document.originalFormat = format;
    if (format == DocumentFormat::docx || format == DocumentFormat::doc) {
        document.wasImportedFromDocX = true;
        document.needsInitialSave = true;
    }
    return document;
}

Expected<QByteArray, FormatError> WritingDocument::serializeContent(const std::optional<AttributedString>& given) const
{
    return documentcodec::write(given ? *given : content, originalFormat);
}

Expected<QByteArray, FormatError> WritingDocument::exportAsDocX(const std::optional<AttributedString>& given) const
{
    return documentcodec::writeDocX(given ? *given : content);
}

QString WritingDocument::normalizedAIContextText(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\x{00A0}]+"));
    static const QRegularExpression blankLines(QStringLiteral("\\n{3,}"));
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    s.replace(blanks, QStringLiteral(" "));
    s.replace(blankLines, QStringLiteral("\n\n"));
    return s.trimmed();
}

QString WritingDocument::aiContextFingerprint(const QString& text)
{
    const QString normalized = normalizedAIContextText(text);
    if (normalized.isEmpty())
        return QString();
    return QString::fromLatin1(
        QCryptographicHash::hash(normalized.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString WritingDocument::aiContextPreview(const AttributedString& text, int limit)
{
    if (limit < 1 || text.isEmpty())
        return QString();
    return text.string().left(std::min(limit, text.length()));
}

QString WritingDocument::aiContextPreview(int limit) const
{
    return aiContextPreview(content, limit);
}

QString WritingDocument::aiChatContextTransferText(const AttributedString& text, int limit)
{
    return aiContextPreview(text, limit);
}

QString WritingDocument::aiChatContextTransferText(int limit) const
{
    return aiChatContextTransferText(content, limit);
}

} // namespace mirefell
