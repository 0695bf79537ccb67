/*
 * Searches text by folding both the document and the query to a decomposed form, looking for one
 * in the other and mapping hits back to source offsets. matches() does this through foldText() and
 * then applies the whole-word test on the source text, where grapheme clusters can be examined.
 * The remaining functions propose a query from a selection, step through match indexes and build
 * the replacement text; no state is kept between calls.
 */
#include "services/editor/DocumentFindNavigator.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace mirefell::DocumentFindNavigator {

namespace {

bool isFindLineBreak(char16_t u)
{
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isFindWordCharacter(char32_t c)
{
    if (c == U'_')
        return true;
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Callers dereference the result directly, so they must keep index below the size. An unpaired
// surrogate comes back as its own value and counts as one unit.
std::optional<char32_t> scalarAt(const QString& s, int index)
{
    if (index >= s.size())
        return std::nullopt;
    const QChar high = s[index];
    if (high.isHighSurrogate() && index + 1 < s.size() && s[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(high, s[index + 1]);
    return high.unicode();
}

// Grapheme clusters are the characters the author sees; limits and word tests count them.
bool onCharacterBoundary(QTextBoundaryFinder& graphemes, int index)
{
    graphemes.setPosition(index);
    return graphemes.isAtBoundary();
}

bool isWordCluster(const QString& s, int start, int end)
{
    for (int i = start; i < end;) {
        const char32_t c = *scalarAt(s, i);
        if (!isFindWordCharacter(c))
            return false;
        i += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    return end > start;
}

// The text decomposed canonically (and case folded when asked), one canonical segment (a
// starter with its combining marks) at a time, so that "é" and "e" + U+0301 compare equal;
// `toSource` holds the source position for every segment boundary of the decomposed text and
// -1 inside a segment.
struct FoldedText {
    QString text;
    std::vector<int> toSource;
};

QString foldSegment(const QString& segment, bool matchCase)
{
    const QString decomposed = segment.normalized(QString::NormalizationForm_D);
    return matchCase ? decomposed : decomposed.toCaseFolded();
}

FoldedText foldText(const QString& s, bool matchCase)
{
    FoldedText out;
    // toSource gets one entry per code unit of the folded text plus a final one, so the end of a
    // match can be looked up even at the end of the text. A composed "é" folds to two units and
    // gives {0, -1, 1}.
    out.toSource.reserve(s.size() + 1);
    int i = 0;
    while (i < s.size()) {
        int j = i;
        // The first code point is taken whatever its class, so a text that opens with a combining
        // mark still advances.
        do {
            const char32_t c = *scalarAt(s, j);
            j += QChar::requiresSurrogates(c) ? 2 : 1;
        } while (j < s.size() && QChar::combiningClass(*scalarAt(s, j)) != 0);
        out.toSource.push_back(i);
        const QString piece = foldSegment(s.mid(i, j - i), matchCase);
        out.text += piece;
        for (int k = 1; k < piece.size(); ++k)
            out.toSource.push_back(-1);
        i = j;
    }
    out.toSource.push_back(int(s.size()));
    return out;
}

} // namespace

std::optional<QString> suggestedQuery(const QString& selectedText, int maxLength)
{
    const QString trimmed = selectedText.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    int characters = 0;
    // Trimming came first, so a line break at either end does no harm, while one inside rejects
    // the selection. A selection that is too long is refused, not shortened.
    for (int start = 0; start < trimmed.size();) {
        if (isFindLineBreak(trimmed[start].unicode()))
            return std::nullopt;
        graphemes.setPosition(start);
        const qsizetype next = graphemes.toNextBoundary();
        start = next < 0 ? int(trimmed.size()) : int(next);
        if (++characters > maxLength)
            return std::nullopt;
    }
    return trimmed;
}

std::vector<TextRange> matches(const QString& text, const DocumentFindQuery& query)
{
    std::vector<TextRange> found;
    if (query.query.isEmpty())
        return found;
    const FoldedText folded = foldText(text, query.matchCase);
    const FoldedText needle = foldText(query.query, query.matchCase);
    if (needle.text.isEmpty())
        return found;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    while (from < folded.text.size()) {
        // Case was already settled by the folding, so an exact search is right for both settings
        // of matchCase.
        const qsizetype at = folded.text.indexOf(needle.text, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        const qsizetype foldedEnd = at + needle.text.size();
        const int location = folded.toSource[size_t(at)];
        const int end = folded.toSource[size_t(foldedEnd)];
        // Searching "e" in a composed "é" hits folded 0 to 1, but entry 1 is -1, so the hit is
        // dropped; searching "é" ends at entry 2 and gives {0, 1}.
        if (location < 0 || end < 0) {
            // Part of a composed character only: not a match of the whole spelling.
            from = at + 1;
            continue;
        }
        bool keep = end > location;
        if (keep && query.wholeWord) {
            // A segment boundary can still lie inside a grapheme cluster, for instance in joined
            // emoji, so both ends are tested before the neighbours are.
            keep = onCharacterBoundary(graphemes, location) && onCharacterBoundary(graphemes, end);
            if (keep && location > 0) {
                graphemes.setPosition(location);
                const int previous = int(graphemes.toPreviousBoundary());
                // The whole neighbouring cluster is tested, so accented letters and surrogate
                // pairs count as one character. "cat" in "concat" fails here because of the "n".
                keep = !isWordCluster(text, previous, location);
            }
            if (keep && end < text.size()) {
                graphemes.setPosition(end);
                const qsizetype next = graphemes.toNextBoundary();
                keep = !isWordCluster(text, end, next < 0 ? int(text.size()) : int(next));
            }
        }
        if (keep)
            found.push_back(TextRange{location, end - location});
        // Going on from the end of the hit keeps matches from overlapping: "aa" is found once in
        // "aaa".
        from = foldedEnd;
    }
    return found;
}

std::optional<int> nextIndex(int from, int count, DocumentFindDirection direction)
{
    if (count <= 0)
        return std::nullopt;
    // With 3 matches, next from 2 wraps to 0 and previous from 0 wraps to 2.
    if (direction == DocumentFindDirection::next)
        return (from + 1) % count;
    return from == 0 ? count - 1 : from - 1;
}

AttributedString replacementString(TextRange match, const AttributedString& text, const QString& replacement)
{
    if (text.isEmpty())
        return AttributedString(replacement);
    // A match at or past the end of the text borrows the attributes of the last character, since
    // there is none at its own position.
    const int position = match.location < text.length() ? std::max(0, match.location) : text.length() - 1;
    return AttributedString(replacement, text.sharedAttributes(position));
}

} // namespace mirefell::DocumentFindNavigator
