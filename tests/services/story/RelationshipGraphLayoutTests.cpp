#include "services/story/RelationshipGraphLayout.h"

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::story;

namespace {

using Layout = RelationshipGraphLayout;

std::vector<GraphNode> nodes(int count)
{
    std::vector<GraphNode> list;
    for (int i = 0; i < count; ++i) {
        GraphNode node;
        node.id = QStringLiteral("N%1").arg(i);
        list.push_back(node);
    }
    return list;
}

GraphEdge edge(const char* source, const char* target)
{
    GraphEdge e;
    e.sourceId = source;
    e.targetId = target;
    return e;
}

TEST(RelationshipGraphLayout, ArrangesOnACentredGrid)
{
    auto one = nodes(1);
    one[0].isPinned = true;
    Layout::arrange(one, {600, 600});
    EXPECT_EQ(one[0].position, QPointF(300, 300));
    EXPECT_FALSE(one[0].isPinned);
    Layout::arrange(one, {900, 600});
    EXPECT_EQ(one[0].position, QPointF(360, 300));

    auto five = nodes(5);
    Layout::arrange(five, {900, 600});
    const std::vector<QPointF> expected{{270, 224}, {450, 224}, {630, 224}, {270, 376}, {450, 376}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(five[i].position, expected[i]) << i;

    auto flat = nodes(3);
    Layout::arrange(flat, {4, 0.5}); // the width alone is the aspect: 4 columns for 3 nodes
    EXPECT_DOUBLE_EQ(flat[1].position.y(), flat[0].position.y());
}

TEST(RelationshipGraphLayout, StepsSpringsAndSeparatesCards)
{
    auto single = nodes(1);
    single[0].velocity = QPointF(3, 3);
    Layout::step(single, {}, {600, 600});
    EXPECT_EQ(single[0].velocity, QPointF(3, 3));

    // Two free cards on one spot separate along y by half of 136 + 0.1 each.
    auto pair = nodes(2);
    pair[0].position = pair[1].position = QPointF(300, 300);
    Layout::step(pair, {}, {600, 600});
    EXPECT_DOUBLE_EQ(pair[0].position.y(), 300 - 68.05);
    EXPECT_DOUBLE_EQ(pair[1].position.y(), 300 + 68.05);
    EXPECT_DOUBLE_EQ(pair[0].position.x(), 300);

    auto pinned = nodes(2);
    pinned[0].position = QPointF(100, 100);
    pinned[1].position = QPointF(110, 100);
    pinned[0].isPinned = pinned[1].isPinned = true;
    Layout::step(pinned, {}, {600, 600});
    EXPECT_EQ(pinned[1].position, QPointF(110, 100));

    // At the rest length a spring does nothing; both edge directions make one spring; an
    // unknown id is ignored.
    auto linked = nodes(2);
    linked[0].position = QPointF(180, 300);
    linked[1].position = QPointF(420, 300);
    Layout::step(linked, {edge("N0", "N1"), edge("N1", "N0"), edge("N0", "ghost")}, {600, 600});
    EXPECT_DOUBLE_EQ(linked[0].velocity.x(), (300 - 180) * 0.001 * 0.75);
    EXPECT_DOUBLE_EQ(linked[1].velocity.x(), (300 - 420) * 0.001 * 0.75);

    auto close = nodes(2);
    close[0].position = QPointF(200, 300);
    close[1].position = QPointF(400, 300);
    Layout::step(close, {edge("N0", "N1"), edge("N1", "N0")}, {600, 600});
    // (200 - 240) * 0.008 = -0.32 pushes each away, once; the centre pulls 0.1 back.
    EXPECT_NEAR(close[0].velocity.x(), (-0.32 + 0.1) * 0.75, 1e-12);
    EXPECT_NEAR(close[1].velocity.x(), (0.32 - 0.1) * 0.75, 1e-12);
}

} // namespace

namespace {

// No two unpinned cards closer than one overlap cell on both axes.
bool anyOverlap(const std::vector<GraphNode>& list)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (std::abs(list[i].position.x() - list[j].position.x()) < 164 - 0.01
                && std::abs(list[i].position.y() - list[j].position.y()) < 136 - 0.01)
                return true;
    return false;
}

TEST(RelationshipGraphLayout, APileOfCardsSpreadsOutAndALinkedGraphSettles)
{
    // 300 cards dropped almost on one spot: one step leaves no two overlapping.
    auto pile = nodes(300);
    for (std::size_t i = 0; i < pile.size(); ++i)
        pile[i].position = QPointF(500 + double(i % 7), 400 + double(i % 5));
    Layout::step(pile, {}, QSizeF(1000, 800));
    EXPECT_FALSE(anyOverlap(pile));

    // A chain of 80 cards laid out on the grid comes to rest: the cards slow down, none overlaps,
    // and the chain stays in one piece of sensible size.
    auto chain = nodes(80);
    std::vector<QByteArray> ids;
    for (int i = 0; i < 80; ++i)
        ids.push_back(QStringLiteral("N%1").arg(i).toUtf8());
    std::vector<GraphEdge> links;
    for (int i = 0; i + 1 < 80; ++i)
        links.push_back(edge(ids[std::size_t(i)].constData(), ids[std::size_t(i + 1)].constData()));
    const QSizeF area(2000, 1600);
    Layout::arrange(chain, area);
    double speed = 0;
    for (int s = 0; s < 300; ++s) {
        Layout::step(chain, links, area);
        speed = 0;
        for (const GraphNode& node : chain)
            speed = std::max({speed, std::abs(node.velocity.x()), std::abs(node.velocity.y())});
    }
    EXPECT_FALSE(anyOverlap(chain));
    EXPECT_LT(speed, 0.5);
    double extent = 0;
    for (const GraphNode& node : chain)
        extent = std::max({extent, std::abs(node.position.x() - 1000), std::abs(node.position.y() - 800)});
    EXPECT_LT(extent, 80 * 240.0);
}

} // namespace

namespace {

TEST(RelationshipGraphLayout, OverlapPassesRunUpToTwiceTheCardCount)
{
    // A row of 30 cards each overlapping the next by one point never settles: every pass pushes
    // the row's ends outwards by a little. The first card is placed before any other, so the grid
    // placement leaves it where the passes put it: after all 2 × 30 = 60 passes, not fewer.
    auto row = nodes(30);
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i].position = QPointF(163.0 * double(i), 0);
    Layout::step(row, {}, QSizeF(0, 0));
    EXPECT_NEAR(row.front().position.x(), -9.517551, 1e-5);
    EXPECT_DOUBLE_EQ(row.front().position.y(), 0);
}

} // namespace
