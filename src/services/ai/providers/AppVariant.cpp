#include "services/ai/providers/AppVariant.h"

// The build defines MIREFELL_EDITION_MAS for the store edition.
#ifndef MIREFELL_EDITION_MAS
#define MIREFELL_EDITION_MAS 0
#endif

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
    return MIREFELL_EDITION_MAS ? AppVariant::mas : AppVariant::direct;
}

} // namespace mirefell::ai
