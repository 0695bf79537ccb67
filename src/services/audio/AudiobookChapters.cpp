#include "services/audio/AudiobookChapters.h"

#include "services/editor/DocumentOutlineService.h"

#include <QtEndian>

#include <cmath>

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
        const int end = i + 1 < items.size() ? items[i + 1].range.location : text.length();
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
            std::vector<AudiobookSynthesisSection> result;
            const QString before = plain.left(chapters.front().textRange.location);
            if (!before.trimmed().isEmpty())
                result.push_back({std::nullopt, before});
            for (const auto& chapter : chapters)
                result.push_back({chapter, plain.mid(chapter.textRange.location, chapter.textRange.length)});
            return result;
        }
    }
    return {{std::nullopt, plain}};
}

QByteArray utf8TitleBytes(const QString& title)
{
    QByteArray bytes = title.trimmed().toUtf8();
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
    sample.reserve(bytes.size() + 14);
    char length[2];
    qToBigEndian<quint16>(quint16(bytes.size()), length);
    sample.append(length, 2);
    sample.append(bytes);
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
    std::stable_sort(kept.begin(), kept.end(),
                     [](const AudiobookChapterMarker& a, const AudiobookChapterMarker& b) { return a.startTime < b.startTime; });
    for (size_t i = 0; i < kept.size(); ++i) {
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
    const int scale = std::max(duration.timeScale, 600);
    if (timeScale)
        *timeScale = scale;
    std::vector<Mp4Chapter> chapters;
    for (const auto& entry : timeline(markers, duration.seconds())) {
        const QByteArray title = utf8TitleBytes(entry.title);
        if (title.isEmpty())
            continue;
        const qint64 start = qint64(std::llround(entry.start * scale));
        const qint64 end = qint64(std::llround(entry.end * scale));
        if (end > start)
            chapters.push_back({title, start, end});
    }
    return chapters;
}

} // namespace AudiobookChapterTrack

} // namespace mirefell
