#pragma once

#include <vector>

namespace mirefell {

class StoryStructurePlan;

// Keeps one active plan per document: every activation goes through here.
class StoryStructurePlanService {
public:
    StoryStructurePlanService() = delete;

    // Each listed plan of `plan`'s document becomes active exactly when its id is `plan`'s and is
    // stamped, whether or not its flag changed; plans of other documents and plans not listed
    // (`plan` included) stay as they are. Matching is by id text.
    static void activate(StoryStructurePlan& plan, const std::vector<StoryStructurePlan*>& plans);
};

} // namespace mirefell
