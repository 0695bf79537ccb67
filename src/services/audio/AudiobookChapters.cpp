/*
 * Splits a text into chapters at its outline headings and turns timed chapter markers into the
 * chapter list of an MPEG-4 file. sections() picks the text to narrate; once start times are
 * known, timeline() filters, orders and clamps the markers, and both trackChapters() and
 * audiobookChapterMetadataGroups() convert its seconds into integer ticks.
 * patchTextSampleDescriptions() works separately on the bytes of a whole file: it walks the nested
 * boxes, collects its edits, and only then changes sizes, descriptions and chunk offsets. Nothing
 * here keeps state between calls.
 */
#include "services/audio/AudiobookChapters.h"

#include "services/editor/DocumentOutlineService.h"

#include <QtEndian>

#include <cmath>
#include <functional>

namespace mirefell {

QString fileExtension(AudioNarrationFileFormat format)
{
    return format == AudioNarrationFileFormat::audiobook ? QStringLiteral("m4b") : QStringLiteral("m4a");
}

std::vector<AudiobookChapter> AudiobookChapterBuilder::chapters(const AttributedString& text)
{
    const auto items = DocumentOutlineService::outlineItems(text);
    std::vector<AudiobookChapter> result;
    for (size_t i = 0; i < items.size(); ++i) {
        const int start = items[i].range.location;
        // A chapter runs up to the next heading, and the last one to the end of the text. Headings
        // at 0 and 40 in a text of length 100 give the ranges {0, 40} and {40, 60}.
        const int end = i + 1 < items.size() ? items[i + 1].range.location : text.length();
        // Two outline items at the same location would give the first a length of zero, so it
        // yields no chapter.
        if (end - start > 0)
            result.push_back({items[i].title, {start, end - start}});
    }
    return result;
}

namespace AudiobookChapterTrack {

std::vector<AudiobookSynthesisSection> sections(const AttributedString& content, AudioNarrationFileFormat format)
{
    const QString& plain = content.string();
    if (format == AudioNarrationFileFormat::audiobook) {
        const auto chapters = AudiobookChapterBuilder::chapters(content);
        if (!chapters.empty()) {
            // The text before the first heading belongs to no chapter and is not narrated.
            std::vector<AudiobookSynthesisSection> result;
            for (const auto& chapter : chapters)
                result.push_back({chapter, plain.mid(chapter.textRange.location, chapter.textRange.length)});
            return result;
        }
    }
    // Reached for a plain narration and also for an audiobook without chapters, so the caller gets
    // one section in either case, even for an empty text.
    return {{std::nullopt, plain}};
}

QByteArray utf8TitleBytes(const QString& title)
{
    QByteArray bytes = title.trimmed().toUtf8();
    // textSample() stores the length in 16 bits, so 65535 is the most it can express. If a
    // three-byte character fills bytes 65533 to 65535, the byte at the cut is a continuation byte;
    // the loop steps back to 65533 and the whole character is dropped.
    if (bytes.size() > 65535) {
        int cut = 65535;
        // Back up over continuation bytes so no character is split.
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    return bytes;
}

std::optional<QByteArray> textSample(const QString& title)
{
    const QByteArray bytes = utf8TitleBytes(title);
    if (bytes.isEmpty())
        return std::nullopt;
    QByteArray sample;
    // The 14 extra bytes are the 2-byte length in front and the 12-byte atom behind. The title
    // "Intro" gives 5 + 14 = 19 bytes.
    sample.reserve(bytes.size() + 14);
    char length[2];
    qToBigEndian<quint16>(quint16(bytes.size()), length);
    sample.append(length, 2);
    sample.append(bytes);
    // The explicit count of 12 is needed because the data holds zero bytes, at which a plain C
    // string would end. The literal is split before "encd" because the hex escape would otherwise
    // take the letter e as another digit.
    sample.append("\x00\x00\x00\x0C" "encd" "\x00\x00\x01\x00", 12);
    return sample;
}

std::vector<AudiobookTimelineEntry> timeline(const std::vector<AudiobookChapterMarker>& markers, double duration)
{
    std::vector<AudiobookTimelineEntry> entries;
    if (!std::isfinite(duration) || duration <= 0)
        return entries;
    std::vector<AudiobookChapterMarker> kept;
    for (const auto& m : markers)
        if (!m.title.trimmed().isEmpty())
            kept.push_back(m);
    // Stable sorting keeps markers with equal start times in their given order, which decides
    // which of them survives below: the last one.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const AudiobookChapterMarker& a, const AudiobookChapterMarker& b) { return a.startTime < b.startTime; });
    for (size_t i = 0; i < kept.size(); ++i) {
        // Starts are clamped into the audio, so a negative start becomes 0 and one past the end
        // becomes the duration, which leaves that entry empty. Markers at 0, 10 and 10 over 30
        // seconds give 0 to 10 for the first, nothing for the second and 10 to 30 for the third.
        const double start = std::max(std::min(kept[i].startTime, duration), 0.0);
        const double next = i + 1 < kept.size() ? kept[i + 1].startTime : duration;
        const double end = std::max(start, std::min(duration, next));
        if (end > start)
            entries.push_back({kept[i].title, start, end});
    }
    return entries;
}

std::vector<Mp4Chapter> trackChapters(const std::vector<AudiobookChapterMarker>& markers, MediaTime duration,
                                      int* timeScale)
{
    // The scale is reported through timeScale even when no chapter results; the pointer may be
    // null. A duration at scale 44100 keeps 44100, while one at 90 is raised to 600.
    const int scale = std::max(duration.timeScale, 600);
    if (timeScale)
        *timeScale = scale;
    std::vector<Mp4Chapter> chapters;
    for (const auto& entry : timeline(markers, duration.seconds())) {
        const QByteArray title = utf8TitleBytes(entry.title);
        if (title.isEmpty())
            continue;
        // Start and end are rounded separately, but neighbouring entries share the same boundary
        // in seconds and so land on the same tick, without gap or overlap. At scale 600, 1.5
        // seconds becomes tick 900.
        const qint64 start = qint64(std::llround(entry.start * scale));
        const qint64 end = qint64(std::llround(entry.end * scale));
        // An entry shorter than a tick can round to nothing: 0 to 0.0005 seconds at scale 600 is 0
        // to 0.3, so both ends become 0 and the chapter is left out.
        if (end > start)
            chapters.push_back({title, start, end});
    }
    return chapters;
}

std::vector<AudiobookChapterMetadataGroup> audiobookChapterMetadataGroups(const std::vector<AudiobookChapterMarker>& markers,
                                                                          MediaTime duration)
{
    std::vector<AudiobookChapterMetadataGroup> groups;
    if (duration.timeScale <= 0)
        return groups;
    for (const auto& entry : timeline(markers, duration.seconds())) {
        AudiobookChapterMetadataGroup group;
        group.title = entry.title.trimmed();
        // The group's own scale of 600 is used here, not that of the duration, so these ticks can
        // differ from those of trackChapters() for the same entry.
        group.start = qint64(std::llround(entry.start * group.timeScale));
        group.end = qint64(std::llround(entry.end * group.timeScale));
        groups.push_back(group);
    }
    return groups;
}

// The fields add up to 44 bytes, so a rewritten sample entry is 16 + 44 = 60 bytes long.
// patchTextSampleDescriptions() takes its size change from this length, so adding or removing a
// field here carries through to the box sizes.
QByteArray textSampleDescriptionFields()
{
    QByteArray fields;
    auto put32 = [&fields](quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        fields.append(b, 4);
    };
    put32(1);                        // display flags
    put32(1);                        // text justification
    fields.append(6, '\0');          // background colour, red / green / blue
    fields.append(8, '\0');          // default text box, top / left / bottom / right
    fields.append(8, '\0');          // default style: start character, height, ascent
    fields.append(2, '\0');          // font number
    fields.append(2, '\0');          // font face
    fields.append(1, '\0');          // reserved
    fields.append(2, '\0');          // font size
    fields.append(6, '\0');          // foreground colour
    fields.append(1, '\0');          // font name: empty
    return fields;
}

namespace {

struct ChapterBox {
    qint64 at = 0;     // offset of the box's size field
    qint64 size = 0;   // whole box
    int header = 8;
    QByteArray type;
};

// Lists the boxes lying side by side in [from, to), without descending into them. The range must
// lie within the file. One malformed box discards the whole list, so callers see a broken level as
// empty; fewer than 8 leftover bytes at the end are ignored.
std::vector<ChapterBox> chapterBoxChildren(const QByteArray& file, qint64 from, qint64 to)
{
    std::vector<ChapterBox> boxes;
    qint64 at = from;
    while (at + 8 <= to) {
        qint64 size = qFromBigEndian<quint32>(file.constData() + at);
        int header = 8;
        // A size field of 1 means that the real size follows as 64 bits after the type, making the
        // header 16 bytes. A size of 0 means that the box reaches to the end of the range.
        if (size == 1) {
            if (at + 16 > to)
                return {};
            size = qint64(qFromBigEndian<quint64>(file.constData() + at + 8));
            header = 16;
        } else if (size == 0) {
            size = to - at;
        }
        // Requiring at least the header size also guarantees that the loop moves forward with each
        // box.
        if (size < header || at + size > to)
            return {};
        boxes.push_back({at, size, header, file.mid(at + 4, 4)});
        at += size;
    }
    return boxes;
}

// Returns the first box of that type, or null. The pointer refers into the given vector, so that
// vector must outlive it; callers therefore keep each child list in a named local.
const ChapterBox* chapterBoxChild(const std::vector<ChapterBox>& boxes, const char* type)
{
    for (const auto& b : boxes)
        if (b.type == type)
            return &b;
    return nullptr;
}

} // namespace

bool patchTextSampleDescriptions(QByteArray& mp4)
{
    const auto top = chapterBoxChildren(mp4, 0, mp4.size());
    const ChapterBox* moovBox = chapterBoxChild(top, "moov");
    const ChapterBox* mdatBox = chapterBoxChild(top, "mdat");
    if (!moovBox)
        return false;
    const ChapterBox moov = *moovBox;
    // Growing the movie box pushes back only what follows it, so chunk offsets need correcting
    // only when the media data comes later in the file.
    const bool offsetsMove = mdatBox && mdatBox->at > moov.at;
    const QByteArray fields = textSampleDescriptionFields();

    // Each edit: where the old description fields are, how long they are, and the boxes whose
    // size grows with them. Edits are applied from the end so earlier offsets stay valid.
    struct Edit {
        qint64 at;
        qint64 length;
        std::vector<ChapterBox> enclosing;
    };
    std::vector<Edit> edits;
    for (const auto& trak : chapterBoxChildren(mp4, moov.at + moov.header, moov.at + moov.size)) {
        if (trak.type != "trak")
            continue;
        const auto trakChildren = chapterBoxChildren(mp4, trak.at + trak.header, trak.at + trak.size);
        const ChapterBox* mdia = chapterBoxChild(trakChildren, "mdia");
        if (!mdia)
            continue;
        const auto mdiaChildren = chapterBoxChildren(mp4, mdia->at + mdia->header, mdia->at + mdia->size);
        const ChapterBox* hdlr = chapterBoxChild(mdiaChildren, "hdlr");
        const ChapterBox* minf = chapterBoxChild(mdiaChildren, "minf");
        // The handler type sits 8 bytes into the payload and is 4 bytes long, so 12 bytes must be
        // present before it is read below.
        if (!hdlr || !minf || hdlr->size < hdlr->header + 12)
            continue;
        const auto minfChildren = chapterBoxChildren(mp4, minf->at + minf->header, minf->at + minf->size);
        const ChapterBox* stbl = chapterBoxChild(minfChildren, "stbl");
        if (!stbl)
            continue;
        const auto stblChildren = chapterBoxChildren(mp4, stbl->at + stbl->header, stbl->at + stbl->size);
        if (mp4.mid(hdlr->at + hdlr->header + 8, 4) != "text")
            continue;
        const ChapterBox* stsd = chapterBoxChild(stblChildren, "stsd");
        if (!stsd)
            continue;
        // stsd: version and flags, entry count, then the sample entries.
        const qint64 entriesAt = stsd->at + stsd->header + 8;
        for (const auto& entry : chapterBoxChildren(mp4, entriesAt, stsd->at + stsd->size)) {
            if (entry.type != "text" || entry.header != 8 || entry.size < 16)
                continue;
            // The first 16 bytes of the entry stay and the rest is replaced. The enclosing boxes
            // are stored as copies because the child lists they come from end with this loop pass;
            // the entry itself is included since its own size changes too.
            edits.push_back({entry.at + 16, entry.size - 16, {moov, trak, *mdia, *minf, *stbl, *stsd, entry}});
        }
    }
    if (edits.empty())
        return false;
    // This check runs before the first write, so a refusal leaves all bytes as they were.
    for (const auto& e : edits)
        for (const auto& box : e.enclosing)
            if (box.header != 8)
                return false; // a 64-bit size: not made by our muxer, left alone

    qint64 growth = 0;
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        const qint64 delta = fields.size() - it->length;
        for (const auto& box : it->enclosing) {
            // The size is read from the bytes again, not taken from the stored box, because moov
            // encloses every edit and must add up all their changes. An old description of 43
            // bytes gives a delta of 44 - 43 = 1, added to each of the seven enclosing boxes.
            const quint32 size = qFromBigEndian<quint32>(mp4.constData() + box.at);
            qToBigEndian<quint32>(quint32(size + delta), mp4.data() + box.at);
        }
        mp4.replace(it->at, it->length, fields);
        growth += delta;
    }
    if (offsetsMove && growth != 0) {
        // The media data moved by `growth`. The chunk offset boxes lie in the movie box, after
        // or before an edit; find them again in the edited bytes.
        std::function<void(qint64, qint64)> shift = [&](qint64 from, qint64 to) {
            for (const auto& b : chapterBoxChildren(mp4, from, to)) {
                // Only the containers on the way to the sample table are entered. The visit covers
                // all tracks, audio included, since their media data moved as well.
                if (b.type == "trak" || b.type == "mdia" || b.type == "minf" || b.type == "stbl") {
                    shift(b.at + b.header, b.at + b.size);
                } else if (b.type == "stco" || b.type == "co64") {
                    const bool wide = b.type == "co64";
                    const qint64 countAt = b.at + b.header + 4;
                    if (countAt + 4 > b.at + b.size)
                        continue;
                    const quint32 count = qFromBigEndian<quint32>(mp4.constData() + countAt);
                    // The entry count comes from the file, so it is checked against the box before
                    // any offset is written. The product is computed in 64 bits, because a large
                    // count times 8 would overflow 32 bits.
                    if (countAt + 4 + qint64(count) * (wide ? 8 : 4) > b.at + b.size)
                        continue;
                    // Each offset counts from the start of the file: with a growth of 1, an offset
                    // of 4000 becomes 4001. A negative growth works too, as the unsigned addition
                    // wraps around to the smaller value.
                    for (quint32 i = 0; i < count; ++i) {
                        char* p = mp4.data() + countAt + 4 + qint64(i) * (wide ? 8 : 4);
                        if (wide)
                            qToBigEndian<quint64>(qFromBigEndian<quint64>(p) + quint64(growth), p);
                        else
                            qToBigEndian<quint32>(quint32(qFromBigEndian<quint32>(p) + growth), p);
                    }
                }
            }
        };
        const auto edited = chapterBoxChildren(mp4, 0, mp4.size());
        if (const ChapterBox* m = chapterBoxChild(edited, "moov"))
            shift(m->at + m->header, m->at + m->size);
    }
    return true;
}

} // namespace AudiobookChapterTrack

} // namespace mirefell
