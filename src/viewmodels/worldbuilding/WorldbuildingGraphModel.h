#pragma once
// The data side of the connections screen: which records and connections belong to the screen's
// book or series bible, the order of the connections, the list's search, and the graph's nodes,
// edges and ring layout. Plain code over the store's records; the screen reads it and draws.
//
// One scope rule serves every kind: a book's screen shows the book's records and its series
// bible's; a series bible's screen shows its books' records and its own; a screen with neither
// shows everything.

#include "models/worldbuilding/WorldbuildingConnection.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {
namespace store {
class ModelContext;
}

class WorldbuildingGraphModel {
public:
    WorldbuildingGraphModel(store::ModelContext& context, std::optional<QString> documentId,
                            std::optional<QString> seriesId);

    // The series in force for the screen (its own, or its book's) and that series' books; read
    // again from the store.
    void refreshScope();
    const std::optional<QString>& currentSeriesId() const { return m_seriesInForce; }
    const std::optional<QString>& documentId() const { return m_documentId; }
    // The document ids of the books of the series in force.
    const QSet<QString>& seriesBooks() const { return m_seriesBooks; }

    // The scope rule for a record of the given book and series.
    bool isVisible(const std::optional<QString>& itemDocumentId, const std::optional<QString>& itemSeriesId) const;

    // The connections in scope: the book's first, then its series bible's (a series bible's
    // screen: its own first), each group most recently updated first. Without a scope: all of
    // them in store order.
    std::vector<WorldbuildingConnection*> connections() const;
    // `connections()` narrowed by a search of both ends' names, the relation's name and the
    // description (case and accents as the locale compares them), most recently updated first.
    static std::vector<WorldbuildingConnection*> filtered(const std::vector<WorldbuildingConnection*>& connections,
                                                          const QString& searchText);
    // Whether the search finds the connection (an empty search finds every one). Narrowing the
    // output of `filtered(connections, "")` by it keeps the order `filtered` gives.
    static bool matches(const WorldbuildingConnection& connection, const QString& searchText);
    // The connections of `connections` that end at the node.
    static std::vector<WorldbuildingConnection*> connectionsFor(const std::vector<WorldbuildingConnection*>& connections,
                                                                const QString& nodeId);
    // 0: the screen's book's own, 1: the series bible's, 2: anything else.
    static int priority(const WorldbuildingConnection& connection, const std::optional<QString>& documentId,
                        const std::optional<QString>& seriesId);

    // The graph's nodes, unplaced, kind by kind in declaration order, each kind in store order:
    // cultures, factions, regions, lore and world settings by the scope rule; the other eight
    // kinds by their own book alone (every record of the kind on a screen without a book).
    std::vector<WorldbuildingNode> nodesInScope() const;
    // What the add-connection sheet offers as endpoints: every kind by the scope rule but timeline
    // events, which are offered by their book alone: on a book's screen the book's own events
    // (not the series bible's), on a series bible's screen the events of the series' books (not
    // those without a book), and every event on a screen with neither.
    std::vector<WorldbuildingNode> recordsInScope() const;

    struct Graph {
        std::vector<WorldbuildingNode> nodes;
        std::vector<WorldbuildingEdge> edges;
    };
    // Nodes of every record in scope, kind by kind in declaration order, each placed on the ring
    // and counting the edges that touch it; one edge per connection in scope.
    Graph buildGraph() const;

    // The ring layout: one group per kind, groups in the kinds' declaration order 2π / groups
    // apart around (400, 300); a group of n sits on a circle of radius 10 n + 200, its members
    // 0.3 radians apart about the group's angle, or evenly over one turn when 0.3 apart would
    // go round more than once (22 or more).
    static void positionNodes(std::vector<WorldbuildingNode>& nodes);
    static constexpr QPointF ringCentre{400, 300};

private:
    store::ModelContext& m_context;
    std::vector<WorldbuildingNode> collectNodes(bool scopeRuleForEveryKind) const;

    std::optional<QString> m_documentId;
    std::optional<QString> m_explicitSeriesId;
    std::optional<QString> m_seriesInForce;
    QSet<QString> m_seriesBooks;
};

} // namespace mirefell
