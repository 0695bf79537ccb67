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
    // One pass, the same as these steps in order: CR LF and then a lone CR become LF; a run of
    // spaces, tabs and no-break spaces becomes one space; three or more LF in a row become two;
    // the ends are trimmed. A whole manuscript is normalised on every change of the chat's draft.
    const qsizetype n = text.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    QString out(n, Qt::Uninitialized);
    char16_t* w = reinterpret_cast<char16_t*>(out.data());
    const char16_t* const begin = w;
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0'; };
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = in[i];
        if (c == u'\r' || c == u'\n') {
            int breaks = 0;
            while (i < n && (in[i] == u'\r' || in[i] == u'\n')) {
                i += in[i] == u'\r' && i + 1 < n && in[i + 1] == u'\n' ? 2 : 1;
                ++breaks;
            }
            *w++ = u'\n';
            if (breaks > 1)
                *w++ = u'\n';
        } else if (blank(c)) {
            while (i < n && blank(in[i]))
                ++i;
            *w++ = u' ';
        } else {
            *w++ = c;
            ++i;
        }
    }
    out.truncate(w - begin);
    return out.trimmed();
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
