#pragma once

// The edition of a build. The store edition sends cloud AI through the maker's relay; the direct
// edition uses the author's own keys. The edition is chosen when the program is built (CMake's
// MIREFELL_EDITION, "direct" unless told otherwise) and nothing at run time changes it: no
// setting, file or user action enters it. Code that needs the other edition, such as a test,
// hands the value in (the provider manager takes it at construction).

#include <QString>
#include <QUrl>

#include <optional>

namespace mirefell::ai {

enum class AppVariant { mas, direct };

QString toRaw(AppVariant variant);
// "mas" or "direct" exactly; any other text names no edition.
std::optional<AppVariant> appVariantFromRaw(const QString& raw);
QString displayName(AppVariant variant);
// The maker's relay endpoint for the store edition; none for the direct edition, and none when
// the endpoint does not parse as an address.
std::optional<QUrl> proxyBaseURL(AppVariant variant);
inline bool usesProxy(AppVariant variant) { return proxyBaseURL(variant).has_value(); }
inline bool allowsBringYourOwnKeysForCloudProviders(AppVariant variant) { return variant == AppVariant::direct; }
// Whether a provider id is offered: the two self-hosted and the three cloud providers, in either
// edition, matched without regard to case.
bool isCloudProviderAvailable(AppVariant variant, const QString& providerId);
// The edition of this build.
AppVariant currentAppVariant();

} // namespace mirefell::ai
