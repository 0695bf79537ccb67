#include "views/story/CircularProgressView.h"

#include "theme/AppTheme.h"

#include <QPainter>

#include <cmath>

namespace mirefell {

CircularProgressView::CircularProgressView(double progress, QWidget* parent) : QWidget(parent), m_progress(progress)
{
    setAccessibleName(percentText(progress));
}

void CircularProgressView::setProgress(double progress)
{
    m_progress = progress;
    setAccessibleName(percentText(progress));
    update();
}

ThemeColor CircularProgressView::color(double progress)
{
    if (progress >= 0.8)
        return AppTheme::Colors::success;
    if (progress >= 0.5)
        return AppTheme::Colors::warning;
    return AppTheme::Colors::error;
}

QString CircularProgressView::percentText(double progress)
{
    return QStringLiteral("%1%").arg(static_cast<int>(std::trunc(progress * 100 + 1e-9)));
}

QFont CircularProgressView::percentFont()
{
    // The same 9-point figure wherever the ring is drawn, in the row and in the detail header.
    return AppTheme::Typography::system(9, QFont::DemiBold);
}

void CircularProgressView::paintRing(QPainter& painter, const QRectF& rect, double progress, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = color(progress).resolve(palette);
    const double side = std::min(rect.width(), rect.height()) - 3;
    const QRectF ring(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    QColor track = tint;
    track.setAlphaF(0.15);
    painter.setPen(QPen(track, 3, Qt::SolidLine, Qt::FlatCap));
    // An outline only: whatever brush the caller painted with last stays out of the ring.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    if (progress > 0) {
        painter.setPen(QPen(tint, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, 90 * 16, -static_cast<int>(std::min(progress, 1.0) * 360 * 16));
    }
    painter.setFont(percentFont());
    painter.setPen(tint);
    painter.drawText(rect, Qt::AlignCenter, percentText(progress));
    painter.restore();
}

void CircularProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRing(painter, QRectF(rect()), m_progress, palette());
}

} // namespace mirefell
