#pragma once

#include "theme/AppTheme.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace mirefell {

// Raw-value conversion shared by the theme's enumerations: fromRaw<E>(text) matches the raw
// values exactly (case-sensitive) and gives no value for any other text.
template <class E>
std::optional<E> fromRaw(QStringView raw);

// Whether the interface follows the desktop's appearance or is forced light or dark.
// Stored under "appearanceMode" as the raw value.
enum class AppearanceMode { system, light, dark };

inline constexpr std::array<AppearanceMode, 3> allAppearanceModes{AppearanceMode::system, AppearanceMode::light,
                                                                  AppearanceMode::dark};

QString toRaw(AppearanceMode mode);
template <>
std::optional<AppearanceMode> fromRaw<AppearanceMode>(QStringView raw);
// The raw value doubles as the identifier.
inline QString id(AppearanceMode mode) { return toRaw(mode); }
QString displayName(AppearanceMode mode);
QString iconName(AppearanceMode mode);
// The colour scheme a mode forces; none for system.
std::optional<ColorScheme> colorScheme(AppearanceMode mode);

} // namespace mirefell
