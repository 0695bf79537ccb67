#include "theme/ThemeColor.h"

#include "platform/ColorNames.h"

#include <QGuiApplication>
#include <QWidget>

namespace mirefell {

namespace {

RGBComponents componentsOf(const QColor& color)
{
    return {color.redF(), color.greenF(), color.blueF()};
}

} // namespace

ThemeColor ThemeColor::fromColors(const QColor& light, const QColor& dark)
{
    ThemeColor color = adaptive(componentsOf(light), componentsOf(dark));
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
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

} // namespace mirefell
