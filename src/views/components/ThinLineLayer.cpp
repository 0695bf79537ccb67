#include "views/components/ThinLineLayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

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

// Blends one pixel of the line's colour at the coverage (0 to 255) over what is there.
inline void blendPixel(quint32* pixel, quint32 premultiplied, int coverage)
{
    if (coverage <= 0)
        return;
    const quint32 source = scaledPixel(premultiplied, quint32(std::min(coverage, 255)));
    *pixel = source + scaledPixel(*pixel, 255 - qAlpha(source));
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

void ThinLineLayer::drawLine(const QLineF& line, const QColor& color, double width)
{
    if (m_area.isEmpty() || width <= 0)
        return;
    const quint32 premultiplied = qPremultiply(color.rgba());
    const double strength = std::min(width, 1.0) * 255;
    // Into the layer's own pixels; a pixel's centre is at +0.5.
    double x0 = line.x1() - m_area.x();
    double y0 = line.y1() - m_area.y();
    double x1 = line.x2() - m_area.x();
    double y1 = line.y2() - m_area.y();
    if (!clipLine(x0, y0, x1, y1, -1, -1, m_image.width() + 1, m_image.height() + 1))
        return;
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const double gradient = x1 - x0 > 1e-9 ? (y1 - y0) / (x1 - x0) : 0;
    // The pixels are reached through one pointer (scanLine() would check for sharing each
    // time), and the walk along the minor axis is in 16.16 fixed point.
    uchar* const bits = m_image.bits();
    const qsizetype stride = m_image.bytesPerLine();
    const int majorEnd = steep ? m_image.height() : m_image.width();
    const int minorEnd = steep ? m_image.width() : m_image.height();
    const int first = std::max(0, int(std::floor(x0)));
    const int last = std::min(majorEnd - 1, int(std::floor(x1)));
    if (first > last)
        return;
    const int level = int(strength + 0.5);
    qint64 minor = std::llround((y0 + gradient * (first + 0.5 - x0) - 0.5) * 65536.0);
    const qint64 step = std::llround(gradient * 65536.0);
    for (int major = first; major <= last; ++major, minor += step) {
        const int lower = int(minor >> 16);
        const int fraction = int((minor >> 8) & 0xff);
        const int far = (fraction * level) >> 8;
        const int near = level - far;
        for (int k = 0; k < 2; ++k) {
            const int at = lower + k;
            if (at < 0 || at >= minorEnd)
                continue;
            const int x = steep ? at : major;
            const int y = steep ? major : at;
            blendPixel(reinterpret_cast<quint32*>(bits + y * stride) + x, premultiplied, k ? far : near);
        }
    }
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
