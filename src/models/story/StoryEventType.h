#pragma once

#include "models/RawValueEnum.h"

#include <QString>

#include <array>

namespace mirefell {

// The kind of a timeline event.
enum class StoryEventType {
    battle,
    meeting,
    discovery,
    death,
    birth,
    wedding,
    betrayal,
    journey,
    ritual,
    catastrophe,
    founding,
    conflict,
    resolution,
    other,
};

template <>
struct RawValueTable<StoryEventType> {
    static constexpr std::array<RawValueEntry<StoryEventType>, 14> entries{{
        {StoryEventType::battle, u"battle"},
        {StoryEventType::meeting, u"meeting"},
        {StoryEventType::discovery, u"discovery"},
        {StoryEventType::death, u"death"},
        {StoryEventType::birth, u"birth"},
        {StoryEventType::wedding, u"wedding"},
        {StoryEventType::betrayal, u"betrayal"},
        {StoryEventType::journey, u"journey"},
        {StoryEventType::ritual, u"ritual"},
        {StoryEventType::catastrophe, u"catastrophe"},
        {StoryEventType::founding, u"founding"},
        {StoryEventType::conflict, u"conflict"},
        {StoryEventType::resolution, u"resolution"},
        {StoryEventType::other, u"other"},
    }};
};

QString displayName(StoryEventType value);
// Symbol name; the icon layer maps it to a themed icon.
QString icon(StoryEventType value);
// Colour name; the theme turns it into a colour.
QString colorName(StoryEventType value);

} // namespace mirefell
