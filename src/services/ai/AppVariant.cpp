/*
 * Reads the "appVariant" setting once, on the first call, and keeps that edition until the program
 * ends; a value other than "mas" gives direct. The other two functions turn an edition into text.
 */
#include "services/ai/AppVariant.h"

#include "platform/Settings.h"

namespace mirefell::ai {

QString toRaw(AppVariant variant)
{
    return variant == AppVariant::mas ? QStringLiteral("mas") : QStringLiteral("direct");
}

QString displayName(AppVariant variant)
{
    return variant == AppVariant::mas ? QStringLiteral("Store Edition") : QStringLiteral("Direct");
}

AppVariant currentAppVariant()
{
    static const AppVariant variant = Settings::standard().string(QStringLiteral("appVariant")) == QLatin1String("mas")
                                          ? AppVariant::mas
                                          : AppVariant::direct;
    return variant;
}

} // namespace mirefell::ai
