#include "services/editor/RevisionParagraphChange.h"

#include <QHash>

#include <algorithm>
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
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        if (isCancelled && isCancelled())
            break;
        qsizetype end = start;
        while (end < n && text[end] != u'\n' && text[end] != u'\r' && text[end] != QChar(0x2029))
            ++end;
        result.push_back(text.mid(start, end - start));
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return result;
}

namespace {

struct Script {
    std::vector<int> removals;   // old positions
    std::vector<int> insertions; // new positions
};

// Myers' greedy shortest edit script over sequences of ids, with the trace kept to walk back.
Script shortestEditScript(const std::vector<int>& a, const std::vector<int>& b)
{
    const int n = int(a.size()), m = int(b.size());
    const int max = n + m;
    std::vector<int> v(2 * max + 2, 0);
    std::vector<std::vector<int>> trace;
    const int offset = max + 1;
    int found = -1;
    for (int d = 0; d <= max && found < 0; ++d) {
        trace.push_back(v);
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                  : v[offset + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    Script script;
    int x = n, y = m;
    for (int d = found; d > 0; --d) {
        const std::vector<int>& pv = trace[d];
        const int k = x - y;
        const bool down = (k == -d || (k != d && pv[offset + k - 1] < pv[offset + k + 1]));
        const int prevK = down ? k + 1 : k - 1;
        const int prevX = pv[offset + prevK];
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
    return script;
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
    Script script = shortestEditScript(a, b);
    std::sort(script.removals.begin(), script.removals.end(), std::greater<>());
    std::sort(script.insertions.begin(), script.insertions.end());
    for (int i : script.removals)
        add(Kind::removed, oldList[leading + i]);
    for (int i : script.insertions)
        add(Kind::added, newList[leading + i]);
    return changes;
}

} // namespace mirefell
