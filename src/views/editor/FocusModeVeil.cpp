/*
 * Paints four strips across the full width: a solid band at each edge and a gradient on its inner
 * side, with heights worked out from the current height at each paint.
 */
#include "views/editor/FocusModeVeil.h"

#include <QPainter>

#include <algorithm>

namespace mirefell {

FocusModeVeil::FocusModeVeil(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FocusModeVeil"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
}

double FocusModeVeil::bandHeight(double height)
{
    // A height of 800 gives a band of 10; 200 would give 2.5 and is raised to 4.
    return std::clamp(height * 0.0125, 4.0, 12.0);
}

double FocusModeVeil::fadeHeight(double height)
{
    return std::clamp(height * 0.04, 14.0, 45.0);
}

void FocusModeVeil::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double h = height();
    const double band = bandHeight(h);
    const double fade = fadeHeight(h);
    QColor veil = palette().color(QPalette::Window);
    veil.setAlphaF(0.94);
    // The same colour with zero alpha, so the gradients change in opacity alone and do not drift
    // towards another colour.
    QColor clear = veil;
    clear.setAlphaF(0);
    p.fillRect(QRectF(0, 0, width(), band), veil);
    QLinearGradient top(0, band, 0, band + fade);
    top.setColorAt(0, veil);
    top.setColorAt(1, clear);
    p.fillRect(QRectF(0, band, width(), fade), top);
    QLinearGradient bottom(0, h - band - fade, 0, h - band);
    bottom.setColorAt(0, clear);
    bottom.setColorAt(1, veil);
    p.fillRect(QRectF(0, h - band - fade, width(), fade), bottom);
    p.fillRect(QRectF(0, h - band, width(), band), veil);
}

} // namespace mirefell
