#pragma once

// The edition of a build. The store edition sends cloud AI through the maker's relay; the direct
// edition uses the author's own keys. The edition is chosen when the program is built (CMake's
// MIREFELL_EDITION, "direct" unless told otherwise) and nothing at run time changes it: no
// setting, file or user action enters it. Code that needs the other edition, such as a test,
// hands the value in (the provider manager takes it at construction).

#include <QString>

namespace mirefell::ai {

enum class AppVariant { mas, direct };

QString toRaw(AppVariant variant);
QString displayName(AppVariant variant);
inline bool usesProxy(AppVariant variant) { return variant == AppVariant::mas; }
// The edition of this build.
AppVariant currentAppVariant();

} // namespace mirefell::ai
