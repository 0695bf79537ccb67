// The connections screen keeps its drawn edges and its list between repaints and keystrokes;
// these check that what it keeps follows every change that shows: a new connection, the search
// and the appearance for the edges, and the search for the list, whose rows must be those the
// model's own search gives, in its order.
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "support/AppearanceShots.h"
#include "support/StoreFile.h"
#include "support/WidgetRendering.h"
#include "theme/Appearance.h"
#include "theme/ThemeColor.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"
#include "views/components/ZoomPanCanvas.h"
#include "views/worldbuilding/graph/WorldbuildingGraphView.h"
#include "views/worldbuilding/graph/AddConnectionSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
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

namespace {

// Samples of the drawn line between two nodes, from 30 % to 70 % of the way: how many of the
// points on the line show the background (the gaps of a dashed line), and how many pixels
// across the line are drawn on average where it is drawn (its width).
struct EdgeProfile {
    int samples = 0;
    int gaps = 0;
    double across = 0;
};

EdgeProfile profileBetween(const WorldbuildingGraphView& view, const QString& a, const QString& b, QRgb background)
{
    const QImage image = view.canvas()->grab().toImage();
    const double ratio = image.devicePixelRatio();
    const QPointF from = view.canvas()->toWidget(*view.nodePosition(a)) * ratio;
    const QPointF to = view.canvas()->toWidget(*view.nodePosition(b)) * ratio;
    const QLineF line(from, to);
    const QPointF normal = QPointF(-line.dy(), line.dx()) / line.length();
    EdgeProfile profile;
    int drawn = 0;
    for (double t = 0.3; t <= 0.7; t += 1.0 / line.length()) {
        const QPointF at = line.pointAt(t);
        ++profile.samples;
        if (image.pixel(at.toPoint()) == background) {
            ++profile.gaps;
            continue;
        }
        ++drawn;
        for (int d = -6; d <= 6; ++d)
            if (image.pixel((at + normal * d).toPoint()) != background)
                profile.across += 1;
    }
    if (drawn)
        profile.across /= drawn;
    return profile;
}

} // namespace

// Widths follow the strength and undirected kinds of link are dashed (5 on, 5 off); directed
// kinds are solid whatever their strength.
TEST(ConnectionsDrawing, EdgeWidthsFollowTheStrengthAndUndirectedKindsAreDashed)
{
    test::useStandardLook();
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
    ConnectionsStore store;
    auto& context = store.context();
    auto* vell = context.create<Culture>(QStringLiteral("Vell"));
    auto* guard = context.create<Faction>(QStringLiteral("River Guard"));
    auto* sun = context.create<Religion>(QStringLiteral("Sun Path"));
    auto* marches = context.create<GeographicRegion>(QStringLiteral("Marches"));
    const auto link = [&](store::Record* target, WorldbuildingNodeType type, ConnectionType kind,
                          ConnectionStrength strength) {
        context.create<WorldbuildingConnection>(WorldbuildingNodeType::culture, vell->id(), QStringLiteral("Vell"), type,
                                                target->id(), QStringLiteral("other"), kind, strength);
    };
    link(guard, WorldbuildingNodeType::faction, ConnectionType::borders, ConnectionStrength::critical);
    link(sun, WorldbuildingNodeType::religion, ConnectionType::borders, ConnectionStrength::weak);
    link(marches, WorldbuildingNodeType::region, ConnectionType::influences, ConnectionStrength::weak);
    ASSERT_TRUE(context.save());
    WorldbuildingGraphView view(context, std::nullopt, std::nullopt);
    view.resize(1000, 700);
    view.setMode(WorldbuildingGraphView::Mode::graph);
    view.show();
    QApplication::processEvents();
    const QRgb background = emptyCorner(view);

    const EdgeProfile criticalDashed = profileBetween(view, vell->id(), guard->id(), background);
    const EdgeProfile weakDashed = profileBetween(view, vell->id(), sun->id(), background);
    const EdgeProfile weakSolid = profileBetween(view, vell->id(), marches->id(), background);
    // Half of a dashed line is gap; a solid one has none.
    EXPECT_GT(criticalDashed.gaps, criticalDashed.samples / 4);
    EXPECT_GT(weakDashed.gaps, weakDashed.samples / 4);
    EXPECT_EQ(weakSolid.gaps, 0);
    // 4 points across for a critical link, 1 for a weak one (a slanted, antialiased line touches
    // a pixel or two more across).
    EXPECT_GE(criticalDashed.across, 4.0);
    EXPECT_LE(weakDashed.across, 3.0);
    EXPECT_LE(weakSolid.across, 3.0);
    EXPECT_GE(criticalDashed.across - weakDashed.across, 1.5) << criticalDashed.across << " " << weakDashed.across;

    // A zoom shows the kept edges scaled at once, then the edges drawn for the new view.
    view.canvas()->zoomIn();
    view.canvas()->grab();
    EXPECT_TRUE(view.isDrawingEdges());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isDrawingEdges(); }, 10000));
    const EdgeProfile zoomed = profileBetween(view, vell->id(), guard->id(), background);
    EXPECT_FALSE(view.isDrawingEdges());
    EXPECT_GT(zoomed.gaps, zoomed.samples / 4);
    EXPECT_GE(zoomed.across, 4.0);
    EXPECT_EQ(profileBetween(view, vell->id(), marches->id(), background).gaps, 0);
}

// Zoom steps by 0.1 between 50 % and 200 %, and the label truncates the factor as the floating
// point steps leave it.
TEST(ConnectionsDrawing, ZoomButtonsStepAndTheLabelTruncates)
{
    test::useStandardLook();
    ConnectionsStore store;
    auto* vell = store.context().create<Culture>(QStringLiteral("Vell"));
    auto* guard = store.context().create<Faction>(QStringLiteral("River Guard"));
    store.context().create<WorldbuildingConnection>(WorldbuildingNodeType::culture, vell->id(), QStringLiteral("Vell"),
                                                    WorldbuildingNodeType::faction, guard->id(),
                                                    QStringLiteral("River Guard"), ConnectionType::allies,
                                                    ConnectionStrength::weak);
    ASSERT_TRUE(store.context().save());
    WorldbuildingGraphView view(store.context(), std::nullopt, std::nullopt);
    view.resize(1000, 700);
    view.show();
    QTest::mouseClick(view.graphButton(), Qt::LeftButton);
    EXPECT_EQ(view.zoomLabel()->text(), QStringLiteral("100%"));
    const auto pressesShow = [&](QToolButton* button, int times) {
        QStringList shown;
        for (int i = 0; i < times; ++i) {
            QTest::mouseClick(button, Qt::LeftButton);
            shown << view.zoomLabel()->text();
        }
        return shown;
    };
    // Exactly five steps down: the factor is a hair above 0.5.
    EXPECT_EQ(pressesShow(view.zoomOutButton(), 5), (QStringList{"90%", "80%", "70%", "60%", "50%"}));
    EXPECT_EQ(pressesShow(view.zoomInButton(), 7), (QStringList{"60%", "70%", "80%", "90%", "100%", "110%", "120%"}));
    QTest::mouseClick(view.resetButton(), Qt::LeftButton);
    EXPECT_EQ(view.zoomLabel()->text(), QStringLiteral("100%"));
    // Six or more: the factor stops at exactly 0.5, and the steps up read 89 %, 99 %, 109 %.
    pressesShow(view.zoomOutButton(), 8);
    EXPECT_EQ(view.zoomLabel()->text(), QStringLiteral("50%"));
    EXPECT_EQ(pressesShow(view.zoomInButton(), 8),
              (QStringList{"60%", "70%", "80%", "89%", "99%", "109%", "120%", "130%"}));
    pressesShow(view.zoomInButton(), 20);
    EXPECT_EQ(view.zoomLabel()->text(), QStringLiteral("200%"));
    EXPECT_DOUBLE_EQ(view.canvas()->scale(), 2.0);
    QTest::mouseClick(view.resetButton(), Qt::LeftButton);
    EXPECT_EQ(view.zoomLabel()->text(), QStringLiteral("100%"));
}

// A colour stored by name is one of nine names, compared after lower-casing and untrimmed; every
// other name is gray, the spellings the wider colour table knows included.
TEST(ConnectionsDrawing, StoredColourNamesKnowNineNamesAndGiveGrayForAnyOther)
{
    const struct {
        const char* name;
        const char* colour;
    } cases[] = {
        {"blue", "blue"},     {"GREEN", "green"},   {"Orange", "orange"}, {"purple", "purple"}, {"rEd", "red"},
        {"brown", "brown"},   {"cyan", "cyan"},     {"PINK", "pink"},     {"yellow", "yellow"}, {"gray", "gray"},
        {"grey", "gray"},     {" blue", "gray"},    {"red ", "gray"},     {"", "gray"},         {"indigo", "gray"},
        {"teal", "gray"},     {"mint", "gray"},     {"gold", "gray"},     {"black", "gray"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storyColorName(QString::fromUtf8(c.name)), QString::fromUtf8(c.colour)) << c.name;
}

// The graph paints kinds through those nine names, as the connection sheets do: a "Governs" edge
// (stored "indigo") and the legend's "Lore" (stored "indigo") are gray, not indigo.
TEST(ConnectionsDrawing, TheGraphPaintsIndigoKindsGrayAsTheConnectionSheetsDo)
{
    test::useStandardLook();
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
    ConnectionsStore store;
    auto* vell = store.context().create<Culture>(QStringLiteral("Vell"));
    auto* fall = store.context().create<WorldLore>(QStringLiteral("The Fall"));
    store.context().create<WorldbuildingConnection>(WorldbuildingNodeType::culture, vell->id(), QStringLiteral("Vell"),
                                                    WorldbuildingNodeType::lore, fall->id(), QStringLiteral("The Fall"),
                                                    ConnectionType::governs, ConnectionStrength::critical);
    ASSERT_TRUE(store.context().save());
    WorldbuildingGraphView view(store.context(), std::nullopt, std::nullopt);
    view.resize(1000, 700);
    view.setMode(WorldbuildingGraphView::Mode::graph);
    view.show();
    QApplication::processEvents();
    ASSERT_EQ(view.graph().nodes.size(), 2u);

    const QColor gray = ThemeColor::named(u"gray").resolve(&view);
    const QColor indigo = ThemeColor::named(u"indigo").resolve(&view);
    QWidget* loreKey = nullptr;
    for (QWidget* item : view.legend()->findChildren<QWidget*>(QStringLiteral("graphLegendItem")))
        if (item->accessibleName() == QStringLiteral("Lore"))
            loreKey = item;
    ASSERT_TRUE(loreKey);
    QLabel* loreDot = nullptr;
    for (QLabel* label : loreKey->findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            loreDot = label;
    ASSERT_TRUE(loreDot);
    const QImage dot = loreDot->pixmap().toImage();
    const QColor dotColour = dot.pixelColor(dot.width() / 2, dot.height() / 2);
    EXPECT_EQ(dotColour.rgb(), gray.rgb()) << dotColour.name().toStdString();
    EXPECT_NE(dotColour.rgb(), indigo.rgb());

    // The edge is the type colour at 60 % over the canvas.
    const QColor background = QColor::fromRgb(emptyCorner(view));
    const auto over = [&](const QColor& ink) {
        return QColor::fromRgbF(0.6f * ink.redF() + 0.4f * background.redF(), 0.6f * ink.greenF() + 0.4f * background.greenF(),
                                0.6f * ink.blueF() + 0.4f * background.blueF());
    };
    const QColor edge = QColor::fromRgb(pixelBetween(view, vell->id(), fall->id()));
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    EXPECT_LT(distance(edge, over(gray)), distance(edge, over(indigo))) << edge.name().toStdString();
}

// The new-connection sheet colours its types and kinds as the rest of the connection screens:
// "Governs", "Serves" and "Lore" in gray, not indigo; a kind of the nine names keeps its colour.
TEST(ConnectionsDrawing, TheAddConnectionSheetPaintsIndigoKindsGray)
{
    test::useStandardLook();
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
    ConnectionsStore store;
    AddConnectionSheet sheet(store.context(), std::nullopt, std::nullopt);
    sheet.resize(700, 600);
    sheet.show();
    QApplication::processEvents();
    // The most opaque pixel of an entry's symbol.
    const auto ink = [](const QIcon& icon) {
        const QImage image = icon.pixmap(QSize(20, 20)).toImage();
        QColor best(Qt::transparent);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > best.alpha())
                    best = image.pixelColor(x, y);
        return best;
    };
    const QColor gray = ThemeColor::named(u"gray").resolve(&sheet);
    const QColor purple = ThemeColor::named(u"purple").resolve(&sheet);
    auto* types = sheet.findChild<QComboBox*>(QStringLiteral("typePicker"));
    auto* source = sheet.findChild<QComboBox*>(QStringLiteral("sourceTypePicker"));
    auto* target = sheet.findChild<QComboBox*>(QStringLiteral("targetTypePicker"));
    ASSERT_TRUE(types && source && target);
    const struct {
        QComboBox* picker;
        int value;
        QColor colour;
    } cases[] = {
        {types, int(ConnectionType::governs), gray},
        {types, int(ConnectionType::serves), gray},
        {types, int(ConnectionType::worships), purple},
        {source, int(WorldbuildingNodeType::lore), gray},
        {target, int(WorldbuildingNodeType::lore), gray},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picker->objectName().toStdString() + " " + std::to_string(c.value));
        const int index = c.picker->findData(c.value);
        ASSERT_GE(index, 0);
        const QColor drawn = ink(c.picker->itemIcon(index));
        EXPECT_TRUE(test::near(drawn, c.colour, 12)) << drawn.name().toStdString();
    }
    // The badge of the chosen type follows it.
    types->setCurrentIndex(types->findData(int(ConnectionType::governs)));
    QApplication::processEvents();
    QLabel* badge = nullptr;
    for (QLabel* label : sheet.findChildren<QLabel*>())
        if (!label->pixmap().isNull() && label->pixmap().width() >= 28)
            badge = label;
    ASSERT_TRUE(badge);
    const QColor badgeInk = ink(QIcon(badge->pixmap()));
    EXPECT_TRUE(test::near(badgeInk, gray, 12)) << badgeInk.name().toStdString();
}
