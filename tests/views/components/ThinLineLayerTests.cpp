// Hairlines written straight into pixels must look like the painter's own antialiased lines:
// the same pixels covered, the same amount of ink, translucency kept, nothing outside the area.
#include "views/components/ThinLineLayer.h"

#include <QPainter>

#include <gtest/gtest.h>

using mirefell::ThinLineLayer;

namespace {

// The summed alpha of the image (the amount of ink), in whole pixels.
double ink(const QImage& image)
{
    double total = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            total += qAlpha(image.pixel(x, y)) / 255.0;
    return total;
}

QImage painterLine(const QSize& size, const QLineF& line, const QColor& color, double width)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, width);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawLine(line);
    return image;
}

} // namespace

TEST(ThinLineLayer, LinesCarryAsMuchInkAsThePaintersOwn)
{
    const QSize size(120, 90);
    const struct {
        QLineF line;
        double width;
    } cases[] = {
        {QLineF(5, 10.5, 100, 10.5), 1},  // flat, on pixel centres
        {QLineF(5, 5, 100, 80), 1},       // shallow diagonal
        {QLineF(60, 2, 64, 88), 0.5},     // steep, half a pixel wide
        {QLineF(-50, 40, 300, 45), 1},    // both ends outside: cut to the area
        {QLineF(100, 80, 5, 20), 0.7},    // drawn backwards
    };
    for (const auto& c : cases) {
        ThinLineLayer layer;
        layer.begin(QRect(QPoint(0, 0), size));
        layer.drawLine(c.line, Qt::black, c.width);
        const double ours = ink(layer.image());
        const double theirs = ink(painterLine(size, c.line, Qt::black, c.width));
        EXPECT_NEAR(ours, theirs, 0.12 * theirs + 2) << c.line.x1() << "," << c.line.y1();
    }
}

TEST(ThinLineLayer, FlatLineOnPixelCentresFillsOneRowAndTranslucencyBlends)
{
    ThinLineLayer layer;
    layer.begin(QRect(10, 20, 40, 30)); // the area's corner is device pixel (10, 20)
    QColor red(255, 0, 0);
    red.setAlphaF(0.6);
    layer.drawLine(QLineF(15, 30.5, 45, 30.5), red, 1);
    const QImage& image = layer.image();
    EXPECT_EQ(qAlpha(image.pixel(15, 10)), 153);
    EXPECT_EQ(qAlpha(image.pixel(15, 9)), 0);
    EXPECT_EQ(qAlpha(image.pixel(15, 11)), 0);
    // A second pass over the same pixels blends over the first: 0.6 + 0.4 × 0.6.
    layer.drawLine(QLineF(15, 30.5, 45, 30.5), red, 1);
    EXPECT_NEAR(qAlpha(image.pixel(15, 10)), 214, 1);
    // A line wholly outside leaves every pixel alone.
    layer.drawLine(QLineF(0, 0, 9, 19), Qt::black, 1);
    layer.drawLine(QLineF(60, 0, 200, 5), Qt::black, 1);
    EXPECT_NEAR(ink(image), 31 * 214 / 255.0, 1); // the 31 pixels of the line alone
}

TEST(ThinLineLayer, PaintsItsPixelsAtItsAreaWhateverThePainterTransform)
{
    ThinLineLayer layer;
    layer.begin(QRect(4, 6, 20, 20));
    layer.drawLine(QLineF(4, 6.5, 24, 6.5), Qt::blue, 1);
    for (const double density : {1.0, 2.0}) {
        QImage target(QSize(40, 40) * density, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(density);
        target.fill(Qt::white);
        QPainter painter(&target);
        painter.scale(3, 3);
        painter.translate(7, 1);
        layer.paint(painter);
        EXPECT_EQ(painter.worldTransform(), QTransform(3, 0, 0, 3, 21, 3));
        painter.end();
        EXPECT_EQ(target.pixelColor(4, 6), QColor(Qt::blue)) << density;
        EXPECT_EQ(target.pixelColor(4, 7), QColor(Qt::white)) << density;
        EXPECT_EQ(target.pixelColor(3, 6), QColor(Qt::white)) << density;
    }
}
