#pragma once

#include "theme/ThemeColor.h"

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class QLabel;
class QPainter;

namespace mirefell {

// Symbol names ("person.fill", "checkmark.circle.fill", ...) drawn as single-colour glyphs.
//
// One table maps each symbol name the records, enumerations and screens use to an icon: a
// freedesktop icon name of the Breeze theme when Breeze has a single-colour icon of that
// meaning, otherwise one of the application's own glyphs ("mirefell-" names, SymbolGlyphs). A
// symbol may add a small badge glyph in its lower trailing corner ("person" + "?" for
// "person.crop.circle.badge.questionmark"). Every icon is an SVG drawn at the requested size
// and tinted with the colour the screen asks for, so it takes the text or accent colour and
// stays sharp at any size. An unknown name draws a neutral dot, visible but harmless.
class SymbolIcon {
public:
    // The icon name for a symbol (a Breeze name or a "mirefell-" glyph name), or an empty text
    // when the table does not know it.
    static QString iconName(QStringView symbol);
    static bool isKnown(QStringView symbol) { return !iconName(symbol).isEmpty(); }
    // Every symbol the table knows.
    static QStringList knownSymbols();

    // The SVG document the symbol's icon is drawn from at `size` logical pixels (empty when
    // the symbol is unknown or its icon is missing from the installed theme). For a Breeze
    // icon, `path` receives the file it was read from.
    static QByteArray iconSource(QStringView symbol, double size, QString* path = nullptr);

    // The symbol as a QIcon tinted with `tint`, for item views and actions.
    static QIcon icon(QStringView symbol, const QColor& tint);
    // The symbol as a QIcon in the text colour of the appearance current when it is drawn.
    static QIcon icon(QStringView symbol);
    // The symbol as a QIcon in a theme colour resolved each time it is drawn, so it follows a
    // switch of appearance; selected (a selected item view row) it takes the highlighted-text
    // colour.
    static QIcon icon(QStringView symbol, ThemeColor tint);

    // The symbol `size` logical pixels square, tinted with `tint`.
    static QPixmap pixmap(QStringView symbol, double size, const QColor& tint, qreal devicePixelRatio = 1.0);
    // The neutral stand-in drawn for an unknown symbol.
    static QPixmap fallbackPixmap(double size, const QColor& tint, qreal devicePixelRatio = 1.0);

    // Shows the symbol on `label` at `size` logical pixels, in `tint` (absent: the text colour),
    // and draws it again whenever the appearance changes, so a label never keeps the colours
    // of the appearance it was made in. Calling it again replaces the symbol.
    static void showOnLabel(QLabel* label, QStringView symbol, int size, std::optional<ThemeColor> tint = std::nullopt);

    // Draws the symbol centred in `rect` at the rect's smaller side.
    static void paint(QPainter& painter, const QRectF& rect, QStringView symbol, const QColor& tint);
};

} // namespace mirefell
