// The relationship graph keeps its avatars and labels as drawings per zoom level and draws only
// what reaches the visible area; both must leave the picture as it was.

#include "views/story/RelationshipGraphView.h"

#include "viewmodels/story/RelationshipsViewState.h"
#include "views/components/ProfileAvatar.h"
#include "views/components/ZoomPanCanvas.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "theme/ThemeLabel.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>

#include <QPainter>

#include <algorithm>

#include <gtest/gtest.h>

using namespace mirefell;
using story::GraphEdge;
using story::GraphNode;

namespace relationship_graph_drawing_tests {

std::vector<GraphNode> sampleNodes()
{
    std::vector<GraphNode> nodes;
    const auto add = [&](const char* id, const char* name, EntityType type, QPointF at) {
        GraphNode node;
        node.id = QString::fromLatin1(id);
        node.name = QString::fromUtf8(name);
        node.type = type;
        node.position = at;
        nodes.push_back(node);
        return &nodes.back();
    };
    add("a", "Anna Berg", EntityType::character, {120, 140});
    add("b", "Harbour Town of the Northern Reaches", EntityType::location, {420, 110})->sourceLabel = QStringLiteral("Series Bible");
    nodes.back().isSeriesOwned = true;
    add("c", "Guild", EntityType::organization, {260, 330})->sourceLabel = QStringLiteral("Book Two");
    add("d", "Anna Berg", EntityType::character, {520, 340});
    return nodes;
}

std::vector<GraphEdge> sampleEdges()
{
    const auto edge = [](const char* id, const char* from, const char* to, RelationshipType type, const char* label, bool both) {
        GraphEdge e;
        e.id = QString::fromLatin1(id);
        e.sourceId = QString::fromLatin1(from);
        e.targetId = QString::fromLatin1(to);
        e.type = type;
        e.label = QString::fromLatin1(label);
        e.bidirectional = both;
        return e;
    };
    return {edge("1", "a", "b", RelationshipType::friend_, "Friend", true),
            edge("2", "a", "c", RelationshipType::knows, "Knows", false),
            edge("3", "c", "d", RelationshipType::mentor, "Mentor", false),
            edge("4", "b", "d", RelationshipType::friend_, "Friend", false)};
}

QImage paint(const RelationshipGraphView& graph, QSize size, double zoom, QPointF shift = {}, double density = 1)
{
    QImage image(size * density, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(density);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-shift);
    painter.scale(zoom, zoom);
    graph.paintGraph(painter);
    return image;
}

// The largest difference of any channel between the two images after both are averaged over
// blocks of 4 × 4 pixels (a drawing copied onto whole pixels may sit half a pixel off).
int blockDifference(const QImage& a, const QImage& b)
{
    const QImage small1 = a.scaled(a.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage small2 = b.scaled(b.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int worst = 0;
    for (int y = 0; y < small1.height(); ++y)
        for (int x = 0; x < small1.width(); ++x) {
            const QColor p = small1.pixelColor(x, y);
            const QColor q = small2.pixelColor(x, y);
            worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                              std::abs(p.blue() - q.blue())});
        }
    return worst;
}

class RelationshipGraphDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = test::openModelStore(folder.filePath("graph.store"));
        ASSERT_TRUE(store);
        state = std::make_unique<RelationshipsViewState>(store->mainContext(), std::nullopt, std::nullopt);
        graph = std::make_unique<RelationshipGraphView>(*state);
        graph->resize(700, 500);
        graph->setGraph(sampleNodes(), sampleEdges());
    }

    test::TemporaryDataFolder folder;
    std::unique_ptr<store::ModelContainer> store;
    std::unique_ptr<RelationshipsViewState> state;
    std::unique_ptr<RelationshipGraphView> graph;
};

} // namespace relationship_graph_drawing_tests

using namespace relationship_graph_drawing_tests;

TEST_F(RelationshipGraphDrawing, KeptDrawingsMatchFreshOnesAtEveryZoom)
{
    // Zoomed in (every label), middling (node names only), far out (avatars alone), and on a
    // screen of twice the pixel density; both badges and elided names included.
    struct Case {
        double zoom;
        double density;
    };
    for (const Case c : {Case{1.5, 1}, Case{1.0, 1}, Case{0.45, 1}, Case{0.3, 1}, Case{1.0, 2}, Case{0.45, 2}}) {
        const QSize size(int(700 * c.zoom) + 40, int(500 * c.zoom) + 40);
        graph->setKeepsDrawings(false);
        const QImage fresh = paint(*graph, size, c.zoom, {}, c.density);
        graph->setKeepsDrawings(true);
        paint(*graph, size, c.zoom, {}, c.density); // fills the kept drawings
        const QImage kept = paint(*graph, size, c.zoom, {}, c.density);
        EXPECT_LE(blockDifference(fresh, kept), 64) << "zoom " << c.zoom << " density " << c.density;
        // Nothing is left out: the picture is not the blank background.
        EXPECT_GT(blockDifference(fresh, QImage(fresh.size(), QImage::Format_ARGB32_Premultiplied)), 100);
    }
}

TEST_F(RelationshipGraphDrawing, APartOfTheGraphLooksAsInTheWhole)
{
    // Seen through a small window, edges whose ends both lie outside it and labels that stick out
    // of it still show.
    for (const double zoom : {1.0, 0.45}) {
        const QImage whole = paint(*graph, QSize(int(700 * zoom), int(500 * zoom)), zoom);
        const QRect part(int(150 * zoom), int(150 * zoom), int(330 * zoom), int(120 * zoom));
        const QImage seen = paint(*graph, part.size(), zoom, part.topLeft());
        EXPECT_LE(blockDifference(whole.copy(part), seen), 24) << "zoom " << zoom;
    }
}

TEST_F(RelationshipGraphDrawing, EveryNodeShowsTheProfileAvatarOfItsNameAndType)
{
    // The graph's avatar is the one every story-bible surface shows, 44 across: the type's
    // gradient to 70 %, and initials of whole characters (a pair of surrogates, a letter with
    // its combining accent) at 0.35 of the size. Compared pixel for pixel inside the rings, kept
    // drawing and fresh, in both appearances.
    struct Case {
        EntityType type;
        QString name;
    };
    const Case cases[] = {
        {EntityType::character, QStringLiteral("Anna Berg")},
        {EntityType::location, QStringLiteral("e\u0301mile zola")},
        {EntityType::creature, QStringLiteral("\U0001D49C\U0001D4B7 Wyrm")},
        {EntityType::concept_, QStringLiteral("\u00DFara")},
    };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QPalette palette = Appearance::palette(scheme);
        graph->canvas()->setPalette(palette);
        for (const Case& c : cases) {
            for (const bool keeps : {false, true}) {
                SCOPED_TRACE(c.name.toStdString() + (scheme == ColorScheme::dark ? " dark" : " light")
                             + (keeps ? " kept" : " fresh"));
                GraphNode node;
                node.id = QStringLiteral("n");
                node.name = c.name;
                node.type = c.type;
                node.position = {80, 100};
                graph->setShowLabels(false);
                graph->setGraph({node}, {});
                graph->setKeepsDrawings(keeps);
                paint(*graph, QSize(160, 160), 1.0);
                const QImage drawn = paint(*graph, QSize(160, 160), 1.0);

                ProfileAvatar avatar(c.name, toRaw(c.type), 44);
                avatar.setPalette(palette);
                avatar.resize(44, 44);
                QImage expected(QSize(160, 160), QImage::Format_ARGB32_Premultiplied);
                expected.fill(Qt::white);
                avatar.render(&expected, QPoint(80 - 22, 100 - 22), QRegion(), QWidget::DrawChildren);

                int worst = 0;
                for (int y = 100 - 21; y <= 100 + 21; ++y)
                    for (int x = 80 - 21; x <= 80 + 21; ++x) {
                        if ((x - 80) * (x - 80) + (y - 100) * (y - 100) > 21 * 21)
                            continue;
                        const QColor p = drawn.pixelColor(x, y), q = expected.pixelColor(x, y);
                        worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                          std::abs(p.blue() - q.blue())});
                    }
                EXPECT_LE(worst, 2);
            }
        }
    }
}

// Each legend entry keeps its mark right before its label (4 points for dots and symbols, 3 for
// the kind lines), whatever room the bar has, and its label is in the tertiary text colour.
TEST_F(RelationshipGraphDrawing, LegendLabelsSitBesideTheirMarksInTheTertiaryColour)
{
    for (const int width : {700, 1400}) {
        SCOPED_TRACE(width);
        graph->resize(width, 500);
        graph->show();
        QApplication::processEvents();
        const auto items = graph->findChildren<QWidget*>(QStringLiteral("legendItem"));
        ASSERT_EQ(items.size(), 9);
        for (QWidget* item : items) {
            if (!item->isVisible())
                continue; // the provenance entries show only where a series is in view
            const auto labels = item->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
            ASSERT_EQ(labels.size(), 2);
            QLabel* mark = labels[0];
            auto* text = qobject_cast<ThemeLabel*>(labels[1]);
            ASSERT_TRUE(text);
            SCOPED_TRACE(text->text().toStdString());
            const int gap = text->geometry().left() - mark->geometry().right() - 1;
            const bool line = mark->pixmap().height() == 2;
            EXPECT_EQ(gap, line ? 3 : 4);
            EXPECT_EQ(text->color().resolve(text), AppTheme::Colors::textTertiary.resolve(text));
        }
    }
}

namespace relationship_graph_drawing_tests {

// Whether the pixel at `at` is the white the drawings start from.
bool isBackground(const QImage& image, QPointF at)
{
    return image.pixelColor(at.toPoint()) == QColor(Qt::white);
}

} // namespace relationship_graph_drawing_tests

// Edges run from node position to node position whatever the labels do, dashed kinds are
// dashed and every label is drawn at every zoom, the far-out ones included.
TEST_F(RelationshipGraphDrawing, EdgesJoinNodePositionsAndKeepTheirDashesAndLabelsAtEveryZoom)
{
    const auto node = [](const char* id, QPointF at) {
        GraphNode n;
        n.id = QString::fromLatin1(id);
        n.name = QString::fromLatin1(id);
        n.position = at;
        return n;
    };
    GraphEdge knows;
    knows.id = QStringLiteral("k");
    knows.sourceId = QStringLiteral("a");
    knows.targetId = QStringLiteral("b");
    knows.type = RelationshipType::knows;
    knows.bidirectional = true;
    graph->setGraph({node("a", {100, 300}), node("b", {1300, 300})}, {knows});
    for (const double zoom : {1.0, 0.3}) {
        SCOPED_TRACE(zoom);
        graph->setShowLabels(true);
        const QImage shown = paint(*graph, QSize(int(1400 * zoom), int(600 * zoom)), zoom);
        // Along the line through both positions (past the nodes, which cover its ends), the ink
        // comes and goes with the dashes (at 30 % they are under two pixels long, so the gaps
        // show as fainter columns rather than blank ones).
        std::vector<int> ink;
        for (int x = int(200 * zoom); x <= int(1200 * zoom); ++x) {
            int sum = 0;
            for (int y = int(300 * zoom) - 2; y <= int(300 * zoom) + 2; ++y)
                sum += 255 - shown.pixelColor(x, y).lightness();
            ink.push_back(sum);
        }
        const auto [least, most] = std::minmax_element(ink.begin(), ink.end());
        EXPECT_GT(*most, 0);
        EXPECT_LT(*least * 2, *most) << "dashed";
        // Above the line, where edges lifted to the avatars used to run, nothing is drawn.
        for (double x = 200; x <= 1200; x += 10)
            EXPECT_TRUE(isBackground(shown, QPointF(x, 280) * zoom)) << x;
        // The names are drawn: below the avatar (which reaches 26 points from its centre, the
        // node's position when labels are hidden) the label block shows.
        graph->setShowLabels(false);
        const QImage bare = paint(*graph, QSize(int(1400 * zoom), int(600 * zoom)), zoom);
        int differing = 0;
        for (int y = int(328 * zoom); y <= int(345 * zoom); ++y)
            for (int x = 0; x < int(200 * zoom); ++x)
                differing += shown.pixel(x, y) != bare.pixel(x, y);
        EXPECT_GT(differing, 3);
    }
}

// A long name takes two lines of its label block, which the node's column centres on the node
// together with the avatar; the help tip over a node is its name.
TEST_F(RelationshipGraphDrawing, ALongNameTakesTwoLinesAndTheNodeTipIsTheName)
{
    GraphNode shortName;
    shortName.id = QStringLiteral("s");
    shortName.name = QStringLiteral("Guild");
    shortName.position = {150, 200};
    GraphNode longName = shortName;
    longName.id = QStringLiteral("l");
    longName.name = QStringLiteral("Harbour Town of the Northern Reaches");
    longName.position = {450, 200};
    graph->setGraph({shortName, longName}, {});
    graph->setShowLabels(true);
    const double line = QFontMetricsF(AppTheme::Typography::captionSemibold()).height();
    EXPECT_NEAR(graph->avatarCentre(shortName).y() - graph->avatarCentre(longName).y(), line / 2, 0.01);
    graph->setShowLabels(false);
    EXPECT_EQ(graph->avatarCentre(longName), longName.position); // the avatar alone is centred

    graph->setShowLabels(true);
    graph->show(); // (appearing builds the graph of the empty store)
    ASSERT_TRUE(QTest::qWaitForWindowExposed(graph.get()));
    graph->setGraph({shortName, longName}, {});
    ZoomPanCanvas* canvas = graph->canvas();
    const QPoint over = canvas->toWidget(graph->avatarCentre(longName)).toPoint();
    QHelpEvent help(QEvent::ToolTip, over, canvas->mapToGlobal(over));
    QApplication::sendEvent(canvas, &help);
    EXPECT_EQ(QToolTip::text(), longName.name);
    QToolTip::hideText();
}

// The legends follow a switch between light and dark as it happens: each mark is drawn in the
// colour it has in the new appearance.
TEST_F(RelationshipGraphDrawing, LegendMarksFollowALiveSwitchOfAppearance)
{
    const QPalette before = QApplication::palette();
    graph->show();
    QApplication::processEvents();
    const auto markColour = [&](const QString& label) {
        for (QWidget* item : graph->findChildren<QWidget*>(QStringLiteral("legendItem"))) {
            const auto labels = item->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
            if (labels.size() == 2 && labels[1]->text() == label) {
                const QImage mark = labels[0]->pixmap().toImage();
                return mark.pixelColor(mark.width() / 2, mark.height() / 2);
            }
        }
        return QColor();
    };
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        const QPalette palette = Appearance::palette(scheme);
        QApplication::setPalette(palette);
        QApplication::processEvents();
        EXPECT_EQ(markColour(QStringLiteral("Character")).rgb(), AppTheme::Colors::character.resolve(palette).rgb());
        EXPECT_EQ(markColour(QStringLiteral("Family")).rgb(), ThemeColor::named(u"pink").resolve(palette).rgb());
    }
    QApplication::setPalette(before);
}

// The provenance legend shows while a series id is in force, also one no series record carries
// (a window opened for a series whose record is gone); without one it is hidden.
TEST_F(RelationshipGraphDrawing, TheProvenanceLegendShowsWhileASeriesIdIsInForce)
{
    const auto provenanceShown = [](RelationshipGraphView& view) {
        view.show();
        QApplication::processEvents();
        for (QWidget* item : view.findChildren<QWidget*>(QStringLiteral("legendItem")))
            for (QLabel* label : item->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                if (label->text() == QStringLiteral("Linked Book"))
                    return item->isVisibleTo(&view);
        return false;
    };
    EXPECT_FALSE(provenanceShown(*graph));
    RelationshipsViewState seriesScreen(store->mainContext(), std::nullopt, QStringLiteral("SERIES-WITHOUT-RECORD"));
    RelationshipGraphView seriesGraph(seriesScreen);
    seriesGraph.resize(700, 500);
    EXPECT_TRUE(provenanceShown(seriesGraph));
}
