#pragma once

#include "platform/RawEnum.h"

#include <QString>

#include <array>

namespace mirefell {

// Whether a story-memory entry belongs to one book or to its series.
enum class StoryMemoryScope {
    manuscript,
    series,
};

template <>
struct EnumTable<StoryMemoryScope> {
    static constexpr EnumCase<StoryMemoryScope> cases[] = {
        {StoryMemoryScope::manuscript, "manuscript"},
        {StoryMemoryScope::series, "series"},
    };
};

QString displayName(StoryMemoryScope value);

} // namespace mirefell
