#pragma once

#include "models/RawValueEnum.h"

#include <QString>

#include <array>

namespace mirefell {

// Whether a story-memory entry belongs to one book or to its series.
enum class StoryMemoryScope {
    manuscript,
    series,
};

template <>
struct RawValueTable<StoryMemoryScope> {
    static constexpr std::array<RawValueEntry<StoryMemoryScope>, 2> entries{{
        {StoryMemoryScope::manuscript, u"manuscript"},
        {StoryMemoryScope::series, u"series"},
    }};
};

QString displayName(StoryMemoryScope value);

} // namespace mirefell
