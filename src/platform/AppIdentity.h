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

// Makes the data, settings and cache folders the user's alone (0700), creating them when
// missing and closing existing ones: they hold the story bible, the chats and every version of
// every book. False when one of them could not be made private (it is then left as it is).
bool makeFoldersPrivate();
} // namespace AppIdentity

} // namespace mirefell
