#include "services/audio/SpeechChunker.h"

#include <QTextBoundaryFinder>

namespace mirefell {

namespace {

// Appends `piece` (at `start`) trimmed, when anything is left.
void appendTrimmed(std::vector<SpeechChunk>& out, QStringView piece, int start)
{
    int head = 0;
    int tail = int(piece.size());
    while (head < tail && SpeechChunker::isTrimmable(piece[head]))
        ++head;
    while (tail > head && SpeechChunker::isTrimmable(piece[tail - 1]))
        --tail;
    if (tail > head)
        out.push_back({piece.mid(head, tail - head).toString(), start + head});
}

// Pieces are cut every `limit` code units whatever the words there; only a cut that would split a
// surrogate pair moves back one unit, since a lone half is no character at all.
int cutPosition(const QString& s, int limit)
{
    if (limit > 0 && limit < s.size() && s[limit].isLowSurrogate() && s[limit - 1].isHighSurrogate())
        return limit - 1;
    return limit;
}

} // namespace

bool SpeechChunker::isTrimmable(QChar c)
{
    return c.isSpace() || c == QChar(0x0085) || c == QChar(0x2028) || c == QChar(0x2029);
}

std::vector<SpeechChunk> SpeechChunker::splitLongSegment(const QString& segment, int segmentStart, int maxLength)
{
    std::vector<SpeechChunk> out;
    const int n = int(segment.size());
    int position = 0;
    while (position < n) {
        int end = n - position <= maxLength ? n : cutPosition(segment, position + maxLength);
        if (end <= position) // a limit of one unit cannot hold a pair: take it whole
            end = position + 2;
        appendTrimmed(out, QStringView(segment).mid(position, end - position), segmentStart + position);
        position = end;
    }
    return out;
}

std::vector<SpeechChunk> SpeechChunker::chunks(const QString& text, int baseOffset, int maxLength)
{
    std::vector<SpeechChunk> out;
    if (text.isEmpty())
        return out;
    int currentStart = 0;
    int currentLength = 0; // `current` is text[currentStart, currentStart + currentLength)
    auto flush = [&] {
        if (currentLength > 0)
            appendTrimmed(out, QStringView(text).mid(currentStart, currentLength), baseOffset + currentStart);
        currentLength = 0;
    };
    QTextBoundaryFinder sentences(QTextBoundaryFinder::Sentence, text);
    int start = 0;
    for (qsizetype next = sentences.toNextBoundary(); next != -1; next = sentences.toNextBoundary()) {
        const int end = int(next);
        const int length = end - start;
        if (length > 0) {
            if (currentLength == 0)
                currentStart = start;
            if (currentLength + length <= maxLength) {
                currentLength += length;
            } else {
                flush();
                if (length <= maxLength) {
                    currentStart = start;
                    currentLength = length;
                } else {
                    const auto pieces = splitLongSegment(text.mid(start, length), baseOffset + start, maxLength);
                    out.insert(out.end(), pieces.begin(), pieces.end());
                }
            }
        }
        start = end;
    }
    flush();
    if (out.empty())
        return splitLongSegment(text, baseOffset, maxLength);
    return out;
}

} // namespace mirefell
