// The family tree worked out from characters and their parent, child, sibling and spouse
// relationships: root, generations, links, and the two layouts, the same at every build.
#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "support/StoreFile.h"
#include "viewmodels/story/FamilyTree.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace mirefell;

namespace family_tree_tests {

// Each test works on its own store file in a fresh temporary directory. The helpers create records
// in the main context and never save, so the trees here are worked out from pending records as
// well as the relationships between them.
class FamilyTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
    }
    store::ModelContext& context() { return container->mainContext(); }
    EntityProfile* character(const QString& name, std::optional<QString> documentId = QStringLiteral("DOC"))
    {
        return context().create<EntityProfile>(EntityType::character, name, documentId);
    }
    EntityRelationship* link(EntityProfile* a, EntityProfile* b, RelationshipType type)
    {
        return context().create<EntityRelationship>(a, b, type);
    }
    // Gathers the characters of "DOC" alone, which is why character() defaults to that id. Without
    // a focus the tree picks its own root. The canvas of 800 by 600 fixes the positions that
    // repeated builds are compared on.
    FamilyTree build(std::optional<QString> focus = std::nullopt,
                     FamilyTree::LayoutMode mode = FamilyTree::LayoutMode::hierarchical)
    {
        FamilyTree tree;
        tree.build(FamilyTree::characters(context(), QStringLiteral("DOC")), focus, QSizeF(800, 600), mode);
        return tree;
    }
    // Keyed by name, so two nodes with the same name would collapse into one entry; tests that use
    // it must give their characters distinct names.
    static std::map<QString, int> generations(const FamilyTree& tree)
    {
        std::map<QString, int> result;
        for (const FamilyNode& n : tree.nodes)
            result[n.name] = n.generation;
        return result;
    }

    // Declared before the container so that it is destroyed after it: the store is let go first,
    // then its directory is removed.
    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
};

} // namespace family_tree_tests

using namespace family_tree_tests;

TEST_F(FamilyTreeTest, GenerationsFollowTheEdgesFromTheRoot)
{
    auto* a = character(QStringLiteral("A"));
    auto* b = character(QStringLiteral("B"));
    auto* c = character(QStringLiteral("C"));
    auto* d = character(QStringLiteral("D"));
    auto* e = character(QStringLiteral("E"));
    link(a, b, RelationshipType::parent);
    link(b, c, RelationshipType::parent);
    link(a, d, RelationshipType::spouse);
    link(e, a, RelationshipType::child); // E is A's child, read from E: E's generation is unreached
    link(a, e, RelationshipType::friend_); // not a family kind
    character(QStringLiteral("Loner"));

    // A is the root at 0, its child B gets 1 and B's child C gets 2, while the spouse D stays on
    // A's row. Loner has no relationship and so no node at all.
    const FamilyTree tree = build();
    EXPECT_EQ(tree.rootId, a->id()); // the first parent that is nobody's child
    EXPECT_EQ(generations(tree), (std::map<QString, int>{{"A", 0}, {"B", 1}, {"C", 2}, {"D", 0}, {"E", 0}}));
    ASSERT_EQ(tree.connections.size(), 3u); // the child edge makes no link
    EXPECT_EQ(tree.connections[0].id(), a->id() + u'-' + b->id() + QStringLiteral("-parent"));

    // With B as the root, C drops from 2 to 1. A is B's parent but reads 0, not -1, and D and E
    // read 0 too.
    const FamilyTree focused = build(b->id());
    EXPECT_EQ(generations(focused), (std::map<QString, int>{{"A", 0}, {"B", 0}, {"C", 1}, {"D", 0}, {"E", 0}}));
    // A focus outside every family relationship is ignored.
    EXPECT_EQ(build(QStringLiteral("NOT-THERE")).rootId, a->id());
}

TEST_F(FamilyTreeTest, LinksAreOnePerPairAndKindAndOrdersAreStable)
{
    auto* a = character(QStringLiteral("A"));
    auto* b = character(QStringLiteral("B"));
    link(a, b, RelationshipType::parent);
    link(b, a, RelationshipType::parent); // the same pair and kind, reversed
    link(a, b, RelationshipType::spouse);
    auto* away = context().create<EntityProfile>(EntityType::character, QStringLiteral("Elsewhere"), QStringLiteral("OTHER"));
    link(a, away, RelationshipType::sibling);
    auto* dangling = context().create<EntityRelationship>(a, nullptr, RelationshipType::sibling);
    Q_UNUSED(dangling);
    const FamilyTree tree = build();
    // The two parent records between A and B count as one link, the spouse record is a second kind
    // and so a second link, and the sibling record to the other book's profile is the third. The
    // record with a null end adds none.
    ASSERT_EQ(tree.connections.size(), 3u);
    EXPECT_EQ(tree.connections[0].fromId, a->id());
    EXPECT_EQ(tree.nodes.size(), 2u); // the other book's profile has no node, its link stays

    // Two builds give the same nodes in the same order (the character query's).
    for (int i = 0; i < 3; ++i) {
        const FamilyTree again = build();
        // The sizes must agree before the loop below indexes both vectors with the same n.
        ASSERT_EQ(again.nodes.size(), tree.nodes.size());
        for (std::size_t n = 0; n < tree.nodes.size(); ++n) {
            EXPECT_EQ(again.nodes[n].id, tree.nodes[n].id);
            EXPECT_EQ(again.nodes[n].position, tree.nodes[n].position);
        }
    }
}

TEST_F(FamilyTreeTest, LayoutsPlaceRowsAndRings)
{
    FamilyTree tree;
    const auto node = [](int generation) { return FamilyNode{QUuid::createUuid().toString(), QString(), generation, QString(), {}}; };
    // Positions are checked by index, so the order within a generation is the order along its row
    // or ring.
    tree.nodes = {node(0), node(0), node(0), node(-1), node(1), node(1)};
    // The centre is (400, 300), rows are 150 apart and neighbours 120 apart, each row centred on x
    // = 400. Three nodes give 400 - 120 = 280, 400 and 520; two give 340 and 460. Generation -1
    // lies above, at 300 - 150 = 150.
    tree.layoutHierarchical(QSizeF(800, 600));
    EXPECT_EQ(tree.nodes[0].position, QPointF(280, 300));
    EXPECT_EQ(tree.nodes[1].position, QPointF(400, 300));
    EXPECT_EQ(tree.nodes[2].position, QPointF(520, 300));
    EXPECT_EQ(tree.nodes[3].position, QPointF(400, 150));
    EXPECT_EQ(tree.nodes[4].position, QPointF(340, 450));
    EXPECT_EQ(tree.nodes[5].position, QPointF(460, 450));

    tree.nodes = {node(0), node(0), node(0), node(0), node(1), node(1), node(-1)};
    // Generation 0 lies on a ring of radius 100 that starts at the top and runs clockwise in
    // quarter turns. Generation 1 has radius 220, so its two nodes are at y = 300 - 220 = 80 and
    // 520. Generation -1 has the same radius and starts its own ring at the top.
    tree.layoutCircular(QSizeF(800, 600));
    // Points on a ring are compared with a tolerance, since their coordinates need not come out as
    // exact whole numbers.
    const auto near = [](QPointF a, QPointF b) { return QLineF(a, b).length() < 1e-6; };
    EXPECT_TRUE(near(tree.nodes[0].position, QPointF(400, 200)));
    EXPECT_TRUE(near(tree.nodes[1].position, QPointF(500, 300)));
    EXPECT_TRUE(near(tree.nodes[2].position, QPointF(400, 400)));
    EXPECT_TRUE(near(tree.nodes[3].position, QPointF(300, 300)));
    EXPECT_TRUE(near(tree.nodes[4].position, QPointF(400, 80)));
    EXPECT_TRUE(near(tree.nodes[5].position, QPointF(400, 520)));
    EXPECT_TRUE(near(tree.nodes[6].position, QPointF(400, 80)));
}

TEST_F(FamilyTreeTest, NoFamilyRelationshipGivesAnEmptyTree)
{
    auto* a = character(QStringLiteral("A"));
    auto* b = character(QStringLiteral("B"));
    // Both records are real and join two characters of the book, but these two kinds are not among
    // those the tree reads, so neither character gets a node.
    link(a, b, RelationshipType::family);
    link(a, b, RelationshipType::partner);
    const FamilyTree tree = build();
    EXPECT_TRUE(tree.nodes.empty());
    EXPECT_TRUE(tree.connections.empty());
}
