// The connections screen's data: one scope rule for every kind of node, the order of the
// connections and the list's search, edge counts, and the ring layout's documented positions.
#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "support/StoreFile.h"
#include "viewmodels/worldbuilding/WorldbuildingGraphModel.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace mirefell;

namespace worldbuilding_graph_model_tests {

constexpr double turn = 6.283185307179586;

class WorldbuildingGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
        saga = context().create<WritingSeries>(QStringLiteral("Saga"));
        other = context().create<WritingSeries>(QStringLiteral("Other"));
        book(QStringLiteral("DOC-1"), saga);
        book(QStringLiteral("DOC-2"), saga);
        book(QStringLiteral("DOC-L"), nullptr);
        ASSERT_TRUE(context().save());
    }
    store::ModelContext& context() { return container->mainContext(); }
    void book(const QString& documentId, WritingSeries* series)
    {
        auto* m = context().create<Manuscript>(documentId);
        m->documentId = std::optional<QString>(documentId);
        if (series) {
            m->seriesId = std::optional<QString>(series->id());
            m->series = series;
        }
    }
    template <class R>
    void place(R* record, const char* documentId, WritingSeries* series)
    {
        if (documentId)
            record->documentId = std::optional<QString>(QString::fromLatin1(documentId));
        record->series = series;
    }
    template <class R>
    R* make(const QString& name)
    {
        if constexpr (std::is_same_v<R, EntityProfile>)
            return context().create<R>(EntityType::character, name);
        else
            return context().create<R>(name);
    }
    // Records of one kind in every place a record can live, named by where they live.
    template <class R>
    void populate(const QString& prefix)
    {
        place(make<R>(prefix + QStringLiteral(" own")), "DOC-1", nullptr);
        place(make<R>(prefix + QStringLiteral(" bible")), nullptr, saga);
        place(make<R>(prefix + QStringLiteral(" sibling")), "DOC-2", nullptr);
        place(make<R>(prefix + QStringLiteral(" foreign")), nullptr, other);
        place(make<R>(prefix + QStringLiteral(" lonely")), "DOC-L", nullptr);
    }
    static QStringList names(const WorldbuildingGraphModel::Graph& graph)
    {
        QStringList out;
        for (const auto& node : graph.nodes)
            out << node.name();
        return out;
    }

    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
    WritingSeries* saga = nullptr;
    WritingSeries* other = nullptr;
};

} // namespace worldbuilding_graph_model_tests

using namespace worldbuilding_graph_model_tests;

// Cultures (like factions, regions, lore and world settings) follow the scope rule: a book's
// screen adds its series bible, a bible's screen its books. Magic, characters and timeline events
// (like the other kinds matched by document) are the book's own on a book's screen, and every
// record of the store on a screen without a book, the series not consulted.
TEST_F(WorldbuildingGraph, KindsAreScopedByRuleOrByDocument)
{
    populate<MagicSystem>(QStringLiteral("magic"));
    populate<Culture>(QStringLiteral("culture"));
    populate<EntityProfile>(QStringLiteral("person"));
    {
        auto* event = context().create<TimelineEvent>(QStringLiteral("event bible"));
        event->series = saga;
    }
    ASSERT_TRUE(context().save());

    const QStringList everywhere{"own", "bible", "sibling", "foreign", "lonely"};
    struct Case {
        std::optional<QString> documentId;
        std::optional<QString> seriesId;
        QStringList culturePlaces; // scope rule, in store order
        QStringList documentPlaces; // document match
        bool bibleEvent;
    };
    const Case cases[] = {
        {QStringLiteral("DOC-1"), std::nullopt, {"own", "bible"}, {"own"}, false},
        {std::nullopt, saga->id(), {"own", "bible", "sibling"}, everywhere, true},
        {QStringLiteral("DOC-L"), std::nullopt, {"lonely"}, {"lonely"}, false},
        {std::nullopt, std::nullopt, everywhere, everywhere, true},
    };
    for (const Case& c : cases) {
        WorldbuildingGraphModel model(context(), c.documentId, c.seriesId);
        QStringList expected;
        for (const QString& where : c.documentPlaces)
            expected << QStringLiteral("magic ") + where;
        for (const QString& where : c.culturePlaces)
            expected << QStringLiteral("culture ") + where;
        for (const QString& where : c.documentPlaces)
            expected << QStringLiteral("person ") + where;
        if (c.bibleEvent)
            expected << QStringLiteral("event bible");
        EXPECT_EQ(names(model.buildGraph()), expected) << c.documentId.value_or(QStringLiteral("-")).toStdString();

        // The add-connection sheet offers every kind by the scope rule but timeline events, which
        // go by their book: the bible's event (no book) only on a screen with neither scope.
        QStringList offered;
        for (const char* kind : {"magic", "culture", "person"})
            for (const QString& where : c.culturePlaces)
                offered << QStringLiteral("%1 %2").arg(QString::fromLatin1(kind), where);
        if (!c.documentId && !c.seriesId)
            offered << QStringLiteral("event bible");
        QStringList offeredNames;
        for (const auto& node : model.recordsInScope())
            offeredNames << node.name();
        EXPECT_EQ(offeredNames, offered) << c.documentId.value_or(QStringLiteral("-")).toStdString();
    }
}

// A book's own connections come first, then its bible's, each most recently updated first; the
// search reads names, the relation's name and the description, and sorts by update.
TEST_F(WorldbuildingGraph, ConnectionsOrderSearchAndCounts)
{
    auto* a = context().create<MagicSystem>(QStringLiteral("Weave"));
    place(a, "DOC-1", nullptr);
    auto* b = context().create<Culture>(QStringLiteral("Vell"));
    place(b, "DOC-1", nullptr);
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    auto connect = [&](const char* documentId, WritingSeries* series, ConnectionType type, int minutes,
                       const QString& target = {}) {
        auto* c = context().create<WorldbuildingConnection>(WorldbuildingNodeType::magicSystem, a->id(), a->name(),
                                                            WorldbuildingNodeType::culture, target.isEmpty() ? b->id() : target,
                                                            QStringLiteral("Vell"), type);
        place(c, documentId, series);
        c->updatedAt = t0.addSecs(minutes * 60);
        return c;
    };
    auto* bibleOld = connect(nullptr, saga, ConnectionType::allies, 1);
    auto* ownOld = connect("DOC-1", nullptr, ConnectionType::practices, 2);
    auto* bibleNew = connect(nullptr, saga, ConnectionType::enemies, 5);
    auto* ownNew = connect("DOC-1", nullptr, ConnectionType::uses, 3, a->id()); // a loop on the magic system
    ownNew->connectionDescription = std::optional<QString>(QStringLiteral("Threads feed threads"));
    connect("DOC-2", nullptr, ConnectionType::related, 9);
    ASSERT_TRUE(context().save());

    WorldbuildingGraphModel model(context(), QStringLiteral("DOC-1"), std::nullopt);
    const auto connections = model.connections();
    EXPECT_EQ(connections, (std::vector<WorldbuildingConnection*>{ownNew, ownOld, bibleNew, bibleOld}));
    EXPECT_EQ(WorldbuildingGraphModel::filtered(connections, QString()),
              (std::vector<WorldbuildingConnection*>{bibleNew, ownNew, ownOld, bibleOld}));
    EXPECT_EQ(WorldbuildingGraphModel::filtered(connections, QStringLiteral("ALLIED")),
              (std::vector<WorldbuildingConnection*>{bibleOld}));
    EXPECT_EQ(WorldbuildingGraphModel::filtered(connections, QStringLiteral("feed")),
              (std::vector<WorldbuildingConnection*>{ownNew}));
    EXPECT_EQ(WorldbuildingGraphModel::filtered(connections, QStringLiteral("allies")).size(), 0u)
        << "the stored value is not searched, its name is";

    const auto graph = model.buildGraph();
    ASSERT_EQ(graph.nodes.size(), 2u);
    EXPECT_EQ(graph.edges.size(), 4u);
    EXPECT_EQ(graph.nodes[0].connectionCount, 4) << "a loop counts once";
    EXPECT_EQ(graph.nodes[1].connectionCount, 3);
    EXPECT_EQ(WorldbuildingGraphModel::connectionsFor(connections, b->id()),
              (std::vector<WorldbuildingConnection*>{ownOld, bibleNew, bibleOld}));
}

// One node of each kind: a ring 2π/13 apart at radius 210, kinds in declaration order. A group
// of five: radius 250, 0.3 apart about its angle.
TEST(WorldbuildingGraphLayout, RingPositions)
{
    auto near = [](QPointF p, QPointF q) { return std::abs(p.x() - q.x()) < 1e-6 && std::abs(p.y() - q.y()) < 1e-6; };
    std::vector<WorldbuildingNode> nodes;
    const auto kinds = allCases<WorldbuildingNodeType>();
    for (auto it = kinds.rbegin(); it != kinds.rend(); ++it)
        nodes.emplace_back(toRaw(*it), toRaw(*it), *it);
    WorldbuildingGraphModel::positionNodes(nodes);
    for (const WorldbuildingNode& node : nodes) {
        const double angle = int(node.type()) * turn / 13;
        EXPECT_TRUE(near(*node.position, QPointF(400 + 210 * std::cos(angle), 300 + 210 * std::sin(angle))))
            << node.name().toStdString();
    }

    std::vector<WorldbuildingNode> five;
    for (int i = 0; i < 5; ++i)
        five.emplace_back(QString::number(i), QString(), WorldbuildingNodeType::faction);
    WorldbuildingGraphModel::positionNodes(five);
    for (int i = 0; i < 5; ++i) {
        const double angle = (i - 2) * 0.3;
        EXPECT_TRUE(near(*five[std::size_t(i)].position, QPointF(400 + 250 * std::cos(angle), 300 + 250 * std::sin(angle))));
    }

    // However large the group, its members stand 0.3 radians apart: 22 of them lap the ring, the
    // last falling close by the first.
    for (const int n : {21, 22}) {
        std::vector<WorldbuildingNode> ring;
        for (int i = 0; i < n; ++i)
            ring.emplace_back(QString::number(i), QString(), WorldbuildingNodeType::lore);
        WorldbuildingGraphModel::positionNodes(ring);
        const double radius = 10 * n + 200, half = (n - 1) * 0.5;
        for (int i = 0; i < n; ++i) {
            const double angle = (i - half) * 0.3;
            EXPECT_TRUE(near(*ring[std::size_t(i)].position,
                             QPointF(400 + radius * std::cos(angle), 300 + radius * std::sin(angle))))
                << n << " nodes, node " << i;
        }
    }
}
