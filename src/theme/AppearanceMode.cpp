/*
 * Maps each appearance mode to its stored text, translated label, icon name and forced scheme, one
 * switch per mapping. Reading goes through the same table as writing: fromRaw compares the text
 * with toRaw of each mode, so a renamed raw value changes both directions at once.
 */
#include "theme/AppearanceMode.h"

#include <QCoreApplication>

namespace mirefell {

QString toRaw(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system: return QStringLiteral("system");
    case AppearanceMode::light: return QStringLiteral("light");
    case AppearanceMode::dark: return QStringLiteral("dark");
    }
    return QStringLiteral("system");
}

template <>
std::optional<AppearanceMode> fromRaw<AppearanceMode>(QStringView raw)
{
    // A mode left out of allAppearanceModes would still be written by toRaw but never recognised
    // here.
    for (AppearanceMode mode : allAppearanceModes) {
        if (raw == toRaw(mode))
            return mode;
    }
    return std::nullopt;
}

QString displayName(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system: return QCoreApplication::translate("AppearanceMode", "System");
    case AppearanceMode::light: return QCoreApplication::translate("AppearanceMode", "Light");
    case AppearanceMode::dark: return QCoreApplication::translate("AppearanceMode", "Dark");
    }
    return {};
}

QString iconName(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system: return QStringLiteral("circle.lefthalf.filled");
    case AppearanceMode::light: return QStringLiteral("sun.max.fill");
    case AppearanceMode::dark: return QStringLiteral("moon.fill");
    }
    return {};
}

std::optional<ColorScheme> colorScheme(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system: return std::nullopt;
    case AppearanceMode::light: return ColorScheme::light;
    case AppearanceMode::dark: return ColorScheme::dark;
    }
    // Reached only by a value outside the enumerators; it forces nothing, just as system does.
    return std::nullopt;
}

} // namespace mirefell
