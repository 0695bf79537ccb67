/*
 * Turns the theme's colour descriptions into concrete QColors and works out foregrounds that stay
 * readable on a given background. The shorter resolve() overloads pick a palette, then whether it
 * is dark, and end in the one that takes both, where the colour and its opacity are chosen. The
 * Contrast functions stand apart from ThemeColor and work on resolved QColors: they measure a
 * luminance ratio and choose or shift an ink until it passes. Nothing here caches a result, so
 * each call reflects the palette it is given.
 */
#include "theme/ThemeColor.h"

#include "platform/ColorNames.h"

#include <QGuiApplication>
#include <QWidget>

#include <cmath>

namespace mirefell {

namespace {

// Alpha is dropped here, which is why fromColors() has to carry it over separately.
RGBComponents componentsOf(const QColor& color)
{
    return {color.redF(), color.greenF(), color.blueF()};
}

} // namespace

ThemeColor ThemeColor::fromColors(const QColor& light, const QColor& dark)
{
    ThemeColor color = adaptive(componentsOf(light), componentsOf(dark));
    // adaptive() leaves both opacities at 1, so they are set afterwards; each side keeps its own
    // alpha.
    color.m_opacityLight = light.alphaF();
    color.m_opacityDark = dark.alphaF();
    return color;
}

ThemeColor ThemeColor::named(QStringView name)
{
    const NamedColor named = ColorNames::lookup(name).value_or(ColorNames::neutral());
    return fromColors(named.light, named.dark);
}

QColor ThemeColor::resolve(bool isDark, const QPalette& palette) const
{
    const double opacity = isDark ? m_opacityDark : m_opacityLight;
    QColor color;
    if (m_kind == Kind::PaletteRole) {
        color = palette.color(QPalette::Active, m_role);
        // The role's own alpha is multiplied, not replaced: 0.5 in the palette at opacity 0.5
        // gives 0.25. The bound is needed because withOpacity() accepts factors above 1.
        color.setAlphaF(qBound(0.0, color.alphaF() * opacity, 1.0));
    } else {
        const RGBComponents& c = isDark ? m_dark : m_light;
        color = QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(qBound(0.0, opacity, 1.0)));
    }
    return color;
}

QColor ThemeColor::resolve(const QPalette& palette) const
{
    return resolve(isDarkPalette(palette), palette);
}

// A null widget is allowed and falls back to the application palette.
QColor ThemeColor::resolve(const QWidget* widget) const
{
    return resolve(widget ? widget->palette() : QGuiApplication::palette());
}

QColor ThemeColor::resolve() const
{
    return resolve(QGuiApplication::palette());
}

bool isDarkPalette(const QPalette& palette)
{
    // Reads the Active group, as resolve() does for roles, so an unfocused window does not flip
    // between light and dark. A lightness of exactly 0.5 counts as light.
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

namespace Contrast {

namespace {
double luminance(const QColor& c)
{
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor mix(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

const QColor darkInk(29, 29, 31);
const QColor lightInk(255, 255, 255);
} // namespace

double ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking max and min makes the order of the arguments irrelevant. The 0.05 also keeps the
    // divisor above zero for black: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor composite(const QColor& over, const QColor& under)
{
    // Black at alpha 0.25 over white gives 0.75 in each channel. The alpha of `under` is not read,
    // and the result is opaque.
    const double a = over.alphaF();
    return QColor::fromRgbF(float(over.redF() * a + under.redF() * (1 - a)),
                            float(over.greenF() * a + under.greenF() * (1 - a)),
                            float(over.blueF() * a + under.blueF() * (1 - a)));
}

QColor foregroundOn(const QColor& fill)
{
    const QColor opaque = QColor::fromRgbF(fill.redF(), fill.greenF(), fill.blueF());
    // A tie goes to the dark ink. For a fill of luminance 0.2, white reaches 1.05 / 0.25 = 4.2 and
    // the dark ink about 4.0, so white wins but misses 4.5; black reaches 0.25 / 0.05 = 5 and is
    // returned below.
    const QColor best = ratio(darkInk, opaque) >= ratio(lightInk, opaque) ? darkInk : lightInk;
    // Mid-tone fills need the extremes: pure black always reaches 4.5 where white does not.
    if (ratio(best, opaque) < text && ratio(QColor(Qt::black), opaque) > ratio(best, opaque))
        return QColor(Qt::black);
    return best;
}

QColor readableOn(const QColor& ink, const QColor& background, double minimum)
{
    // Flattened first because ratio() ignores alpha: half-transparent black on white would measure
    // 21, though the gray actually seen reaches only about 4.
    const QColor start = composite(ink, background);
    if (ratio(start, background) >= minimum)
        return start;
    // Move towards the extreme that contrasts more with the background; binary search for
    // the least change that reaches the minimum.
    const QColor target = ratio(QColor(Qt::black), background) >= ratio(QColor(Qt::white), background)
        ? QColor(Qt::black)
        : QColor(Qt::white);
    // `high` is either 1 or a step that passed the test, so returning it never gives a mix that
    // was found to fail. When no step passes, the result is the black or white extreme itself,
    // even if that misses `minimum`. Twenty halvings narrow the range to about a millionth.
    double low = 0;
    double high = 1;
    for (int i = 0; i < 20; ++i) {
        const double mid = (low + high) / 2;
        if (ratio(mix(start, target, mid), background) >= minimum)
            high = mid;
        else
            low = mid;
    }
    return mix(start, target, high);
}

} // namespace Contrast

} // namespace mirefell
