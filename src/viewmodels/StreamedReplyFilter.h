#pragma once
// What a chat shows of a reply while it streams: the text without its proposal blocks (one still
// being written included), and whether the reply is inside such a block now. A long reply is
// scanned whole, so the second is checked at most every 0.3 s.

#include <QString>

namespace mirefell {

class StreamedReplyFilter {
public:
    static QString stripProposalMarkers(const QString& text);
    static bool isInsideProposalBlock(const QString& content);

    struct Detection {
        bool detecting;
        bool changed; // differs from the answer before
    };
    // The answer for the reply being streamed (none when nothing streams); within 0.3 s of the
    // last check, the last answer.
    Detection detect(bool streaming, const QString& content);

private:
    bool m_detecting = false;
    double m_lastCheckTime = 0;
};

} // namespace mirefell
