#include "services/story/RelationshipGraphLayout.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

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
    QSet<QString> sprung;
    for (const GraphEdge& edge : edges) {
        const auto s = index.constFind(edge.sourceId);
        const auto t = index.constFind(edge.targetId);
        if (s == index.constEnd() || t == index.constEnd() || *s == *t)
            continue;
        const QString key = std::min(edge.sourceId, edge.targetId) + QChar(0) + std::max(edge.sourceId, edge.targetId);
        if (sprung.contains(key))
            continue;
        sprung.insert(key);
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
    const std::size_t passes = std::max<std::size_t>(12, 2 * n);
    for (std::size_t pass = 0; pass < passes; ++pass) {
        bool moved = false;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                GraphNode& a = nodes[i];
                GraphNode& b = nodes[j];
                const double dx = b.position.x() - a.position.x();
                const double dy = b.position.y() - a.position.y();
                const double overlapX = cellWidth - std::abs(dx);
                const double overlapY = cellHeight - std::abs(dy);
                if (overlapX <= 0.01 || overlapY <= 0.01)
                    continue;
                if (a.isPinned && b.isPinned)
                    continue;
                const double shareA = a.isPinned ? 0.0 : (b.isPinned ? 1.0 : 0.5);
                const double shareB = b.isPinned ? 0.0 : (a.isPinned ? 1.0 : 0.5);
                if (overlapX < overlapY) {
                    const double push = (overlapX + 0.1) * (dx < 0 ? -1.0 : 1.0);
                    a.position.rx() -= push * shareA;
                    b.position.rx() += push * shareB;
                } else {
                    const double push = (overlapY + 0.1) * (dy < 0 ? -1.0 : 1.0);
                    a.position.ry() -= push * shareA;
                    b.position.ry() += push * shareB;
                }
                if (shareA > 0)
                    a.velocity = QPointF(0, 0);
                if (shareB > 0)
                    b.velocity = QPointF(0, 0);
                moved = true;
            }
        }
        if (!moved)
            break;
    }

    // Cards the passes could not separate go to the nearest free cell of the card grid.
    std::vector<QPointF> placed;
    placed.reserve(n);
    for (const GraphNode& node : nodes)
        if (node.isPinned)
            placed.push_back(node.position);
    const auto collides = [&](const QPointF& p) {
        for (const QPointF& other : placed)
            if (std::abs(p.x() - other.x()) < cellWidth - 0.01 && std::abs(p.y() - other.y()) < cellHeight - 0.01)
                return true;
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
        placed.push_back(node.position);
    }
}

} // namespace mirefell::story
