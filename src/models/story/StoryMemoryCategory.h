#pragma once

#include "platform/RawEnum.h"

#include <QString>

#include <array>

namespace mirefell {

// The kind of a story-memory entry.
enum class StoryMemoryCategory {
    canon,
    creativeDirection,
    constraint,
    openQuestion,
    discardedIdea,
};

template <>
struct EnumTable<StoryMemoryCategory> {
    static constexpr EnumCase<StoryMemoryCategory> cases[] = {
        {StoryMemoryCategory::canon, "canon"},
        {StoryMemoryCategory::creativeDirection, "creativeDirection"},
        {StoryMemoryCategory::constraint, "constraint"},
        {StoryMemoryCategory::openQuestion, "openQuestion"},
        {StoryMemoryCategory::discardedIdea, "discardedIdea"},
    };
};

QString displayName(StoryMemoryCategory value);
// Symbol name; the icon layer maps it to a themed icon.
QString icon(StoryMemoryCategory value);

} // namespace mirefell
