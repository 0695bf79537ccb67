/*
 * Cuts marked proposal blocks out of reply text and reports whether the text currently ends inside
 * one. Both static functions walk the parser's marker pairs first and then pass the text to the
 * parser's own check, so a block in either form counts. detect puts a time limit in front of that
 * scan and keeps the last answer between calls.
 */
#include "viewmodels/StreamedReplyFilter.h"

#include "models/ai/AIProposalParser.h"

#include <QDateTime>

namespace mirefell {

QString StreamedReplyFilter::stripProposalMarkers(const QString& input)
{
    QString text = input;
    for (const auto& pair : AIProposalParser::allMarkerPairs) {
        const QString open = pair.start.toString();
        const QString close = pair.end.toString();
        while (true) {
            const qsizetype start = text.indexOf(open);
            if (start < 0)
                break;
            const qsizetype end = text.indexOf(close, start + open.size());
            if (end < 0)
                break;
            text.remove(start, end + close.size() - start);
        }
        // Each complete block is gone by now, so an opening marker still found here has no closing
        // one, and the text from it to the end is dropped.
        const qsizetype dangling = text.indexOf(open);
        if (dangling >= 0)
            text.truncate(dangling);
        if (text.endsWith(QStringLiteral("[[")) || (text.size() >= 2 && text.endsWith(QLatin1Char('[')))) {
            for (qsizetype length = open.size(); length >= 2; --length) {
                if (text.endsWith(QStringView(open).left(length))) {
                    text.chop(length);
                    break;
                }
            }
        }
    }
    return AIProposalParser::stripAllProposalMarkers(text).trimmed();
}

bool StreamedReplyFilter::isInsideProposalBlock(const QString& content)
{
    for (const auto& pair : AIProposalParser::allMarkerPairs) {
        const QString open = pair.start.toString();
        // The last opening marker decides: a closed block followed by a newly opened one counts as
        // inside, two closed ones do not.
        const qsizetype last = content.lastIndexOf(open);
        if (last >= 0 && content.indexOf(pair.end.toString(), last + open.size()) < 0)
            return true;
    }
    return AIProposalParser::hasUnclosedProposalMarker(content);
}

StreamedReplyFilter::Detection StreamedReplyFilter::detect(bool streaming, const QString& content)
{
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    if (now - m_lastCheckTime < 0.3)
        return {m_detecting, false};
    const bool result = streaming && !content.isEmpty() && isInsideProposalBlock(content);
    // The time moves on only after a real scan, so frequent calls cannot postpone the next one. It
    // starts at 0, which lets the first call through.
    m_lastCheckTime = now;
    const bool changed = result != m_detecting;
    m_detecting = result;
    return {result, changed};
}

} // namespace mirefell
