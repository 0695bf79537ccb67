/*
 * Unpacks a whole archive into a map held in memory, hands the map to a callback, and zips what
 * the callback leaves. The input bytes are never changed, so a failure at any step gives the
 * caller an error and no half-written package. write and utf8Text work on the same map and serve
 * code that already holds the parts.
 */
#include "platform/docx/DocXPackage.h"

#include "platform/docx/ZipPackage.h"

#include <QStringDecoder>

namespace mirefell {

Expected<QByteArray, FormatError> DocXPackage::rewrite(const QByteArray& input, const FormatError& invalidArchive,
                                                       const FormatError& writeFailed, const Edit& edit)
{
    auto archive = ZipReader::open(input);
    if (!archive)
        return Unexpected(invalidArchive);
    Entries entries;
    const qint64 count = archive->entryCount();
    for (qint64 i = 0; i < count; ++i) {
        const auto entry = archive->entryAt(i);
        if (!entry)
            return Unexpected(invalidArchive);
        QByteArray bytes;
        QString message;
        const auto result = archive->extract(*entry, 16384, [&](const char* chunk, qint64 length) {
            bytes.append(chunk, qsizetype(length));
            return true;
        }, &message);
        // The reader's own message goes out under the ZIP domain, so a damaged entry can be told
        // from input that does not open as an archive.
        if (result != ZipReader::ExtractResult::completed)
            return Unexpected(FormatError{zipErrorDomain, 1, message});
        // Stored by path, so a later entry replaces an earlier one with the same path.
        entries[entry->path] = std::move(bytes);
    }
    if (auto failure = edit(entries))
        return Unexpected(*failure);
    return write(entries, writeFailed);
}

Expected<QByteArray, FormatError> DocXPackage::write(const Entries& entries, const FormatError& writeFailed)
{
    std::vector<ZipWriter::FileEntry> files;
    files.reserve(entries.size());
    for (const auto& [path, bytes] : entries)
        files.push_back({path, bytes});
    auto written = ZipWriter::write(files);
    if (!written)
        return Unexpected(writeFailed);
    return *written;
}

std::optional<QString> DocXPackage::utf8Text(const Entries& entries, const QString& path)
{
    auto found = entries.find(path);
    if (found == entries.end())
        return std::nullopt;
    // Stateless makes a multi-byte sequence cut off at the end of the data an error instead of
    // input still waited for.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(found->second);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace mirefell
