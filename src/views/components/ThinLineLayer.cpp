#include "views/components/ThinLineLayer.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace mirefell {

namespace {

// Each channel of a premultiplied pixel times a/255, two channels per multiplication.
inline quint32 scaledPixel(quint32 pixel, quint32 a)
{
    quint32 redBlue = (pixel & 0xff00ffu) * a;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    quint32 alphaGreen = ((pixel >> 8) & 0xff00ffu) * a;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return alphaGreen | redBlue;
}

// Cuts the line to the rectangle [left, right] x [top, bottom]; false when nothing is left.
bool clipLine(double& x0, double& y0, double& x1, double& y1, double left, double top, double right, double bottom)
{
    double t0 = 0;
    double t1 = 1;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const double ax = x0 + t0 * dx;
    const double ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}

// How much of [a, b] lies within [lo, hi].
inline double overlapLength(double a, double b, double lo, double hi)
{
    return std::max(0.0, std::min(b, hi) - std::max(a, lo));
}

// A stroke ready for the rows: its start, its unit direction, its length and what a pixel
// centre may be from it and still be touched.
struct PreparedStroke {
    double x0, y0, ux, uy, length, half, dash, period;
    quint32 premultiplied;
    int top, bottom;
};

// Blends the stroke's colour at the coverage over a pixel; most pixels of the layer are still
// clear, and most of a wide stroke covers its pixels whole.
inline void blendStrokePixel(quint32* pixel, quint32 premultiplied, int coverage)
{
    const quint32 source = coverage >= 255 ? premultiplied : scaledPixel(premultiplied, quint32(coverage));
    *pixel = *pixel == 0 ? source : source + scaledPixel(*pixel, 255 - qAlpha(source));
}

// The range of x where lo < a * x + b < hi, given 1 / a (0 when a is 0), cut to [from, to];
// false when empty.
inline bool solveBandInverse(double a, double inverse, double b, double lo, double hi, double& from, double& to)
{
    if (inverse == 0)
        return std::abs(a) < 1e-12 && b > lo && b < hi;
    double x1 = (lo - b) * inverse;
    double x2 = (hi - b) * inverse;
    if (x1 > x2)
        std::swap(x1, x2);
    from = std::max(from, x1);
    to = std::min(to, x2);
    return from < to;
}

void drawStrokeRows(const PreparedStroke& p, uchar* bits, qsizetype stride, int imageWidth, int top, int bottom)
{
    // The normal (nx, ny) is the direction turned a quarter; d is a pixel centre's distance
    // across the stroke, s its position along it from the start.
    const double nx = -p.uy;
    const double ny = p.ux;
    const double reach = p.half + 0.5;
    const double inverseNx = std::abs(nx) < 1e-12 ? 0 : 1 / nx;
    const double inverseUx = std::abs(p.ux) < 1e-12 ? 0 : 1 / p.ux;
    // Where a pixel is covered whole: across, and along a solid stroke.
    const double innerHalf = p.half - 0.5;
    const double innerEnd = p.length - 0.5;
    const bool dashed = p.dash > 0;
    // Each bound of a row's columns moves by a fixed step from one row to the next.
    const bool acrossFree = inverseNx == 0;
    const bool alongFree = inverseUx == 0;
    const int firstRow = std::max(top, p.top);
    const double firstCentre = firstRow + 0.5 - p.y0;
    double across1 = acrossFree ? 0 : (-reach - firstCentre * ny) * inverseNx;
    double across2 = acrossFree ? 0 : (reach - firstCentre * ny) * inverseNx;
    const double acrossStep = acrossFree ? 0 : -ny * inverseNx;
    double along1 = alongFree ? 0 : (-0.5 - firstCentre * p.uy) * inverseUx;
    double along2 = alongFree ? 0 : (p.length + 0.5 - firstCentre * p.uy) * inverseUx;
    const double alongStep = alongFree ? 0 : -p.uy * inverseUx;
    for (int y = firstRow; y <= std::min(bottom, p.bottom);
         ++y, across1 += acrossStep, across2 += acrossStep, along1 += alongStep, along2 += alongStep) {
        const double yc = y + 0.5 - p.y0;
        // In x + 0.5 - x0, the pixel centre's column from the start.
        double lo = -p.x0;
        double hi = imageWidth - p.x0;
        if (acrossFree) {
            if (!(std::abs(yc * ny) < reach))
                continue;
        } else {
            lo = std::max(lo, std::min(across1, across2));
            hi = std::min(hi, std::max(across1, across2));
        }
        if (alongFree) {
            const double b = yc * p.uy;
            if (!(b > -0.5 && b < p.length + 0.5))
                continue;
        } else {
            lo = std::max(lo, std::min(along1, along2));
            hi = std::min(hi, std::max(along1, along2));
        }
        if (lo >= hi)
            continue;
        const int first = std::max(0, int(std::floor(lo + p.x0 - 0.5)));
        const int last = std::min(imageWidth - 1, int(std::ceil(hi + p.x0 - 0.5)));
        double cx = first + 0.5 - p.x0;
        double d = cx * nx + yc * ny;
        double s = cx * p.ux + yc * p.uy;
        auto* row = reinterpret_cast<quint32*>(bits + y * stride);
        for (int x = first; x <= last; ++x, d += nx, s += p.ux) {
            if (!dashed && std::abs(d) <= innerHalf && s >= 0.5 && s <= innerEnd) {
                blendStrokePixel(row + x, p.premultiplied, 255);
                continue;
            }
            const double across = std::min(d + 0.5, p.half) - std::max(d - 0.5, -p.half);
            if (across <= 0)
                continue;
            double along = overlapLength(s - 0.5, s + 0.5, 0, p.length);
            if (along <= 0)
                continue;
            if (dashed) {
                const double u = s - p.period * std::floor(s / p.period);
                const double onDash = overlapLength(u - 0.5, u + 0.5, 0, p.dash)
                                      + overlapLength(u - 0.5, u + 0.5, p.period, p.period + p.dash)
                                      + overlapLength(u - 0.5, u + 0.5, -p.period, -p.period + p.dash);
                along = std::min(along, onDash);
            }
            const int coverage = int(std::min(across, 1.0) * std::min(along, 1.0) * 255 + 0.5);
            if (coverage > 0)
                blendStrokePixel(row + x, p.premultiplied, coverage);
        }
    }
}

} // namespace

double ThinLineLayer::pixelRatio(const QPainter& painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

QTransform ThinLineLayer::toPixels(const QPainter& painter)
{
    const double hidpi = pixelRatio(painter);
    return painter.worldTransform() * QTransform::fromScale(hidpi, hidpi);
}

QRect ThinLineLayer::paintedArea(const QPainter& painter)
{
    const double hidpi = pixelRatio(painter);
    QRectF area(QRectF(painter.window()).topLeft() * hidpi, QRectF(painter.window()).size() * hidpi);
    if (painter.hasClipping())
        area = area.intersected(toPixels(painter).mapRect(painter.clipBoundingRect()));
    return area.toAlignedRect();
}

void ThinLineLayer::begin(const QRect& deviceArea)
{
    m_area = deviceArea.isValid() ? deviceArea : QRect();
    if (m_area.isEmpty())
        return;
    if (m_image.size() != m_area.size())
        m_image = QImage(m_area.size(), QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
}

namespace {

// A hairline ready for the rows: walked along its major axis (x, or y when steep), its minor
// coordinate in 16.16 fixed point, with the blend of its colour at every coverage looked up.
struct PreparedHairline {
    bool steep;
    int first, last; // major range, within the layer
    qint64 minor;    // at `first`
    qint64 step;
    int level;       // coverage of a pixel the line crosses whole (0 to 255)
    int minorEnd;
    int top, bottom; // rows it can touch
    const quint32* sources; // the line's colour scaled by each coverage 0 to 255
};

// The colour of a line scaled by every coverage, so a pixel costs one multiplication less.
void fillSources(quint32 premultiplied, quint32* sources)
{
    for (quint32 coverage = 0; coverage < 256; ++coverage)
        sources[coverage] = scaledPixel(premultiplied, coverage);
}

// scaledPixel with the four channels spread over one 64-bit word: one multiplication, the same
// rounding, the same result.
inline quint32 scaledPixelWide(quint32 pixel, quint32 a)
{
    constexpr quint64 lanes = 0x00ff00ff00ff00ffULL;
    quint64 x = quint64(pixel & 0xff00ffu) | (quint64(pixel & 0xff00ff00u) << 24);
    x *= a;
    x = ((x + ((x >> 8) & lanes) + 0x0080008000800080ULL) >> 8) & lanes;
    return quint32(x & 0xff00ffu) | quint32((x >> 24) & 0xff00ff00u);
}

// Blends a pixel of the line at a coverage given by its source (a clear pixel scales to 0).
inline void blendHairlinePixel(quint32* pixel, quint32 source)
{
    *pixel = source + scaledPixelWide(*pixel, 255 - qAlpha(source));
}

// Prepares a line between two points of the layer's pixels; false when it touches none.
bool prepareHairline(double x0, double y0, double x1, double y1, double width, int imageWidth, int imageHeight,
                     PreparedHairline& p)
{
    if (width <= 0)
        return false;
    const double strength = std::min(width, 1.0) * 255;
    if (!clipLine(x0, y0, x1, y1, -1, -1, imageWidth + 1, imageHeight + 1))
        return false;
    p.steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    if (p.steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const double gradient = x1 - x0 > 1e-9 ? (y1 - y0) / (x1 - x0) : 0;
    const int majorEnd = p.steep ? imageHeight : imageWidth;
    p.minorEnd = p.steep ? imageWidth : imageHeight;
    p.first = std::max(0, int(std::floor(x0)));
    p.last = std::min(majorEnd - 1, int(std::floor(x1)));
    if (p.first > p.last)
        return false;
    p.level = int(strength + 0.5);
    p.minor = std::llround((y0 + gradient * (p.first + 0.5 - x0) - 0.5) * 65536.0);
    p.step = std::llround(gradient * 65536.0);
    if (p.steep) {
        p.top = p.first;
        p.bottom = p.last;
    } else {
        const qint64 end = p.minor + p.step * (p.last - p.first);
        p.top = std::max(0, int(std::min(p.minor, end) >> 16));
        p.bottom = std::min(imageHeight - 1, int(std::max(p.minor, end) >> 16) + 1);
        if (p.top > p.bottom)
            return false;
    }
    return true;
}

// The line's pixels within rows [top, bottom], blended in the order the line walks them.
template <bool steep>
void drawHairlineRows(const PreparedHairline& p, uchar* bits, qsizetype stride, int top, int bottom)
{
    int from = p.first;
    int to = p.last;
    if constexpr (steep) {
        from = std::max(from, top);
        to = std::min(to, bottom);
    } else if (p.step != 0) {
        // The columns whose two rows (lower and lower + 1) can reach the band, a column wider on
        // each side; the rows are checked one by one below.
        const double low = (double(top - 1) * 65536.0 - double(p.minor)) / double(p.step);
        const double high = (double(bottom + 1) * 65536.0 - double(p.minor)) / double(p.step);
        from = std::max(from, p.first + int(std::floor(std::min(low, high))) - 1);
        to = std::min(to, p.first + int(std::ceil(std::max(low, high))) + 1);
    }
    if (from > to)
        return;
    // The minor coordinates a pixel may take: the columns of the layer for a steep line, the
    // band's rows for a flat one.
    const int minorLow = steep ? 0 : top;
    const int minorHigh = steep ? p.minorEnd - 1 : bottom;
    const int level = p.level;
    const quint32* const sources = p.sources;
    auto* const pixels = reinterpret_cast<quint32*>(bits);
    const qsizetype rowPixels = stride / qsizetype(sizeof(quint32));
    const qsizetype across = steep ? 1 : rowPixels;
    qint64 minor = p.minor + p.step * (from - p.first);
    for (int major = from; major <= to; ++major, minor += p.step) {
        const int lower = int(minor >> 16);
        const int far = (int((minor >> 8) & 0xff) * level) >> 8;
        const int near = level - far;
        // The two pixels across the line: side by side in a row for a steep line, one above the
        // other for a flat one.
        const qsizetype at = steep ? qsizetype(major) * rowPixels + lower : qsizetype(lower) * rowPixels + major;
        // A coverage of 0 blends to the pixel as it was, so only the edges of the area need a
        // test: most steps have both pixels inside.
        if (unsigned(lower - minorLow) < unsigned(minorHigh - minorLow)) {
            blendHairlinePixel(pixels + at, sources[near]);
            blendHairlinePixel(pixels + at + across, sources[far]);
            continue;
        }
        if (lower >= minorLow && lower <= minorHigh)
            blendHairlinePixel(pixels + at, sources[near]);
        if (lower + 1 >= minorLow && lower + 1 <= minorHigh)
            blendHairlinePixel(pixels + at + across, sources[far]);
    }
}

// Runs `draw` for every band, sharing them with a few threads of the application's pool that
// are parked between frames (starting threads of its own each frame would cost a large part of
// what they save). The calling thread draws too, so the bands are all done even when the pool
// is busy with other work; a helper that starts late finds nothing left and does not touch the
// drawing.
void shareBands(int bands, const std::function<void(int)>& draw)
{
    struct Shared {
        std::atomic<int> next{0};
        int done = 0;
        std::mutex mutex;
        std::condition_variable finished;
    };
    const auto shared = std::make_shared<Shared>();
    const std::function<void(int)>* const drawer = &draw;
    const int bandCount = bands;
    const auto work = [shared, drawer, bandCount] {
        int drawn = 0;
        for (int band = shared->next++; band < bandCount; band = shared->next++) {
            (*drawer)(band);
            ++drawn;
        }
        if (drawn == 0)
            return;
        const std::lock_guard lock(shared->mutex);
        shared->done += drawn;
        if (shared->done == bandCount)
            shared->finished.notify_all();
    };
    const int helpers = std::min(std::clamp(QThread::idealThreadCount(), 1, 8), bands) - 1;
    for (int i = 0; i < helpers; ++i)
        QThreadPool::globalInstance()->start(work);
    work();
    std::unique_lock lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->done == bandCount; });
}

} // namespace

void ThinLineLayer::drawLine(const QLineF& line, const QColor& color, double width)
{
    drawLines({{line, color, width}});
}

void ThinLineLayer::drawLines(const std::vector<Hairline>& lines)
{
    if (m_area.isEmpty() || lines.empty())
        return;
    const int imageWidth = m_image.width();
    const int imageHeight = m_image.height();
    // One table of blended sources per colour: a graph has a handful of colours.
    std::vector<std::pair<quint32, std::size_t>> tableOf;
    std::vector<quint32> tables;
    std::vector<PreparedHairline> prepared;
    prepared.reserve(lines.size());
    std::vector<std::size_t> tableIndex;
    tableIndex.reserve(lines.size());
    for (const Hairline& line : lines) {
        PreparedHairline p;
        // Into the layer's own pixels; a pixel's centre is at +0.5.
        if (!prepareHairline(line.line.x1() - m_area.x(), line.line.y1() - m_area.y(), line.line.x2() - m_area.x(),
                             line.line.y2() - m_area.y(), line.width, imageWidth, imageHeight, p))
            continue;
        const quint32 premultiplied = qPremultiply(line.color.rgba());
        auto known = std::find_if(tableOf.begin(), tableOf.end(), [&](const auto& t) { return t.first == premultiplied; });
        if (known == tableOf.end()) {
            tableOf.emplace_back(premultiplied, tables.size());
            tables.resize(tables.size() + 256);
            fillSources(premultiplied, tables.data() + tableOf.back().second);
            known = tableOf.end() - 1;
        }
        tableIndex.push_back(known->second);
        prepared.push_back(p);
    }
    for (std::size_t i = 0; i < prepared.size(); ++i)
        prepared[i].sources = tables.data() + tableIndex[i];
    // Drawn in bands of rows, taken in turn by a few threads: a large graph zoomed out has over
    // a million pixels of edges a frame, more than one core blends in a sixtieth of a second.
    // Each pixel lies in one band and sees the lines in their order, so the result is that of
    // one line at a time, whatever the number of threads.
    uchar* const bits = m_image.bits();
    const qsizetype stride = m_image.bytesPerLine();
    constexpr int bandRows = 32;
    const int bands = (imageHeight + bandRows - 1) / bandRows;
    const auto drawBand = [&](int band) {
        const int top = band * bandRows;
        const int bottom = std::min(imageHeight, top + bandRows) - 1;
        for (const PreparedHairline& p : prepared)
            if (p.bottom >= top && p.top <= bottom) {
                if (p.steep)
                    drawHairlineRows<true>(p, bits, stride, top, bottom);
                else
                    drawHairlineRows<false>(p, bits, stride, top, bottom);
            }
    };
    if (prepared.size() < 64) {
        for (int band = 0; band < bands; ++band)
            drawBand(band);
        return;
    }
    shareBands(bands, drawBand);
}

void ThinLineLayer::drawStrokes(const std::vector<Stroke>& strokes)
{
    if (m_area.isEmpty() || strokes.empty())
        return;
    const int width = m_image.width();
    const int height = m_image.height();
    std::vector<PreparedStroke> prepared;
    prepared.reserve(strokes.size());
    for (const Stroke& stroke : strokes) {
        const double x0 = stroke.line.x1() - m_area.x();
        const double y0 = stroke.line.y1() - m_area.y();
        const double dx = stroke.line.x2() - stroke.line.x1();
        const double dy = stroke.line.y2() - stroke.line.y1();
        const double length = std::hypot(dx, dy);
        if (length < 1e-9 || stroke.width <= 0 || stroke.color.alpha() == 0)
            continue;
        PreparedStroke p{x0, y0, dx / length, dy / length, length, stroke.width / 2, std::max(0.0, stroke.dash),
                         2 * std::max(0.0, stroke.dash), qPremultiply(stroke.color.rgba()), 0, 0};
        // The rows a touched pixel centre can lie in, and a quick test of the columns.
        const double reach = p.half + 0.5;
        const double alongY1 = -0.5 * p.uy;
        const double alongY2 = (length + 0.5) * p.uy;
        const double alongX1 = -0.5 * p.ux;
        const double alongX2 = (length + 0.5) * p.ux;
        const double top = y0 + std::min(alongY1, alongY2) - reach * std::abs(p.ux);
        const double bottom = y0 + std::max(alongY1, alongY2) + reach * std::abs(p.ux);
        const double left = x0 + std::min(alongX1, alongX2) - reach * std::abs(p.uy);
        const double right = x0 + std::max(alongX1, alongX2) + reach * std::abs(p.uy);
        if (right < 0 || left > width || bottom < 0 || top > height)
            continue;
        p.top = std::max(0, int(std::floor(top - 0.5)));
        p.bottom = std::min(height - 1, int(std::ceil(bottom)));
        if (p.top <= p.bottom)
            prepared.push_back(p);
    }
    uchar* const bits = m_image.bits();
    const qsizetype stride = m_image.bytesPerLine();
    const auto drawBand = [&](int from, int to) {
        for (const PreparedStroke& p : prepared)
            if (p.bottom >= from && p.top <= to)
                drawStrokeRows(p, bits, stride, width, from, to);
    };
    // Bands of rows small enough for their pixels to stay in a core's cache while every stroke
    // crossing them is drawn; a few threads take the bands in turn. No two threads touch the
    // same pixel, and each pixel sees the strokes in their order.
    constexpr int bandRows = 32;
    const int bands = (height + bandRows - 1) / bandRows;
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int band = next++; band < bands; band = next++)
            drawBand(band * bandRows, std::min(height, (band + 1) * bandRows) - 1);
    };
    const int threads = std::clamp(QThread::idealThreadCount(), 1, 8);
    const int helpers = prepared.size() >= 64 ? std::min(threads, bands) - 1 : 0;
    std::vector<std::thread> workers;
    for (int i = 0; i < helpers; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
}

void ThinLineLayer::paint(QPainter& painter) const
{
    if (m_area.isEmpty())
        return;
    // Copied one to one onto whole device pixels.
    const QTransform world = painter.worldTransform();
    const double hidpi = pixelRatio(painter);
    painter.setWorldTransform(QTransform(1 / hidpi, 0, 0, 1 / hidpi, m_area.x() / hidpi, m_area.y() / hidpi));
    painter.drawImage(QPointF(0, 0), m_image);
    painter.setWorldTransform(world);
}

} // namespace mirefell
