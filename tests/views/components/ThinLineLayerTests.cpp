// Hairlines written straight into pixels must look like the painter's own antialiased lines:
// the same pixels covered, the same amount of ink, translucency kept, nothing outside the area.
#include "views/components/ThinLineLayer.h"

#include <QPainter>

#include <cmath>
#include <vector>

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

// Many lines drawn in one call over a tall layer (drawn in bands of rows) give the pixels of the
// same lines drawn one at a time, and a line crossing band after band leaves no column or row
// without its ink: at each step along it, its two pixels together hold the whole coverage.
TEST(ThinLineLayer, LinesDrawnTogetherMatchOneAtATimeAndLeaveNoGaps)
{
    std::vector<ThinLineLayer::Hairline> lines;
    for (int i = 0; i < 300; ++i) {
        QColor colour = QColor::fromHsv(i * 7 % 360, 200, 220);
        colour.setAlphaF(0.6);
        lines.push_back({QLineF(i * 3 % 400 - 20, i * 11 % 300 + 0.3, i * 13 % 420, 310 - i * 5 % 320 - 0.7), colour,
                         0.3 + 0.1 * (i % 8)});
    }
    ThinLineLayer together;
    together.begin(QRect(0, 0, 400, 300));
    together.drawLines(lines);
    ThinLineLayer alone;
    alone.begin(QRect(0, 0, 400, 300));
    for (const auto& line : lines)
        alone.drawLine(line.line, line.color, line.width);
    EXPECT_EQ(together.image(), alone.image());
    EXPECT_GT(ink(together.image()), 1000);

    const struct {
        QLineF line;
        bool steep;
    } crossings[] = {
        {QLineF(10.2, 3.3, 30.7, 290.1), true},    // steep, through every band
        {QLineF(201.4, 0.6, 200.2, 299.4), true},  // nearly upright
        {QLineF(5.5, 2.2, 390.5, 297.9), false},   // shallow diagonal
        {QLineF(0.5, 31.2, 399.5, 33.9), false},   // nearly flat, across a band's edge
        {QLineF(390.1, 250.8, 3.9, 60.4), false},  // drawn backwards
    };
    for (const auto& c : crossings) {
        ThinLineLayer layer;
        layer.begin(QRect(0, 0, 400, 300));
        layer.drawLine(c.line, Qt::black, 1);
        const QImage& image = layer.image();
        const int from = int(std::ceil(std::min(c.steep ? c.line.y1() : c.line.x1(), c.steep ? c.line.y2() : c.line.x2())));
        const int to = int(std::floor(std::max(c.steep ? c.line.y1() : c.line.x1(), c.steep ? c.line.y2() : c.line.x2())));
        for (int major = from; major < to; ++major) {
            int sum = 0;
            const int span = c.steep ? image.width() : image.height();
            for (int minor = 0; minor < span; ++minor)
                sum += qAlpha(c.steep ? image.pixel(minor, major) : image.pixel(major, minor));
            ASSERT_NEAR(sum, 255, 2) << c.line.x1() << "," << c.line.y1() << " at " << major;
        }
    }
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

namespace {

QImage painterStroke(const QSize& size, const QLineF& line, const QColor& color, double width, double dash)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap);
    if (dash > 0)
        pen.setDashPattern({dash / width, dash / width});
    painter.setPen(pen);
    painter.drawLine(line);
    return image;
}

} // namespace

// Strokes of any width, solid or dashed, carry the ink of the painter's own flat-capped strokes.
TEST(ThinLineLayer, StrokesCarryAsMuchInkAsThePaintersOwn)
{
    const QSize size(160, 120);
    const struct {
        QLineF line;
        double width;
        double dash;
    } cases[] = {
        {QLineF(10, 20, 150, 20), 4, 0},      // flat, whole rows
        {QLineF(10, 10, 150, 110), 3, 0},     // diagonal
        {QLineF(80, 5, 83, 115), 8, 0},       // steep and wide
        {QLineF(10, 60, 150, 75), 2, 5},      // dashed
        {QLineF(150, 110, 10, 15), 6, 10},    // dashed, drawn backwards
        {QLineF(20, 100, 140, 30), 0.5, 2.5}, // thinner than a pixel, dashed (see below)
        {QLineF(-80, -30, 300, 150), 2, 0},   // both ends outside: cut to the area
    };
    for (const auto& c : cases) {
        ThinLineLayer layer;
        layer.begin(QRect(QPoint(0, 0), size));
        layer.drawStrokes({{c.line, Qt::black, c.width, c.dash}});
        const double ours = ink(layer.image());
        double theirs = ink(painterStroke(size, c.line, Qt::black, c.width, c.dash));
        // The painter's dashes thinner than a pixel lose some of their ink; there the stroke's own
        // area (length × width × the half that is dashes) is the measure.
        if (c.width < 1 && c.dash > 0)
            theirs = c.line.length() * c.width / 2;
        EXPECT_NEAR(ours, theirs, 0.05 * theirs + 3) << c.line.x1() << "," << c.line.y1() << " width " << c.width;
    }
}

// A flat stroke on whole rows covers exactly those rows; dashes start with ink at the start and
// alternate; translucent strokes blend in order; pixels outside the area are left alone.
TEST(ThinLineLayer, StrokesCoverTheirPixelsAndDashesAlternate)
{
    ThinLineLayer layer;
    layer.begin(QRect(10, 20, 100, 40));
    QColor red(255, 0, 0);
    red.setAlphaF(0.6);
    layer.drawStrokes({{QLineF(20, 30, 100, 30), red, 4, 0}, {QLineF(20, 50, 100, 50), Qt::black, 2, 5}});
    const QImage& image = layer.image();
    for (int y : {8, 9, 10, 11})
        EXPECT_EQ(qAlpha(image.pixel(40, y)), 153) << y;
    EXPECT_EQ(qAlpha(image.pixel(40, 7)), 0);
    EXPECT_EQ(qAlpha(image.pixel(40, 12)), 0);
    EXPECT_EQ(qAlpha(image.pixel(9, 10)), 0);  // before the start
    EXPECT_EQ(qAlpha(image.pixel(90, 10)), 0); // past the end
    // Dashes of 5 from x = 20: ink over [20, 25), none over [25, 30), ink again over [30, 35).
    EXPECT_EQ(qAlpha(image.pixel(12, 29)), 255);
    EXPECT_EQ(qAlpha(image.pixel(17, 29)), 0);
    EXPECT_EQ(qAlpha(image.pixel(22, 29)), 255);
    // The same stroke again blends over the first: 0.6 + 0.4 × 0.6.
    layer.drawStrokes({{QLineF(20, 30, 100, 30), red, 4, 0}});
    EXPECT_NEAR(qAlpha(image.pixel(40, 9)), 214, 1);
}

// Many strokes over a tall layer are shared among threads by rows; the pixels are those of the
// same strokes drawn one at a time.
TEST(ThinLineLayer, StrokesSharedAmongThreadsMatchOneAtATime)
{
    std::vector<ThinLineLayer::Stroke> strokes;
    for (int i = 0; i < 300; ++i) {
        QColor colour = QColor::fromHsv(i * 7 % 360, 200, 220);
        colour.setAlphaF(0.6);
        strokes.push_back({QLineF(i * 3 % 400 - 20, i * 11 % 300, i * 13 % 420, 310 - i * 5 % 320), colour,
                           0.5 + i % 8, i % 3 == 0 ? 4.0 + i % 5 : 0.0});
    }
    ThinLineLayer together;
    together.begin(QRect(0, 0, 400, 300));
    together.drawStrokes(strokes);
    ThinLineLayer alone;
    alone.begin(QRect(0, 0, 400, 300));
    for (const auto& stroke : strokes)
        alone.drawStrokes({stroke});
    EXPECT_EQ(together.image(), alone.image());
    EXPECT_GT(ink(together.image()), 1000);
}
