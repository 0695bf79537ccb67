#pragma once

#include "platform/RawEnum.h"

namespace mirefell {

// Who wrote a story-memory entry: the author, or the assistant (accepted by the author).
enum class StoryMemorySource {
    manual,
    aiSuggested,
};

template <>
struct EnumTable<StoryMemorySource> {
    static constexpr EnumCase<StoryMemorySource> cases[] = {
        {StoryMemorySource::manual, "manual", "Manual"},
        {StoryMemorySource::aiSuggested, "aiSuggested", "AI Suggested"},
    };
};

} // namespace mirefell
