#include "models/writing/WritingDocument.h"

#include "platform/docx/DocXAttachmentPostProcessor.h"
#include "platform/docx/DocXParagraphSpacingPostProcessor.h"
#include "platform/docx/DocXReader.h"
#include "platform/docx/DocXWriter.h"
#include "platform/text/ContentType.h"
#include "platform/text/TextAttributeKeys.h"
#include "platform/text/HtmlFormat.h"
#include "platform/text/LegacyWordReader.h"
#include "platform/text/MarkdownFormat.h"
#include "platform/text/PlainTextFormat.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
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
    const QByteArray& data = *configuration.contents;
    const QString& type = configuration.contentType;

    WritingDocument document;
    const auto titled = [&document](const std::optional<QString>& title) {
        if (title) {
            const QString trimmed = title->trimmed();
            if (!trimmed.isEmpty())
                document.title = trimmed;
        }
    };

    // Each format is decided by its own type first. RTF is text too, so it is tested before
    // the plain-text step, and read by the RTF reader rather than as plain text.
    if (contentTypes::conforms(type, contentTypes::docx)) {
        auto text = DocXReader::read(data);
        if (!text)
            return Unexpected(text.error());
        document.content = *text;
        document.originalFormat = DocumentFormat::docx;
        document.wasImportedFromDocX = true;
        document.needsInitialSave = true;
    } else if (contentTypes::conforms(type, contentTypes::doc)) {
        auto text = LegacyWordReader::read(data);
        if (!text)
            return Unexpected(text.error());
        document.content = *text;
        document.originalFormat = DocumentFormat::doc;
        document.wasImportedFromDocX = true;
        document.needsInitialSave = true;
    } else if (contentTypes::conforms(type, contentTypes::rtf)) {
        auto text = RtfReader::read(data);
        if (!text)
            return Unexpected(text.error());
        document.content = *text;
        document.originalFormat = DocumentFormat::rtf;
    } else if (contentTypes::conforms(type, contentTypes::markdown)) {
        auto result = MarkdownFormat::read(data);
        if (!result)
            return Unexpected(result.error());
        document.content = result->content;
        titled(result->title);
        document.originalFormat = DocumentFormat::markdown;
    } else if (contentTypes::conforms(type, contentTypes::html)) {
        auto result = HtmlFormat::read(data);
        if (!result)
            return Unexpected(result.error());
        document.content = result->content;
        titled(result->title);
        document.originalFormat = DocumentFormat::html;
    } else if (contentTypes::conforms(type, contentTypes::plainText)
               || contentTypes::conforms(type, contentTypes::text)) {
        auto text = PlainTextFormat::decode(data);
        if (!text)
            return Unexpected(text.error());
        document.content = AttributedString(*text);
        document.originalFormat = DocumentFormat::plainText;
    } else {
        auto text = RtfReader::read(data);
        if (!text)
            return Unexpected(text.error());
        document.content = *text;
        document.originalFormat = DocumentFormat::rtf;
    }
    return document;
}

Expected<QByteArray, FormatError> WritingDocument::serializeContent(const std::optional<AttributedString>& given) const
{
    const AttributedString& text = given ? *given : content;
    switch (originalFormat) {
    case DocumentFormat::docx:
        return exportAsDocX(text);
    case DocumentFormat::doc:
    case DocumentFormat::rtf:
        return RtfWriter::write(text);
    case DocumentFormat::html:
        return HtmlFormat::serialize(text);
    case DocumentFormat::markdown:
        return MarkdownFormat::serialize(text);
    case DocumentFormat::plainText:
        return PlainTextFormat::serialize(text);
    }
    return RtfWriter::write(text);
}

Expected<QByteArray, FormatError> WritingDocument::exportAsDocX(const std::optional<AttributedString>& given) const
{
    const AttributedString& source = given ? *given : content;

    // The writer's file lives under a fresh name in the temporary folder and is removed on
    // every way out, whatever happens; the author's own files are never touched here.
    const QString temporaryPath = QDir(QDir::tempPath()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                                                  + QStringLiteral(".docx"));
    struct RemoveOnExit {
        QString path;
        ~RemoveOnExit() { QFile::remove(path); }
    } removeOnExit{temporaryPath};

    auto input = DocXAttachmentPostProcessor::writerInput(source);
    if (!input)
        return Unexpected(input.error());
    // Page breaks reach the package only as paragraph flags (set from the source below).
    AttributedString writerText = *input;
    for (int i = writerText.length() - 1; i >= 0; --i) {
        if (writerText.string().at(i) == QChar(0x0C)
            || writerText.attributes(i).value(attributeKeys::manualPageBreak).toString() == attributeKeys::manualPageBreakValue)
            writerText.deleteCharacters({i, 1});
    }

    auto written = DocXWriter::write(writerText);
    if (!written)
        return Unexpected(written.error());
    const auto fileError = [](const QFile& file) {
        return FormatError{QStringLiteral("File"), int(file.error()), file.errorString()};
    };
    QByteArray bytes;
    {
        QFile file(temporaryPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(*written) != written->size())
            return Unexpected(fileError(file));
        file.close();
        if (!file.open(QIODevice::ReadOnly))
            return Unexpected(fileError(file));
        bytes = file.readAll();
    }
    auto spaced = DocXParagraphSpacingPostProcessor::apply(bytes, source);
    if (!spaced)
        return Unexpected(spaced.error());
    return DocXAttachmentPostProcessor::apply(*spaced, source);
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
