// The completeness ring: an outline whatever brush its painter held, and one 9-point figure in
// the row and in the detail header.

#include "support/WidgetRendering.h"
#include "views/story/CircularProgressView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace mirefell;

namespace circular_progress_tests {

TEST(CircularProgressView, TheRingIsAnOutlineWithANinePointFigure)
{
    const QFont figure = CircularProgressView::percentFont();
    EXPECT_EQ(figure.pixelSize(), 9);
    EXPECT_EQ(figure.weight(), QFont::DemiBold);
    // The row paints its avatar with a brush just before the ring (32 across) and the detail
    // header draws it larger: inside the ring, above the figure, the surface still shows.
    for (const int side : {32, 56}) {
        SCOPED_TRACE(side);
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setBrush(QColor(200, 0, 200));
        CircularProgressView::paintRing(painter, QRectF(0, 0, side, side), 0.73, QApplication::palette());
        painter.end();
        const QColor inside = image.pixelColor(side / 2, side / 2 - side / 4);
        EXPECT_TRUE(test::near(inside, Qt::white, 6)) << inside.name().toStdString();
    }
}

} // namespace circular_progress_tests
