#pragma once

#include "platform/RawEnum.h"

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
struct EnumTable<StoryEventType> {
    static constexpr EnumCase<StoryEventType> cases[] = {
        {StoryEventType::battle, "battle"},
        {StoryEventType::meeting, "meeting"},
        {StoryEventType::discovery, "discovery"},
        {StoryEventType::death, "death"},
        {StoryEventType::birth, "birth"},
        {StoryEventType::wedding, "wedding"},
        {StoryEventType::betrayal, "betrayal"},
        {StoryEventType::journey, "journey"},
        {StoryEventType::ritual, "ritual"},
        {StoryEventType::catastrophe, "catastrophe"},
        {StoryEventType::founding, "founding"},
        {StoryEventType::conflict, "conflict"},
        {StoryEventType::resolution, "resolution"},
        {StoryEventType::other, "other"},
    };
};

QString displayName(StoryEventType value);
// Symbol name; the icon layer maps it to a themed icon.
QString icon(StoryEventType value);
// Colour name; the theme turns it into a colour.
QString colorName(StoryEventType value);

} // namespace mirefell
