#pragma once
// A small ZIP writer for EPUB containers: stored (uncompressed) entries in the order given, so
// "mimetype" comes first as the container format requires. Classic single-disk ZIP (no ZIP64,
// no data descriptors); the whole archive is built in memory.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace mirefell {

// The ZIP (ISO-HDLC) CRC-32 of `data`; 0 for no bytes.
quint32 zipCrc32(const QByteArray& data);

class EPUBZipBuilder {
public:
    struct ZipEntry {
        QString path; // "/"-separated; a folder ends with "/"
        QByteArray uncompressedData;
        QByteArray compressedData;
        quint32 crc32 = 0;
        quint16 method = 0; // 0: stored
        quint32 localHeaderOffset = 0;

        // A stored entry for `data` with its CRC-32.
        static ZipEntry stored(const QString& path, const QByteArray& data);
    };

    explicit EPUBZipBuilder(std::vector<ZipEntry> entries) : entries(std::move(entries)) {}

    // The bytes of the whole archive (fills in each entry's local header offset).
    QByteArray finalize();

    std::vector<ZipEntry> entries;
};

} // namespace mirefell
