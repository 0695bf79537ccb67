/*
 * Answers what the export sheet and the file writers need to know about a format. Identity, label
 * and symbol come from the enum's table through the shared enum helpers, while descriptions and
 * file properties come from switches over the enum. The functions keep no state, so they may be
 * called in any order. Formats can share an extension or a MIME type, so neither identifies a
 * format the way its id does. The one reverse lookup by extension therefore goes through the
 * formats in table order and takes the first match.
 */
#include "services/export/DocumentExportFormat.h"

#include <QCoreApplication>

namespace mirefell::exportformat {

std::vector<DocumentExportFormat> allCases()
{
    // The qualifier is needed: inside this namespace the plain name finds the function being
    // defined, which is no template.
    return mirefell::allCases<DocumentExportFormat>();
}

QString id(DocumentExportFormat format)
{
    // The raw value is not the label: the audiobook's id is "Audiobook", while its display name is
    // "Audiobook (.m4b)". Ids that have been stored stop resolving through fromId if the raw text
    // in the table changes.
    return toRaw(format);
}

std::optional<DocumentExportFormat> fromId(const QString& raw)
{
    return fromRaw<DocumentExportFormat>(raw);
}

QString displayName(DocumentExportFormat format)
{
    // Qualified for the same reason as in allCases; the plain name would find this function as
    // well and could call itself.
    return mirefell::displayName(format);
}

QString icon(DocumentExportFormat format)
{
    return symbolName(format);
}

QString description(DocumentExportFormat format)
{
    const char* text = "";
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when a format is added.
    switch (format) {
    case DocumentExportFormat::epub: text = "E-book format for Kindle, Apple Books, etc."; break;
    case DocumentExportFormat::pdf: text = "Universal document format"; break;
    case DocumentExportFormat::docx: text = "Microsoft Word compatible"; break;
    case DocumentExportFormat::submissionManuscript:
        text = "Submission-ready DOCX with title page and manuscript formatting";
        break;
    case DocumentExportFormat::html: text = "Web page format"; break;
    case DocumentExportFormat::markdown: text = "Plain text with formatting"; break;
    case DocumentExportFormat::plainText: text = "Unformatted text only"; break;
    case DocumentExportFormat::rtf: text = "Rich text with basic formatting"; break;
    case DocumentExportFormat::finalDraft: text = "Professional screenplay format compatible with Final Draft"; break;
    case DocumentExportFormat::audioNarration: text = "General narration audio for sharing and playback"; break;
    case DocumentExportFormat::audiobook: text = "Audiobook-oriented audio for Apple Books import"; break;
    }
    // The English text is itself the lookup key within this context, so rewording a description
    // above also detaches it from its existing translations.
    return QCoreApplication::translate("DocumentExportFormat", text);
}

QString fileExtension(DocumentExportFormat format)
{
    switch (format) {
    case DocumentExportFormat::epub: return QStringLiteral("epub");
    case DocumentExportFormat::pdf: return QStringLiteral("pdf");
    case DocumentExportFormat::docx:
    case DocumentExportFormat::submissionManuscript: return QStringLiteral("docx");
    case DocumentExportFormat::html: return QStringLiteral("html");
    case DocumentExportFormat::markdown: return QStringLiteral("md");
    case DocumentExportFormat::plainText: return QStringLiteral("txt");
    case DocumentExportFormat::rtf: return QStringLiteral("rtf");
    case DocumentExportFormat::finalDraft: return QStringLiteral("fdx");
    case DocumentExportFormat::audioNarration: return QStringLiteral("m4a");
    case DocumentExportFormat::audiobook: return QStringLiteral("m4b");
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return {};
}

QString mimeType(DocumentExportFormat format)
{
    switch (format) {
    case DocumentExportFormat::epub: return QStringLiteral("application/epub+zip");
    case DocumentExportFormat::pdf: return QStringLiteral("application/pdf");
    case DocumentExportFormat::docx:
    case DocumentExportFormat::submissionManuscript:
        return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    case DocumentExportFormat::html: return QStringLiteral("text/html");
    case DocumentExportFormat::markdown: return QStringLiteral("text/markdown");
    case DocumentExportFormat::plainText: return QStringLiteral("text/plain");
    case DocumentExportFormat::rtf: return QStringLiteral("text/rtf");
    case DocumentExportFormat::finalDraft: return QStringLiteral("application/x-finaldraft+xml");
    // Both audio formats are MPEG-4 containers and share this type; their extension and content
    // type tell them apart.
    case DocumentExportFormat::audioNarration:
    case DocumentExportFormat::audiobook: return QStringLiteral("audio/mp4");
    }
    return {};
}

QString utType(DocumentExportFormat format)
{
    switch (format) {
    case DocumentExportFormat::epub: return QStringLiteral("org.idpf.epub-container");
    case DocumentExportFormat::pdf: return QStringLiteral("com.adobe.pdf");
    case DocumentExportFormat::docx:
    case DocumentExportFormat::submissionManuscript: return QStringLiteral("org.openxmlformats.wordprocessingml.document");
    case DocumentExportFormat::html: return QStringLiteral("public.html");
    case DocumentExportFormat::markdown: return QStringLiteral("net.daringfireball.markdown");
    case DocumentExportFormat::plainText: return QStringLiteral("public.plain-text");
    case DocumentExportFormat::rtf: return QStringLiteral("public.rtf");
    case DocumentExportFormat::finalDraft: return QStringLiteral("com.finaldraft.fdx");
    case DocumentExportFormat::audioNarration: return QStringLiteral("public.mpeg-4-audio");
    case DocumentExportFormat::audiobook: return QStringLiteral("com.apple.protected-mpeg-4-audio-b");
    }
    return {};
}

bool isAudio(DocumentExportFormat format)
{
    return format == DocumentExportFormat::audioNarration || format == DocumentExportFormat::audiobook;
}

// Case is ignored by lowering the input, since the extensions above are all lower case. "DOCX"
// becomes "docx" and gives the Word format, because the submission manuscript with the same
// extension comes later in the table. ".docx" with its dot matches nothing and gives nullopt.
std::optional<DocumentExportFormat> forFileExtension(const QString& extension)
{
    const QString wanted = extension.toLower();
    for (DocumentExportFormat format : allCases())
        if (fileExtension(format) == wanted)
            return format;
    return std::nullopt;
}

} // namespace mirefell::exportformat
