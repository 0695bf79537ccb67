#pragma once

// Places the cards of the relationship graph: a centred grid, and one step of a force-directed
// layout (springs along relationships, a slight pull to the centre, then overlapping cards pushed
// apart and, where that is not enough, moved to free grid cells). Pinned cards never move in a
// step. Pure functions over the node list, which they change in place.

#include "models/story/EntityKinds.h"
#include "models/story/RelationshipType.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell::story {

struct GraphNode {
    QString id;
    QString name;
    EntityType type = EntityType::character;
    QString color;
    std::optional<QString> sourceLabel;
    bool isSeriesOwned = false;
    QPointF position;
    QPointF velocity;
    bool isPinned = false;
};

struct GraphEdge {
    QString id;
    QString sourceId;
    QString targetId;
    RelationshipType type = RelationshipType::knows;
    QString label;
    bool bidirectional = false;
};

class RelationshipGraphLayout {
public:
    RelationshipGraphLayout() = delete;

    static constexpr double cardWidth = 144;
    static constexpr double cardHeight = 116;

    static void arrange(std::vector<GraphNode>& nodes, QSizeF size, double spacing = 1);
    static void step(std::vector<GraphNode>& nodes, const std::vector<GraphEdge>& edges, QSizeF size,
                     double spacing = 1);
};

} // namespace mirefell::story
