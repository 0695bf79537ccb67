#pragma once

// The edition of a build. The store edition sends cloud AI through the maker's relay; the direct
// edition uses the author's own keys. Here the direct edition is the default, and the relay road
// is chosen with the "appVariant" setting ("mas" or "direct").

#include <QString>

namespace mirefell::ai {

enum class AppVariant { mas, direct };

QString toRaw(AppVariant variant);
QString displayName(AppVariant variant);
inline bool usesProxy(AppVariant variant) { return variant == AppVariant::mas; }
// The edition of the running build, read once.
AppVariant currentAppVariant();

} // namespace mirefell::ai
