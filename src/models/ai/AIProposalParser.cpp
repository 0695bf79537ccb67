#include "models/ai/AIProposalParser.h"

#include "platform/JsonLimits.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <exception>

namespace mirefell {

namespace {

// ---- character classes ----------------------------------------------------------------------

bool isNameChar(QChar c)
{
    return (c >= u'A' && c <= u'Z') || c == u'_';
}

// White space as regular expressions count it: tab, line feed, form feed, carriage return and
// the Unicode space separators.
bool isPatternSpace(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\t' || u == u'\n' || u == u'\f' || u == u'\r')
        return true;
    const auto category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph;
}

bool isLineBreakChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028
           || u == 0x2029;
}

// ---- generic markers ------------------------------------------------------------------------
//
// A generic opening marker is "[[" + NAME + "]]" and a closing one "[[/" + NAME + "]]", where
// NAME is capital letters and underscores ending in "_PROPOSAL" with at least one character
// before that suffix. Because "[" and "]" are not name characters, the name after "[[" is
// always the whole run of name characters, so each marker is recognised in one forward look
// and runs after different "[[" never overlap: scanning every "[[" stays linear.

constexpr QStringView proposalSuffix = u"_PROPOSAL";

struct Marker {
    qsizetype start = -1; // index of the first "["
    qsizetype end = -1;   // index just after the final "]]"
    qsizetype nameStart = 0;
    qsizetype nameLength = 0;
};

// The marker whose "[[" is at `i`, when there is one of the requested kind.
std::optional<Marker> markerAt(QStringView text, qsizetype i, bool closing)
{
    const qsizetype n = text.size();
    if (i + 1 >= n || text[i] != u'[' || text[i + 1] != u'[')
        return std::nullopt;
    qsizetype k = i + 2;
    if (closing) {
        if (k >= n || text[k] != u'/')
            return std::nullopt;
        ++k;
    }
    const qsizetype nameStart = k;
    while (k < n && isNameChar(text[k]))
        ++k;
    const qsizetype nameLength = k - nameStart;
    if (nameLength <= proposalSuffix.size() || k + 1 >= n || text[k] != u']' || text[k + 1] != u']')
        return std::nullopt;
    if (!text.sliced(nameStart, nameLength).endsWith(proposalSuffix))
        return std::nullopt;
    return Marker{i, k + 2, nameStart, nameLength};
}

// Every closing marker, in text order.
std::vector<Marker> closingMarkers(QStringView text)
{
    std::vector<Marker> found;
    for (qsizetype i = text.indexOf(u"[[/"); i >= 0; i = text.indexOf(u"[[/", i + 1)) {
        if (auto m = markerAt(text, i, true))
            found.push_back(*m);
    }
    return found;
}

// Removes, left to right, each opening marker together with everything up to and including the
// nearest closing marker after it (of any name).
QString removeGenericBlocks(QStringView text)
{
    const auto closings = closingMarkers(text);
    if (closings.empty())
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    std::size_t next = 0;
    qsizetype i = text.indexOf(u"[[");
    while (i >= 0) {
        if (auto open = markerAt(text, i, false)) {
            while (next < closings.size() && closings[next].start < open->end)
                ++next;
            if (next == closings.size())
                break; // no closing marker after this one, so none after any later one either
            out += text.sliced(copied, i - copied);
            copied = closings[next].end;
            i = text.indexOf(u"[[", copied);
            continue;
        }
        i = text.indexOf(u"[[", i + 1);
    }
    out += text.sliced(copied);
    return out;
}

// Cuts the text at the first opening marker (the marker and all after it go).
QString removeOpenTail(QStringView text)
{
    for (qsizetype i = text.indexOf(u"[["); i >= 0; i = text.indexOf(u"[[", i + 1)) {
        if (markerAt(text, i, false))
            return text.first(i).toString();
    }
    return text.toString();
}

// Removes "[[" followed only by name characters at the end of the text, or just before one
// line break that ends it (the break stays).
QString removePartialTail(QStringView text)
{
    qsizetype end = text.size();
    if (end >= 2 && text[end - 2] == u'\r' && text[end - 1] == u'\n')
        end -= 2;
    else if (end >= 1 && isLineBreakChar(text[end - 1]))
        end -= 1;
    // With no break at the end, `end` is the text's end; with one, a marker can only stand
    // before it, because a break is neither a name character nor "[".
    qsizetype k = end;
    while (k > 0 && isNameChar(text[k - 1]))
        --k;
    if (k >= 2 && text[k - 1] == u'[' && text[k - 2] == u'[')
    {
        QString out = text.first(k - 2).toString();
        out += text.sliced(end);
        return out;
    }
    return text.toString();
}

// ---- exact marker pairs ---------------------------------------------------------------------

std::int64_t countOccurrences(QStringView text, QStringView marker)
{
    std::int64_t count = 0;
    for (qsizetype i = text.indexOf(marker); i >= 0; i = text.indexOf(marker, i + marker.size()))
        ++count;
    return count;
}

std::int64_t countCompleteBlocks(QStringView text, QStringView start, QStringView end)
{
    std::int64_t count = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype s = text.indexOf(start, from);
        if (s < 0)
            break;
        const qsizetype e = text.indexOf(end, s + start.size());
        if (e < 0)
            break;
        ++count;
        from = e + end.size();
    }
    return count;
}

// ---- repair of almost-JSON --------------------------------------------------------------------

// ",<white space>}" and ",<white space>]" lose the comma and the white space.
QString removeTrailingCommas(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] == u',') {
            qsizetype k = i + 1;
            while (k < n && isPatternSpace(text[k]))
                ++k;
            if (k < n && (text[k] == u'}' || text[k] == u']')) {
                out += text[k];
                i = k + 1;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

// Single-quoted keys and values become double-quoted, in one left-to-right pass:
//   key:   'run' after "{", ",", "[" or white space, followed by optional white space and ":"
//   value: 'run' after ":" and optional white space, followed by optional white space and
//          one of ",", "}", "]"
// A key needs a non-empty run; a value may be empty. Nothing inside a run is escaped.
QString convertSingleQuotes(QStringView text)
{
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        if (text[i] != u'\'') {
            out += text[i++];
            continue;
        }
        const qsizetype close = text.indexOf(u'\'', i + 1);
        if (close < 0) {
            out += text.sliced(i);
            break;
        }
        qsizetype after = close + 1;
        while (after < n && isPatternSpace(text[after]))
            ++after;
        const QChar next = after < n ? text[after] : QChar();

        bool matched = false;
        if (i > 0 && close > i + 1 && next == u':') {
            const QChar before = text[i - 1];
            matched = before == u'{' || before == u',' || before == u'[' || isPatternSpace(before);
        }
        if (!matched && (next == u',' || next == u'}' || next == u']')) {
            qsizetype b = i;
            while (b > 0 && isPatternSpace(text[b - 1]))
                --b;
            matched = b > 0 && text[b - 1] == u':';
        }
        if (matched) {
            out += u'"';
            out += text.sliced(i + 1, close - i - 1);
            out += u'"';
            i = close + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}

template <class Payload>
void place(AIProposal& proposal, Payload payload)
{
    if constexpr (std::is_same_v<Payload, ProfileProposal>)
        proposal.profileProposal = std::move(payload);
    else if constexpr (std::is_same_v<Payload, TimelineEventProposal>)
        proposal.timelineEventProposal = std::move(payload);
    else if constexpr (std::is_same_v<Payload, RelationshipProposal>)
        proposal.relationshipProposal = std::move(payload);
    else if constexpr (std::is_same_v<Payload, WorldbuildingProposal>)
        proposal.worldbuildingProposal = std::move(payload);
    else
        proposal.storyMemoryProposal = std::move(payload);
}

template <class Payload>
std::optional<Payload> decodeDocument(const std::optional<json::Json>& document)
{
    if (!document || !document->is_object())
        return std::nullopt;
    try {
        return Payload::fromJson(*document);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString countedPart(std::int64_t n, const char* singular)
{
    QString part = QString::number(n) + u' ' + QString::fromLatin1(singular);
    if (n != 1)
        part += u's';
    return part;
}

} // namespace

// ---- summary --------------------------------------------------------------------------------

std::int64_t AIProposalParser::ParseSummary::totalFound() const
{
    return profilesFound + timelineEventsFound + relationshipsFound + worldbuildingFound
           + storyMemoryFound;
}

std::int64_t AIProposalParser::ParseSummary::totalParsed() const
{
    return profilesParsed + timelineEventsParsed + relationshipsParsed + worldbuildingParsed
           + storyMemoryParsed;
}

std::optional<QString> AIProposalParser::ParseSummary::message() const
{
    if (!wasTruncated)
        return std::nullopt;
    QStringList parts;
    // Profiles of every entity type are counted as characters.
    const std::pair<std::int64_t, const char*> counts[] = {
        {profilesParsed, "character"},
        {timelineEventsParsed, "event"},
        {relationshipsParsed, "relationship"},
        {worldbuildingParsed, "worldbuilding element"},
        {storyMemoryParsed, "memory suggestion"},
    };
    for (const auto& [n, word] : counts) {
        if (n > 0)
            parts << countedPart(n, word);
    }
    if (parts.isEmpty())
        return QCoreApplication::translate(
            "AIProposalParser", "The response was cut short \u2014 try extracting fewer items at a time.");
    return QCoreApplication::translate("AIProposalParser",
                                       "Extracted %1. Some items may have been cut off \u2014 try "
                                       "extracting a smaller batch for complete results.")
        .arg(parts.join(QStringLiteral(", ")));
}

// ---- private steps --------------------------------------------------------------------------

bool AIProposalParser::detectTruncation(QStringView reply)
{
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& pair = allMarkerPairs[i];
        if (countOccurrences(reply, pair.end) < countOccurrences(reply, pair.start))
            return true;
    }
    return false;
}

std::int64_t AIProposalParser::countIncompleteMarkers(QStringView text, QStringView start,
                                                      QStringView end)
{
    return std::max<std::int64_t>(0, countOccurrences(text, start) - countCompleteBlocks(text, start, end));
}

QString AIProposalParser::sanitizeJSON(QStringView body)
{
    QStringView text = body.trimmed();
    if (text.startsWith(u"```json"))
        text = text.sliced(7);
    else if (text.startsWith(u"```"))
        text = text.sliced(3);
    if (text.endsWith(u"```"))
        text.chop(3);
    text = text.trimmed();
    return convertSingleQuotes(removeTrailingCommas(text));
}

// Valid JSON is decoded as it stands: the repairs rewrite text wherever it looks like a
// trailing comma or a quoted key, inside string values too, so they run only on a body that
// is not JSON (a code fence, a trailing comma, single quotes).
template <class Payload>
std::optional<Payload> AIProposalParser::decodeJSON(QStringView body)
{
    const auto document = json::parseUntrusted(body.toUtf8());
    if (document)
        return decodeDocument<Payload>(document);
    return decodeDocument<Payload>(json::parseUntrusted(sanitizeJSON(body).toUtf8()));
}

// Takes complete blocks of one pair out of `working`, first to last, as if each time the first
// block were deleted and the search began again at the start of the text. Deleting a block
// can join the text on either side into a new start marker; only such a joined marker can lie
// before the point reached, so the search looks at the join first and goes on from there.
// Built in one pass into a new string: linear however many blocks there are.
template <class Payload>
std::vector<AIProposal> AIProposalParser::parseBlocks(QString& working, QStringView start,
                                                      QStringView end, AIProposalType type)
{
    std::vector<AIProposal> proposals;
    const QStringView text = working;
    QString out;
    qsizetype pos = 0;       // text[pos..] is not yet copied to out
    bool removedAny = false; // out ends where a block was removed
    while (true) {
        qsizetype blockStartInOut = -1; // start marker that begins in out (a joined marker)
        qsizetype bodyStart = -1;
        qsizetype startIndex = -1; // start marker wholly in text
        if (removedAny && !out.isEmpty()) {
            const qsizetype tailLength = std::min<qsizetype>(out.size(), start.size() - 1);
            QString joined = QStringView(out).last(tailLength).toString();
            joined += text.sliced(pos, std::min<qsizetype>(text.size() - pos, start.size() - 1));
            const qsizetype at = joined.indexOf(start);
            if (at >= 0 && at < tailLength) {
                blockStartInOut = out.size() - tailLength + at;
                bodyStart = pos + (at + start.size() - tailLength);
            }
        }
        if (blockStartInOut < 0) {
            startIndex = text.indexOf(start, pos);
            if (startIndex < 0)
                break;
            bodyStart = startIndex + start.size();
        }
        const qsizetype endIndex = text.indexOf(end, bodyStart);
        if (endIndex < 0)
            break;

        if (auto payload = decodeJSON<Payload>(text.sliced(bodyStart, endIndex - bodyStart).trimmed())) {
            AIProposal proposal(type);
            place(proposal, std::move(*payload));
            proposal.isProactive = true;
            proposals.push_back(std::move(proposal));
        }

        if (blockStartInOut >= 0) {
            out.truncate(blockStartInOut);
        } else {
            if (out.isEmpty() && !removedAny)
                out.reserve(text.size());
            out += text.sliced(pos, startIndex - pos);
        }
        pos = endIndex + end.size();
        removedAny = true;
    }
    if (removedAny) {
        out += text.sliced(pos);
        working = std::move(out);
    }
    return proposals;
}

// ---- public operations ----------------------------------------------------------------------

AIProposalParser::ParsedWithSummary AIProposalParser::parseProposalsWithSummary(const QString& reply)
{
    ParsedWithSummary result;
    ParseSummary& summary = result.summary;
    summary.wasTruncated = detectTruncation(reply);

    QString working = reply;
    auto& proposals = result.proposals;
    auto found = [&reply](const MarkerPair& pair) {
        return countCompleteBlocks(reply, pair.start, pair.end)
               + countIncompleteMarkers(reply, pair.start, pair.end);
    };
    auto append = [&proposals](std::vector<AIProposal> more) {
        const auto n = static_cast<std::int64_t>(more.size());
        for (auto& p : more)
            proposals.push_back(std::move(p));
        return n;
    };

    summary.profilesParsed = append(parseBlocks<ProfileProposal>(
        working, profileMarkerStart, profileMarkerEnd, AIProposalType::profile));
    summary.profilesFound = found(allMarkerPairs[0]);
    summary.timelineEventsParsed = append(parseBlocks<TimelineEventProposal>(
        working, timelineMarkerStart, timelineMarkerEnd, AIProposalType::timelineEvent));
    summary.timelineEventsFound = found(allMarkerPairs[1]);
    summary.relationshipsParsed = append(parseBlocks<RelationshipProposal>(
        working, relationshipMarkerStart, relationshipMarkerEnd, AIProposalType::relationship));
    summary.relationshipsFound = found(allMarkerPairs[2]);
    summary.worldbuildingParsed = append(parseBlocks<WorldbuildingProposal>(
        working, worldbuildingMarkerStart, worldbuildingMarkerEnd, AIProposalType::worldbuilding));
    summary.worldbuildingFound = found(allMarkerPairs[3]);
    summary.storyMemoryParsed = append(parseBlocks<StoryMemoryProposal>(
        working, storyMemoryMarkerStart, storyMemoryMarkerEnd, AIProposalType::storyMemory));
    summary.storyMemoryFound = found(allMarkerPairs[4]);

    for (const auto& alias : profileAliasMarkers) {
        summary.profilesParsed += append(
            parseBlocks<ProfileProposal>(working, alias.start, alias.end, AIProposalType::profile));
        summary.profilesFound += found(alias);
    }

    // A block that never closed takes the rest of the reply with it.
    for (const auto& pair : allMarkerPairs) {
        const qsizetype last = working.lastIndexOf(pair.start);
        if (last >= 0 && working.indexOf(pair.end, last + pair.start.size()) < 0)
            working.truncate(last);
    }

    working = stripAllProposalMarkers(stripAllProposalMarkers(working));
    result.cleanText = working.trimmed();
    return result;
}

AIProposalParser::Parsed AIProposalParser::parseProposals(const QString& reply)
{
    auto full = parseProposalsWithSummary(reply);
    return Parsed{std::move(full.cleanText), std::move(full.proposals)};
}

QString AIProposalParser::stripAllProposalMarkers(const QString& text)
{
    return removePartialTail(removeOpenTail(removeGenericBlocks(text)));
}

bool AIProposalParser::hasUnclosedProposalMarker(const QString& text)
{
    if (!text.contains(u"[["))
        return false;
    // Where each name's last closing marker starts: an opening marker is closed when its
    // name's last closing marker starts at or after the opening marker's end.
    QHash<QStringView, qsizetype> lastClosing;
    for (const auto& m : closingMarkers(text))
        lastClosing.insert(QStringView(text).sliced(m.nameStart, m.nameLength), m.start);
    const QStringView view = text;
    for (qsizetype i = view.indexOf(u"[["); i >= 0;) {
        if (auto open = markerAt(view, i, false)) {
            if (open->end == view.size())
                return true;
            const auto it = lastClosing.constFind(view.sliced(open->nameStart, open->nameLength));
            if (it == lastClosing.constEnd() || *it < open->end)
                return true;
            i = view.indexOf(u"[[", open->end);
        } else {
            i = view.indexOf(u"[[", i + 1);
        }
    }
    return false;
}

} // namespace mirefell
