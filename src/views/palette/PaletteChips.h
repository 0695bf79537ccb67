#pragma once

// Drawing helpers shared by the palette's rows, headers and key chips: a text in a rounded
// pill (padded 8 across and 4 down), measured and painted the same way everywhere.

#include "theme/ThemeColor.h"

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QWidget;

namespace mirefell::PaletteChips {

inline constexpr double horizontalPadding = 8;
inline constexpr double verticalPadding = 4;

QSizeF size(const QString& text, const QFont& font);
// Draws `text` (elided to fit) in `ink` on `fill`, rounded with `radius` (capsule when larger
// than half the height). The ink is kept readable on the fill as composed over `widget`.
void paint(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, ThemeColor ink,
           ThemeColor fill, double radius, const QWidget* widget);

} // namespace mirefell::PaletteChips
