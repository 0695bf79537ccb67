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

// The furthest cut in (from, limit] that does not fall inside a word; failing that, between two
// characters (grapheme clusters); failing that, anywhere but inside a surrogate pair.
int cutPosition(const QString& s, int from, int limit)
{
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, s);
    words.setPosition(limit);
    int b = words.isAtBoundary() ? limit : int(words.toPreviousBoundary());
    if (b > from)
        return b;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, s);
    graphemes.setPosition(limit);
    b = graphemes.isAtBoundary() ? limit : int(graphemes.toPreviousBoundary());
    if (b > from)
        return b;
    if (limit < s.size() && s[limit].isLowSurrogate() && limit - 1 > from)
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
        const int end = n - position <= maxLength ? n : cutPosition(segment, position, position + maxLength);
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
