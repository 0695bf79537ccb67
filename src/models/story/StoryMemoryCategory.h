#pragma once

#include "models/RawValueEnum.h"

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
struct RawValueTable<StoryMemoryCategory> {
    static constexpr std::array<RawValueEntry<StoryMemoryCategory>, 5> entries{{
        {StoryMemoryCategory::canon, u"canon"},
        {StoryMemoryCategory::creativeDirection, u"creativeDirection"},
        {StoryMemoryCategory::constraint, u"constraint"},
        {StoryMemoryCategory::openQuestion, u"openQuestion"},
        {StoryMemoryCategory::discardedIdea, u"discardedIdea"},
    }};
};

QString displayName(StoryMemoryCategory value);
// Symbol name; the icon layer maps it to a themed icon.
QString icon(StoryMemoryCategory value);

} // namespace mirefell
