#pragma once

#include <QColor>
#include <QPalette>
#include <QStringView>

class QWidget;

namespace mirefell {

// Gamma-encoded sRGB components in 0...1, the unit in which the palette is written down.
struct RGBComponents {
    double red = 0;
    double green = 0;
    double blue = 0;
    friend constexpr bool operator==(const RGBComponents&, const RGBComponents&) = default;
};

// A colour as the theme describes it, not yet resolved: a fixed pair of values for light and
// dark surroundings, or a role of the palette in force (window, base, text, highlight, ...)
// with an opacity. It is resolved only when something is drawn, against the palette of the
// widget being drawn, so switching between light and dark needs no rebuilding: widgets keep
// ThemeColors, never the QColor they resolved to.
class ThemeColor {
public:
    enum class Kind { Adaptive, PaletteRole };

    constexpr ThemeColor() = default;

    // Light and dark components, opacity 1 in both.
    static constexpr ThemeColor adaptive(RGBComponents light, RGBComponents dark)
    {
        ThemeColor color;
        color.m_kind = Kind::Adaptive;
        color.m_light = light;
        color.m_dark = dark;
        return color;
    }
    static constexpr ThemeColor fixed(RGBComponents components) { return adaptive(components, components); }
    // A palette role, optionally at a different opacity in light and dark surroundings.
    static constexpr ThemeColor palette(QPalette::ColorRole role, double opacityLight = 1.0,
                                        double opacityDark = 1.0)
    {
        ThemeColor color;
        color.m_kind = Kind::PaletteRole;
        color.m_role = role;
        color.m_opacityLight = opacityLight;
        color.m_opacityDark = opacityDark;
        return color;
    }
    // A colour stored by name ("blue", "indigo", ...), through the one colour-name table;
    // an unknown name gives the neutral gray.
    static ThemeColor named(QStringView name);
    static ThemeColor fromColors(const QColor& light, const QColor& dark);

    // The same colour with its opacity multiplied by `factor`.
    constexpr ThemeColor withOpacity(double factor) const
    {
        ThemeColor color = *this;
        color.m_opacityLight *= factor;
        color.m_opacityDark *= factor;
        return color;
    }

    constexpr Kind kind() const { return m_kind; }
    constexpr QPalette::ColorRole role() const { return m_role; }

    QColor resolve(const QPalette& palette) const;
    QColor resolve(const QWidget* widget) const;
    // Resolves against the application palette.
    QColor resolve() const;
    // The value for explicitly light or dark surroundings (palette roles use `palette`).
    QColor resolve(bool isDark, const QPalette& palette) const;

    friend constexpr bool operator==(const ThemeColor&, const ThemeColor&) = default;

private:
    Kind m_kind = Kind::Adaptive;
    RGBComponents m_light;
    RGBComponents m_dark;
    QPalette::ColorRole m_role = QPalette::WindowText;
    double m_opacityLight = 1.0;
    double m_opacityDark = 1.0;
};

// Whether a palette describes dark surroundings: its window colour is darker than mid-gray.
bool isDarkPalette(const QPalette& palette);

// Readable colours. Foregrounds are derived from what they are drawn on, so a text or symbol
// keeps its contrast whatever fill, tint or palette it lands on (WCAG 2: 4.5 : 1 for text,
// 3 : 1 for large text and symbols).
namespace Contrast {
inline constexpr double text = 4.5;
inline constexpr double largeTextOrSymbol = 3.0;

// The WCAG contrast ratio of two opaque colours (alpha is ignored): 1 ... 21.
double ratio(const QColor& a, const QColor& b);
// `over` (with its alpha) laid over the opaque `under`.
QColor composite(const QColor& over, const QColor& under);
// Dark text on a light fill, light text on a dark one: whichever of the two reads better.
QColor foregroundOn(const QColor& fill);
// `ink` kept in its hue but darkened (on a light background) or lightened (on a dark one)
// just enough to reach `minimum` against `background`. Opaque result.
QColor readableOn(const QColor& ink, const QColor& background, double minimum = text);
} // namespace Contrast

} // namespace mirefell
