#pragma once

#include <QString>

namespace mirefell {

// Who the application is to the desktop: the organisation domain doubles as the
// application id and as the name of the data folder.
namespace AppIdentity {
inline constexpr const char* organizationDomain = "com.korvath.Lorvane";
inline constexpr const char* applicationName = "Mirefell";
inline constexpr const char* applicationVersion = "2.0.0";

// Applies the identity to the running Q(Core)Application.
void apply();

// <XDG data>/com.korvath.Lorvane: the store, documents and histories live here.
QString dataDirectory();
// <XDG config>/com.korvath.Lorvane: the settings file lives here.
QString configDirectory();
// <XDG cache>/com.korvath.Lorvane
QString cacheDirectory();
} // namespace AppIdentity

} // namespace mirefell
