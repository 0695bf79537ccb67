#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringView>

class QPainter;

namespace mirefell {

// Symbol names ("person.fill", "checkmark.circle.fill", ...) drawn with the freedesktop icon
// theme. One table maps each symbol name the screens use to an icon name; an unknown name
// draws a neutral dot instead of nothing, so a missing entry is visible but harmless.
// Symbols are drawn as single-colour glyphs tinted with the colour the screen asks for.
class SymbolIcon {
public:
    // The icon-theme name for a symbol, or an empty text when the table does not know it.
    static QString iconName(QStringView symbol);
    static bool isKnown(QStringView symbol) { return !iconName(symbol).isEmpty(); }

    // The theme icon for a symbol (a null icon when the symbol or its theme icon is missing).
    static QIcon icon(QStringView symbol);

    // The symbol `size` logical pixels square, tinted with `tint`.
    static QPixmap pixmap(QStringView symbol, double size, const QColor& tint, qreal devicePixelRatio = 1.0);

    // Draws the symbol centred in `rect` at the rect's smaller side.
    static void paint(QPainter& painter, const QRectF& rect, QStringView symbol, const QColor& tint);
};

} // namespace mirefell
