#include "services/story/RelationshipGraphLayout.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace mirefell::story {

void RelationshipGraphLayout::arrange(std::vector<GraphNode>& nodes, QSizeF size, double spacing)
{
    if (nodes.empty())
        return;
    const double count = double(nodes.size());
    double aspect = size.height() >= 1 ? size.width() / size.height() : size.width();
    aspect = std::max(aspect, 0.5);
    const int columns = std::max(1, int(std::ceil(std::sqrt(aspect * count))));
    const int rows = int(std::ceil(count / columns));
    const double cellWidth = 180 * spacing;
    const double cellHeight = 152 * spacing;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const int column = int(i) % columns;
        const int row = int(i) / columns;
        nodes[i].position = QPointF((column - (columns - 1) / 2.0) * cellWidth + size.width() / 2,
                                    (row - (rows - 1) / 2.0) * cellHeight + size.height() / 2);
        nodes[i].velocity = QPointF(0, 0);
        nodes[i].isPinned = false;
    }
}

void RelationshipGraphLayout::step(std::vector<GraphNode>& nodes, const std::vector<GraphEdge>& edges, QSizeF size,
                                   double spacing)
{
    const std::size_t n = nodes.size();
    if (n < 2)
        return;
    QHash<QString, std::size_t> index;
    index.reserve(qsizetype(n));
    for (std::size_t i = 0; i < n; ++i)
        index.insert(nodes[i].id, i);

    const QPointF centre(size.width() / 2, size.height() / 2);
    std::vector<QPointF> force(n);
    for (std::size_t i = 0; i < n; ++i)
        force[i] = (centre - nodes[i].position) * 0.001;

    // One spring per pair of nodes, whichever way and however often they are linked.
    const double restLength = 240 * spacing;
    // Ids are unique, so the unordered pair of node indices names the pair of ids.
    std::unordered_set<quint64> sprung;
    sprung.reserve(edges.size());
    for (const GraphEdge& edge : edges) {
        const auto s = index.constFind(edge.sourceId);
        const auto t = index.constFind(edge.targetId);
        if (s == index.constEnd() || t == index.constEnd() || *s == *t)
            continue;
        const quint64 key = (quint64(std::min(*s, *t)) << 32) | quint64(std::max(*s, *t));
        if (!sprung.insert(key).second)
            continue;
        const QPointF d = nodes[*t].position - nodes[*s].position;
        const double distance = std::max(1.0, std::hypot(d.x(), d.y()));
        const double f = (distance - restLength) * 0.008;
        const QPointF pull = d * (f / distance);
        force[*s] += pull;
        force[*t] -= pull;
    }

    for (std::size_t i = 0; i < n; ++i) {
        GraphNode& node = nodes[i];
        if (node.isPinned)
            continue;
        QPointF v = (force[i] + node.velocity) * 0.75;
        v.setX(std::clamp(v.x(), -8.0, 8.0));
        v.setY(std::clamp(v.y(), -8.0, 8.0));
        node.velocity = v;
        node.position += v;
    }

    const double cellWidth = cardWidth + 20 * spacing;
    const double cellHeight = cardHeight + 20 * spacing;
    const auto cellOf = [&](const QPointF& p) {
        return std::pair<qint64, qint64>(qint64(std::floor(p.x() / cellWidth)), qint64(std::floor(p.y() / cellHeight)));
    };

    // Overlap passes. Two cards overlap only when their centres are less than one overlap cell
    // apart on both axes, so each card is compared with the cards in the grid cells around it
    // instead of with every other card: a pass costs a look at each card's neighbours, not at
    // every pair. The grid follows the cards as they are pushed; a card pushed out of its
    // neighbourhood during its own turn meets its new neighbours in the next pass. Pairs are taken
    // in the same order: i in list order, then the js after it in order.
    // At most 2 × n passes, and never more than 48: a crowd that many passes have not pulled apart
    // is settled faster, and just as free of overlaps, by the grid placement below.
    const std::size_t passes = std::min<std::size_t>(std::max<std::size_t>(12, 2 * n), 48);
    std::vector<double> xs(n), ys(n);
    std::vector<char> pinned(n), stopped(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        xs[i] = nodes[i].position.x();
        ys[i] = nodes[i].position.y();
        pinned[i] = nodes[i].isPinned;
    }
    const auto cellKey = [](qint64 cx, qint64 cy) { return (quint64(quint32(cx)) << 32) | quint64(quint32(cy)); };
    const auto keyAt = [&](std::size_t i) {
        return cellKey(qint64(std::floor(xs[i] / cellWidth)), qint64(std::floor(ys[i] / cellHeight)));
    };
    // The grid is a hash of cells into a fixed table of buckets, each a chain of cards threaded
    // through `next`; a bucket may hold cards of other cells, so a look-up keeps only the cards of
    // the cell asked for. Rebuilding it each pass costs no allocation.
    std::size_t buckets = 16;
    while (buckets < 4 * n)
        buckets <<= 1;
    const quint64 mask = buckets - 1;
    const auto bucketOf = [mask](quint64 key) {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return std::size_t(key & mask);
    };
    constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> head(buckets), next(n);
    std::vector<quint64> cellOfNode(n);
    const auto link = [&](std::size_t i) {
        std::uint32_t& first = head[bucketOf(cellOfNode[i])];
        next[i] = first;
        first = std::uint32_t(i);
    };
    const auto relocate = [&](std::size_t i) {
        const quint64 now = keyAt(i);
        if (now == cellOfNode[i])
            return;
        std::uint32_t* at = &head[bucketOf(cellOfNode[i])];
        while (*at != std::uint32_t(i))
            at = &next[*at];
        *at = next[i];
        cellOfNode[i] = now;
        link(i);
    };
    std::vector<std::uint32_t> candidates;
    for (std::size_t pass = 0; pass < passes; ++pass) {
        std::fill(head.begin(), head.end(), none);
        for (std::size_t i = 0; i < n; ++i) {
            cellOfNode[i] = keyAt(i);
            link(i);
        }
        bool moved = false;
        for (std::size_t i = 0; i < n; ++i) {
            candidates.clear();
            const qint64 cx = qint64(std::floor(xs[i] / cellWidth));
            const qint64 cy = qint64(std::floor(ys[i] / cellHeight));
            for (qint64 gx = cx - 1; gx <= cx + 1; ++gx)
                for (qint64 gy = cy - 1; gy <= cy + 1; ++gy) {
                    const quint64 key = cellKey(gx, gy);
                    for (std::uint32_t j = head[bucketOf(key)]; j != none; j = next[j])
                        if (j > i && cellOfNode[j] == key)
                            candidates.push_back(j);
                }
            std::sort(candidates.begin(), candidates.end());
            for (std::uint32_t j : candidates) {
                const double dx = xs[j] - xs[i];
                const double overlapX = cellWidth - std::abs(dx);
                if (overlapX <= 0.01)
                    continue;
                const double dy = ys[j] - ys[i];
                const double overlapY = cellHeight - std::abs(dy);
                if (overlapY <= 0.01)
                    continue;
                if (pinned[i] && pinned[j])
                    continue;
                const double shareA = pinned[i] ? 0.0 : (pinned[j] ? 1.0 : 0.5);
                const double shareB = pinned[j] ? 0.0 : (pinned[i] ? 1.0 : 0.5);
                if (overlapX < overlapY) {
                    const double push = (overlapX + 0.1) * (dx < 0 ? -1.0 : 1.0);
                    xs[i] -= push * shareA;
                    xs[j] += push * shareB;
                } else {
                    const double push = (overlapY + 0.1) * (dy < 0 ? -1.0 : 1.0);
                    ys[i] -= push * shareA;
                    ys[j] += push * shareB;
                }
                if (shareA > 0)
                    stopped[i] = 1;
                if (shareB > 0)
                    stopped[j] = 1;
                relocate(i);
                relocate(j);
                moved = true;
            }
        }
        if (!moved)
            break;
    }
    for (std::size_t i = 0; i < n; ++i) {
        nodes[i].position = QPointF(xs[i], ys[i]);
        if (stopped[i])
            nodes[i].velocity = QPointF(0, 0);
    }

    // Placed cards by grid cell: a card collides only with cards in its own or a neighbouring cell.
    QHash<std::pair<qint64, qint64>, std::vector<QPointF>> placed;
    const auto place = [&](const QPointF& p) { placed[cellOf(p)].push_back(p); };
    for (const GraphNode& node : nodes)
        if (node.isPinned)
            place(node.position);
    const auto collides = [&](const QPointF& p) {
        const auto [cx, cy] = cellOf(p);
        for (qint64 gx = cx - 1; gx <= cx + 1; ++gx)
            for (qint64 gy = cy - 1; gy <= cy + 1; ++gy) {
                const auto it = placed.constFind({gx, gy});
                if (it == placed.constEnd())
                    continue;
                for (const QPointF& other : *it)
                    if (std::abs(p.x() - other.x()) < cellWidth - 0.01 && std::abs(p.y() - other.y()) < cellHeight - 0.01)
                        return true;
            }
        return false;
    };
    for (GraphNode& node : nodes) {
        if (node.isPinned)
            continue;
        if (collides(node.position)) {
            bool found = false;
            for (int m = 1; m <= int(n) && !found; ++m)
                for (int dy = -m; dy <= m && !found; ++dy)
                    for (int dx = -m; dx <= m && !found; ++dx) {
                        if (std::abs(dx) != m && std::abs(dy) != m)
                            continue;
                        const QPointF candidate(node.position.x() + dx * cellWidth, node.position.y() + dy * cellHeight);
                        if (!collides(candidate)) {
                            node.position = candidate;
                            node.velocity = QPointF(0, 0);
                            found = true;
                        }
                    }
        }
        place(node.position);
    }
}

} // namespace mirefell::story
