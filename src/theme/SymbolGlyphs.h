#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>

namespace mirefell {

// The application's own single-colour glyphs, for symbols the desktop icon theme has no
// fitting single-colour icon for. Each is an SVG document on a 24 × 24 grid.
class SymbolGlyphs {
public:
    // The SVG document of a glyph, or empty bytes when there is none of that name.
    static QByteArray svg(QStringView name);
    static bool contains(QStringView name);
    static QStringList names();
};

} // namespace mirefell
