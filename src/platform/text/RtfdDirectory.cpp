/*
 * Converts between attributed text and a set of named files held in memory. When writing,
 * RtfWriter asks for a name at each attachment, and the same callback stores the bytes under that
 * name, so the RTF and the map agree. When reading, RtfReader passes those names back and they are
 * looked up in the map.
 */
#include "platform/text/RtfdDirectory.h"

#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"

#include <QFileInfo>
#include <QSet>

namespace mirefell {

namespace {

// A name the RTF can carry and a file system accepts as it is.
bool isPlainFileName(const QString& name)
{
    // The reader trims white space from names, so one with a space at either end would not be
    // found again. The text file's own name is refused in any letter case.
    if (name.isEmpty() || name.size() > 200 || name == QLatin1String(".") || name == QLatin1String("..")
        || name.trimmed() != name || name.compare(RtfdDirectory::textFileName, Qt::CaseInsensitive) == 0)
        return false;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'/' || c == u'\\' || c == u':' || c == u'{'
            || c == u'}' || c.category() == QChar::Other_Format || c.isSurrogate())
            return false;
    }
    return true;
}

QString extensionFor(const TextAttachment& attachment)
{
    const QString type = attachment.fileType.toLower();
    if (type == QLatin1String("jpeg") || type == QLatin1String("jpg"))
        return QStringLiteral("jpeg");
    // The type becomes part of a file name, so it must pass the same test. One with a dot, such as
    // "public.tiff", falls back to "png".
    if (!type.isEmpty() && isPlainFileName(type) && !type.contains(u'.'))
        return type;
    return QStringLiteral("png");
}

} // namespace

RtfdDirectory RtfdDirectory::of(const AttributedString& text)
{
    RtfdDirectory directory;
    QSet<QString> taken; // compared without letter case, as many file systems do
    taken.insert(textFileName.toLower());
    const auto nameFor = [&](int, const TextAttachment& attachment) {
        QString base;
        QString extension;
        if (isPlainFileName(attachment.fileName)) {
            // Splits at the last dot, so a number goes before the final suffix: "a.tar.gz" becomes
            // "a.tar 2.gz". A name like ".png" has an empty base and is replaced by "Attachment".
            const QFileInfo info(attachment.fileName);
            base = info.completeBaseName();
            extension = info.suffix();
        }
        if (base.isEmpty()) {
            base = QStringLiteral("Attachment");
            extension = extensionFor(attachment);
        }
        const auto compose = [&](int number) {
            QString name = number > 1 ? base + u' ' + QString::number(number) : base;
            return extension.isEmpty() ? name : name + u'.' + extension;
        };
        QString name = compose(1);
        // Three unnamed PNG pictures become "Attachment.png", "Attachment 2.png" and "Attachment
        // 3.png".
        for (int number = 2; taken.contains(name.toLower()); ++number)
            name = compose(number);
        taken.insert(name.toLower());
        directory.files.emplace(name, attachment.data);
        return name;
    };
    // write() runs first, as an argument, and calls nameFor, which fills the map with attachments;
    // the text file is added after that.
    directory.files.emplace(textFileName, RtfWriter::write(text, nameFor));
    return directory;
}

qint64 RtfdDirectory::flattenedSize() const
{
    qint64 size = 16; // header and file count
    // Names count in UTF-8 bytes. A directory with just a 100-byte "TXT.rtf" gives 16 + 16 + 7 +
    // 100 = 139.
    for (const auto& [name, data] : files)
        size += 16 + name.toUtf8().size() + data.size();
    return size;
}

Expected<AttributedString, FormatError> RtfdDirectory::read() const
{
    const auto main = files.find(textFileName);
    if (main == files.end())
        return Unexpected(missingTextError());
    return RtfReader::read(main->second, [this](const QString& name) -> std::optional<QByteArray> {
        // The text file cannot serve as its own attachment. Names are only map keys here, never
        // paths on disk, and an unknown one makes the reader drop that attachment.
        if (name == textFileName)
            return std::nullopt;
        const auto it = files.find(name);
        if (it == files.end())
            return std::nullopt;
        return it->second;
    });
}

FormatError RtfdDirectory::missingTextError()
{
    return {QStringLiteral("RTFD"), 1, QStringLiteral("The rich text directory has no text file “TXT.rtf”.")};
}

} // namespace mirefell
