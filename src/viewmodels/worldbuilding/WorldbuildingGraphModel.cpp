/*
 * Turns the stored worldbuilding records into a graph of placed nodes and edges, and picks and
 * orders the connections for lists. The series in force and its books are worked out by
 * refreshScope() and kept, so it must run again after books or series change; records and
 * connections are fetched anew on each call. Building a graph collects the nodes, places them by
 * type, adds an edge per connection in scope and finally writes the connection counts into the
 * nodes.
 */
#include "viewmodels/worldbuilding/WorldbuildingGraphModel.h"

#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldSetting.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/story/SeriesScopeSupport.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace mirefell {

namespace {

constexpr double fullTurn = 6.283185307179586;

// Reduces the series relation to an optional id, so records with and without a series can be
// compared by value.
template <class R>
std::optional<QString> seriesIdOf(const R& record)
{
    const WritingSeries* series = record.series();
    return series ? std::optional<QString>(series->id()) : std::nullopt;
}

// How a kind's records become nodes: by the scope rule (book, series bible and the series'
// books), or by their own book alone, every record of the kind when the screen has no book.
enum class NodeScope { scopeRule, documentMatch, bookEvents };

// Adds to the end of nodes, so the order of the calls is the order of the kinds. The scope is
// tested at run time, which means each R needs a series() to compile, even one never shown by the
// scope rule. A failed fetch adds nothing for that kind.
template <class R, class NameOf>
void appendNodes(store::ModelContext& context, const WorldbuildingGraphModel& model, WorldbuildingNodeType type,
                 NodeScope scope, NameOf nameOf, std::vector<WorldbuildingNode>& nodes)
{
    const auto records = context.fetch<R>();
    if (!records)
        return;
    const std::optional<QString>& documentId = model.documentId();
    for (const R* record : *records) {
        bool shown = false;
        // The middle branch applies to events on a series screen without a book, and keeps those
        // of the series' books; an event with no book is left out. In other situations bookEvents
        // falls to the last branch and behaves like documentMatch.
        if (scope == NodeScope::scopeRule)
            shown = model.isVisible(record->documentId(), seriesIdOf(*record));
        else if (scope == NodeScope::bookEvents && !documentId && model.currentSeriesId())
            shown = record->documentId() && model.seriesBooks().contains(*record->documentId());
        else
            shown = !documentId || (record->documentId() && *record->documentId() == *documentId);
        if (shown)
            nodes.emplace_back(record->id(), nameOf(*record), type);
    }
}

} // namespace

WorldbuildingGraphModel::WorldbuildingGraphModel(store::ModelContext& context, std::optional<QString> documentId,
                                                 std::optional<QString> seriesId)
    : m_context(context), m_documentId(std::move(documentId)), m_explicitSeriesId(std::move(seriesId))
{
    refreshScope();
}

void WorldbuildingGraphModel::refreshScope()
{
    // A failed fetch is treated as having no manuscripts.
    std::vector<Manuscript*> manuscripts;
    if (auto all = m_context.fetch<Manuscript>())
        manuscripts = *all;
    // The series comes first because the set of books is derived from it. Without a series the set
    // is empty, and isVisible() returns before consulting it.
    m_seriesInForce = story::SeriesScopeSupport::currentSeriesID(m_documentId, m_explicitSeriesId, manuscripts);
    m_seriesBooks = m_seriesInForce ? story::SeriesScopeSupport::seriesDocumentIDs(m_seriesInForce, manuscripts)
                                    : QSet<QString>();
}

// Take books A and B in series S. On A's screen, A's records and those of S's bible are visible,
// but B's are not. On the screen of S without a book, records of A, B and the bible are visible.
// With neither book nor series, everything is.
bool WorldbuildingGraphModel::isVisible(const std::optional<QString>& itemDocumentId,
                                        const std::optional<QString>& itemSeriesId) const
{
    // Both ids must be present, so a record without a series never matches a screen without one.
    const bool ownSeries = m_seriesInForce && itemSeriesId && *itemSeriesId == *m_seriesInForce;
    if (m_documentId)
        return (itemDocumentId && *itemDocumentId == *m_documentId) || ownSeries;
    if (!m_seriesInForce)
        return true;
    return (itemDocumentId && m_seriesBooks.contains(*itemDocumentId)) || ownSeries;
}

// The book is tested before the series, so a connection carrying both ids ranks 0. Missing ids
// never count as a match.
int WorldbuildingGraphModel::priority(const WorldbuildingConnection& connection, const std::optional<QString>& documentId,
                                      const std::optional<QString>& seriesId)
{
    if (connection.documentId() && documentId && *connection.documentId() == *documentId)
        return 0;
    if (seriesId && seriesIdOf(connection) == seriesId)
        return 1;
    return 2;
}

std::vector<WorldbuildingConnection*> WorldbuildingGraphModel::connections() const
{
    std::vector<WorldbuildingConnection*> out;
    const auto all = m_context.fetch<WorldbuildingConnection>();
    if (!all)
        return out;
    // Nothing to narrow by, so the whole fetch is returned in its own order, without the sort
    // below.
    if (!m_documentId && !m_seriesInForce)
        return *all;
    for (WorldbuildingConnection* connection : *all)
        if (isVisible(connection->documentId(), seriesIdOf(*connection)))
            out.push_back(connection);
    // A book outside any series has a single group, and its connections keep the fetch order.
    if (m_documentId && !m_seriesInForce)
        return out;
    // A book's screen: its own before its bible's; a bible's screen: its own before its books'.
    auto group = [this](const WorldbuildingConnection& c) {
        if (m_documentId)
            return priority(c, m_documentId, m_seriesInForce);
        return seriesIdOf(c) == m_seriesInForce ? 0 : 1;
    };
    // The rank is computed once per connection and stored beside it, so the sort does not work it
    // out again at each comparison.
    std::vector<std::pair<int, WorldbuildingConnection*>> keyed;
    keyed.reserve(out.size());
    for (WorldbuildingConnection* c : out)
        keyed.emplace_back(group(*c), c);
    // Newest first, but only within a group: with a book's connections updated at times 3 and 9
    // and a bible's at 12, the result is 9, 3, 12.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return a.second->updatedAt() > b.second->updatedAt();
    });
    // keyed was filled from out one for one, so writing back by index replaces each element.
    for (std::size_t i = 0; i < keyed.size(); ++i)
        out[i] = keyed[i].second;
    return out;
}

// Sorts by date alone, which gives up the grouping made by connections(): the times 9, 3, 12 come
// out as 12, 9, 3. This happens for an empty search too. The caller's list is left as it was.
std::vector<WorldbuildingConnection*> WorldbuildingGraphModel::filtered(
    const std::vector<WorldbuildingConnection*>& connections, const QString& searchText)
{
    std::vector<WorldbuildingConnection*> out;
    out.reserve(connections.size());
    for (WorldbuildingConnection* c : connections)
        if (matches(*c, searchText))
            out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const WorldbuildingConnection* a, const WorldbuildingConnection* b) {
        return a->updatedAt() > b->updatedAt();
    });
    return out;
}

bool WorldbuildingGraphModel::matches(const WorldbuildingConnection& c, const QString& searchText)
{
    // An empty search admits every connection.
    if (searchText.isEmpty())
        return true;
    // The search text is one piece, neither trimmed nor split into words: "iron guild" finds only
    // texts containing exactly that sequence, in any case.
    const auto has = [&](const QString& text) { return text.contains(searchText, Qt::CaseInsensitive); };
    // The connection type is searched by its display name, the wording a user can see.
    if (has(c.sourceName()) || has(c.targetName()) || has(displayName(c.connectionType())))
        return true;
    const auto description = c.connectionDescription();
    return description && has(*description);
}

std::vector<WorldbuildingConnection*> WorldbuildingGraphModel::connectionsFor(
    const std::vector<WorldbuildingConnection*>& connections, const QString& nodeId)
{
    std::vector<WorldbuildingConnection*> out;
    // One test covers both ends, so a connection from a node to itself is listed once. The order
    // of the input is kept.
    for (WorldbuildingConnection* c : connections)
        if (c->sourceId() == nodeId || c->targetId() == nodeId)
            out.push_back(c);
    return out;
}

std::vector<WorldbuildingNode> WorldbuildingGraphModel::nodesInScope() const
{
    return collectNodes(false);
}

std::vector<WorldbuildingNode> WorldbuildingGraphModel::recordsInScope() const
{
    return collectNodes(true);
}

// The flag decides whether the kinds passed with match follow the scope rule. On a book's screen
// with the flag off, a culture from the series' bible becomes a node, but a magic system held only
// by that bible does not; with it on, both do.
std::vector<WorldbuildingNode> WorldbuildingGraphModel::collectNodes(bool scopeRuleForEveryKind) const
{
    std::vector<WorldbuildingNode> nodes;
    // Generic lambdas, so one serves every record type with a name() and the other those with a
    // title().
    auto named = [](const auto& r) { return QString(r.name()); };
    auto titled = [](const auto& r) { return QString(r.title()); };
    using T = WorldbuildingNodeType;
    const NodeScope rule = NodeScope::scopeRule;
    const NodeScope match = scopeRuleForEveryKind ? NodeScope::scopeRule : NodeScope::documentMatch;
    appendNodes<MagicSystem>(m_context, *this, T::magicSystem, match, named, nodes);
    appendNodes<Culture>(m_context, *this, T::culture, rule, named, nodes);
    appendNodes<Religion>(m_context, *this, T::religion, match, named, nodes);
    appendNodes<Faction>(m_context, *this, T::faction, rule, named, nodes);
    appendNodes<GeographicRegion>(m_context, *this, T::region, rule, named, nodes);
    appendNodes<HistoricalEra>(m_context, *this, T::era, match, named, nodes);
    appendNodes<Technology>(m_context, *this, T::technology, match, named, nodes);
    appendNodes<WorldLore>(m_context, *this, T::lore, rule, titled, nodes);
    appendNodes<Language>(m_context, *this, T::language, match, named, nodes);
    appendNodes<Species>(m_context, *this, T::species, match, named, nodes);
    appendNodes<WorldSetting>(m_context, *this, T::worldSetting, rule, named, nodes);
    appendNodes<EntityProfile>(m_context, *this, T::character, match, named, nodes);
    appendNodes<TimelineEvent>(m_context, *this, T::timeline,
                               scopeRuleForEveryKind ? NodeScope::bookEvents : NodeScope::documentMatch, titled, nodes);
    return nodes;
}

WorldbuildingGraphModel::Graph WorldbuildingGraphModel::buildGraph() const
{
    Graph graph;
    graph.nodes = nodesInScope();
    // Works on the complete list, since the size and number of the groups determine each position.
    positionNodes(graph.nodes);

    QHash<QString, qint64> counts;
    const auto inScope = connections();
    graph.edges.reserve(inScope.size());
    // An edge is added even when one of its ends has no node in this graph, so whoever draws the
    // edges must look up both ends and allow for a miss.
    for (const WorldbuildingConnection* c : inScope) {
        graph.edges.emplace_back(c->id(), c->sourceId(), c->targetId(), c->connectionType(), c->strength(),
                                 c->isBidirectional(), c->connectionDescription());
        ++counts[c->sourceId()];
        // A connection from a node to itself counts once. With A to B and A to A, A has 2 and B
        // has 1.
        if (c->targetId() != c->sourceId())
            ++counts[c->targetId()];
    }
    // Ids that no connection names give 0.
    for (WorldbuildingNode& node : graph.nodes)
        node.connectionCount = counts.value(node.id());
    return graph;
}

void WorldbuildingGraphModel::positionNodes(std::vector<WorldbuildingNode>& nodes)
{
    if (nodes.empty())
        return;
    // Groups in the kinds' declaration order, so the ring looks the same on every launch.
    std::map<int, std::vector<std::size_t>> groups;
    // Holds indices, so positions can be written back without reordering nodes. A group exists
    // only once it has a member, and the list is not empty, so the division below never has a zero
    // divisor.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        groups[int(nodes[i].type())].push_back(i);
    // Each type present gets an equal share of the turn, whatever its size. Three types are
    // centred at 0, about 2.09 and about 4.19 radians.
    const double step = fullTurn / double(groups.size());
    double base = 0;
    for (const auto& [type, members] : groups) {
        const double n = double(members.size());
        // Larger groups sit further out: one node lies at 210 from the centre, five lie at 250.
        const double radius = 10 * n + 200;
        // Centres the group on its base angle. Three members give half = 1 and offsets of -0.3, 0
        // and 0.3 radians; a single member sits exactly on the base.
        const double half = (n - 1) * 0.5;
        // 0.3 radians apart, however many: a group of 22 or more laps the ring.
        for (std::size_t j = 0; j < members.size(); ++j) {
            const double angle = (double(j) - half) * 0.3 + base;
            nodes[members[j]].position = QPointF(ringCentre.x() + radius * std::cos(angle),
                                                 ringCentre.y() + radius * std::sin(angle));
        }
        // Advances by type and not by member, so a large group can spread into its neighbour's
        // share of the angle.
        base += step;
    }
}

} // namespace mirefell
