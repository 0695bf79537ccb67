// The connections screen keeps its drawn edges and its list between repaints and keystrokes;
// these check that what it keeps follows every change that shows: a new connection, the search
// and the appearance for the edges, and the search for the list, whose rows must be those the
// model's own search gives, in its order.
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "support/AppearanceShots.h"
#include "support/StoreFile.h"
#include "theme/Appearance.h"
#include "views/components/ZoomPanCanvas.h"
#include "views/worldbuilding/graph/WorldbuildingGraphView.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

struct ConnectionsStore {
    QTemporaryDir dir;
    std::unique_ptr<store::ModelContainer> container = test::openModelStore(dir.filePath(QStringLiteral("store.sqlite")));
    store::ModelContext& context() { return container->mainContext(); }
};

// The pixel of the canvas over the middle of two nodes, and the canvas' empty corner.
QRgb pixelBetween(const WorldbuildingGraphView& view, const QString& a, const QString& b)
{
    const QImage image = view.canvas()->grab().toImage();
    const QPointF middle = (*view.nodePosition(a) + *view.nodePosition(b)) / 2;
    const QPoint at = (view.canvas()->toWidget(middle) * image.devicePixelRatio()).toPoint();
    return image.pixel(at);
}

QRgb emptyCorner(const WorldbuildingGraphView& view)
{
    return view.canvas()->grab().toImage().pixel(3, 3);
}

} // namespace

TEST(ConnectionsDrawing, EdgesFollowANewConnectionTheSearchAndTheAppearance)
{
    test::useStandardLook();
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
    ConnectionsStore store;
    auto* vell = store.context().create<Culture>(QStringLiteral("Vell"));
    auto* guard = store.context().create<Faction>(QStringLiteral("River Guard"));
    auto* sun = store.context().create<Religion>(QStringLiteral("Sun Path"));
    store.context().create<WorldbuildingConnection>(WorldbuildingNodeType::culture, vell->id(), QStringLiteral("Vell"),
                                                    WorldbuildingNodeType::faction, guard->id(),
                                                    QStringLiteral("River Guard"), ConnectionType::governs,
                                                    ConnectionStrength::critical);
    ASSERT_TRUE(store.context().save());
    WorldbuildingGraphView view(store.context(), std::nullopt, std::nullopt);
    view.resize(1000, 700);
    view.setMode(WorldbuildingGraphView::Mode::graph);
    view.show();
    QApplication::processEvents();
    ASSERT_EQ(view.graph().nodes.size(), 3u);

    const QRgb background = emptyCorner(view);
    const QRgb lightEdge = pixelBetween(view, vell->id(), guard->id());
    EXPECT_NE(lightEdge, background);
    EXPECT_EQ(pixelBetween(view, vell->id(), sun->id()), background);

    // A connection saved elsewhere shows at the next repaint.
    store.context().create<WorldbuildingConnection>(WorldbuildingNodeType::culture, vell->id(), QStringLiteral("Vell"),
                                                    WorldbuildingNodeType::religion, sun->id(),
                                                    QStringLiteral("Sun Path"), ConnectionType::worships,
                                                    ConnectionStrength::strong);
    ASSERT_TRUE(store.context().save());
    QApplication::processEvents();
    EXPECT_NE(pixelBetween(view, vell->id(), sun->id()), background);

    // A search that leaves the guard out hides its edge; clearing it brings the edge back.
    QTest::keyClicks(view.searchField(), QStringLiteral("v"));
    EXPECT_NE(pixelBetween(view, vell->id(), guard->id()), background); // "River Guard" has a v
    QTest::keyClicks(view.searchField(), QStringLiteral("e"));
    EXPECT_NE(pixelBetween(view, vell->id(), guard->id()), background); // "River" and "Vell" both
    QTest::keyClicks(view.searchField(), QStringLiteral("l"));
    EXPECT_FALSE(view.nodePosition(guard->id()));
    view.searchField()->clear();
    EXPECT_EQ(pixelBetween(view, vell->id(), guard->id()), lightEdge);

    // Panning and zooming redraw the edges where the nodes now are.
    view.canvas()->setOffset(QPointF(37, -21));
    EXPECT_NE(pixelBetween(view, vell->id(), guard->id()), background);
    view.canvas()->zoomOut();
    EXPECT_NE(pixelBetween(view, vell->id(), guard->id()), background);
    view.canvas()->resetView();

    // The dark appearance draws the edge in its own colours over its own background.
    QApplication::setPalette(Appearance::palette(ColorScheme::dark));
    QApplication::processEvents();
    const QRgb darkEdge = pixelBetween(view, vell->id(), guard->id());
    EXPECT_NE(darkEdge, emptyCorner(view));
    EXPECT_NE(darkEdge, lightEdge);
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
    QApplication::processEvents();
    EXPECT_EQ(pixelBetween(view, vell->id(), guard->id()), lightEdge);
}

TEST(ConnectionsDrawing, TheListsSearchGivesTheModelsRowsInItsOrder)
{
    test::useStandardLook();
    ConnectionsStore store;
    auto* vell = store.context().create<Culture>(QStringLiteral("Vell"));
    auto* guard = store.context().create<Faction>(QStringLiteral("River Guard"));
    auto* sun = store.context().create<Religion>(QStringLiteral("Sun Path"));
    using N = WorldbuildingNodeType;
    const struct {
        store::Record* source;
        N sourceType;
        const char* sourceName;
        store::Record* target;
        N targetType;
        const char* targetName;
        ConnectionType type;
        const char* description;
    } links[] = {
        {vell, N::culture, "Vell", guard, N::faction, "River Guard", ConnectionType::allies, nullptr},
        {vell, N::culture, "Vell", sun, N::religion, "Sun Path", ConnectionType::worships, "Every household keeps a shrine"},
        {guard, N::faction, "River Guard", sun, N::religion, "Sun Path", ConnectionType::enemies, "Since the flood"},
        {sun, N::religion, "Sun Path", vell, N::culture, "Vell", ConnectionType::influences, nullptr},
    };
    int minute = 0;
    for (const auto& l : links) {
        auto* c = store.context().create<WorldbuildingConnection>(
            l.sourceType, l.source->id(), QString::fromUtf8(l.sourceName), l.targetType, l.target->id(),
            QString::fromUtf8(l.targetName), l.type, ConnectionStrength::moderate);
        if (l.description)
            c->connectionDescription = std::optional<QString>(QString::fromUtf8(l.description));
        // Updated in an order unlike the order of creation.
        c->updatedAt = QDateTime(QDate(2025, 3, 1), QTime(9, (minute++ * 7) % 4 * 10), QTimeZone::utc());
    }
    ASSERT_TRUE(store.context().save());
    WorldbuildingGraphView view(store.context(), std::nullopt, std::nullopt);
    view.resize(900, 600);
    view.show();
    QApplication::processEvents();

    const auto rows = [&] {
        QStringList out;
        for (int row = 0; row < view.list()->model()->rowCount(); ++row)
            out << view.list()->model()->index(row, 0).data().toString();
        return out;
    };
    const auto expected = [&](const QString& search) {
        QStringList out;
        for (const WorldbuildingConnection* c : WorldbuildingGraphModel::filtered(view.connections(), search))
            out << c->sourceName() + QStringLiteral(" → ") + c->targetName();
        return out;
    };
    ASSERT_EQ(rows().size(), 4);
    EXPECT_EQ(rows(), expected(QString()));
    // Typed key by key: each keystroke narrows (or, deleted, widens) to the model's answer.
    for (const QString& typed : {QStringLiteral("SUN"), QStringLiteral("ri"), QStringLiteral("allies"),
                                 QStringLiteral("shrine"), QStringLiteral("flood"), QStringLiteral("zzz")}) {
        view.searchField()->clear();
        for (const QChar ch : typed) {
            QTest::keyClick(view.searchField(), ch.toLatin1());
            EXPECT_EQ(rows(), expected(view.searchField()->text())) << view.searchField()->text().toStdString();
        }
        QTest::keyClick(view.searchField(), Qt::Key_Backspace);
        EXPECT_EQ(rows(), expected(view.searchField()->text())) << view.searchField()->text().toStdString();
    }
    EXPECT_EQ(expected(QStringLiteral("zz")).size(), 0);
    EXPECT_EQ(expected(QStringLiteral("shrine")).size(), 1);
}
