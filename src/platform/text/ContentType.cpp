/*
 * Maps MIME type names onto the uniform content types and answers conformance by climbing a
 * child-to-parent table. The two functions share no state: the mapping relies on Qt's MIME
 * database, the conformance test only on the table.
 */
#include "platform/text/ContentType.h"

#include <QHash>
#include <QMimeDatabase>

namespace mirefell::contentTypes {

namespace {

// Each known type's direct parent; "public.text" and "public.data" are roots here.
const QHash<QString, QString>& parents()
{
    static const QHash<QString, QString> table = {
        {rtf, text},
        {html, text},
        {markdown, plainText},
        {plainText, text},
        {QStringLiteral("public.source-code"), plainText},
        {QStringLiteral("public.comma-separated-values-text"), text},
        {QStringLiteral("public.xml"), text},
    };
    return table;
}

} // namespace

QString forMimeType(const QString& mimeType)
{
    static const QMimeDatabase database;
    const QMimeType mime = database.mimeTypeForName(mimeType);
    if (!mime.isValid())
        return {};
    // HTML and Markdown also inherit text/plain in the MIME database, so these narrower tests must
    // precede it or both would come back as plainText.
    if (mime.inherits(QStringLiteral("text/html")))
        return html;
    if (mime.inherits(QStringLiteral("text/markdown")))
        return markdown;
    if (mime.inherits(QStringLiteral("application/rtf")) || mime.inherits(QStringLiteral("text/rtf")))
        return rtf;
    if (mime.inherits(QStringLiteral("text/plain")))
        return plainText;
    if (mime.name().startsWith(QStringLiteral("text/")))
        return text;
    if (mime.inherits(QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")))
        return docx;
    if (mime.inherits(QStringLiteral("application/msword")))
        return doc;
    // Known to the database but matched by nothing above, as image/png is; an unknown name gave an
    // empty string instead.
    return data;
}

bool conforms(const QString& type, const QString& parent)
{
    QString current = type;
    // Markdown against text climbs markdown, plainText, text and succeeds on the third pass. A
    // type without an entry, such as docx, conforms only to itself, and an empty type to nothing.
    // The guard ends the climb should the table ever contain a cycle.
    for (int guard = 0; guard < 8 && !current.isEmpty(); ++guard) {
        if (current == parent)
            return true;
        current = parents().value(current);
    }
    return false;
}

} // namespace mirefell::contentTypes
