// Pictures of the connections screen (list, graph, empty), the add sheet and a connection's
// detail, light and dark. MIREFELL_SHOTS_DIR names a folder to keep them in for looking at.
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "support/AppearanceShots.h"
#include "support/StoreFile.h"
#include "views/components/ZoomPanCanvas.h"
#include "views/worldbuilding/graph/AddConnectionSheet.h"
#include "views/worldbuilding/graph/ConnectionDetail.h"
#include "views/worldbuilding/graph/WorldbuildingGraphView.h"
#include "viewmodels/worldbuilding/WorldbuildingDashboardState.h"
#include "views/worldbuilding/WorldbuildingDashboard.h"

#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

// One store passes through two states here, so the order of the blocks matters: the empty screen
// is pictured before any record exists, then records are created and saved, and every later
// picture shows them. Each picture comes from a builder lambda that returns a new widget, which
// shootInAppearances turns into a set of shots for saveShots to write under the given name.
TEST(ConnectionsShots, ListGraphAndSheetsInBothAppearances)
{
    // Declared before the container so that it is destroyed after it: locals go in reverse order,
    // and the store is let go before QTemporaryDir removes the folder holding its file.
    QTemporaryDir scratch;
    QString folder = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
    // An unset variable and an empty one both end up here, and the pictures then vanish with the
    // scratch folder.
    if (folder.isEmpty())
        folder = scratch.path();
    // The store file stays in the scratch folder even when the pictures go elsewhere, so each run
    // starts from a new store.
    auto container = test::openModelStore(scratch.filePath(QStringLiteral("store.sqlite")));
    ASSERT_TRUE(container);
    // A reference into the container, so the container has to outlive every use of it, including
    // those inside the builders.
    store::ModelContext& context = container->mainContext();
    {
        const QString shotsEmpty = QStringLiteral("connections-empty");
        const auto shots = test::shootInAppearances(
            [&]() -> QWidget* { return new WorldbuildingGraphView(context, std::nullopt, std::nullopt); }, QSize(1000, 700));
        EXPECT_TRUE(test::saveShots(shots, folder, shotsEmpty));
    }
    auto* vell = context.create<Culture>(QStringLiteral("Vell"));
    auto* guard = context.create<Faction>(QStringLiteral("River Guard"));
    auto* sun = context.create<Religion>(QStringLiteral("Sun Path"));
    auto* marches = context.create<GeographicRegion>(QStringLiteral("Vell Marches of the Long Flood"));
    // The lambda is called on the spot, so link holds the new connection and not the lambda. The
    // pointer is kept because the description is set through it below and the detail sheet opens
    // it later. Each end is passed as type, id and name, so a record renamed above needs its
    // literal changed here too.
    auto* link = [&](WorldbuildingNodeType st, store::Record* s, const QString& sn, WorldbuildingNodeType tt,
                     store::Record* t, const QString& tn, ConnectionType type, ConnectionStrength strength) {
        auto* c = context.create<WorldbuildingConnection>(st, s->id(), sn, tt, t->id(), tn, type, strength);
        return c;
    }(WorldbuildingNodeType::culture, vell, QStringLiteral("Vell"), WorldbuildingNodeType::religion, sun,
      QStringLiteral("Sun Path"), ConnectionType::worships, ConnectionStrength::critical);
    link->connectionDescription = std::optional<QString>(QStringLiteral("Every household keeps a sun shrine."));
    link->isBidirectional = true;
    context.create<WorldbuildingConnection>(WorldbuildingNodeType::faction, guard->id(), QStringLiteral("River Guard"),
                                            WorldbuildingNodeType::region, marches->id(),
                                            QStringLiteral("Vell Marches of the Long Flood"), ConnectionType::governs,
                                            ConnectionStrength::strong);
    // This gives Vell a second connection, so its node sheet further down has two to list, one to
    // the religion and one to the faction.
    context.create<WorldbuildingConnection>(WorldbuildingNodeType::culture, vell->id(), QStringLiteral("Vell"),
                                            WorldbuildingNodeType::faction, guard->id(), QStringLiteral("River Guard"),
                                            ConnectionType::allies, ConnectionStrength::weak);
    ASSERT_TRUE(context.save());

    for (const auto mode : {WorldbuildingGraphView::Mode::list, WorldbuildingGraphView::Mode::graph}) {
        const auto shots = test::shootInAppearances(
            [&]() -> QWidget* {
                auto* view = new WorldbuildingGraphView(context, std::nullopt, std::nullopt);
                // The mode is set before the widget is handed over, so the picture shows the
                // asked-for mode and not the one the view starts in.
                view->setMode(mode);
                return view;
            },
            QSize(1000, 700));
        // Equal pictures would mean that the appearance had no effect on the view.
        EXPECT_NE(shots.light, shots.dark);
        EXPECT_EQ(shots.dark, shots.switched);
        // The name is chosen by testing for list alone, so a third mode added to the loop would be
        // saved under the graph's name.
        EXPECT_TRUE(test::saveShots(shots, folder,
                                    mode == WorldbuildingGraphView::Mode::list ? QStringLiteral("connections-list")
                                                                               : QStringLiteral("connections-graph")));
    }
    EXPECT_TRUE(test::saveShots(
        test::shootInAppearances([&]() -> QWidget* { return new AddConnectionSheet(context, std::nullopt, std::nullopt); },
                                 QSize(700, 600)),
        folder, QStringLiteral("connections-add")));
    for (const bool editing : {false, true})
        EXPECT_TRUE(test::saveShots(test::shootInAppearances(
                                        [&]() -> QWidget* {
                                            auto* sheet = new ConnectionDetailSheet(context, *link);
                                            // A single toggle on a sheet just built takes it from
                                            // reading to editing, and the other pass leaves it as
                                            // it opens.
                                            if (editing)
                                                sheet->content()->toggleEdit();
                                            return sheet;
                                        },
                                        QSize(700, 600)),
                                    folder, editing ? QStringLiteral("connections-detail-editing")
                                                    : QStringLiteral("connections-detail")));

    // A node's sheet: its list of connections, and one of them pushed for reading.
    for (const bool pushed : {false, true})
        EXPECT_TRUE(test::saveShots(test::shootInAppearances(
                                        [&]() -> QWidget* {
                                            // This view is never shown. It is built to supply the
                                            // loaded connections, which are narrowed to those of
                                            // Vell, and it is gone once the lambda returns the
                                            // sheet.
                                            const WorldbuildingGraphView graph(context, std::nullopt, std::nullopt);
                                            const WorldbuildingNode node(vell->id(), vell->name(),
                                                                         WorldbuildingNodeType::culture);
                                            auto* sheet = new NodeDetailSheet(
                                                context, node,
                                                WorldbuildingGraphModel::connectionsFor(graph.connections(), vell->id()));
                                            // Emitting the list's own signal stands in for a user
                                            // activating the first row. It needs at least one row,
                                            // since item(0) is null on an empty list; the
                                            // connections saved above provide it.
                                            if (pushed)
                                                emit sheet->list()->itemActivated(sheet->list()->item(0));
                                            return sheet;
                                        },
                                        QSize(700, 600)),
                                    folder, pushed ? QStringLiteral("connections-node-pushed")
                                                   : QStringLiteral("connections-node")));

    // The window with its sidebar and toolbar.
    EXPECT_TRUE(test::saveShots(
        test::shootInAppearances(
            [&]() -> QWidget* { return new WorldbuildingDashboard(context, std::nullopt, std::nullopt, {}); },
            QSize(1000, 600)),
        folder, QStringLiteral("worldbuilding-toolbar")));
}
