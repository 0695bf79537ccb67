#include "models/story/StoryStructurePlanService.h"

#include "models/story/StoryStructurePlan.h"

namespace mirefell {

void StoryStructurePlanService::activate(StoryStructurePlan& plan, const std::vector<StoryStructurePlan*>& plans)
{
    const QString documentId = plan.documentId();
    const QString planId = plan.id();
    for (StoryStructurePlan* other : plans) {
        if (!other || other->documentId() != documentId)
            continue;
        // Only a plan whose flag changes is stamped: "Updated" and the list order follow edits,
        // not every activation of a sibling.
        const bool active = other->id() == planId;
        if (other->isActive() == active)
            continue;
        other->isActive = active;
        other->updatedAt = QDateTime::currentDateTimeUtc();
    }
}

} // namespace mirefell
