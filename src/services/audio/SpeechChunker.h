#pragma once
// Cuts text into utterances for the speech engine: sentences packed into chunks of at most
// `maxLength` UTF-16 code units, each chunk trimmed of surrounding white space and knowing where
// in the text it starts. A sentence longer than the limit is cut into pieces of exactly the limit,
// whatever the words there; a cut never falls inside a surrogate pair (it moves back one unit).

#include <QString>

#include <vector>

namespace mirefell {

struct SpeechChunk {
    QString text;
    int startOffset = 0; // offset of text's first character, counted from the base offset
    bool operator==(const SpeechChunk&) const = default;
};

class SpeechChunker {
public:
    static constexpr int maxChunkLength = 700;

    // Chunks of `text`, whose first character lies at `baseOffset` of the document.
    static std::vector<SpeechChunk> chunks(const QString& text, int baseOffset = 0, int maxLength = maxChunkLength);
    // Hard cuts of one long segment that starts at `segmentStart`.
    static std::vector<SpeechChunk> splitLongSegment(const QString& segment, int segmentStart,
                                                     int maxLength = maxChunkLength);
    // White space and line breaks (U+0085, U+2028 and U+2029 included).
    static bool isTrimmable(QChar c);
};

} // namespace mirefell
