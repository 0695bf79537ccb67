#include "services/editor/RevisionParagraphChange.h"

#include "services/editor/ManuscriptParagraphIndex.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <functional>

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

// Work a greedy edit script may take before the comparison changes method: trace entries kept
// (4 bytes each) and paragraph comparisons made.
constexpr qint64 greedyTraceBudget = 4'000'000;
constexpr qint64 greedyWorkBudget = 16'000'000;

enum class Outcome { done, overBudget, cancelled };

// Myers' greedy shortest edit script, with the trace kept to walk back. Each round keeps only
// its own diagonals (d + 1 of them), so a short script costs little; a long one (a rewrite, or a
// short text against a long one) stops at the budget and is left to the method below.
Outcome greedyEditScript(const std::vector<int>& a, const std::vector<int>& b, const Cancellation& isCancelled,
                         Script& script)
{
    const int n = int(a.size()), m = int(b.size());
    // The script has at least |n - m| edits; when its trace could not fit, do not start.
    const qint64 fewestEdits = std::abs(n - m);
    if ((fewestEdits + 1) * (fewestEdits + 2) / 2 > greedyTraceBudget)
        return Outcome::overBudget;
    // rounds[d][(k + d) / 2]: the furthest x reached on diagonal k with d edits.
    std::vector<std::vector<int>> rounds;
    qint64 kept = 0, work = 0;
    int found = -1;
    for (int d = 0; d <= n + m && found < 0; ++d) {
        if (isCancelled && isCancelled())
            return Outcome::cancelled;
        kept += d + 1;
        work += d + 1;
        if (kept > greedyTraceBudget || work > greedyWorkBudget)
            return Outcome::overBudget;
        const std::vector<int>* previous = d > 0 ? &rounds[std::size_t(d - 1)] : nullptr;
        const auto before = [previous, d](int k) { return previous ? (*previous)[std::size_t((k + d - 1) / 2)] : 0; };
        std::vector<int> current(std::size_t(d) + 1, 0);
        for (int k = -d; k <= d; k += 2) {
            const int start = (k == -d || (k != d && before(k - 1) < before(k + 1))) ? before(k + 1)
                                                                                   : before(k - 1) + 1;
            int x = start;
            int y = x - k;
            while (x < n && y < m && a[std::size_t(x)] == b[std::size_t(y)]) {
                ++x;
                ++y;
            }
            work += x - start;
            current[std::size_t((k + d) / 2)] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        rounds.push_back(std::move(current));
    }
    int x = n, y = m;
    for (int d = found; d > 0; --d) {
        const std::vector<int>& pv = rounds[std::size_t(d - 1)];
        const auto at = [&pv, d](int k) { return pv[std::size_t((k + d - 1) / 2)]; };
        const int k = x - y;
        const bool down = (k == -d || (k != d && at(k - 1) < at(k + 1)));
        const int prevK = down ? k + 1 : k - 1;
        const int prevX = at(prevK);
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

// Hirschberg's divide and conquer: a longest common subsequence, and so a shortest script of
// removals and insertions, in memory linear in the paragraph counts and time proportional to
// their product (bounded by the caller).
class LinearSpaceScript {
public:
    LinearSpaceScript(const std::vector<int>& a, const std::vector<int>& b, const Cancellation& isCancelled)
        : m_a(a), m_b(b), m_isCancelled(isCancelled)
    {
    }

    Outcome run(Script& script)
    {
        solve(0, int(m_a.size()), 0, int(m_b.size()), script);
        return m_cancelled ? Outcome::cancelled : Outcome::done;
    }

private:
    bool cancelled()
    {
        if (!m_cancelled && m_isCancelled && m_isCancelled())
            m_cancelled = true;
        return m_cancelled;
    }

    // lengths[j]: the common subsequence length of a[a0, a1) and b[b0, b0 + j).
    void forwardLengths(int a0, int a1, int b0, int b1, std::vector<int>& lengths)
    {
        const int width = b1 - b0;
        lengths.assign(std::size_t(width) + 1, 0);
        for (int i = a0; i < a1; ++i) {
            if (cancelled())
                return;
            int diagonal = 0; // lengths[j - 1] of the row before
            for (int j = 1; j <= width; ++j) {
                const int above = lengths[std::size_t(j)];
                lengths[std::size_t(j)] = m_a[std::size_t(i)] == m_b[std::size_t(b0 + j - 1)]
                                              ? diagonal + 1
                                              : std::max(above, lengths[std::size_t(j - 1)]);
                diagonal = above;
            }
        }
    }

    // lengths[j]: the common subsequence length of a[a0, a1) and b[b0 + j, b1).
    void backwardLengths(int a0, int a1, int b0, int b1, std::vector<int>& lengths)
    {
        const int width = b1 - b0;
        lengths.assign(std::size_t(width) + 1, 0);
        for (int i = a1 - 1; i >= a0; --i) {
            if (cancelled())
                return;
            int diagonal = 0; // lengths[j + 1] of the row before
            for (int j = width - 1; j >= 0; --j) {
                const int below = lengths[std::size_t(j)];
                lengths[std::size_t(j)] = m_a[std::size_t(i)] == m_b[std::size_t(b0 + j)]
                                              ? diagonal + 1
                                              : std::max(below, lengths[std::size_t(j + 1)]);
                diagonal = below;
            }
        }
    }

    void solve(int a0, int a1, int b0, int b1, Script& script)
    {
        if (cancelled())
            return;
        if (a0 == a1) {
            for (int j = b0; j < b1; ++j)
                script.insertions.push_back(j);
            return;
        }
        if (b0 == b1) {
            for (int i = a0; i < a1; ++i)
                script.removals.push_back(i);
            return;
        }
        if (a1 - a0 == 1) {
            int kept = -1;
            for (int j = b0; j < b1 && kept < 0; ++j) {
                if (m_b[std::size_t(j)] == m_a[std::size_t(a0)])
                    kept = j;
            }
            if (kept < 0)
                script.removals.push_back(a0);
            for (int j = b0; j < b1; ++j) {
                if (j != kept)
                    script.insertions.push_back(j);
            }
            return;
        }
        const int middle = a0 + (a1 - a0) / 2;
        int split = b0;
        {
            std::vector<int> forward, backward;
            forwardLengths(a0, middle, b0, b1, forward);
            backwardLengths(middle, a1, b0, b1, backward);
            if (m_cancelled)
                return;
            int best = -1;
            for (int j = 0; j <= b1 - b0; ++j) {
                const int total = forward[std::size_t(j)] + backward[std::size_t(j)];
                if (total > best) {
                    best = total;
                    split = b0 + j;
                }
            }
        }
        solve(a0, middle, b0, split, script);
        solve(middle, a1, split, b1, script);
    }

    const std::vector<int>& m_a;
    const std::vector<int>& m_b;
    const Cancellation& m_isCancelled;
    bool m_cancelled = false;
};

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
    // Short scripts (the usual small revision) come from the greedy method and its trace; a
    // script too long for that is found in linear memory. Both are shortest; cancelling either
    // answers an empty list.
    Script script;
    Outcome outcome = greedyEditScript(a, b, isCancelled, script);
    if (outcome == Outcome::overBudget) {
        script = {};
        outcome = LinearSpaceScript(a, b, isCancelled).run(script);
    }
    if (outcome == Outcome::cancelled)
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
