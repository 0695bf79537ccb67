/*
 * Takes a snapshot of a selected passage and works out which parts of the text are speech, so that
 * edits to dialogue can be told from edits to narration. make() checks the selection before it
 * hands out a source, and the later queries read that snapshot without changing it. Double-quoted
 * speech comes from one forward scan, single-quoted speech from a walk over paragraphs that
 * carries an unclosed voice onward. Both give half-open spans of the text inside the marks, and
 * rewritesDialogue() tests an edit against such spans after cutting it down to the part that
 * differs.
 */
#include "services/proofreading/LocalProofreadingSource.h"

#include "platform/Uuid.h"
#include "platform/text/IcuRegex.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

namespace mirefell {

const QString LocalProofreadingSource::changedMessage = QCoreApplication::translate(
    "mirefell::LocalProofreadingSource", "The manuscript changed. Select the passage again to get current suggestions.");
const QString LocalProofreadingSource::quotedSpeechPlaceholder = QStringLiteral("[QUOTE]");

namespace {

// Both ends of the text count as whole, since there is no unit on the far side to pair with. An
// offset just before or just behind a pair passes too.
bool cutsSurrogatePair(const QString& text, int position)
{
    return position > 0 && position < text.size() && text.at(position).isLowSurrogate()
        && text.at(position - 1).isHighSurrogate();
}

// The base character of the user-perceived character that ends just before `position`.
char32_t characterBefore(const QString& text, int position)
{
    int i = position;
    while (i > 0) {
        char32_t c = text.at(i - 1).unicode();
        int width = 1;
        if (QChar::isLowSurrogate(c) && i >= 2 && text.at(i - 2).isHighSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i - 2), text.at(i - 1));
            width = 2;
        }
        i -= width;
        // Combining marks, the zero-width joiner and variation selectors are stepped over, so an
        // apostrophe after a decomposed "é" is seen to follow the letter e. If nothing else
        // precedes, the result is 0.
        const auto category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F))
            continue;
        return c;
    }
    return 0;
}

// Returns 0 at the end, which isWordCharacter() does not count as part of a word, so a mark that
// ends the text can close a voice. An unpaired high surrogate comes back as its own unit.
char32_t characterAt(const QString& text, int position)
{
    if (position >= text.size())
        return 0;
    const QChar c = text.at(position);
    if (c.isHighSurrogate() && position + 1 < text.size() && text.at(position + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(position + 1));
    return c.unicode();
}

bool isWordCharacter(char32_t c)
{
    return c != 0 && (QChar::isLetter(c) || QChar::isNumber(c) || c == u'_');
}

// Compares units from the front, then from the back, and returns what lies between as a span of
// the original, moved by `location`. The suffix stops where the prefix ended so that no unit is
// claimed twice: "the the" cut to "the" has p 3 and s 0, giving {3, 7} at location 0. A pure
// insertion gives an empty span at its place: "its" to "it's" has p 2 and s 1, hence {2, 2}.
TextSpan prefixSuffixChange(const QString& original, const QString& replacement, int location, int* prefix = nullptr,
                            int* suffix = nullptr)
{
    const int a = int(original.size()), b = int(replacement.size());
    int p = 0;
    while (p < a && p < b && original.at(p) == replacement.at(p))
        ++p;
    int s = 0;
    while (s < a - p && s < b - p && original.at(a - 1 - s) == replacement.at(b - 1 - s))
        ++s;
    if (prefix)
        *prefix = p;
    if (suffix)
        *suffix = s;
    return {location + p, location + a - s};
}

// The words of a changed middle reduced to their letters and numbers, counted as characters:
// a letter keeps its combining accent ("re\u0301sume\u0301" stays apart from "resume").
QStringList wordsOfMiddle(const QString& middle)
{
    // Only white space ends a word. Other characters that are neither letter nor number vanish in
    // place, so "well-known" and "wellknown" give the same list.
    QStringList words;
    QString current;
    auto flush = [&] {
        if (!current.isEmpty())
            words.append(current);
        current.clear();
    };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, middle);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        const QStringView cluster = QStringView(middle).mid(start, end - start);
        start = end;
        // The first code point decides for the whole cluster: accents stay with their letter, and
        // a CR LF pair counts as one space.
        char32_t c = cluster.at(0).unicode();
        if (cluster.at(0).isHighSurrogate() && cluster.size() > 1 && cluster.at(1).isLowSurrogate())
            c = QChar::surrogateToUcs4(cluster.at(0), cluster.at(1));
        if (QChar::isSpace(c))
            flush();
        else if (QChar::isLetterOrNumber(c))
            current.append(cluster);
    }
    flush();
    return words;
}

} // namespace

// ---- the value ----------------------------------------------------------------------------

LocalProofreadingSuggestion LocalProofreadingSuggestion::fromJson(const json::Json& j)
{
    if (!j.is_object())
        throw json::DecodingError("expected an object");
    LocalProofreadingSuggestion s;
    s.range = json::requireWith(j, "range", [](const json::Json& r) {
        if (!r.is_array() || r.size() != 2 || !r[0].is_number_integer() || !r[1].is_number_integer())
            throw json::DecodingError("expected [location, length]");
        // Both numbers are bounded as long long before they are narrowed to int, so a value above
        // INT_MAX fails as a decoding error and does not wrap.
        const auto location = r[0].get<long long>(), length = r[1].get<long long>();
        if (location < 0 || length < 0 || location > INT_MAX || length > INT_MAX)
            throw json::DecodingError("range out of bounds");
        return TextRange{int(location), int(length)};
    });
    s.original = json::require<QString>(j, "original");
    s.replacement = json::require<QString>(j, "replacement");
    s.category = json::require<QString>(j, "category");
    s.reason = json::require<QString>(j, "reason");
    return s;
}

json::OrderedJson LocalProofreadingSuggestion::toJson() const
{
    json::OrderedJson j = json::OrderedJson::object();
    j["range"] = json::OrderedJson::array({range.location, range.length});
    json::put(j, "original", original);
    json::put(j, "replacement", replacement);
    json::put(j, "category", category);
    json::put(j, "reason", reason);
    return j;
}

void sortSuggestionsByLocation(std::vector<LocalProofreadingSuggestion>& suggestions)
{
    std::stable_sort(suggestions.begin(), suggestions.end(),
                     [](const auto& a, const auto& b) { return a.range.location < b.range.location; });
}

std::optional<LocalProofreadingSource> LocalProofreadingSource::make(const QString& documentID, const QDateTime& revision,
                                                                     const QString& manuscript, TextRange range,
                                                                     std::optional<std::vector<TextRange>> chapterRanges)
{
    LocalProofreadingSource source;
    source.m_id = Uuid::make();
    if (range.length < 1 || range.location < 0 || range.end() > manuscript.size() || range.end() < range.location)
        return std::nullopt;
    // Both ends are tested, because a cut at either would leave a lone surrogate in the passage.
    if (cutsSurrogatePair(manuscript, range.location) || cutsSurrogatePair(manuscript, range.end()))
        return std::nullopt;
    source.m_text = manuscript.mid(range.location, range.length);
    if (source.m_text.size() != range.length || source.m_text.trimmed().isEmpty())
        return std::nullopt;
    source.m_documentID = documentID;
    source.m_revision = revision;
    source.m_manuscript = manuscript; // shared, not copied
    source.m_range = range;
    if (!chapterRanges) {
        source.m_chapterRanges = {TextRange{0, int(manuscript.size())}};
    } else {
        // A chapter the selection reaches is kept at full length, not clipped, since speech and
        // ownership evidence are sought in whole chapters. With selection [100, 150), a chapter
        // [0, 100) gives to - from = 0 and is dropped, while [100, 300) gives 50 and stays. An
        // empty list leaves the source without chapters.
        for (const TextRange& chapter : *chapterRanges) {
            const int from = std::max(chapter.location, range.location);
            const int to = std::min(chapter.end(), range.end());
            if (to - from > 0)
                source.m_chapterRanges.push_back(chapter);
        }
    }
    return source;
}

bool LocalProofreadingSource::matches(const QString& documentID, const QDateTime& revision, const QString& manuscript) const
{
    // Identity and revision come first, so a mismatch in either spares the comparison of the whole
    // manuscript.
    return documentID == m_documentID && revision == m_revision && matchesManuscript(manuscript);
}

bool LocalProofreadingSource::matchesManuscript(const QString& manuscript) const
{
    // QString compares code unit by code unit: precomposed and decomposed letters differ.
    return manuscript == m_manuscript;
}

// ---- speech spans ---------------------------------------------------------------------------

namespace {

// Where the next double opening mark (straight or curly) stands from a place on: each kind is
// searched with QStringView::indexOf, many units at a time, and remembered until passed.
class NextOpeningMark {
public:
    explicit NextOpeningMark(QStringView text) : m_text(text) {}

    // Positions must not decrease between calls: a remembered mark is searched for again only once
    // the position has passed it, and a kind found to be absent stays absent. Returns -1 when
    // neither kind is left.
    qsizetype from(qsizetype position)
    {
        if (m_straight != none && m_straight < position)
            m_straight = m_text.indexOf(u'"', position);
        if (m_curly != none && m_curly < position)
            m_curly = m_text.indexOf(QChar(0x201C), position);
        if (m_straight == none)
            return m_curly;
        if (m_curly == none)
            return m_straight;
        return std::min(m_straight, m_curly);
    }

private:
    // The value indexOf returns for no match, so its result is stored as it is. The starting value
    // -2 has to differ from it, or the first search would be skipped.
    static constexpr qsizetype none = -1;
    QStringView m_text;
    qsizetype m_straight = -2; // not searched yet
    qsizetype m_curly = -2;
};

// Straight marks close with the same mark and do not nest; curly ones count depth, so “a “b” c” is
// one span. The bounds leave out the marks: "Hi," gives {1, 4}. Speech still open at the end runs
// to the last unit.
std::vector<TextSpan> quotedSpansOf(QStringView text)
{
    std::vector<TextSpan> spans;
    const char16_t* units = text.utf16();
    const int size = int(text.size());
    NextOpeningMark marks(text);
    bool outside = true;
    bool lineStart = true;
    char16_t closing = 0;
    char16_t opening = 0;
    int depth = 0;
    int spanStart = 0;
    // Blanks and tabs leave the flag as it is, so a reopening mark is still recognised behind a
    // paragraph's indent.
    auto updateLineStart = [&](char16_t u) {
        if (u == u'\n' || u == u'\r' || u == 0x2029)
            lineStart = true;
        else if (u != u' ' && u != u'\t')
            lineStart = false;
    };
    for (int i = 0; i < size; ++i) {
        char16_t u = units[i];
        if (outside) {
            // Outside speech only an opening mark matters (the line start is set anew inside),
            // so the narration between speeches is skipped over whole.
            const qsizetype next = marks.from(i);
            if (next < 0)
                break;
            i = int(next);
            u = units[i];
            opening = u;
            closing = u == u'"' ? u'"' : char16_t(0x201D);
            outside = false;
            depth = 1;
            spanStart = i + 1;
            lineStart = false;
            continue;
        }
        // This has to come before the test for a closing mark. With straight marks both are the
        // same unit, and the reopening mark would end the speech; with curly marks it would raise
        // the depth, and one closing mark would no longer be enough.
        if (lineStart && u == opening) {
            // A mark reopening the same speech at the start of a new paragraph.
            lineStart = false;
            ++i;
            if (i >= size)
                break;
            u = units[i];
        }
        if (u == closing) {
            if (--depth == 0) {
                spans.push_back({spanStart, i});
                outside = true;
            }
        } else if (opening == 0x201C && u == 0x201C) {
            ++depth;
            lineStart = false;
            continue;
        }
        updateLineStart(u);
    }
    if (!outside)
        spans.push_back({spanStart, size});
    return spans;
}

} // namespace

std::vector<TextSpan> LocalProofreadingSource::quotedSpans(const QString& text)
{
    return quotedSpansOf(text);
}

// Finds at most one span, from the first opening mark to the last mark that can close it, so two
// voices with a tag between them come out as one span that includes the tag. `continuing` is the
// closing mark an earlier paragraph still waits for; the text then begins inside the voice.
std::optional<QuotedVoice> LocalProofreadingSource::singleQuotedVoice(const QString& text, std::optional<QChar> continuing)
{
    const int size = int(text.size());
    if (size == 0) {
        if (continuing)
            return QuotedVoice{{0, 0}, continuing};
        return std::nullopt;
    }
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    int start = -1;
    char16_t closing = 0;
    int from = 0;
    if (continuing) {
        start = 0;
        closing = continuing->unicode();
    } else {
        for (int i = 0; i < size; ++i) {
            const char16_t u = units[i];
            if (u != u'\'' && u != 0x2018)
                continue;
            // A mark behind a letter or digit is taken for an apostrophe, and one before a blank
            // or the end of the text opens nothing.
            if (isWordCharacter(characterBefore(text, i)))
                continue;
            const char32_t next = characterAt(text, i + 1);
            if (next == 0 || QChar::isSpace(next))
                continue;
            start = i + 1;
            closing = u == u'\'' ? u'\'' : char16_t(0x2019);
            from = i + 1;
            break;
        }
        if (start < 0)
            return std::nullopt;
    }
    int end = -1;
    for (int i = from; i < size; ++i) {
        // In 'I can't go,' he said. the mark at 6 stands before a letter and is passed over, while
        // the one at 12 becomes the end, giving {1, 12}. The loop goes on after a hit, so the last
        // candidate wins.
        if (units[i] == closing && !isWordCharacter(characterAt(text, i + 1)))
            end = i;
    }
    // Without a closing mark the span takes the rest of the text, and the expected mark goes back
    // to the caller to be handed in with the next paragraph.
    if (end < 0)
        return QuotedVoice{{start, size}, QChar(closing)};
    return QuotedVoice{{start, end}, std::nullopt};
}

// The result is empty for a pure insertion, which TextSpan::overlaps() treats as touching nothing.
TextSpan LocalProofreadingSource::changedRange(const LocalProofreadingCandidate& candidate, int location)
{
    return prefixSuffixChange(candidate.original, candidate.replacement, location);
}

// Accepts both orders, "she said" and "said Anna". The second needs punctuation or the end of the
// text behind the name, so "said Anna softly" does not match. The groups are non-capturing, which
// lets a caller embed the pattern without shifting its own group numbers.
const QString& LocalProofreadingSource::dialogueTagPattern()
{
    static const QString characterName =
        QStringLiteral("(?:(?:Mr\\.|Mrs\\.|Ms\\.|Dr\\.|Miss|Sir|Lady|Lord|Captain)[ \\t]+)?\\p{Lu}[\\p{L}\\p{M}’'\\-]*");
    static const QString verbs = QStringLiteral("(?:said|asked|replied|whispered|shouted|murmured)");
    static const QString pattern = QStringLiteral("(?:(?:he|she|they|") + characterName + QStringLiteral(")[ \\t]+")
        + verbs + QStringLiteral("\\b|") + verbs + QStringLiteral("[ \\t]+") + characterName
        + QStringLiteral("(?=[ \\t]*(?:[,.!?;:]|\\z)))");
    return pattern;
}

// A match starts at the comma inside the closing mark: in "Come in," said Anna. that is offset 8,
// and the anchor runs on through the name. Locations count from the start of the text passed in.
std::vector<TaggedDialogueComma> LocalProofreadingSource::taggedDialogueCommas(const QString& text)
{
    static const IcuRegex pattern(QStringLiteral(",[”\"][ \\t]+") + dialogueTagPattern());
    std::vector<TaggedDialogueComma> result;
    for (const auto& match : pattern.matches(text))
        result.push_back({match.text(text), match.range().location});
    return result;
}

bool LocalProofreadingSource::rewritesDialogue(const LocalProofreadingCandidate& candidate, int location,
                                               const std::vector<TextSpan>& spans)
{
    if (spans.empty())
        return false;
    int p = 0, s = 0;
    const TextSpan change = prefixSuffixChange(candidate.original, candidate.replacement, location, &p, &s);
    bool touched = false;
    for (const TextSpan& span : spans) {
        // A replaced stretch must overlap the span. An insertion has no width and counts at both
        // edges as well, so a word added right before the closing mark is still taken as speech.
        if (!change.isEmpty()) {
            if (!span.isEmpty() && span.upper > change.lower && span.lower < change.upper)
                touched = true;
        } else if (change.lower >= span.lower && change.lower <= span.upper) {
            touched = true;
        }
        if (touched)
            break;
    }
    if (!touched)
        return false;
    // QString::mid of a cut surrogate keeps the lone unit; toUtf8 repairs it when decoding.
    const QString before = QString::fromUtf8(candidate.original.mid(p, candidate.original.size() - s - p).toUtf8());
    const QString after = QString::fromUtf8(candidate.replacement.mid(p, candidate.replacement.size() - s - p).toUtf8());
    // Only letters and digits decide. "dont" to "don't" leaves the middles "" and "'", which hold
    // no words, so the answer is false; "go" to "goes" leaves "" and "es", so it is true. Case
    // counts as a change.
    return wordsOfMiddle(before) != wordsOfMiddle(after);
}

bool LocalProofreadingSource::isUnquotedEvidence(TextRange range) const
{
    if (range.location < 0 || range.length <= 0 || range.end() > m_text.size())
        return false;
    // From here on everything is in offsets of the passage, and speech is sought in the passage
    // alone.
    const TextSpan wanted{range.location, range.end()};
    for (const TextSpan& span : quotedSpans(m_text))
        if (span.overlaps(wanted))
            return false;
    const auto voice = singleQuotedVoice(m_text, std::nullopt);
    if (!voice)
        return true;
    // The replacement "_" shares no unit with ordinary words, so changedRange() gives back the
    // whole range, less an underscore at its start or end.
    const TextSpan changed =
        changedRange({m_text.mid(range.location, range.length), QStringLiteral("_"), {}, {}}, range.location);
    return !changed.overlaps(voice->span);
}

bool LocalProofreadingSource::preservesDialogueGrammar(const LocalProofreadingSuggestion& suggestion,
                                                       const std::vector<TextSpan>& spans) const
{
    // The category must be exactly "Grammar" for the guard to apply; others pass. The suggestion
    // and the spans have to count from the same start.
    if (suggestion.category != QLatin1String("Grammar") || spans.empty())
        return true;
    return !rewritesDialogue({suggestion.original, suggestion.replacement, suggestion.category, suggestion.reason},
                             suggestion.range.location, spans);
}

// Double-quoted spans come first and single-quoted ones after them, so the result as a whole is
// not in order of position.
std::vector<TextSpan> LocalProofreadingSource::dialogueSpansForSelection(const CancelToken& cancel) const
{
    const int selectionStart = m_range.location;
    const int selectionEnd = m_range.end();
    int scanStart = selectionStart, scanEnd = selectionEnd;
    // The window widens to the first and last chapter in the list, which relies on the chapters
    // being in text order.
    if (!m_chapterRanges.empty()) {
        scanEnd = std::max(selectionEnd, m_chapterRanges.back().end());
        scanStart = std::min(selectionStart, m_chapterRanges.front().location);
    }
    scanEnd = std::clamp(scanEnd, 0, int(m_manuscript.size()));
    // A view of the prefix: QString::left of a shared string copies, so work on the whole text
    // with an end instead.
    const QString prefix = scanEnd == m_manuscript.size() ? m_manuscript : m_manuscript.left(scanEnd);
    std::vector<TextSpan> result;
    // The scan begins at the start of the manuscript, because whether a straight mark opens or
    // closes depends on the marks before it. Spans that end before the window are left out
    // afterwards.
    for (const TextSpan& span : quotedSpans(prefix))
        if (span.upper > scanStart)
            result.push_back(span);

    const char16_t* units = reinterpret_cast<const char16_t*>(prefix.utf16());
    const int size = int(prefix.size());
    std::optional<QChar> carried;
    int start = 0;
    while (start < size) {
        if (isCancelled(cancel))
            break;
        int end = start;
        bool hasQuote = false;
        while (end < size && units[end] != u'\n' && units[end] != u'\r' && units[end] != 0x2029) {
            hasQuote |= units[end] == u'\'' || units[end] == 0x2018;
            ++end;
        }
        int next = end;
        // The line end belongs to the paragraph, so an unclosed voice covers it and goes on
        // without a gap. ‘Wait, with its newline at offset 40 gives {1, 7} in the paragraph and
        // {41, 47} in the manuscript.
        if (next < size)
            next += (units[next] == u'\r' && next + 1 < size && units[next + 1] == u'\n') ? 2 : 1;
        // A paragraph with no opening mark cannot start a voice while none is carried.
        if (hasQuote || carried) {
            const auto voice = singleQuotedVoice(prefix.mid(start, next - start), carried);
            if (voice) {
                // Updated for paragraphs in front of the window too, since a voice opened there
                // can reach into it. A voice that closes clears the mark.
                carried = voice->continuation;
                if (next > scanStart)
                    result.push_back({voice->span.lower + start, voice->span.upper + start});
            }
        }
        start = next;
    }
    return result;
}

std::optional<QString> LocalProofreadingSource::maskingQuotedSpeech() const
{
    // A view: QString::left of the shared manuscript would copy half a book.
    const std::vector<TextSpan> spans = quotedSpansOf(QStringView(m_manuscript).left(m_range.end()));
    QString masked = m_text;
    bool replacedAny = false;
    static const IcuRegex linePattern(QStringLiteral("[^\\r\\n\\u2028\\u2029]+"));
    const auto isTrailing = [](QChar c) {
        return c == u',' || c == u'.' || c == u'!' || c == u'?' || c == QChar(0x2026);
    };
    // Works from back to front, over spans and over the runs in each: r is measured in m_text
    // while `masked` changes length, so the parts not yet replaced must keep their offsets.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        const int from = std::max(it->lower, m_range.location);
        const int to = std::min(it->upper, m_range.end());
        if (to <= from)
            continue;
        const TextRange part{from - m_range.location, to - from};
        // Taken line by line, so the line breaks within a speech survive in the masked text.
        const auto runs = linePattern.matches(m_text, IcuRegex::Options{part});
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            const TextRange r = run->range();
            const QString text = m_text.mid(r.location, r.length);
            int leading = 0;
            while (leading < text.size() && (text.at(leading) == QChar(0x201C) || text.at(leading) == u'"'))
                ++leading;
            int trailing = 0;
            while (trailing < text.size() - leading && isTrailing(text.at(text.size() - 1 - trailing)))
                ++trailing;
            // Leading marks and closing punctuation stay: Come in, becomes [QUOTE], with its
            // comma. A run made of nothing else has no words to hide and is left alone.
            if (leading + trailing < text.size()) {
                masked.replace(r.location, r.length,
                               text.left(leading) + quotedSpeechPlaceholder + text.right(trailing));
                replacedAny = true;
            }
        }
    }
    if (!replacedAny)
        return std::nullopt;
    return masked;
}

} // namespace mirefell
