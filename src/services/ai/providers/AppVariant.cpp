/*
 * Answers questions about the build's edition: its stored text, shown name, relay address and
 * offered providers. The functions keep no state; the edition comes from a macro fixed at build
 * time and is passed in as a value elsewhere.
 */
#include "services/ai/providers/AppVariant.h"

// The build defines MIREFELL_EDITION_MAS for the store edition.
#ifndef MIREFELL_EDITION_MAS
#define MIREFELL_EDITION_MAS 0
#endif

namespace mirefell::ai {

namespace {

// The maker's relay: one value for the edition and the relay clients' default alike.
const char* const relayEndpoint = "https://relay.lorvane.com/";

} // namespace

QString toRaw(AppVariant variant)
{
    return variant == AppVariant::mas ? QStringLiteral("mas") : QStringLiteral("direct");
}

// Reverses toRaw(); the match is case-sensitive, so "MAS" gives nullopt.
std::optional<AppVariant> appVariantFromRaw(const QString& raw)
{
    if (raw == QLatin1String("mas"))
        return AppVariant::mas;
    if (raw == QLatin1String("direct"))
        return AppVariant::direct;
    return std::nullopt;
}

QString displayName(AppVariant variant)
{
    return variant == AppVariant::mas ? QStringLiteral("Store Edition") : QStringLiteral("Direct");
}

std::optional<QUrl> proxyBaseURL(AppVariant variant)
{
    if (variant != AppVariant::mas)
        return std::nullopt;
    const QUrl url(QString::fromLatin1(relayEndpoint), QUrl::StrictMode);
    // QUrl also accepts relative addresses as valid, such as "relay/path", so the scheme and the
    // host are tested separately.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool isCloudProviderAvailable(AppVariant, const QString& providerId)
{
    const QString id = providerId.toLower();
    if (id == QLatin1String("ollama") || id == QLatin1String("openai_compatible_local"))
        return true;
    return id == QLatin1String("openai") || id == QLatin1String("anthropic") || id == QLatin1String("gemini");
}

AppVariant currentAppVariant()
{
    // The macro falls back to 0 when the build does not define it, which selects the direct
    // edition.
    return MIREFELL_EDITION_MAS ? AppVariant::mas : AppVariant::direct;
}

} // namespace mirefell::ai
