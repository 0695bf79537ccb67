#include "services/editor/DocumentFindNavigator.h"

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

// The scalar ending just before `index`, or none at the start.
std::optional<char32_t> scalarBefore(const QString& s, int index)
{
    if (index <= 0)
        return std::nullopt;
    const QChar low = s[index - 1];
    if (low.isLowSurrogate() && index >= 2 && s[index - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(s[index - 2], low);
    return low.unicode();
}

std::optional<char32_t> scalarAt(const QString& s, int index)
{
    if (index >= s.size())
        return std::nullopt;
    const QChar high = s[index];
    if (high.isHighSurrogate() && index + 1 < s.size() && s[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(high, s[index + 1]);
    return high.unicode();
}

bool onBoundary(const QString& s, int index)
{
    return index <= 0 || index >= s.size() || !(s[index].isLowSurrogate() && s[index - 1].isHighSurrogate());
}

} // namespace

std::optional<QString> suggestedQuery(const QString& selectedText, int maxLength)
{
    const QString trimmed = selectedText.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > maxLength)
        return std::nullopt;
    for (QChar c : trimmed) {
        if (isFindLineBreak(c.unicode()))
            return std::nullopt;
    }
    return trimmed;
}

std::vector<TextRange> matches(const QString& text, const DocumentFindQuery& query)
{
    std::vector<TextRange> found;
    if (query.query.isEmpty())
        return found;
    const Qt::CaseSensitivity cs = query.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int length = int(query.query.size());
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype at = text.indexOf(query.query, from, cs);
        if (at < 0)
            break;
        const int location = int(at);
        bool keep = true;
        if (query.wholeWord) {
            keep = onBoundary(text, location) && onBoundary(text, location + length);
            if (keep) {
                const auto before = scalarBefore(text, location);
                const auto after = scalarAt(text, location + length);
                keep = !(before && isFindWordCharacter(*before)) && !(after && isFindWordCharacter(*after));
            }
        }
        if (keep)
            found.push_back(TextRange{location, length});
        from = at + length;
    }
    return found;
}

std::optional<int> nextIndex(int from, int count, DocumentFindDirection direction)
{
    if (count <= 0)
        return std::nullopt;
    if (direction == DocumentFindDirection::next)
        return (from + 1) % count;
    return from == 0 ? count - 1 : from - 1;
}

AttributedString replacementString(TextRange match, const AttributedString& text, const QString& replacement)
{
    if (text.isEmpty())
        return AttributedString(replacement);
    const int position = match.location < text.length() ? std::max(0, match.location) : text.length() - 1;
    return AttributedString(replacement, text.sharedAttributes(position));
}

} // namespace mirefell::DocumentFindNavigator
