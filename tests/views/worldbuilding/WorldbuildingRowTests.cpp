// The rows of the species, languages and magic system lists as drawn: the type tile's size and
// shape, and the row's height from its content and insets.

#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Species.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "support/StoreFile.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "views/worldbuilding/ScopedRecordListView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace mirefell;
using Category = WorldbuildingCategory;

namespace {

// Compares one pixel of the grab with the background colour by summing the red, green and blue
// differences. A sum of 6 or less counts as background, so 2 off in each channel is untinted while
// 3, 2 and 2 is tinted. The point is in logical coordinates.
bool tinted(const QImage& shot, QPointF at, const QColor& behind)
{
    // A grab holds device pixels, so logical points are scaled first: at a ratio of 2, x = 14.5
    // reads pixel column 29.
    const double ratio = shot.devicePixelRatio();
    const QColor c = shot.pixelColor(int(at.x() * ratio), int(at.y() * ratio));
    return std::abs(c.red() - behind.red()) + std::abs(c.green() - behind.green()) + std::abs(c.blue() - behind.blue()) > 6;
}

} // namespace

// Species on a 40-point rounded square, languages on a 36-point circle, magic systems on a
// 32-point rounded square; each row 6 above and below its content inside its frame.
TEST(WorldbuildingRows, TypeTilesAndRowHeights)
{
    // Declared before the container so that it is destroyed after it; the folder is removed only
    // once the store is gone.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    auto container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
    ASSERT_TRUE(container);
    store::ModelContext& context = container->mainContext();
    // The three records carry the same document id that the views below are given, one record per
    // category.
    for (const char* name : {"Elves"})
        context.create<Species>(QString::fromLatin1(name))->documentId = std::optional<QString>(QStringLiteral("DOC-1"));
    context.create<Language>(QStringLiteral("Elvish"))->documentId = std::optional<QString>(QStringLiteral("DOC-1"));
    context.create<MagicSystem>(QStringLiteral("Weave"))->documentId = std::optional<QString>(QStringLiteral("DOC-1"));
    ASSERT_TRUE(context.save());

    // One expected tile: its side in logical points, and whether its corners are left empty.
    struct Case {
        Category category;
        int side;
        bool round;
    };
    for (const Case& c : {Case{Category::species, 40, false}, Case{Category::languages, 36, true}, Case{Category::magic, 32, false}}) {
        // Names the category in any failure, since the three cases share the same assertions.
        SCOPED_TRACE(toRaw(c.category).toStdString());
        ScopedRecordListView view(context, c.category, QStringLiteral("DOC-1"), std::nullopt);
        view.resize(700, 500);
        view.show();
        // The row's rectangle and the grab below depend on a window that has been shown and laid
        // out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QListView* list = view.list();
        // Fatal on a mismatch, because everything after it measures row 0.
        ASSERT_EQ(list->model()->rowCount(), 1);
        const QRect cell = list->visualRect(list->model()->index(0, 0));
        // Name, 4, details (the default font's bullet among them): taller than any tile here.
        const QFontMetricsF name(AppTheme::Typography::headlineSemibold()), caption(AppTheme::Typography::caption());
        const QFontMetricsF body(AppTheme::Typography::font(AppTheme::Typography::TextStyle::body, QFont::Normal));
        // The tile sets the height only when it is taller than the text, so the side acts as a
        // minimum.
        const double content = std::max(name.height() + 4 + std::max(caption.height(), body.height()), double(c.side));
        // Content is rounded up before the insets are added: 43.2 would give 44 + 12 + 6 = 62. The
        // last 6 is the 3-point gap above and below the frame.
        EXPECT_EQ(cell.height(), int(std::ceil(content)) + 2 * 6 + 2 * 3);

        const QImage shot = list->viewport()->grab(cell).toImage();
        // Pixel (1, 1) lies in the margin outside the frame, which starts 6 across and 3 down, so
        // it gives the colour behind the row.
        const QColor behind = shot.pixelColor(1, 1);
        const QRectF frame = QRectF(0, 0, cell.width(), cell.height()).adjusted(6, 3, -6, -3);
        // The tile starts 8 inside the frame, 14 from the cell's left edge, and is centred
        // vertically.
        const QRectF tile(frame.left() + 8, frame.center().y() - c.side / 2.0, c.side, c.side);
        EXPECT_TRUE(tinted(shot, QPointF(tile.left() + 2, tile.center().y()), behind)) << "left edge inside";
        EXPECT_TRUE(tinted(shot, QPointF(tile.right() - 2, tile.center().y()), behind)) << "right edge inside";
        EXPECT_TRUE(tinted(shot, QPointF(tile.center().x(), tile.top() + 2), behind)) << "top edge inside";
        EXPECT_FALSE(tinted(shot, QPointF(tile.center().x(), tile.top() - 2), behind)) << "nothing above";
        EXPECT_FALSE(tinted(shot, QPointF(tile.right() + 3, tile.top() + 3), behind)) << "nothing beside";
        // For the 36-point circle this point is 14.5 from the centre on both axes, about 20.5 away
        // and so beyond the radius of 18. A rounded square still covers it while its corner radius
        // stays below about 12.
        EXPECT_EQ(tinted(shot, QPointF(tile.left() + 3.5, tile.top() + 3.5), behind), !c.round)
            << "a rounded square fills its corner, a circle does not";
        // For looking at: the row in both appearances.
        if (const QString folder = qEnvironmentVariable("MIREFELL_SHOTS_DIR"); !folder.isEmpty()) {
            // Runs only when the variable names a folder, which must already exist because saving
            // an image does not create it.
            for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                QApplication::setPalette(Appearance::palette(scheme));
                // Lets the widgets handle the palette change before the row is grabbed.
                QApplication::processEvents();
                list->viewport()->grab(cell).save(QStringLiteral("%1/row-%2-%3.png")
                                                      .arg(folder, toRaw(c.category),
                                                           scheme == ColorScheme::dark ? QStringLiteral("dark")
                                                                                       : QStringLiteral("light")));
            }
            // The palette belongs to the whole application, so without this the next category
            // would be drawn and measured in dark.
            QApplication::setPalette(Appearance::palette(ColorScheme::light));
        }
    }
}

// A two-label subtitle (a lore row's type and veracity) is three texts 8 points apart, the "•"
// between them; a label too long for the row is elided and nothing follows it.
TEST(WorldbuildingRows, SubtitleLabelsStandEightPointsFromTheirBullet)
{
    const QFontMetricsF metrics(AppTheme::Typography::caption());
    using Piece = WorldbuildingRowDelegate::SubtitlePiece;
    // The last two arguments bound the row: text starts at 40 and has until 400, ample room for
    // both labels.
    const auto pieces = WorldbuildingRowDelegate::subtitlePieces({QStringLiteral("Legend"), QStringLiteral("Uncertain")},
                                                                 metrics, 40, 400);
    // Fatal, since the lines below index all three pieces.
    ASSERT_EQ(pieces.size(), 3u);
    const QStringList texts{pieces[0].text, pieces[1].text, pieces[2].text};
    EXPECT_EQ(texts, (QStringList{"Legend", "•", "Uncertain"}));
    EXPECT_EQ(pieces[0].left, 40);
    // Each left edge is the previous piece's left plus its text advance plus 8, so the expectation
    // follows whatever caption font is in use.
    EXPECT_DOUBLE_EQ(pieces[1].left, 40 + metrics.horizontalAdvance(QStringLiteral("Legend")) + 8);
    EXPECT_DOUBLE_EQ(pieces[2].left, pieces[1].left + metrics.horizontalAdvance(QStringLiteral("•")) + 8);
    // The bullet comes from no input label, which -1 marks.
    EXPECT_EQ(pieces[1].label, -1);

    // A lone label gets no bullet.
    const auto single = WorldbuildingRowDelegate::subtitlePieces({QStringLiteral("Monarchy")}, metrics, 40, 400);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].text, QStringLiteral("Monarchy"));

    // Two hundred wide letters cannot fit the 100 points between 40 and 140, which forces the
    // elision.
    const QString longLabel(200, u'W');
    const auto narrow = WorldbuildingRowDelegate::subtitlePieces({longLabel, QStringLiteral("Uncertain")}, metrics, 40, 140);
    ASSERT_FALSE(narrow.empty());
    EXPECT_NE(narrow[0].text, longLabel);
    // The shortened text must end by the right bound, with half a point allowed for fractional
    // font metrics.
    EXPECT_LE(40 + metrics.horizontalAdvance(narrow[0].text), 140.0 + 0.5);
    // Whatever pieces are returned, none may start past the right bound.
    for (const Piece& piece : narrow)
        EXPECT_LE(piece.left, 140.0) << piece.text.toStdString();
}
