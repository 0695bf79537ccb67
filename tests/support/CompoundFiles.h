#pragma once
// Small compound files (the container of Word 97-2003 documents and of other old Office
// files) for tests: one stream of the given name and bytes, laid out as version 3 files are,
// so a test can show a well-formed file that holds a Word stream, or another kind's stream.

#include <QByteArray>
#include <QString>

namespace mirefell::test {

namespace compound_detail {

inline void put16(QByteArray& bytes, int at, quint32 value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

inline void put32(QByteArray& bytes, int at, quint32 value)
{
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

inline void putEntry(QByteArray& sector, int at, const QString& name, int type, quint32 child, quint32 start,
                     quint32 size)
{
    for (int i = 0; i < name.size(); ++i)
        put16(sector, at + 2 * i, name.at(i).unicode());
    put16(sector, at + 64, quint32(2 * (name.size() + 1)));
    sector[at + 66] = char(type);
    sector[at + 67] = 1; // black
    put32(sector, at + 68, 0xFFFFFFFF);
    put32(sector, at + 72, 0xFFFFFFFF);
    put32(sector, at + 76, child);
    put32(sector, at + 116, start);
    put32(sector, at + 120, size);
}

} // namespace compound_detail

// A compound file with 512-byte sectors: the allocation table in sector 0, the directory in
// sector 1 (the root and one stream), the stream from sector 2 on. Streams shorter than 4096
// bytes are padded to it, so they live in ordinary sectors.
inline QByteArray compoundFile(const QString& streamName, QByteArray stream)
{
    using namespace compound_detail;
    if (stream.size() < 4096)
        stream += QByteArray(4096 - stream.size(), '\0');
    const int streamSectors = int((stream.size() + 511) / 512);
    stream += QByteArray(streamSectors * 512 - int(stream.size()), '\0');

    QByteArray header(512, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(header, 24, 0x3E);
    put16(header, 26, 3);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, 1);          // one sector of allocation table
    put32(header, 48, 1);          // the directory's first sector
    put32(header, 56, 4096);
    put32(header, 60, 0xFFFFFFFE); // no mini table
    put32(header, 68, 0xFFFFFFFE); // no table continuation
    put32(header, 76, 0);          // the table is sector 0
    for (int i = 1; i < 109; ++i)
        put32(header, 76 + 4 * i, 0xFFFFFFFF);

    QByteArray table(512, '\xFF');
    put32(table, 0, 0xFFFFFFFD);   // the table's own sector
    put32(table, 4, 0xFFFFFFFE);   // the directory: one sector
    for (int s = 0; s < streamSectors; ++s)
        put32(table, 4 * (2 + s), s + 1 < streamSectors ? quint32(3 + s) : 0xFFFFFFFE);

    QByteArray directory(512, '\0');
    putEntry(directory, 0, QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0);
    putEntry(directory, 128, streamName, 2, 0xFFFFFFFF, 2, quint32(stream.size()));
    for (int at : {256, 384}) {
        put32(directory, at + 68, 0xFFFFFFFF);
        put32(directory, at + 72, 0xFFFFFFFF);
        put32(directory, at + 76, 0xFFFFFFFF);
    }
    return header + table + directory + stream;
}

// The opening of a Word 97-2003 stream: Word's mark, then `rest`.
inline QByteArray wordStream(const QByteArray& rest = QByteArray())
{
    return QByteArray("\xEC\xA5", 2) + rest;
}

} // namespace mirefell::test
