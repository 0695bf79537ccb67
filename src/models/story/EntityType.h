#pragma once

#include "models/RawValueEnum.h"

#include <QString>

#include <array>

namespace mirefell {

// The kind of a story-bible profile.
enum class EntityType {
    character,
    location,
    item,
    organization,
    event,
    creature,
    concept_, // a C++ keyword
    custom,
};

template <>
struct RawValueTable<EntityType> {
    static constexpr std::array<RawValueEntry<EntityType>, 8> entries{{
        {EntityType::character, u"character"},
        {EntityType::location, u"location"},
        {EntityType::item, u"item"},
        {EntityType::organization, u"organization"},
        {EntityType::event, u"event"},
        {EntityType::creature, u"creature"},
        {EntityType::concept_, u"concept"},
        {EntityType::custom, u"custom"},
    }};
};

QString displayName(EntityType value);
// Symbol name; the icon layer maps it to a themed icon.
QString icon(EntityType value);
// Colour name; the theme turns it into a colour.
QString colorName(EntityType value);

} // namespace mirefell
