#pragma once
// A symbol filled with a gradient, as the empty lists' emblems and the testimonial prompt show it.

#include <QStringView>

class QColor;
class QPainter;
class QRectF;

namespace mirefell {

// Draws `symbol` in `rect` filled with a top-leading to bottom-trailing gradient from `from` to
// `to`.
void paintGradientSymbol(QPainter& painter, const QRectF& rect, QStringView symbol, const QColor& from,
                         const QColor& to);

} // namespace mirefell
