/*
 * Computes card positions for the graph without keeping state of its own: what carries over
 * between steps is the position, velocity and pin flag in each node. A step first sums forces from
 * the positions it was given, then moves the free nodes by a damped velocity. After that it pushes
 * overlapping pairs apart and finally settles cards one by one on free places. Repeated steps let
 * the layout come to rest, and the grid serves as a starting arrangement.
 */
#include "services/story/RelationshipGraphLayout.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace mirefell::story {

// Replaces the whole arrangement: pins are released and velocities cleared as well. For 8 nodes in
// 1600 by 800 the aspect is 2, the root of 16 gives 4 columns and 2 rows, and at spacing 1 the
// first card is centred at 530, 324.
void RelationshipGraphLayout::arrange(std::vector<GraphNode>& nodes, QSizeF size, double spacing)
{
    if (nodes.empty())
        return;
    const double count = double(nodes.size());
    // A height below 1 is not divided by, which covers an area with no height yet. The lower limit
    // of 0.5 keeps the column count sensible for very narrow or zero widths.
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
    // A lone node is left exactly as it is, without even the pull to the centre.
    if (n < 2)
        return;
    QHash<QString, std::size_t> index;
    index.reserve(qsizetype(n));
    for (std::size_t i = 0; i < n; ++i)
        index.insert(nodes[i].id, i);

    const QPointF centre(size.width() / 2, size.height() / 2);
    std::vector<QPointF> force(n);
    // The pull grows with distance: a node 500 units from the centre gets a force of 0.5.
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
        // An edge to a node that is not in the list, or from a node to itself, exerts no force.
        if (s == index.constEnd() || t == index.constEnd() || *s == *t)
            continue;
        // The smaller index fills the upper 32 bits and the larger the lower, so links 3 to 7 and
        // 7 to 3 share a key. This holds as long as indices fit in 32 bits.
        const quint64 key = (quint64(std::min(*s, *t)) << 32) | quint64(std::max(*s, *t));
        if (!sprung.insert(key).second)
            continue;
        const QPointF d = nodes[*t].position - nodes[*s].position;
        // The minimum of 1 avoids dividing by zero when two nodes share a position. Their spring
        // force is then zero, and the overlap passes separate them.
        const double distance = std::max(1.0, std::hypot(d.x(), d.y()));
        // Positive values pull together and negative ones push apart. With a rest length of 240, a
        // distance of 340 gives 0.8 and one of 140 gives -0.8.
        const double f = (distance - restLength) * 0.008;
        const QPointF pull = d * (f / distance);
        force[*s] += pull;
        force[*t] -= pull;
    }

    for (std::size_t i = 0; i < n; ++i) {
        GraphNode& node = nodes[i];
        if (node.isPinned)
            continue;
        // The old velocity is damped along with the force, so motion dies out once forces fade.
        // The limit of 8 per axis keeps a far-stretched spring from throwing a card across the
        // view in one step.
        QPointF v = (force[i] + node.velocity) * 0.75;
        v.setX(std::clamp(v.x(), -8.0, 8.0));
        v.setY(std::clamp(v.y(), -8.0, 8.0));
        node.velocity = v;
        node.position += v;
    }

    // The cell is also the smallest distance wanted between card centres, 164 by 136 at spacing 1.
    const double cellWidth = cardWidth + 20 * spacing;
    const double cellHeight = cardHeight + 20 * spacing;
    const auto cellOf = [&](const QPointF& p) {
        // Rounding down, not towards zero, keeps cells the same size on both sides of the origin:
        // x = -10 falls in cell -1, not in cell 0.
        return std::pair<qint64, qint64>(qint64(std::floor(p.x() / cellWidth)), qint64(std::floor(p.y() / cellHeight)));
    };

    // Overlap passes over every pair, i in list order and then each j after it, each pair seeing
    // the positions as already pushed in this pass; a pass that moves nothing ends them. The
    // positions are kept in plain arrays while the passes run.
    const std::size_t passes = std::max<std::size_t>(12, 2 * n);
    std::vector<double> xs(n), ys(n);
    std::vector<char> pinned(n), stopped(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        xs[i] = nodes[i].position.x();
        ys[i] = nodes[i].position.y();
        pinned[i] = nodes[i].isPinned;
    }
    for (std::size_t pass = 0; pass < passes; ++pass) {
        bool moved = false;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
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
                // Two free cards share the push equally; beside a pinned card the free one takes
                // all of it.
                const double shareA = pinned[i] ? 0.0 : (pinned[j] ? 1.0 : 0.5);
                const double shareB = pinned[j] ? 0.0 : (pinned[i] ? 1.0 : 0.5);
                // The pair separates along the axis with the smaller overlap. At spacing 1,
                // centres 150 apart in x and 30 in y overlap by 14 and 106, so each free card
                // moves 7.05 in x and they end 164.1 apart. The extra 0.1 keeps rounding from
                // making the pair count as overlapping again.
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
                moved = true;
            }
        }
        if (!moved)
            break;
    }
    for (std::size_t i = 0; i < n; ++i) {
        nodes[i].position = QPointF(xs[i], ys[i]);
        // A card that was pushed loses its velocity, so it does not run straight back into its
        // neighbour in the next step.
        if (stopped[i])
            nodes[i].velocity = QPointF(0, 0);
    }

    // Placed cards by grid cell: a card collides only with cards in its own or a neighbouring cell.
    QHash<std::pair<qint64, qint64>, std::vector<QPointF>> placed;
    const auto place = [&](const QPointF& p) { placed[cellOf(p)].push_back(p); };
    // Pinned cards claim their places before any free card is looked at, so the free ones have to
    // give way.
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
    // Free cards settle in list order; an earlier card holds its place against later ones.
    for (GraphNode& node : nodes) {
        if (node.isPinned)
            continue;
        if (collides(node.position)) {
            bool found = false;
            // Searches square rings of cells around the card, nearest ring first. One placed card
            // can block at most four candidates, so as many rings as there are nodes offer more
            // than enough places.
            for (int m = 1; m <= int(n) && !found; ++m)
                for (int dy = -m; dy <= m && !found; ++dy)
                    for (int dx = -m; dx <= m && !found; ++dx) {
                        // Only the rim of the square is tried, because its inside was covered by
                        // the smaller rings: 8 candidates for m = 1 and 16 for m = 2.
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
