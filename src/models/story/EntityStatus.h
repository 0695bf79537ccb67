/*
 * Defines the five statuses and the text each is stored and read as; their order also selects the
 * labels in the source file.
 */
#pragma once

#include "models/RawValueEnum.h"

#include <QString>

#include <array>

namespace mirefell {

// The status of a profile's subject in the story.
enum class EntityStatus {
    active,
    deceased,
    unknown,
    mentioned,
    historical,
};

template <>
struct RawValueTable<EntityStatus> {
    // The array size is fixed, so a sixth entry needs it raised too.
    static constexpr std::array<RawValueEntry<EntityStatus>, 5> entries{{
        {EntityStatus::active, u"active"},
        {EntityStatus::deceased, u"deceased"},
        {EntityStatus::unknown, u"unknown"},
        {EntityStatus::mentioned, u"mentioned"},
        {EntityStatus::historical, u"historical"},
    }};
};

QString displayName(EntityStatus value);

} // namespace mirefell
