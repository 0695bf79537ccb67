#include "services/proofreading/ProofingCorrection.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstring>

namespace mirefell {

ProofingCorrection::ProofingCorrection(const WritingIssue& issue, QString replacement)
    : range{int(issue.range.location), int(issue.range.length)}
    , expectedText(issue.word)
    , replacement(std::move(replacement))
{
}

namespace {

// True when `index` does not fall inside a character made of several code units.
bool isCharacterBoundary(const QString& text, int index)
{
    if (index <= 0 || index >= text.size())
        return true;
    const int from = std::max(0, index - 32);
    const int to = std::min(int(text.size()), index + 32);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(index - from);
    return finder.isAtBoundary();
}

std::vector<size_t> orderByLocation(const std::vector<ProofingCorrection>& corrections)
{
    std::vector<size_t> order(corrections.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return corrections[a].range.location < corrections[b].range.location;
    });
    return order;
}

} // namespace

ProofingCorrectionApplicationResult ProofingCorrectionApplier::apply(const std::vector<ProofingCorrection>& corrections,
                                                                     const AttributedString& text)
{
    const QString& plain = text.string();
    const int length = int(plain.size());
    const std::vector<size_t> order = orderByLocation(corrections);

    int previousEnd = -1;
    for (size_t index : order) {
        const ProofingCorrection& c = corrections[index];
        const TextRange r = c.range;
        if (r.location < 0 || r.length < 0)
            return ProofingCorrectionApplicationResult::stale();
        if (r.location > length || r.length > length - r.location)
            return ProofingCorrectionApplicationResult::stale();
        if (!isCharacterBoundary(plain, r.location) || !isCharacterBoundary(plain, r.end()))
            return ProofingCorrectionApplicationResult::stale();
        if (QStringView(plain).mid(r.location, r.length).compare(c.expectedText, Qt::CaseInsensitive) != 0)
            return ProofingCorrectionApplicationResult::stale();
        if (r.location < previousEnd)
            return ProofingCorrectionApplicationResult::stale();
        previousEnd = r.end();
    }

    AttributedString copy = text;
    // Last first, so no replacement moves a range still to be replaced. Corrections at one
    // location are applied in their given order, each insertion going in before the ones made
    // earlier; the one that replaces text there (only the last of them can) goes first, so it
    // replaces the text it was made for and not an insertion made just before it.
    std::vector<size_t> descending = order;
    std::stable_sort(descending.begin(), descending.end(), [&](size_t a, size_t b) {
        const TextRange& x = corrections[a].range;
        const TextRange& y = corrections[b].range;
        if (x.location != y.location)
            return x.location > y.location;
        return x.length > 0 && y.length == 0;
    });
    for (size_t index : descending) {
        const ProofingCorrection& c = corrections[index];
        const SharedTextAttributes attributes =
            c.range.length >= 1 ? copy.sharedAttributes(c.range.location) : AttributedString::emptyAttributes();
        copy.replaceCharacters(c.range, AttributedString(c.replacement, attributes));
    }
    ProofingCorrectionApplicationResult result;
    result.applied = std::move(copy);
    return result;
}

namespace {

// Whole blocks are compared with memcmp, which runs many units at a time: a keystroke in a long
// book compares a megabyte or more each way, one unit at a time that alone took milliseconds.
constexpr int comparedBlockUnits = 64;

} // namespace

int ProofingSessionRangeUpdater::commonPrefixLength(const QString& a, const QString& b)
{
    const int n = int(std::min(a.size(), b.size()));
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    int i = 0;
    while (n - i >= comparedBlockUnits && std::memcmp(x + i, y + i, comparedBlockUnits * sizeof(QChar)) == 0)
        i += comparedBlockUnits;
    while (i < n && x[i] == y[i])
        ++i;
    return i;
}

int ProofingSessionRangeUpdater::commonSuffixLength(const QString& a, const QString& b, int prefixLength)
{
    const int limit = int(std::min(a.size(), b.size())) - prefixLength;
    // The ends of both texts, walked backwards: x[-1 - i] and y[-1 - i] are the i-th units from the end.
    const QChar* x = a.constData() + a.size();
    const QChar* y = b.constData() + b.size();
    int i = 0;
    while (limit - i >= comparedBlockUnits
           && std::memcmp(x - i - comparedBlockUnits, y - i - comparedBlockUnits, comparedBlockUnits * sizeof(QChar)) == 0)
        i += comparedBlockUnits;
    while (i < limit && x[-1 - i] == y[-1 - i])
        ++i;
    return i;
}

std::vector<WritingIssue> ProofingSessionRangeUpdater::updating(const std::vector<WritingIssue>& issues,
                                                                const QString& oldText, const QString& newText)
{
    const int prefix = commonPrefixLength(oldText, newText);
    const int suffix = commonSuffixLength(oldText, newText, prefix);
    const int oldChanged = int(oldText.size()) - prefix - suffix;
    const int newChanged = int(newText.size()) - prefix - suffix;
    if (oldChanged == 0 && newChanged == 0)
        return issues;
    const qint64 delta = qint64(newText.size()) - qint64(oldText.size());
    const qint64 tailStart = qint64(oldText.size()) - suffix;
    std::vector<WritingIssue> kept;
    kept.reserve(issues.size());
    for (const WritingIssue& issue : issues) {
        const qint64 end = issue.range.location + issue.range.length;
        if (end <= prefix) {
            kept.push_back(issue);
        } else if (issue.range.location < tailStart) {
            continue;
        } else {
            kept.emplace_back(issue.type, WritingIssue::Range{issue.range.location + delta, issue.range.length},
                              issue.word, issue.suggestions, issue.description, issue.context);
        }
    }
    return kept;
}

std::optional<TextRange> ProofingSessionRangeUpdater::nearbyRange(const QString& word, int location,
                                                                  const QString& text)
{
    const int textLength = int(text.size());
    const int windowEnd = std::min(location + int(word.size()) + 10, textLength);
    const int windowStart = std::max(location - 10, 0);
    if (windowEnd < windowStart)
        return std::nullopt;
    const QStringView window = QStringView(text).mid(windowStart, windowEnd - windowStart);
    qsizetype at = window.indexOf(word, 0, Qt::CaseSensitive);
    if (at < 0)
        at = window.indexOf(word, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    return TextRange{windowStart + int(at), int(word.size())};
}

} // namespace mirefell
