#include "services/editor/RevisionParagraphChange.h"

#include "services/editor/ManuscriptParagraphIndex.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <optional>

namespace mirefell {

std::optional<RevisionParagraphChange::Kind> RevisionParagraphChange::fromRaw(const QString& raw)
{
    if (raw == QStringLiteral("Added"))
        return Kind::added;
    if (raw == QStringLiteral("Removed"))
        return Kind::removed;
    return std::nullopt;
}

std::vector<QString> RevisionParagraphChange::paragraphs(const QString& text, const std::function<bool()>& isCancelled)
{
    std::vector<QString> result;
    ManuscriptParagraph::scan(text, [&](qsizetype location, qsizetype length) {
        if (isCancelled && isCancelled())
            return false;
        result.push_back(text.mid(location, length));
        return true;
    });
    return result;
}

namespace {

using Cancellation = std::function<bool()>;

struct Script {
    std::vector<int> removals;   // old positions
    std::vector<int> insertions; // new positions
};

enum class Outcome { done, cancelled };

// The length of a longest common subsequence of `a` and `b`, by rows in memory linear in `b`;
// none when cancelled.
std::optional<int> commonSubsequenceLength(const std::vector<int>& a, const std::vector<int>& b,
                                           const Cancellation& isCancelled)
{
    std::vector<int> lengths(b.size() + 1, 0);
    for (int x : a) {
        if (isCancelled && isCancelled())
            return std::nullopt;
        int diagonal = 0; // lengths[j - 1] of the row before
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int above = lengths[j];
            lengths[j] = x == b[j - 1] ? diagonal + 1 : std::max(above, lengths[j - 1]);
            diagonal = above;
        }
    }
    return lengths.back();
}

// Myers' greedy shortest edit script, walked back through its trace. Knowing the script's
// length `edits` beforehand, each round keeps only the diagonals from which the end can still
// be reached in that many edits; every value kept depends only on values kept, so the script
// and its choice among equally short ones are those of the full search, while the trace stays
// proportional to the paragraph counts' product however lopsided they are.
Outcome greedyEditScript(const std::vector<int>& a, const std::vector<int>& b, int edits,
                         const Cancellation& isCancelled, Script& script)
{
    const int n = int(a.size()), m = int(b.size());
    const int delta = n - m;
    // Round d holds the furthest x on the diagonals k = low[d], low[d] + 2, ..., high[d], from
    // start[d] in `furthest`.
    std::vector<int> low, high;
    std::vector<std::size_t> start;
    std::vector<int> furthest;
    const auto at = [&](int d, int k) { return furthest[start[std::size_t(d)] + std::size_t((k - low[std::size_t(d)]) / 2)]; };
    for (int d = 0; d <= edits; ++d) {
        if (isCancelled && isCancelled())
            return Outcome::cancelled;
        const int left = edits - d;
        const int lowK = std::max(-d, delta - left), highK = std::min(d, delta + left);
        low.push_back(lowK);
        high.push_back(highK);
        start.push_back(furthest.size());
        for (int k = lowK; k <= highK; k += 2) {
            int x = 0;
            if (d > 0) {
                if (k == -d)
                    x = at(d - 1, k + 1);
                else if (k != d && at(d - 1, k - 1) < at(d - 1, k + 1))
                    x = at(d - 1, k + 1);
                else
                    x = at(d - 1, k - 1) + 1;
            }
            int y = x - k;
            while (x < n && y < m && a[std::size_t(x)] == b[std::size_t(y)]) {
                ++x;
                ++y;
            }
            furthest.push_back(x);
        }
    }
    int x = n, y = m;
    for (int d = edits; d > 0; --d) {
        const int k = x - y;
        const bool down = (k == -d || (k != d && at(d - 1, k - 1) < at(d - 1, k + 1)));
        const int prevK = down ? k + 1 : k - 1;
        const int prevX = at(d - 1, prevK);
        const int prevY = prevX - prevK;
        while (x > prevX && y > prevY) {
            --x;
            --y;
        }
        if (down)
            script.insertions.push_back(prevY);
        else
            script.removals.push_back(prevX);
        x = prevX;
        y = prevY;
    }
    return Outcome::done;
}

} // namespace

std::vector<RevisionParagraphChange> RevisionParagraphChange::compare(const QString& revision, const QString& current,
                                                                      const std::function<bool()>& isCancelled)
{
    std::vector<RevisionParagraphChange> changes;
    if (revision == current)
        return changes;
    const std::vector<QString> oldList = paragraphs(revision, isCancelled);
    const std::vector<QString> newList = paragraphs(current, isCancelled);
    if (isCancelled && isCancelled())
        return changes;
    // Equality under canonical equivalence: compare composed forms.
    std::vector<QString> oldKeys, newKeys;
    oldKeys.reserve(oldList.size());
    newKeys.reserve(newList.size());
    for (const QString& p : oldList)
        oldKeys.push_back(p.normalized(QString::NormalizationForm_C));
    for (const QString& p : newList)
        newKeys.push_back(p.normalized(QString::NormalizationForm_C));

    const size_t shorter = std::min(oldKeys.size(), newKeys.size());
    size_t leading = 0;
    while (leading < shorter && oldKeys[leading] == newKeys[leading])
        ++leading;
    size_t trailing = 0;
    while (trailing < shorter - leading
           && oldKeys[oldKeys.size() - 1 - trailing] == newKeys[newKeys.size() - 1 - trailing])
        ++trailing;
    const int oldCount = int(oldKeys.size() - leading - trailing);
    const int newCount = int(newKeys.size() - leading - trailing);

    const auto add = [&](Kind kind, const QString& text) {
        changes.push_back(RevisionParagraphChange{int(changes.size()), kind, text});
    };
    if (qint64(oldCount) * qint64(newCount) > 1'000'000) {
        for (int i = 0; i < oldCount; ++i)
            add(Kind::removed, oldList[leading + i]);
        for (int i = 0; i < newCount; ++i)
            add(Kind::added, newList[leading + i]);
        return changes;
    }
    // Paragraph texts become small ids so the script compares integers.
    QHash<QString, int> ids;
    std::vector<int> a(oldCount), b(newCount);
    const auto idOf = [&ids](const QString& key) {
        const auto it = ids.constFind(key);
        if (it != ids.constEnd())
            return it.value();
        const int id = int(ids.size());
        ids.insert(key, id);
        return id;
    };
    for (int i = 0; i < oldCount; ++i)
        a[i] = idOf(oldKeys[leading + i]);
    for (int i = 0; i < newCount; ++i)
        b[i] = idOf(newKeys[leading + i]);
    // The script's length first, then the script itself; cancelling either answers nothing.
    const std::optional<int> common = commonSubsequenceLength(a, b, isCancelled);
    if (!common)
        return {};
    Script script;
    if (greedyEditScript(a, b, oldCount + newCount - 2 * *common, isCancelled, script) == Outcome::cancelled)
        return {};
    std::sort(script.removals.begin(), script.removals.end(), std::greater<>());
    std::sort(script.insertions.begin(), script.insertions.end());
    for (int i : script.removals)
        add(Kind::removed, oldList[leading + i]);
    for (int i : script.insertions)
        add(Kind::added, newList[leading + i]);
    return changes;
}

} // namespace mirefell
