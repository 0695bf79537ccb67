#pragma once

#include "models/ModelSchema.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "support/StoreFile.h"

#include <gtest/gtest.h>

#include <memory>

namespace mirefell::test {

// Stored JSON bytes as a value, so tests compare shapes rather than spacing or key order.
inline json::Json storedJson(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return json::Json("<absent>");
    auto parsed = json::parse(*bytes);
    return parsed ? *parsed : json::Json("<not json>");
}

// Calls f<T>() for every worldbuilding record type.
template <class F>
void forEachWorldbuildingType(F&& f)
{
    f.template operator()<WorldSetting>();
    f.template operator()<MagicSystem>();
    f.template operator()<Culture>();
    f.template operator()<Religion>();
    f.template operator()<Faction>();
    f.template operator()<GeographicRegion>();
    f.template operator()<HistoricalEra>();
    f.template operator()<Technology>();
    f.template operator()<WorldLore>();
    f.template operator()<Language>();
    f.template operator()<Species>();
    f.template operator()<WorldbuildingConnection>();
}

} // namespace mirefell::test
