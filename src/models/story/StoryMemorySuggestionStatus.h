#pragma once

#include "platform/RawEnum.h"

namespace mirefell {

// The review state of a story-memory suggestion; only pending ones are offered for review.
enum class StoryMemorySuggestionStatus {
    pending,
    accepted,
    dismissed,
};

template <>
struct EnumTable<StoryMemorySuggestionStatus> {
    static constexpr EnumCase<StoryMemorySuggestionStatus> cases[] = {
        {StoryMemorySuggestionStatus::pending, "pending"},
        {StoryMemorySuggestionStatus::accepted, "accepted"},
        {StoryMemorySuggestionStatus::dismissed, "dismissed"},
    };
};

} // namespace mirefell
