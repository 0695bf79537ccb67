/*
 * Turns character relationships into a tree that can be drawn. The build gathers family edges,
 * picks a root, spreads generation numbers outward from it breadth first, and then makes nodes and
 * connections in the order the ids and edges were met. Layout comes last and only writes
 * positions, so it can be run again for another size or mode without a new build. A larger
 * generation number means a younger generation, and the root has 0.
 */
#include "viewmodels/story/FamilyTree.h"

#include "models/story/EntityProfile.h"
#include "platform/store/ModelContext.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <deque>
#include <map>
#include <numbers>

namespace mirefell {

QString toRaw(FamilyConnectionType type)
{
    // These words become part of a connection's id and of the key that removes duplicates in
    // build, so they must differ from each other.
    switch (type) {
    case FamilyConnectionType::spouse: return QStringLiteral("spouse");
    case FamilyConnectionType::parent: return QStringLiteral("parent");
    case FamilyConnectionType::sibling: return QStringLiteral("sibling");
    }
    return {};
}

std::vector<EntityProfile*> FamilyTree::characters(store::ModelContext& context, const std::optional<QString>& documentId)
{
    const auto all = context.fetch<EntityProfile>([&documentId](const EntityProfile& p) {
        if (p.typeRaw() != QStringLiteral("character"))
            return false;
        // Once a book is asked for, a character without a document id is left out.
        return !documentId || (p.documentId() && *p.documentId() == *documentId);
    });
    // A failed fetch gives an empty list, the same as a store without characters.
    return all ? *all : std::vector<EntityProfile*>{};
}

FamilyNode* FamilyTree::node(const QString& id)
{
    // The pointer leads into the nodes vector and holds only until the next build replaces the
    // nodes. An unknown id gives nullptr.
    for (FamilyNode& n : nodes)
        if (n.id == id)
            return &n;
    return nullptr;
}

void FamilyTree::build(const std::vector<EntityProfile*>& characters, const std::optional<QString>& focusCharacterId,
                       const QSizeF& size, LayoutMode mode)
{
    struct Edge {
        QString from;
        QString to;
        RelationshipType kind;
    };
    std::vector<Edge> edges;
    std::vector<QString> involved; // in order of first appearance
    QSet<QString> involvedSet;
    // The set answers whether an id is known; the vector keeps the order, which a QSet would not.
    const auto involve = [&](const QString& id) {
        if (!involvedSet.contains(id)) {
            involvedSet.insert(id);
            involved.push_back(id);
        }
    };
    for (EntityProfile* character : characters)
        for (EntityRelationship* r : character->allEntityRelationships()) {
            const RelationshipType kind = r->relationshipType();
            if (kind != RelationshipType::parent && kind != RelationshipType::child && kind != RelationshipType::sibling
                && kind != RelationshipType::spouse)
                continue;
            // A relationship without a source counts as belonging to the character that lists it.
            const QString from = r->sourceProfile() ? r->sourceProfile()->id() : character->id();
            const QString to = r->targetProfile() ? r->targetProfile()->id() : QString();
            // Dropped before either end is recorded, so a link without a target brings no one into
            // the tree.
            if (to.isEmpty())
                continue;
            involve(from);
            involve(to);
            edges.push_back({from, to, kind});
        }
    // Cleared ahead of the early return, so that characters without family links leave an empty
    // tree and not the previous one.
    nodes.clear();
    connections.clear();
    rootId.clear();
    if (involved.empty())
        return;

    // The root: the focus when it takes part; else the first parent that is no one's child (in
    // edge order); else the first id met.
    if (focusCharacterId && involvedSet.contains(*focusCharacterId)) {
        rootId = *focusCharacterId;
    } else {
        QSet<QString> children;
        for (const Edge& e : edges)
            if (e.kind == RelationshipType::child)
                children.insert(e.from);
        for (const Edge& e : edges)
            if (e.kind == RelationshipType::parent && !children.contains(e.from)) {
                rootId = e.from;
                break;
            }
        if (rootId.isEmpty())
            rootId = involved.front();
    }

    // Points into edges, which must not grow from here on.
    QHash<QString, std::vector<const Edge*>> outgoing;
    for (const Edge& e : edges)
        outgoing[e.from].push_back(&e);
    // Links are followed from source to target only. With root A, an edge "A parent of B" puts B
    // at 1, "B spouse of C" puts C at 1 too, and "A child of D" puts D at -1.
    QHash<QString, int> generation{{rootId, 0}};
    QSet<QString> visited;
    std::deque<QString> queue{rootId};
    while (!queue.empty()) {
        const QString current = queue.front();
        queue.pop_front();
        if (visited.contains(current))
            continue;
        visited.insert(current);
        const int g = generation.value(current, 0);
        for (const Edge* e : outgoing.value(current)) {
            // The first generation found for an id stays, so loops and contradicting links end the
            // walk instead of renumbering.
            if (generation.contains(e->to))
                continue;
            generation.insert(e->to, e->kind == RelationshipType::parent  ? g + 1
                                     : e->kind == RelationshipType::child ? g - 1
                                                                          : g);
            queue.push_back(e->to);
        }
    }

    // If an id occurs twice, the first profile in the list supplies the node.
    QHash<QString, EntityProfile*> byId;
    for (EntityProfile* c : characters)
        if (!byId.contains(c->id()))
            byId.insert(c->id(), c);
    // An id the walk did not reach gets generation 0, beside the root. One whose profile is not in
    // the list gets no node, though connections may still name it, so lookups have to allow for
    // nullptr.
    for (const QString& id : involved)
        if (EntityProfile* profile = byId.value(id))
            nodes.push_back({id, profile->name(), generation.value(id, 0), profile->displayColor(), QPointF()});

    QSet<QString> pairs;
    for (const Edge& e : edges) {
        // Child edges have done their part in the generations and in the choice of root; no
        // connection is made from them.
        if (e.kind == RelationshipType::child)
            continue;
        const FamilyConnectionType type = e.kind == RelationshipType::parent  ? FamilyConnectionType::parent
                                          : e.kind == RelationshipType::sibling ? FamilyConnectionType::sibling
                                                                                : FamilyConnectionType::spouse;
        // The smaller id goes first, so sibling edges a to b and b to a share the key "a-bsibling"
        // and only the first is kept. The type belongs to the key, so one pair can have links of
        // different kinds.
        const QString key = (e.from < e.to ? e.from + u'-' + e.to : e.to + u'-' + e.from) + toRaw(type);
        if (pairs.contains(key))
            continue;
        pairs.insert(key);
        connections.push_back({e.from, e.to, type});
    }
    layout(size, mode);
}

void FamilyTree::layout(const QSizeF& size, LayoutMode mode)
{
    if (mode == LayoutMode::circular)
        layoutCircular(size);
    else
        layoutHierarchical(size);
}

void FamilyTree::layoutHierarchical(const QSizeF& size)
{
    // The row pointers lead into nodes, which does not change size during layout.
    std::map<int, std::vector<FamilyNode*>> rows;
    for (FamilyNode& n : nodes)
        rows[n.generation].push_back(&n);
    for (auto& [g, members] : rows) {
        const double n = double(members.size());
        // Centres each row on the width: three members in 600 give x = 180, 300 and 420. In a
        // height of 400, generations -1, 0 and 1 lie at y = 50, 200 and 350.
        for (std::size_t i = 0; i < members.size(); ++i)
            members[i]->position = QPointF(double(i) * siblingGap + siblingGap / 2 + (size.width() / 2 - n * siblingGap / 2),
                                           g * generationGap + size.height() / 2);
    }
}

void FamilyTree::layoutCircular(const QSizeF& size)
{
    std::map<int, std::vector<FamilyNode*>> rings;
    for (FamilyNode& n : nodes)
        rings[n.generation].push_back(&n);
    const QPointF centre(size.width() / 2, size.height() / 2);
    for (auto& [g, members] : rings) {
        // Generation 0 has a ring of its own, so the radii run 100, 220, 340 with the distance
        // from the root.
        const double radius = 120.0 * std::abs(g) + 100.0;
        const double n = double(members.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            // The quarter turn taken off puts the first member at the top, as y grows downward.
            // Four members stand at top, right, bottom and left.
            const double angle = double(i) * 2 * std::numbers::pi / n - std::numbers::pi / 2;
            members[i]->position = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
    }
}

} // namespace mirefell
