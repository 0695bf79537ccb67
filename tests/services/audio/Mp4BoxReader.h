/*
 * Walks the box tree of a file held in memory, from the movie box down to the sample tables, and
 * turns those tables into file positions. Lookups build on one another: a list of children, the
 * first child of a type, then a path of types. No state is kept between calls; boxes and tracks
 * hold offsets into the bytes they were read from, so they must be looked up again once the file
 * changes.
 */
#pragma once
// A small reader of MPEG-4 boxes for tests: finds tracks by handler type and returns the exact
// bytes of each sample of a track, so a chapter track can be checked byte for byte.

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <optional>
#include <vector>

namespace mirefell::test {

struct Mp4Box {
    QByteArray type;
    qint64 payloadOffset = 0; // in the file
    qint64 payloadSize = 0;
};

// Lists one level only, without descending. A box of size 12 at offset 0 gives a payload at 8 of 4
// bytes, and the next box is read at 12.
inline std::vector<Mp4Box> mp4Children(const QByteArray& file, qint64 offset, qint64 size)
{
    std::vector<Mp4Box> boxes;
    qint64 at = offset;
    const qint64 end = offset + size;
    while (at + 8 <= end) {
        qint64 boxSize = qFromBigEndian<quint32>(file.constData() + at);
        const QByteArray type = file.mid(at + 4, 4);
        qint64 header = 8;
        // Size 1 means that the real size is a 64-bit number after the type, which makes the
        // header 16 bytes long.
        if (boxSize == 1) {
            boxSize = qint64(qFromBigEndian<quint64>(file.constData() + at + 8));
            header = 16;
        } else if (boxSize == 0) {
            // Size 0 means that the box runs to the end of its parent, so it is the last one.
            boxSize = end - at;
        }
        // A size below the header's or past the parent's end stops the walk; the boxes found so
        // far are still returned.
        if (boxSize < header || at + boxSize > end)
            break;
        boxes.push_back({type, at + header, boxSize - header});
        at += boxSize;
    }
    return boxes;
}

inline std::optional<Mp4Box> mp4Child(const QByteArray& file, const Mp4Box& parent, const char* type)
{
    for (const auto& b : mp4Children(file, parent.payloadOffset, parent.payloadSize))
        if (b.type == type)
            return b;
    return std::nullopt;
}

// Each step expects child boxes right at the start of the payload. A path can end at "stsd" but
// not go through it, as a version and an entry count come before its entries.
inline std::optional<Mp4Box> mp4Path(const QByteArray& file, Mp4Box box, std::initializer_list<const char*> path)
{
    for (const char* type : path) {
        auto next = mp4Child(file, box, type);
        if (!next)
            return std::nullopt;
        box = *next;
    }
    return box;
}

struct Mp4Track {
    Mp4Box trak;
    QByteArray handler;
    quint32 trackId = 0;
};

inline std::vector<Mp4Track> mp4Tracks(const QByteArray& file)
{
    std::vector<Mp4Track> tracks;
    // A made-up box around the whole file, so that top-level boxes are found like any others.
    const Mp4Box root{"", 0, file.size()};
    const auto moov = mp4Child(file, root, "moov");
    if (!moov)
        return tracks;
    for (const auto& b : mp4Children(file, moov->payloadOffset, moov->payloadSize)) {
        if (b.type != "trak")
            continue;
        Mp4Track t{b, {}, 0};
        // The handler type follows four bytes of version and flags and four more. A track without
        // this box is still listed, with an empty handler.
        if (auto hdlr = mp4Path(file, b, {"mdia", "hdlr"}))
            t.handler = file.mid(hdlr->payloadOffset + 8, 4);
        if (auto tkhd = mp4Child(file, b, "tkhd")) {
            const int version = quint8(file[tkhd->payloadOffset]);
            // Version 1 stores two 64-bit times before the id, so it lies at 4 + 16 = 20 and not
            // at 4 + 8 = 12.
            t.trackId = qFromBigEndian<quint32>(file.constData() + tkhd->payloadOffset + (version == 1 ? 20 : 12));
        }
        tracks.push_back(t);
    }
    return tracks;
}

// The bytes of every sample of `track`, in order (stsz, stsc and stco/co64).
inline std::vector<QByteArray> mp4SampleBytes(const QByteArray& file, const Mp4Track& track)
{
    std::vector<QByteArray> samples;
    const auto stbl = mp4Path(file, track.trak, {"mdia", "minf", "stbl"});
    if (!stbl)
        return samples;
    const auto stsz = mp4Child(file, *stbl, "stsz");
    const auto stsc = mp4Child(file, *stbl, "stsc");
    auto stco = mp4Child(file, *stbl, "stco");
    const auto co64 = mp4Child(file, *stbl, "co64");
    // A missing table gives an empty list, the same result as a track without samples.
    if (!stsz || !stsc || (!stco && !co64))
        return samples;
    const char* p = file.constData();
    const quint32 fixedSize = qFromBigEndian<quint32>(p + stsz->payloadOffset + 4);
    const quint32 count = qFromBigEndian<quint32>(p + stsz->payloadOffset + 8);
    auto sizeOf = [&](quint32 i) {
        // A fixed size other than zero holds for every sample; only with zero does a table of
        // sizes follow, from byte 12.
        return fixedSize ? fixedSize : qFromBigEndian<quint32>(p + stsz->payloadOffset + 12 + 4 * i);
    };
    std::vector<qint64> chunkOffsets;
    if (stco) {
        const quint32 n = qFromBigEndian<quint32>(p + stco->payloadOffset + 4);
        for (quint32 i = 0; i < n; ++i)
            chunkOffsets.push_back(qFromBigEndian<quint32>(p + stco->payloadOffset + 8 + 4 * i));
    } else {
        const quint32 n = qFromBigEndian<quint32>(p + co64->payloadOffset + 4);
        for (quint32 i = 0; i < n; ++i)
            chunkOffsets.push_back(qint64(qFromBigEndian<quint64>(p + co64->payloadOffset + 8 + 8 * i)));
    }
    const quint32 entries = qFromBigEndian<quint32>(p + stsc->payloadOffset + 4);
    struct Run { quint32 firstChunk, perChunk; };
    std::vector<Run> runs;
    // Entries are 12 bytes long; the third number, the description index, is not needed here.
    for (quint32 i = 0; i < entries; ++i)
        runs.push_back({qFromBigEndian<quint32>(p + stsc->payloadOffset + 8 + 12 * i),
                        qFromBigEndian<quint32>(p + stsc->payloadOffset + 12 + 12 * i)});
    quint32 sample = 0;
    for (size_t chunk = 0; chunk < chunkOffsets.size() && sample < count; ++chunk) {
        // Chunks count from 1 in the table, and a run lasts until the next one begins, so the last
        // match wins. With runs {1, 3} and {4, 2}, chunks 1 to 3 hold three samples each and later
        // ones two.
        quint32 perChunk = 1;
        for (const auto& r : runs)
            if (r.firstChunk <= chunk + 1)
                perChunk = r.perChunk;
        // Samples lie back to back in a chunk: at offset 100 with sizes 6 and 4, they start at 100
        // and 106.
        qint64 at = chunkOffsets[chunk];
        for (quint32 k = 0; k < perChunk && sample < count; ++k, ++sample) {
            samples.push_back(file.mid(at, sizeOf(sample)));
            at += sizeOf(sample);
        }
    }
    return samples;
}

// The track ids that `track` names in its tref/chap box.
inline std::vector<quint32> mp4ChapterReferences(const QByteArray& file, const Mp4Track& track)
{
    std::vector<quint32> ids;
    if (auto chap = mp4Path(file, track.trak, {"tref", "chap"}))
        for (qint64 at = chap->payloadOffset; at + 4 <= chap->payloadOffset + chap->payloadSize; at += 4)
            ids.push_back(qFromBigEndian<quint32>(file.constData() + at));
    return ids;
}

} // namespace mirefell::test
