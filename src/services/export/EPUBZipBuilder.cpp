/*
 * Builds a ZIP archive in one growing byte array: finalize() writes a local header, name and data
 * for each entry, then a central directory that repeats the shared header fields, then the closing
 * record. The first pass notes where each local header starts and the second writes those offsets
 * out, so the passes can't be swapped. Numbers go out low byte first through put16 and put32.
 */
#include "services/export/EPUBZipBuilder.h"

#include <array>

namespace mirefell {

namespace {

const std::array<quint32, 256>& crcTable()
{
    // Built once, on first use. Each slot holds what one byte value becomes after eight shifts:
    // 128 shifts down to 1 in seven steps, and the eighth turns it into 0xEDB88320.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void put16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// What the local and the central header of an entry both hold, in the same order: version
// needed, flags, method, time and date (none), CRC, both sizes, name length and extra length.
void putSharedHeaderFields(QByteArray& out, const EPUBZipBuilder::ZipEntry& e, const QByteArray& name)
{
    put16(out, 20);
    put16(out, 0);
    put16(out, e.method);
    put16(out, 0);
    put16(out, 0);
    put32(out, e.crc32);
    put32(out, quint32(e.compressedData.size()));
    put32(out, quint32(e.uncompressedData.size()));
    put16(out, quint16(name.size()));
    put16(out, 0);
}

} // namespace

quint32 zipCrc32(const QByteArray& data)
{
    if (data.isEmpty())
        return 0;
    const auto& table = crcTable();
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

EPUBZipBuilder::ZipEntry EPUBZipBuilder::ZipEntry::stored(const QString& path, const QByteArray& data)
{
    ZipEntry entry;
    entry.path = path;
    entry.uncompressedData = data;
    entry.compressedData = data;
    entry.crc32 = zipCrc32(data);
    return entry;
}

QByteArray EPUBZipBuilder::finalize()
{
    // Only a reservation: 22 bytes for the closing record, 30 and 46 for the fixed parts of the
    // two headers, and the name twice. One entry named "mimetype" with 20 bytes of data gives 22 +
    // 30 + 46 + 16 + 20 = 134.
    qsizetype total = 22;
    for (const ZipEntry& e : entries)
        total += 30 + 46 + 2 * e.path.toUtf8().size() + e.compressedData.size();
    QByteArray out;
    out.reserve(total);
    std::vector<QByteArray> names;
    names.reserve(entries.size());
    for (ZipEntry& e : entries) {
        const QByteArray name = e.path.toUtf8();
        names.push_back(name);
        // Taken before the signature is appended, because the central header must point at the
        // first byte of the local one.
        e.localHeaderOffset = quint32(out.size());
        put32(out, 0x04034B50u);
        putSharedHeaderFields(out, e, name);
        out.append(name);
        out.append(e.compressedData);
    }
    const quint32 centralOffset = quint32(out.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& e = entries[i];
        const QByteArray& name = names[i];
        put32(out, 0x02014B50u);
        put16(out, 0x0314);
        putSharedHeaderFields(out, e, name);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put32(out, 0);
        put32(out, e.localHeaderOffset);
        out.append(name);
    }
    const quint32 centralSize = quint32(out.size()) - centralOffset;
    put32(out, 0x06054B50u);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, centralSize);
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

} // namespace mirefell
