/*
 * Maps each document format to its stored name, file extension and content type, and maps names
 * and extensions back. A new format needs an entry in the three switches and in the list inside
 * fromRaw(). Stored names are matched strictly, extensions loosely, with RTF as the answer for
 * what is not recognised.
 */
#include "models/writing/DocumentFormat.h"

#include "platform/text/ContentType.h"

namespace mirefell {

QString toRaw(DocumentFormat format)
{
    switch (format) {
    case DocumentFormat::docx: return QStringLiteral("docx");
    case DocumentFormat::doc: return QStringLiteral("doc");
    case DocumentFormat::rtf: return QStringLiteral("rtf");
    case DocumentFormat::html: return QStringLiteral("html");
    case DocumentFormat::markdown: return QStringLiteral("markdown");
    case DocumentFormat::plainText: return QStringLiteral("plainText");
    }
    // Reached only by a value that is none of the enumerators, such as one cast from a stray
    // integer.
    return QStringLiteral("rtf");
}

std::optional<DocumentFormat> fromRaw(const QString& raw)
{
    // Comparing with toRaw() keeps both directions on one set of spellings. The match is
    // case-sensitive: "plainText" is found, "plaintext" is not.
    for (DocumentFormat f : {DocumentFormat::docx, DocumentFormat::doc, DocumentFormat::rtf,
                             DocumentFormat::html, DocumentFormat::markdown, DocumentFormat::plainText}) {
        if (toRaw(f) == raw)
            return f;
    }
    return std::nullopt;
}

QString fileExtension(DocumentFormat format)
{
    switch (format) {
    case DocumentFormat::docx: return QStringLiteral("docx");
    case DocumentFormat::doc: return QStringLiteral("doc");
    case DocumentFormat::rtf: return QStringLiteral("rtf");
    case DocumentFormat::html: return QStringLiteral("html");
    // Here the extension differs from the raw name "markdown", so the two texts cannot stand in
    // for each other.
    case DocumentFormat::markdown: return QStringLiteral("md");
    case DocumentFormat::plainText: return QStringLiteral("txt");
    }
    return QStringLiteral("rtf");
}

QString utType(DocumentFormat format)
{
    switch (format) {
    case DocumentFormat::docx: return contentTypes::docx;
    case DocumentFormat::doc: return contentTypes::doc;
    case DocumentFormat::rtf: return contentTypes::rtf;
    case DocumentFormat::html: return contentTypes::html;
    case DocumentFormat::markdown: return contentTypes::markdown;
    case DocumentFormat::plainText: return contentTypes::plainText;
    }
    return contentTypes::rtf;
}

DocumentFormat documentFormatForFileExtension(const QString& extension)
{
    // The extension must come without its dot: ".docx" matches nothing below and would give RTF.
    const QString e = extension.toLower();
    if (e == u"docx") return DocumentFormat::docx;
    if (e == u"doc") return DocumentFormat::doc;
    if (e == u"html" || e == u"htm") return DocumentFormat::html;
    if (e == u"md" || e == u"markdown") return DocumentFormat::markdown;
    if (e == u"txt" || e == u"plaintext" || e == u"plaintextdocument") return DocumentFormat::plainText;
    return DocumentFormat::rtf;
}

DocumentFormat savedFormat(DocumentFormat format)
{
    return format == DocumentFormat::doc ? DocumentFormat::rtf : format;
}

} // namespace mirefell
